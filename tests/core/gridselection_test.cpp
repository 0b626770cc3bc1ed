/*
 * Tests for TGridSelection, which keeps the selected rows as a list in the order they were added,
 * along with a current row and column. The parameterised cases replay clicks with no modifier,
 * Ctrl or Shift, then check both the list order and the current row. The remaining tests cover
 * SelectRow, column clamping, turning multi-select off, shrinking the row count, sorting in place
 * and a very large Shift range. Most tests turn multi-select on and set the row count before the
 * first selection.
 */
#include <gtest/gtest.h>

#include "core/gridselection.h"

#include <vector>

namespace {

// Copies the selected-row list into a vector in its stored order, so EXPECT_EQ can compare it with
// a literal list.
std::vector<int> Rows(const TGridSelection& g)
{
    return {g.GetSelectedRows().begin(), g.GetSelectedRows().end()};
}

// One replayed click: the row clicked and the modifier state (ssNone, ssCtrl or ssShift) passed to
// SelectCell in column 0.
struct TStep {
    int row;
    uint8_t shift;
};

// A named click sequence with the list order and current row it must leave; PrintTo and the
// suite's name generator both use name.
struct TSelectCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<int> expected;
    int current;
};

void PrintTo(const TSelectCase& c, std::ostream* os) { *os << c.name; }

class GridSelectionRules : public ::testing::TestWithParam<TSelectCase> {};

TEST_P(GridSelectionRules, BuildsListInOrderOfAdding)
{
    TGridSelection g;
    g.SetMultiSelect(true);
    g.SetRowCount(10);
    for (const TStep& s : GetParam().steps)
        g.SelectCell(0, s.row, s.shift);
    EXPECT_EQ(Rows(g), GetParam().expected);
    EXPECT_EQ(g.Selected(), GetParam().current);
}

// Shift appends the clicked row first, then the rows between it and the current row that are not
// yet listed, in ascending order: from 3, Shift+6 gives 3, 6, 4, 5, and then Shift+1 adds 1 and 2.
// Ctrl on a listed row that is not current removes it, yet still makes it current (CtrlToggleOff
// ends with 3, 5 and current 7).
INSTANTIATE_TEST_SUITE_P(Cases, GridSelectionRules,
    ::testing::Values(
        TSelectCase{"CtrlClicks", {{3, ssNone}, {7, ssCtrl}, {5, ssCtrl}}, {3, 7, 5}, 5},
        TSelectCase{"CtrlToggleOff", {{3, ssNone}, {7, ssCtrl}, {5, ssCtrl}, {7, ssCtrl}}, {3, 5}, 7},
        TSelectCase{"PlainClickCollapses", {{3, ssNone}, {7, ssCtrl}, {2, ssNone}}, {2}, 2},
        TSelectCase{"ShiftRange", {{3, ssNone}, {6, ssShift}}, {3, 6, 4, 5}, 6},
        TSelectCase{"ShiftRangeBackwards", {{3, ssNone}, {6, ssShift}, {1, ssShift}}, {3, 6, 4, 5, 1, 2}, 1},
        TSelectCase{"CtrlOnCurrentRowChangesNothing", {{3, ssNone}, {7, ssCtrl}, {7, ssCtrl}}, {3, 7}, 7},
        TSelectCase{"ShiftArrowThenArrow", {{4, ssNone}, {5, ssShift}, {6, ssNone}}, {6}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridSelection, SelectRowKeepsOrCollapses)
{
    TGridSelection g;
    g.SetMultiSelect(true);
    g.SetRowCount(10);
    // SelectRow acts like a plain click and collapses the list to one row, except on the current
    // row.
    g.SelectRow(3);
    g.SelectCell(0, 7, ssCtrl);
    g.SelectRow(7); // the current row: nothing at all
    EXPECT_EQ(Rows(g), (std::vector<int>{3, 7}));
    g.SelectRow(1);
    EXPECT_EQ(Rows(g), (std::vector<int>{1}));
}

TEST(GridSelection, ColumnsAreLimitedBeforeComparingWithTheCurrentCell)
{
    TGridSelection g;
    g.SetMultiSelect(true);
    g.SetRowCount(10);
    g.SetColCount(3);
    g.SelectCell(2, 3, ssNone);
    g.SelectCell(2, 6, ssCtrl);
    EXPECT_FALSE(g.SelectCell(9, 6, ssCtrl)); // column 9 is column 2: the current cell, nothing happens
    EXPECT_EQ(Rows(g), (std::vector<int>{3, 6}));
    EXPECT_EQ(g.Col(), 2);
    EXPECT_FALSE(g.SelectColumn(0)); // same row: the current row stays
    EXPECT_EQ(g.Col(), 0);
    // Moving to another column of the current row collapses a multi-row list to that row, even
    // though SelectColumn returned false.
    EXPECT_EQ(Rows(g), (std::vector<int>{6}));
}

TEST(GridSelection, MultiSelectOffSelectsOneRowAndCollapsesList)
{
    TGridSelection g;
    g.SetRowCount(10);
    g.SelectRow(3);
    g.SelectCell(0, 7, ssCtrl);
    // With multi-select off, Ctrl and Shift clicks act as plain clicks, so only the last row is
    // left.
    g.SelectCell(0, 9, ssShift);
    EXPECT_EQ(Rows(g), (std::vector<int>{9}));

    g.SetMultiSelect(true);
    g.SelectRow(3);
    g.SelectCell(0, 7, ssCtrl);
    g.SelectCell(0, 5, ssCtrl);
    // Turning multi-select off drops every row except the current one, 5.
    g.SetMultiSelect(false);
    EXPECT_EQ(Rows(g), (std::vector<int>{5}));
}

TEST(GridSelection, RowCountShrinkLeavesNoStaleRow)
{
    TGridSelection g;
    g.SetMultiSelect(true);
    g.SetRowCount(10);
    g.SelectRow(2);
    g.SelectCell(0, 8, ssCtrl);
    g.SelectCell(0, 1, ssCtrl);
    // Growing, or shrinking below the current row's reach, keeps the live entries.
    EXPECT_FALSE(g.SetRowCount(12));
    EXPECT_EQ(Rows(g), (std::vector<int>{2, 8, 1}));
    // Shrinking to 5 drops row 8 but returns false, because the current row 1 survives; true comes
    // back below only where the current row had to move.
    EXPECT_FALSE(g.SetRowCount(5));
    EXPECT_EQ(Rows(g), (std::vector<int>{2, 1}));
    EXPECT_EQ(g.Selected(), 1);
    EXPECT_FALSE(g.IsSelected(8));

    // A plain selection: the list is just {4} before the next shrink.
    g.SelectRow(4);
    EXPECT_TRUE(g.SetRowCount(3)); // current row 4 is gone: last row, list collapses to it
    EXPECT_EQ(g.Selected(), 2);
    EXPECT_EQ(Rows(g), (std::vector<int>{2}));

    // With no rows there is no current row: Selected() gives -1 and the list empties.
    EXPECT_TRUE(g.SetRowCount(0));
    EXPECT_EQ(g.Selected(), -1);
    EXPECT_TRUE(Rows(g).empty());
}

TEST(GridSelection, SortIsInPlaceAndStaysUntilNextChange)
{
    TGridSelection g;
    g.SetMultiSelect(true);
    g.SetRowCount(10);
    g.SelectRow(3);
    g.SelectCell(0, 6, ssShift);
    // Sort reorders the stored list itself, so 3, 6, 4, 5 becomes 3, 4, 5, 6, and later Ctrl
    // clicks append after the sorted entries.
    g.GetSelectedRows().Sort();
    EXPECT_EQ(Rows(g), (std::vector<int>{3, 4, 5, 6}));
    g.SelectCell(0, 9, ssCtrl);
    EXPECT_EQ(Rows(g), (std::vector<int>{3, 4, 5, 6, 9}));
    EXPECT_TRUE(g.IsSelected(9));
    // IndexOf gives the position in the list, or -1 for a row that is not listed.
    EXPECT_EQ(g.GetSelectedRows().IndexOf(9), 4);
    EXPECT_EQ(g.GetSelectedRows().IndexOf(8), -1);
}

TEST(GridSelection, ShiftSelectOfManyRowsHoldsEachOnce)
{
    constexpr int count = 100000;
    TGridSelection g;
    g.SetMultiSelect(true);
    g.SetRowCount(count);
    g.SelectRow(0);
    // Lists 0, then 99999, then 1 to 99998 in ascending order.
    g.SelectCell(0, count - 1, ssShift);
    g.SelectCell(0, count / 2, ssShift); // toggles the middle row off, then the span adds it back
    // The count stays at 100000, so no row is listed twice, and the re-added middle row ends up at
    // the last index.
    ASSERT_EQ(g.GetSelectedRows().Count(), count);
    EXPECT_EQ(g.GetSelectedRows()[0], 0);
    EXPECT_EQ(g.GetSelectedRows()[1], count - 1);
    EXPECT_EQ(g.GetSelectedRows()[count - 1], count / 2);
}

} // namespace

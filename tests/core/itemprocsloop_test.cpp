/*
 * Tests that run item procedures over grid rows through GridDoLoop and GridDoLoopEx, using a real
 * TQVSubtitles list. The fixture swaps the global Subtitles and Options for its own five-row list,
 * installs a fake grid with SetDocumentUI, and puts everything back in TearDown. Row i runs from
 * i×1000+100 to i×1000+500 ms, and the expected times below are built on that.
 */
#include "core/document.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/itemprocs.h"
#include "core/rowloops.h"
#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

// A grid over the document: every row of the list, a chosen selection.
class TFakeGrid : public TGridUI {
public:
    // Current row and selection are plain fields that the tests set directly; the row count
    // follows the global Subtitles, and every display call does nothing.
    int Selected() const override { return FCurrent; }
    void SelectRow(int row) override { FCurrent = row; }
    TUniqueList& GetSelectedRows() override { return FSelected; }
    int RowCount() const override { return Subtitles ? Subtitles->Count() : 0; }
    void SetRowCount(int) override {}
    int Tag() const override { return 0; }
    void SetTag(int) override {}
    bool Enabled() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Repaint() override {}
    void UpdateSelection() override {}
    void NotifySelChanged() override {}

    int FCurrent = 0;
    TUniqueList FSelected;
};

class ItemProcsLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSavedOptions = Options;
        FSavedSubtitles = Subtitles;
        Subtitles = &FList;
        for (int i = 0; i < 5; ++i) {
            TSubtitleItem item;
            item.InitialTime = uint32_t(i * 1000 + 100);
            item.FinalTime = uint32_t(i * 1000 + 500);
            item.Text = QStringLiteral("Row %1").arg(i);
            item.Translation = QString::fromUtf8("Строка %1").arg(i);
            FList.Add(item);
        }
        // Only the grid slot of the document UI is filled; the other three stay null.
        SetDocumentUI({&FGrid, nullptr, nullptr, nullptr});
    }
    void TearDown() override
    {
        // Cleared first, since FGrid and FList are destroyed with the fixture.
        SetDocumentUI({});
        Subtitles = FSavedSubtitles;
        Options = FSavedOptions;
    }

    TQVSubtitles FList;
    TFakeGrid FGrid;
    TQVSubtitles* FSavedSubtitles = nullptr;
    TOptions FSavedOptions;
};

} // namespace

TEST_F(ItemProcsLoopTest, ProceduresChangeOnlyTheSelectedRows)
{
    // Rows are added out of order; only rows 1 and 3 may change, in both text and translation.
    FGrid.FSelected.Add(3);
    FGrid.FSelected.Add(1);
    GridDoLoop(ApplyFontBold, lsSelected, true);
    for (int i = 0; i < 5; ++i) {
        const bool selected = i == 1 || i == 3;
        EXPECT_EQ(FList[i].Text.startsWith(QStringLiteral("{B}")), selected) << i;
        EXPECT_EQ(FList[i].Translation.endsWith(QStringLiteral("{/B}")), selected) << i;
    }
    // The window's own controls reach a procedure through the caller's binding.
    GridDoLoop([](TSubtitleItem& item) { ApplyAlign(item, false, true, false); }, lsAll, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FList[i].Align, 2);
}

TEST_F(ItemProcsLoopTest, ShiftFromTheCurrentRowStopsAtZero)
{
    Options.ShiftTime = 2500;
    // From row 2 on, rows move back 2500 ms and row 1 keeps 1100. Row 2 (2100–2500) stops at 0 and
    // keeps its 400 ms span; row 3 goes from 3100 to 600, and row 4 ends at 2000 instead of 4500.
    FGrid.FCurrent = 2;
    GridDoLoop(ApplyShiftTimeLess, lsFromCurrent, true);
    EXPECT_EQ(FList[1].InitialTime, 1100u);
    EXPECT_EQ(FList[2].InitialTime, 0u);
    EXPECT_EQ(FList[2].FinalTime, 400u);
    EXPECT_EQ(FList[3].InitialTime, 600u);
    EXPECT_EQ(FList[4].FinalTime, 2000u);
}

TEST_F(ItemProcsLoopTest, ExtendLengthOverConsecutiveSelectedRows)
{
    FList[1].InitialTime = 50; // before row 0 starts: row 0 stays as it is
    for (int row : {3, 1, 0})
        FGrid.FSelected.Add(row);
    // Each selected row is paired with the next selected row in ascending order, not in adding
    // order. Row 0 meets row 1's start of 50, before its own 100, so it stays. Row 1 ends at 3099,
    // just before row 3. Row 3 has no successor and stays, and unselected row 2 is untouched.
    GridDoLoopEx(ApplyExtendLength, lsSelected, true);
    EXPECT_EQ(FList[0].FinalTime, 500u);
    EXPECT_EQ(FList[1].FinalTime, 3099u);
    EXPECT_EQ(FList[2].FinalTime, 2500u);
    EXPECT_EQ(FList[3].FinalTime, 3500u);
}

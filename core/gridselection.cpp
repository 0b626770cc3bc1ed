/*
 * Tracks the grid's current cell and selected rows apart from any widget. TUniqueList keeps a
 * QList for order and a QSet for membership, and updates both on each change. SelectRow and
 * SelectColumn both go through SelectCell, and SetRowCount trims the selection when rows
 * disappear.
 */
#include "core/gridselection.h"

#include <algorithm>
#include <utility>

int TUniqueList::Add(int value)
{
    if (FSet.contains(value))
        return -1;
    FSet.insert(value);
    FItems.append(value);
    return Count() - 1;
}

int TUniqueList::IndexOf(int value) const
{
    // The set lookup avoids a linear search for values that are not present.
    return FSet.contains(value) ? static_cast<int>(FItems.indexOf(value)) : -1;
}

bool TUniqueList::Remove(int value)
{
    if (!FSet.remove(value))
        return false;
    FItems.removeOne(value);
    return true;
}

void TUniqueList::Clear()
{
    FItems.clear();
    FSet.clear();
}

void TUniqueList::Sort()
{
    std::sort(FItems.begin(), FItems.end());
}

void TUniqueList::RemoveFrom(int limit)
{
    // Values are removed from the set before removeIf rewrites the list, so the two stay the same.
    for (int v : std::as_const(FItems))
        if (v >= limit)
            FSet.remove(v);
    FItems.removeIf([limit](int v) { return v >= limit; });
}

void TGridSelection::SetMultiSelect(bool value)
{
    if (value == FMultiSelect)
        return;
    FMultiSelect = value;
    // Leaving multi-select keeps only the current row selected.
    if (!value) {
        FSelectedRows.Clear();
        if (FRow >= 0)
            FSelectedRows.Add(FRow);
    }
}

void TGridSelection::SetColCount(int value)
{
    FColCount = std::max(value, 1);
    FCol = std::clamp(FCol, 0, FColCount - 1);
}

bool TGridSelection::SelectCell(int col, int row, uint8_t shift)
{
    // Compared after limiting the column, so a column past the last one still counts as the current cell.
    col = std::clamp(col, 0, FColCount - 1);
    if (col == FCol && row == FRow)
        return false;
    FCol = col;
    const int old = FRow;
    const bool shiftDown = (shift & ssShift) != 0;
    // Shift or Ctrl toggles the clicked row, and Shift then adds the range from the old row. With
    // old row 2 and Shift on row 5, rows 2 to 5 end up selected.
    if (FMultiSelect && (shiftDown || (shift & ssCtrl) != 0)) {
        if (!FSelectedRows.Remove(row))
            FSelectedRows.Add(row);
    } else {
        FSelectedRows.Clear();
        FSelectedRows.Add(row);
    }
    if (shiftDown && old >= 0 && FMultiSelect) {
        const int last = std::max(old, row);
        for (int r = std::min(old, row); r <= last; ++r)
            FSelectedRows.Add(r);
    }
    // A row past the end is clamped: with 10 rows, row 12 becomes 9, and no rows gives -1.
    const int current = FRowCount > 0 ? std::clamp(row, 0, FRowCount - 1) : -1;
    // Clamping can land on the current row, so this returns false even though FCol may have
    // changed.
    if (current == FRow)
        return false;
    FRow = current;
    return true;
}

bool TGridSelection::SetRowCount(int value)
{
    value = std::max(value, 0);
    if (value == FRowCount)
        return false;
    FRowCount = value;
    // Rows that no longer exist leave the selection, so no caller ever reaches past the list.
    FSelectedRows.RemoveFrom(value);
    // The current row still exists, so it and the rest of the selection are kept.
    if (FRow < value)
        return false;
    if (value == 0) {
        FRow = -1;
        FSelectedRows.Clear();
        return true;
    }
    // A current row past the new end moves to the last row, and the selection becomes only that
    // row.
    SelectRow(value - 1);
    FSelectedRows.Clear();
    FSelectedRows.Add(FRow);
    return true;
}

void TGridSelection::Reset()
{
    FRowCount = 0;
    FRow = -1;
    FSelectedRows.Clear();
}

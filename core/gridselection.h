#pragma once

#include <QList>
#include <QSet>
#include <cstdint>

// Row indexes in the order they were added, each at most once, with membership in constant time.
class TUniqueList {
public:
    // Appends the value unless present; returns the new entry's index, or -1 when nothing was added.
    int Add(int value);
    bool Contains(int value) const { return FSet.contains(value); }
    int IndexOf(int value) const;
    // Removes the value; returns whether it was present.
    bool Remove(int value);
    void Clear();
    // Ascending order, in place; stays until the list changes again.
    void Sort();
    // Drops every value at or above the limit.
    void RemoveFrom(int limit);

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    int operator[](int index) const { return FItems[index]; }
    const QList<int>& Items() const { return FItems; }
    QList<int>::const_iterator begin() const { return FItems.begin(); }
    QList<int>::const_iterator end() const { return FItems.end(); }

private:
    QList<int> FItems;
    QSet<int> FSet;
};

// Keyboard state of a selection gesture; only Shift and Ctrl matter.
enum TSelectShift : uint8_t {
    ssNone = 0,
    ssShift = 1,
    ssCtrl = 2,
};

// The subtitle grid's current cell and multi-row selection, free of any widget: the grid widget
// forwards every cell selection here and draws what this reports.
class TGridSelection {
public:
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);

    int Selected() const { return FRow; } // current row, -1 for none
    int Col() const { return FCol; }
    int RowCount() const { return FRowCount; }
    int ColCount() const { return FColCount; }
    void SetColCount(int value);

    TUniqueList& GetSelectedRows() { return FSelectedRows; }
    const TUniqueList& GetSelectedRows() const { return FSelectedRows; }
    bool IsSelected(int row) const { return FSelectedRows.Contains(row); }

    // Each returns true when the current row changed (the widget then scrolls and reports it).
    bool SelectCell(int col, int row, uint8_t shift);
    bool SelectRow(int row) { return SelectCell(FCol, row, ssNone); }
    bool SelectColumn(int col) { return SelectCell(col, FRow, ssNone); }
    bool SetRowCount(int value);
    // No rows, no current row, nothing selected.
    void Reset();

private:
    bool FMultiSelect = false;
    int FRow = -1;
    int FCol = 0;
    int FRowCount = 0;
    int FColCount = 1;
    TUniqueList FSelectedRows;
};

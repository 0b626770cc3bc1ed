#pragma once

#include "core/subtitles.h"

#include <QString>
#include <cstdint>
#include <functional>

// Per-item work handed to the row loops: the item lives inside Subtitles for the length of one call.
using TSubtitleItemProc = std::function<void(TSubtitleItem& item)>;
using TSubtitlePairProc = std::function<void(TSubtitleItem& item, TSubtitleItem& next)>;
// Set cancel to stop the loop after the current item.
using TLoopProgressProc = std::function<void(int index, int last, bool& cancel)>;

// Loop scope: every row, the grid's selected rows, or the rows from the current one (any other value).
enum : uint8_t {
    lsAll = 0,
    lsSelected = 1,
    lsFromCurrent = 2,
};

void CopySubtitleData(TSubtitleItem& destination, const TSubtitleItem& source);
void ClearSubtitleData(TSubtitleItem& item);
TSubtitleItem NewSubtitleItem(uint32_t initialTime, uint32_t finalTime, const QString& text, const QString& translation);

// Asked before a row is inserted or deleted; false refuses the change (the guard tells the user why).
// A collaboration project sets one while online: its service cannot insert or delete rows.
void SetRowCountGuard(std::function<bool()> guard);
// Asks the guard; operations that change several rows ask once before they change anything.
bool RowCountChangeAllowed();

// The document's rows listener: while peaks are loaded, range i stays the range of row i through every
// change of the rows (InitializeDocument installs it on Subtitles).
void RangesFollowRows(const TQVSubtitles& list, const TRowsChange& change);
// The ranges of the rows take the rows' times again, after the times were edited in place.
void RangesFollowTimes(const QList<int>& rows);
void RangesFollowAllTimes();

// Inserts at the index (appends outside 0..count-1), marks the document modified, refreshes the grid
// and adds the waveform range at the same index. Returns the item's index.
int InsertSubtitle(int index, uint32_t initialTime, uint32_t finalTime, const QString& text, const QString& translation,
    bool select);
int InsertSubtitle(int index, const TSubtitleItem& item);
// Returns -1 when nothing was inserted (no document, or the row-count guard refused).
// Removes the row (and its waveform range, keeping ranges and rows in step); outside the list, or when
// the row-count guard refuses, nothing.
void DeleteSubtitle(int index);
void RefreshSubtitleGrid(bool updateRowCount);

// The text to show over the video at a time: the first row in list order that holds it.
QString GetSubtitleAtTime(uint32_t time);
// Gap between the row and the previous one, negative when they overlap; 0 for the first row.
int32_t GetPauseTime(int index);

// The loops suspend the grid's painting and finally resume it, mark the document modified and, with
// refresh, refresh the grid, also when a procedure fails. False when a procedure failed.
bool GridDoLoop(const TSubtitleItemProc& proc, uint8_t scope, bool refresh);
bool GridDoLoopEx(const TSubtitlePairProc& proc, uint8_t scope, bool refresh);
bool GridDoLoopCB(const TSubtitleItemProc& proc, const TLoopProgressProc& progress, uint8_t scope, bool refresh);

// Finds the text in the rows' texts and selects the matching row, starting at the first or the current
// row; optionally replaces every occurrence in that row (or in every matching row from there on), the
// text taken literally with the same case rule as the search. True when a row matched.
bool GridDoFind(const QString& text, bool caseSensitive, bool fromFirst, bool replace, const QString& replacement,
    bool replaceAll, bool preserveCase);
// The next row after the current one whose text holds the text, case ignored, selected; false at the end.
bool GridDoFindNext(const QString& text);

// Mouse editing of the waveform display: edge hover, selection, range retiming, double click.
#include "controls/waveformdisplay.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

// Splits the canvas height evenly among the lists and returns the list for the lane under Y,
// reversed as in ComposeItems. Y above or below the canvas clamps to the first or last lane. There
// must be at least one list.
TQVTimeRangeList* TQVWaveformDisplay::GetRangeItemListAt(double Y)
{
    const int n = static_cast<int>(FDisplayTimeRangeLists.size());
    const double h = GetWAVECanvasHeight();
    int lane = h > 0 ? static_cast<int>(std::floor(Y / (h / n))) : 0;
    lane = std::clamp(lane, 0, n - 1);
    return FDisplayTimeRangeLists[size_t(n - 1 - lane)];
}

// Reports and sets the edge state when MS lies within Tolerance of the range's start or end. The
// range must be longer than twice the tolerance, so the two zones cannot overlap. With tolerance
// 40 and a range 1000..1300, MS 1030 picks demInitial and records 1000 as the edit time.
bool TQVWaveformDisplay::CheckRangeItemForDynamicSelection(TQVTimeRange* Range, int MS, double Y, int Tolerance)
{
    TQVDynamicEditMode mode = demNone;
    if (Tolerance > 0 && Range->GetDuration() / double(Tolerance) > 2 && Y > 0 && Y < GetWAVECanvasHeight()) {
        if (std::abs(MS - Range->InitialTime) < Tolerance) {
            mode = demInitial;
            FDynamicEditTime = Range->InitialTime;
        } else if (std::abs(Range->FinalTime - MS) < Tolerance) {
            mode = demFinal;
            FDynamicEditTime = Range->FinalTime;
        }
    }
    if (mode == demNone)
        return false;
    setCursor(Qt::SplitHCursor);
    FDynamicEditMode = mode;
    // An edge of the free selection edits the selected range, which may be null.
    FDynamicSelRange = Range == &FSelection ? FSelectedRange : Range;
    return true;
}

void TQVWaveformDisplay::SetDefaultCursorShape()
{
    unsetCursor();
}

// The first pass looks at ranges containing the time with a 4 px tolerance. The second widens the
// search by 2 px to catch edges just outside a range. The selection is tried last. Each tolerance
// is at least 1 ms.
bool TQVWaveformDisplay::FindEdgeAt(TQVTimeRangeList* list, double x, double y)
{
    const int ms = TimeAtX(std::clamp<double>(x, 0, width()));
    const int wide = std::max(PixelToTime(4), 1);
    for (TQVTimeRange* r = list->FindFirstRangeAt(ms, 0); r; r = list->FindNextRange())
        if (CheckRangeItemForDynamicSelection(r, ms, y, wide))
            return true;
    const int narrow = std::max(PixelToTime(2), 1);
    for (TQVTimeRange* r = list->FindFirstRangeAt(ms, narrow); r; r = list->FindNextRange())
        if (CheckRangeItemForDynamicSelection(r, ms, y, narrow))
            return true;
    return !SelectionIsEmpty() && CheckRangeItemForDynamicSelection(&FSelection, ms, y, wide);
}

void TQVWaveformDisplay::HoverTest(QMouseEvent* Event)
{
    TQVTimeRangeList* list = GetRangeItemListAt(Event->position().y());
    const double y = Event->position().y();
    // Edges are sought only with no key or button held; otherwise the edge state is cleared. In
    // the Ctrl time mode the edit cursor follows the pointer instead.
    if (list->Editable() && !FDrawCursorTime) {
        if (Event->modifiers() == Qt::NoModifier && Event->buttons() == Qt::NoButton &&
            FindEdgeAt(list, Event->position().x(), y))
            return;
        SetDefaultCursorShape();
        FDynamicEditMode = demNone;
        FDynamicSelRange = nullptr;
        return;
    }
    if (FDrawCursorTime) {
        FCursorMS = TimeAtX(Event->position().x());
        UpdateView(uvCursor);
    }
}

void TQVWaveformDisplay::mousePressEvent(QMouseEvent* Event)
{
    const double px = Event->position().x();
    // Presses outside the control or with no length are ignored.
    if (FLengthMS == 0 || px < 0 || px > width())
        return;
    if (Event->button() != Qt::LeftButton)
        return;
    // Ctrl+press enters the time mode: the selection is cleared, and the cursor and its label
    // follow the pointer until release.
    if (Event->modifiers() & Qt::ControlModifier) {
        FDrawCursorTime = true;
        FSelection.SetTimes(0, 0);
        FCursorMS = TimeAtX(px);
        UpdateView(uvSelection | uvCursor);
        return;
    }
    TQVTimeRangeList* list = GetRangeItemListAt(Event->position().y());
    FMouseIsDown = true;
    // On an edge the press starts from the edge's own time, not from its pixel: a click that does not
    // drag leaves the range exactly as it was.
    const int ms = FDynamicEditMode != demNone ? FDynamicEditTime : TimeAtX(px);
    // Shift or a grabbed edge moves the nearer end of the selection. The other end becomes the
    // drag anchor FSelectionX.
    if ((Event->modifiers() & Qt::ShiftModifier) || FDynamicEditMode != demNone) {
        // Grabbing an edge of another range selects that range first.
        if (FDynamicSelRange && FDynamicSelRange != FSelectedRange) {
            SetSelectedTimeRange(FDynamicSelRange, false);
            if (OnSelectedTimeRange)
                OnSelectedTimeRange(this, list->IndexOf(FDynamicSelRange), FDynamicSelRange, true);
        }
        // The middle decides which end moves. For 1000..2000 the middle is 1500, so ms 1800 moves
        // the end to 1800 and anchors 1000. An empty selection has middle 0, so it spans from the
        // cursor to ms.
        const int middle = FSelection.InitialTime + (FSelection.FinalTime - FSelection.InitialTime) / 2;
        if (ms > middle) {
            if (SelectionIsEmpty())
                FSelection.SetTimes(std::min(ms, FCursorMS), std::max(ms, FCursorMS));
            else
                FSelection.SetTimes(FSelection.InitialTime, ms);
            FSelectionX = FSelection.InitialTime;
        } else {
            FSelection.SetTimes(ms, FSelection.FinalTime);
            FSelectionX = FSelection.FinalTime;
        }
        if (FSelectedRange && FSelectedRange->SetTimes(FSelection.InitialTime, FSelection.FinalTime)) {
            FNeedToSortList = true;
            // Only a Shift press reports the range change here, since an edge grab starts at the
            // edge's unchanged time.
            if (FDynamicEditMode == demNone)
                Fire(OnSelectedTimeRangeChange);
        }
        Fire(OnSelectionChange);
    } else {
        // A plain press anchors a new selection and deselects the range.
        FSelectionX = ms;
        SetSelectedTimeRange(nullptr, false);
    }
    // An edge grab leaves the edit cursor where it was.
    if (FCursorMS != ms && FDynamicEditMode == demNone) {
        FCursorMS = ms;
        Fire(OnCursorChange);
    }
    UpdateView(uvSelection | uvRanges);
}

void TQVWaveformDisplay::mouseMoveEvent(QMouseEvent* Event)
{
    if (FLengthMS == 0)
        return;
    if (!FMouseIsDown) {
        HoverTest(Event);
        return;
    }
    if (!(Event->buttons() & Qt::LeftButton))
        return;
    const double x = std::clamp<double>(Event->position().x(), 0, width());
    const int ms = TimeAtX(x);
    // The selection runs between the anchor and the pointer, and a selected range follows it.
    // Sorting waits for release through FNeedToSortList.
    if (FSelectionX != -1 && FSelectionX != ms) {
        FSelection.SetTimes(std::min(ms, FSelectionX), std::max(ms, FSelectionX));
        if (FSelectedRange) {
            FNeedToSortList = true;
            if (FSelectedRange->SetTimes(FSelection.InitialTime, FSelection.FinalTime) && OnSelectedTimeRangeChanged)
                OnSelectedTimeRangeChanged(this, FTimeRangeList.IndexOf(FSelectedRange), FSelectedRange->InitialTime,
                                           FSelectedRange->FinalTime, true);
        }
        Fire(OnSelectionChange);
    }
    if (FCursorMS != ms && FDynamicEditMode == demNone) {
        FCursorMS = ms;
        Fire(OnCursorChange);
    }
    UpdateView(uvSelection | uvRanges);
}

void TQVWaveformDisplay::mouseReleaseEvent(QMouseEvent* Event)
{
    if (FMouseIsDown) {
        // A drag shorter than 40 ms with no range involved counts as a click and clears the
        // selection.
        if (FSelection.FinalTime - FSelection.InitialTime < 40 && !FSelectedRange && !FDynamicSelRange)
            ClearSelection();
        if (FNeedToSortList) {
            // The event names the range's own row; the time index is rebuilt, the rows stay where they are.
            if (FSelectedRange && OnSelectedTimeRangeChanged)
                OnSelectedTimeRangeChanged(this, FTimeRangeList.IndexOf(FSelectedRange), FSelectedRange->InitialTime,
                                           FSelectedRange->FinalTime, true);
            FTimeRangeList.FullSort();
            FNeedToSortList = false;
        }
        // After an edge edit, the split cursor stays until the next hover test.
        if (FDynamicEditMode == demNone)
            SetDefaultCursorShape();
        FSelectionX = -1;
        FDynamicEditMode = demNone;
        FMouseIsDown = false;
        FDynamicSelRange = nullptr;
        // Release moves the edit cursor to the pointer.
        FCursorMS = TimeAtX(Event->position().x());
        UpdateView(uvSelection | uvRanges);
        return;
    }
    // Releasing ends the Ctrl time mode.
    if (FDrawCursorTime) {
        FDrawCursorTime = false;
        FCursorMS = TimeAtX(Event->position().x());
        UpdateView(uvCursor);
    }
}

void TQVWaveformDisplay::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (FLengthMS == 0)
        return;
    TQVTimeRangeList* list = GetRangeItemListAt(Event->position().y());
    if (!list->Editable())
        return;
    // The release before a double click ended the edge state of the hover: find the edge again.
    if (!FDynamicSelRange && !FMouseIsDown && Event->modifiers() == Qt::NoModifier && !FDrawCursorTime)
        FindEdgeAt(list, Event->position().x(), Event->position().y());
    if (FDynamicSelRange) {
        if (FDynamicEditMode == demInitial && OnTimeRangeStartDblClick)
            OnTimeRangeStartDblClick(this, FDynamicSelRange);
        else if (FDynamicEditMode == demFinal && OnTimeRangeStopDblClick)
            OnTimeRangeStopDblClick(this, FDynamicSelRange);
        return;
    }
    TQVTimeRange* r = FTimeRangeList.Ranges(FTimeRangeList.GetRangeIdxAt(FCursorMS));
    SetSelectedTimeRange(r, false);
    UpdateView(uvSelection | uvRanges);
    if (OnSelectedTimeRange)
        OnSelectedTimeRange(this, list->IndexOf(FSelectedRange), FSelectedRange, false);
}

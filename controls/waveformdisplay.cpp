/*
 * Draws the peak data of an audio file as a scrollable waveform with time ranges, a selection and
 * cursors. The visible window is FPositionMS plus FPageSizeMS, kept in step with the flat scroll
 * bar, inside FLengthMS, the media length plus the media start offset. RenderWave fills
 * FBackBufferWAVE, any change beyond the cursor flags reruns ComposeItems, and paintEvent copies
 * FBackBuffer and draws the cursors over it on each paint. Range edits clear the selected and
 * dynamic pointers into removed rows before the list changes.
 */
#include "controls/waveformdisplay.h"

#include <QFile>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// In the default rounding mode, std::nearbyint sends halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

TQVWaveformDisplay::TQVWaveformDisplay(QWidget* Parent) : QWidget(Parent)
{
    FDisplayTimeRangeLists.push_back(&FTimeRangeList);
    FScrollBar = new TQVFlatScrollBar(this);
    FScrollBar->SetMax(0);
    FScrollBar->SetMin(0);
    FScrollBar->SetPositionAndPageSize(0, 0);
    FScrollBar->SetPosition(0);
    FScrollBar->OnChange = [this](QObject*) { ScrollBarChange(); };
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The images are at least 1x1 because the widget may still be zero-sized here. The opaque
    // attribute holds because each paint covers its rectangle from this image.
    FBackBuffer = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    FBackBuffer.fill(QColor::fromRgba(0xFF000000));
    FBackBufferWAVE = FBackBuffer;
}

TQVWaveformDisplay::~TQVWaveformDisplay() = default;

// Peaks ---------------------------------------------------------------------------------------------

bool TQVWaveformDisplay::LoadWaveFromFile(const QString& FileName)
{
    // A cache file that loads is used and normalized. It is written back only when
    // NormalizePeakTab returns true.
    FPeaks.ClearPeakData();
    const QString cacheName = TQVPeakData::CacheFileName(FileName);
    int lengthMS = 0;
    bool loaded = false;
    if (QFile::exists(cacheName) && FPeaks.LoadCache(cacheName, lengthMS)) {
        if (FPeaks.NormalizePeakTab(-1))
            FPeaks.SaveCache(cacheName, lengthMS); // a cache that cannot be rewritten still loads
        loaded = true;
    }
    if (!loaded) {
        // A damaged cache (or none) is rebuilt from the WAVE file.
        FPeaks.ClearPeakData();
        if (!QFile::exists(FileName))
            return false;
        // The reader's duration gives the length, and its format is copied before the peaks are
        // built. A failed build leaves no partial peaks behind.
        TQVWAVEFile reader;
        if (!reader.Open(FileName))
            return false;
        lengthMS = static_cast<int>(reader.GetDurationMs());
        FPeaks.FWaveFormat = reader.GetWaveFormatEx();
        if (!FPeaks.CreatePeakTab(reader, OnPeakCreation, this)) {
            FPeaks.ClearPeakData();
            return false;
        }
        if (FSavePeakToFile)
            FPeaks.SaveCache(cacheName, lengthMS);
    }
    if (FPageSizeMS <= 0)
        FPageSizeMS = 5000; // after Close the view is empty: start the new audio at the usual scale
    // From here on the length follows ApplyMediaLength and SetMediaStartMS, because SetLengthMS is
    // ignored once peaks are loaded.
    ApplyMediaLength(lengthMS);
    FPeaks.FPeakDataLoaded = true;
    UpdateView(uvWave);
    return true;
}

void TQVWaveformDisplay::GenerateDummyPeakTab(int LengthMS)
{
    // A single empty peak counts as loaded data, so a length can be shown and scrolled with no
    // audio.
    FPeaks.FSamplesPerPeak = 1;
    FPeaks.FPeakTab.assign(1, TQVPeak{});
    if (FPageSizeMS <= 0)
        FPageSizeMS = 5000;
    ApplyMediaLength(LengthMS);
    FPeaks.FPeakDataLoaded = true;
    UpdateView(uvWave);
}

// View ----------------------------------------------------------------------------------------------

void TQVWaveformDisplay::SetLengthMS(int MS)
{
    if (FPeaks.FPeakDataLoaded || MS == FLengthMS)
        return;
    FLengthMS = MS;
    FitViewToLength();
}

void TQVWaveformDisplay::ApplyMediaLength(int MediaLengthMS)
{
    FMediaLengthMS = MediaLengthMS;
    // The sum is taken in 64 bits and capped: media 2147483000 with a start of 1000 gives
    // INT32_MAX.
    const int length = static_cast<int>(std::min<int64_t>(int64_t(MediaLengthMS) + FMediaStartMS, INT32_MAX));
    if (length == FLengthMS)
        return;
    FLengthMS = length;
    FitViewToLength();
}

void TQVWaveformDisplay::SetMediaStartMS(int MS)
{
    MS = std::max(MS, 0);
    if (MS == FMediaStartMS)
        return;
    FMediaStartMS = MS;
    // Before peaks are loaded only the offset is stored; it takes effect at the next
    // ApplyMediaLength.
    if (!FPeaks.FPeakDataLoaded)
        return;
    ApplyMediaLength(FMediaLengthMS);
    FPlayCursorMS = std::clamp(FPlayCursorMS, 0, FLengthMS);
    UpdateView(uvWave);
    Fire(OnViewChange);
}

void TQVWaveformDisplay::FitViewToLength()
{
    const int MS = FLengthMS;
    // The page is pulled back inside the length, or shrunk to it. With length 20000 and page 5000,
    // position 18000 becomes 15000. With length 3000, the page becomes 3000 at position 0.
    if (FPositionMS + FPageSizeMS > MS) {
        if (FPageSizeMS < MS) {
            FPositionMS = MS - FPageSizeMS;
        } else {
            FPositionMS = 0;
            FPageSizeMS = MS;
        }
    }
    FScrollBar->SetMax(MS);
    FScrollBar->SetPageSize(FPageSizeMS);
    FScrollBar->SetPosition(FPositionMS);
}

int TQVWaveformDisplay::GetPositionMS() const
{
    const int pos = FScrollBar->Position();
    // A scroll bar position past the last full page reads as the last page start: length 20000,
    // page 5000 and position 16000 give 15000.
    if (int64_t(pos) + FPageSizeMS - 1 > FLengthMS)
        return FLengthMS - FPageSizeMS;
    return pos;
}

void TQVWaveformDisplay::SetPositionMS(int MS)
{
    // There is no clamp when the page is longer than the length. Otherwise MS lands in
    // 0..length-page, so 19000 becomes 15000 at length 20000 and page 5000.
    if (FLengthMS - FPageSizeMS >= 0)
        MS = std::clamp(MS, 0, FLengthMS - FPageSizeMS);
    if (MS == FPositionMS)
        return;
    FPositionMS = MS;
    FScrollBar->SetPosition(MS);
    UpdateView(uvPosition | uvWave);
    Fire(OnViewChange);
}

void TQVWaveformDisplay::ScrollBarChange()
{
    FPositionMS = GetPositionMS();
    UpdateView(uvWave);
    Fire(OnViewChange);
}

int TQVWaveformDisplay::PixelToTime(double X) const
{
    // Both conversions work on offsets inside the page: at width 1000 and page 5000, pixel 250 is
    // 1250 ms, and back. A zero page returns 0 instead of dividing.
    if (FPageSizeMS == 0 || width() <= 0)
        return 0;
    return RoundEven(X * FPageSizeMS / width());
}

int TQVWaveformDisplay::TimeToPixel(double MS) const
{
    if (FPageSizeMS == 0)
        return 0;
    return RoundEven(MS * width() / FPageSizeMS);
}

int TQVWaveformDisplay::GetWAVECanvasHeight() const
{
    return height() - ScrollBarHeight - FTimeLineHeight;
}

void TQVWaveformDisplay::ZoomRange(int InitialTime, int FinalTime)
{
    if (InitialTime >= FinalTime)
        return;
    int page = FinalTime - InitialTime;
    int position = InitialTime;
    // Ranges shorter than 100 ms widen to 100 ms around their middle, so 1000..1040 gives position
    // 970. Longer ranges are capped at the length.
    if (page < 100) {
        page = 100;
        position = InitialTime + (FinalTime - InitialTime - 100) / 2;
    } else {
        page = std::clamp(page, 0, std::max(FLengthMS, 0));
    }
    if (FLengthMS - page >= 0)
        position = std::clamp(position, 0, FLengthMS - page);
    FScrollBar->SetPositionAndPageSize(position, page);
    if (position == FPositionMS && page == FPageSizeMS)
        return;
    FPositionMS = position;
    FPageSizeMS = page;
    UpdateView(uvWave);
    Fire(OnViewChange);
}

void TQVWaveformDisplay::ZoomIn()
{
    // Shows the middle third: position 0 with page 6000 becomes 2000..4000.
    const double third = FPageSizeMS / 3.0;
    ZoomRange(FPositionMS + RoundEven(third), FPositionMS + RoundEven(third * 2));
}

void TQVWaveformDisplay::ZoomOut()
{
    // Asks for three pages centred on the current one: position 3000 with page 2000 asks for
    // 1000..7000.
    ZoomRange(FPositionMS - FPageSizeMS, FPositionMS + 2 * FPageSizeMS);
}

void TQVWaveformDisplay::VZoomMore()
{
    // The scale moves in steps of 5 within 0..400. Neither method redraws; wheelEvent does that
    // afterwards.
    if (FVerticalScaling >= 5 && FVerticalScaling <= 400)
        FVerticalScaling -= 5;
}

void TQVWaveformDisplay::VZoomLess()
{
    if (FVerticalScaling >= 0 && FVerticalScaling <= 395)
        FVerticalScaling += 5;
}

void TQVWaveformDisplay::SetPlayCursorMS(int MS)
{
    MS = std::clamp(MS, 0, std::max(FLengthMS, 0));
    if (MS == FPlayCursorMS)
        return;
    const int old = FPlayCursorMS;
    FPlayCursorMS = MS;
    if (OnPlayCursorChange)
        OnPlayCursorChange(this);
    // Unless the mouse is down, a cursor outside the view scrolls it so the cursor sits an eighth
    // of a page from the left. For example, page 8000 and cursor 20000 give position 19000, and
    // that call redraws everything.
    if (!FMouseIsDown && (MS < FPositionMS || MS > FPositionMS + FPageSizeMS)) {
        SetPositionMS(MS - FPageSizeMS / 8);
        return;
    }
    // Otherwise only the 5-pixel strips at the old and new cursor places are repainted, since
    // cursors are drawn at paint time.
    RepaintCursorStrip(old);
    RepaintCursorStrip(MS);
}

void TQVWaveformDisplay::RepaintCursorStrip(int MS)
{
    if (MS < FPositionMS || MS > FPositionMS + FPageSizeMS)
        return;
    const int x = TimeToPixel(MS - FPositionMS);
    update(QRect(x - 2, 0, 5, height()));
}

void TQVWaveformDisplay::Update(bool Complete)
{
    UpdateView(Complete ? uvWave : uvRanges);
}

void TQVWaveformDisplay::UpdateView(unsigned Changes, bool Repaint)
{
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    if (FBackBufferWAVE.size() != QSize(w, h))
        FBackBufferWAVE = QImage(w, h, QImage::Format_RGB32);
    // An empty length paints plain black and skips rendering.
    if (FLengthMS == 0) {
        FBackBufferWAVE.fill(QColor::fromRgba(0xFF000000));
        FBackBuffer = FBackBufferWAVE;
        if (Repaint)
            update();
        return;
    }
    if (Changes & uvWave)
        RenderWave(FBackBufferWAVE);
    // Cursor-only changes reuse the composed image: the cursors are drawn at paint time.
    if (Changes & ~unsigned(uvCursor | uvPlayCursor))
        ComposeItems();
    if (Repaint)
        update();
}

void TQVWaveformDisplay::paintEvent(QPaintEvent* Event)
{
    QPainter p(this);
    if (FBackBuffer.size() != size() && FLengthMS != 0)
        UpdateView(uvWave, false);
    // Only the damaged rectangle is copied, and the cursors are drawn over it on each paint.
    p.drawImage(Event->rect(), FBackBuffer, Event->rect());
    if (FLengthMS != 0)
        DrawCursors(p);
}

void TQVWaveformDisplay::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    FScrollBar->setGeometry(0, height() - ScrollBarHeight, width(), ScrollBarHeight);
    UpdateView(uvWave, false);
}

void TQVWaveformDisplay::wheelEvent(QWheelEvent* Event)
{
    const QPoint angle = Event->angleDelta();
    // Scrolls a quarter page per notch, at least 1 ms: a 2 ms page gives RoundEven(0.5) = 0, which
    // is raised to 1.
    const int step = std::max(RoundEven(FPageSizeMS / 4.0), 1);
    const Qt::KeyboardModifiers mods = Event->modifiers();
    // A horizontal wheel or swipe scrolls in its own direction: towards the left is back in time.
    if (std::abs(angle.x()) > std::abs(angle.y())) {
        SetPositionMS(FPositionMS + (angle.x() > 0 ? -step : step));
        UpdateView(uvWave);
        return;
    }
    const int delta = angle.y();
    if (delta == 0)
        return;
    // Scrolling up with Shift zooms in, with Control raises the vertical scale value, and with no
    // modifier moves forward in time. Scrolling down does the reverse.
    if (delta > 0) {
        if (mods & Qt::ShiftModifier)
            ZoomIn();
        else if (mods & Qt::ControlModifier)
            VZoomLess();
        else
            SetPositionMS(FPositionMS + step);
    } else {
        if (mods & Qt::ShiftModifier)
            ZoomOut();
        else if (mods & Qt::ControlModifier)
            VZoomMore();
        else
            SetPositionMS(FPositionMS - step);
    }
    // A full render follows so that a vertical scale change shows.
    UpdateView(uvWave);
}

// Selection -----------------------------------------------------------------------------------------

void TQVWaveformDisplay::SetSelectedTimeRange(TQVTimeRange* Range, bool UpdateDisplay)
{
    // A null range always resets the selection times, even when nothing was selected. Passing the
    // same pointer again returns without an event.
    if (!Range)
        FSelection.SetTimes(0, 0);
    if (Range == FSelectedRange)
        return;
    FSelectedRange = Range;
    if (Range)
        FSelection.SetTimes(Range->InitialTime, Range->FinalTime);
    if (UpdateDisplay)
        UpdateView(uvSelection | uvRanges);
    Fire(OnSelectionChange);
}

void TQVWaveformDisplay::ClearSelection()
{
    // Passes false because the redraw happens below. OnSelectionChange fires here even when no
    // range was selected.
    SetSelectedTimeRange(nullptr, false);
    Fire(OnSelectionChange);
    UpdateView(uvSelection | uvRanges);
}

void TQVWaveformDisplay::SelectRange(int Index, bool)
{
    // An index outside the list does nothing.
    TQVTimeRange* r = FTimeRangeList.Ranges(Index);
    if (!r)
        return;
    SetSelectedTimeRange(r, false);
    UpdateView(uvSelection | uvRanges);
}

void TQVWaveformDisplay::FollowSelectedRange(bool UpdateDisplay)
{
    // Stops when SetTimes returns false, with no redraw and no event.
    if (!FSelectedRange || !FSelection.SetTimes(FSelectedRange->InitialTime, FSelectedRange->FinalTime))
        return;
    if (UpdateDisplay)
        UpdateView(uvSelection | uvRanges);
    Fire(OnSelectionChange);
}

// Ranges --------------------------------------------------------------------------------------------

int TQVWaveformDisplay::AddRange(TQVTimeRange* ATimeRange, bool UpdateDisplay)
{
    const int index = FTimeRangeList.Add(ATimeRange);
    if (UpdateDisplay)
        UpdateView(uvRanges);
    return index;
}

int TQVWaveformDisplay::AddRange(int InitialTime, int FinalTime, bool UpdateDisplay)
{
    auto* r = new TQVTimeRange;
    r->InitialTime = InitialTime;
    r->FinalTime = FinalTime;
    return AddRange(r, UpdateDisplay);
}

void TQVWaveformDisplay::AddRange(int Index, int InitialTime, int FinalTime, bool UpdateDisplay)
{
    auto* r = new TQVTimeRange;
    r->InitialTime = InitialTime;
    r->FinalTime = FinalTime;
    FTimeRangeList.Add(Index, r);
    if (UpdateDisplay)
        UpdateView(uvRanges);
}

void TQVWaveformDisplay::DeleteRangeAtIdx(int Idx, bool UpdateDisplay)
{
    TQVTimeRange* r = FTimeRangeList.Ranges(Idx);
    if (!r)
        return;
    // The selected and dynamic pointers are cleared before the row goes, so neither refers to a
    // removed range.
    if (r == FSelectedRange)
        SetSelectedTimeRange(nullptr, false);
    if (r == FDynamicSelRange)
        FDynamicSelRange = nullptr;
    FTimeRangeList.Delete(Idx);
    if (UpdateDisplay)
        UpdateView(uvRanges);
}

void TQVWaveformDisplay::ReplaceRanges(const std::vector<int>& Indexes,
                                       const std::vector<std::vector<std::pair<int, int>>>& Runs, bool UpdateDisplay)
{
    // Example: Indexes {2, 5} with runs {(0,100),(100,200)} and {} split row 2 into two ranges and
    // remove row 5. Replace needs the indexes ascending and distinct.
    std::vector<std::vector<TQVTimeRange*>> runs(Runs.size());
    for (size_t k = 0; k < Runs.size(); ++k)
        for (const auto& [initial, final] : Runs[k]) {
            auto* r = new TQVTimeRange;
            r->InitialTime = initial;
            r->FinalTime = final;
            runs[k].push_back(r);
        }
    // Pointers into the ranges being replaced must not outlive them.
    for (int index : Indexes) {
        TQVTimeRange* r = FTimeRangeList.Ranges(index);
        if (r && r == FSelectedRange)
            SetSelectedTimeRange(nullptr, false);
        if (r && r == FDynamicSelRange)
            FDynamicSelRange = nullptr;
    }
    FTimeRangeList.Replace(Indexes, std::move(runs));
    if (UpdateDisplay)
        UpdateView(uvRanges);
}

void TQVWaveformDisplay::InsertRanges(int Index, const std::vector<std::pair<int, int>>& Times, bool UpdateDisplay)
{
    std::vector<TQVTimeRange*> ranges;
    ranges.reserve(Times.size());
    for (const auto& [initial, final] : Times) {
        auto* r = new TQVTimeRange;
        r->InitialTime = initial;
        r->FinalTime = final;
        ranges.push_back(r);
    }
    // An index outside 0..Count appends. Nothing is removed, so no pointer needs clearing.
    FTimeRangeList.Insert(Index, std::move(ranges));
    if (UpdateDisplay)
        UpdateView(uvRanges);
}

void TQVWaveformDisplay::DeleteRangeAt(int Pos, bool UpdateDisplay)
{
    // Deletes by time: the row whose range GetRangeIdxAt finds at Pos, or nothing when it returns
    // -1.
    const int idx = FTimeRangeList.GetRangeIdxAt(Pos);
    if (idx != -1)
        DeleteRangeAtIdx(idx, UpdateDisplay);
}

// Scene changes and lifetime ------------------------------------------------------------------------

void TQVWaveformDisplay::SetSceneChangeList(const std::vector<int>& SceneChangeList)
{
    FSceneChangeList = SceneChangeList;
    UpdateView(uvRanges);
}

void TQVWaveformDisplay::ClearSceneChange()
{
    FSceneChangeList.clear();
    UpdateView(uvRanges);
}

void TQVWaveformDisplay::Close()
{
    // Pointers into the list are cleared before Clear deletes its ranges.
    FDynamicSelRange = nullptr;
    FDynamicEditMode = demNone;
    FSelectedRange = nullptr;
    FTimeRangeList.Clear();
    ClearSelection();
    FPeaks.ClearPeakData();
    FPositionMS = FCursorMS = FPlayCursorMS = FLengthMS = FMediaLengthMS = 0;
    // A zero page makes the next load start at 5000 ms.
    FPageSizeMS = 0;
    FSelection.SetTimes(0, 0);
    FScrollBar->SetMin(0);
    FScrollBar->SetMax(0);
    FScrollBar->SetPositionAndPageSize(0, 0);
    FSceneChangeList.clear();
    UpdateView(uvWave);
    Fire(OnSelectionChange);
    Fire(OnViewChange);
    Fire(OnCursorChange);
    SetDefaultCursorShape();
}

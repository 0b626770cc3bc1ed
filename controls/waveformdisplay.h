#pragma once
#include "controls/controlevents.h"
#include "controls/flatscrollbar.h"
#include "controls/peakdata.h"
#include "controls/timerange.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

using TQVCustomDrawTimeRange =
    std::function<void(QObject* Sender, QPainter* ACanvas, int Index, TQVTimeRange* TimeRange, const QRectF& Rect)>;
using TQVSelectedTimeRangeEvent = std::function<void(QObject* Sender, int Index, TQVTimeRange* TimeRange, bool IsDynamic)>;
using TQVTimeRangeChangedEvent =
    std::function<void(QObject* Sender, int Index, int InitialTime, int FinalTime, bool NeedSort)>;
using TQVTimeRangeDblClickEvent = std::function<void(QObject* Sender, TQVTimeRange* TimeRange)>;

enum TQVDynamicEditMode { demNone, demInitial, demFinal };

// Why a redraw was asked for; only uvWave changes the work (the wave layer is rendered again).
enum TQVUpdateViewChange : unsigned {
    uvCursor = 1,
    uvSelection = 2,
    uvRanges = 4,
    uvPosition = 8,
    uvWave = 16,
    uvPlayCursor = 32,
};

// The waveform of the open media with its time line, the document's subtitles as time ranges (range i is
// row i), a free selection, the edit and play cursors, scene changes and a flat scroll bar.
// Three layers: the wave layer (rendered when the audio, size, position or page changes), the composed
// image (wave layer plus selection, scene changes and ranges) and the cursors, drawn at paint time so a
// play-cursor tick repaints only two thin strips.
class TQVWaveformDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit TQVWaveformDisplay(QWidget* Parent = nullptr);
    ~TQVWaveformDisplay() override;

    static constexpr int ScrollBarHeight = 7;

    // Peaks (loading, cache) -----------------------------------------------------------------
    bool LoadWaveFromFile(const QString& FileName);
    bool IsPeakDataLoaded() const { return FPeaks.FPeakDataLoaded; }
    void GenerateDummyPeakTab(int LengthMS);
    void ClearPeakData() { FPeaks.ClearPeakData(); }
    const TQVPeakData& Peaks() const { return FPeaks; }
    bool SavePeakToFile() const { return FSavePeakToFile; }
    void SetSavePeakToFile(bool Value) { FSavePeakToFile = Value; }

    // View -------------------------------------------------------------------------------------
    int LengthMS() const { return FLengthMS; }
    void SetLengthMS(int MS);
    // The time at which the audio (and the scene changes, taken from the same media) begins: the view,
    // its ranges and cursors count the document's time, the media starts this much later.
    int MediaStartMS() const { return FMediaStartMS; }
    void SetMediaStartMS(int MS);
    int PositionMS() const { return FPositionMS; }
    void SetPositionMS(int MS);
    int GetPositionMS() const;
    int PageSizeMS() const { return FPageSizeMS; }
    int PixelToTime(double X) const;
    int TimeToPixel(double MS) const;
    int GetWAVECanvasHeight() const;
    void ZoomRange(int InitialTime, int FinalTime);
    void ZoomRange(const TQVTimeRange& Range) { ZoomRange(Range.InitialTime, Range.FinalTime); }
    void ZoomAll() { ZoomRange(0, FLengthMS); }
    void ZoomIn();
    void ZoomOut();
    void ZoomSelection() { ZoomRange(FSelection.InitialTime, FSelection.FinalTime); }
    int VerticalScaling() const { return FVerticalScaling; }
    void VZoomMore();
    void VZoomLess();
    void VZoomRestore() { FVerticalScaling = 100; }
    int GetPlayCursorMS() const { return FPlayCursorMS; }
    void SetPlayCursorMS(int MS);
    int CursorPosMS() const { return FCursorMS; }
    void Update(bool Complete);
    void UpdateView(unsigned Changes, bool Repaint = true);

    // Selection -------------------------------------------------------------------------------
    const TQVTimeRange& Selection() const { return FSelection; }
    TQVTimeRange* SelectedRange() const { return FSelectedRange; }
    void SetSelectedTimeRange(TQVTimeRange* Range, bool UpdateDisplay);
    void ClearSelection();
    bool SelectionIsEmpty() const { return FSelection.FinalTime == 0; }
    bool IsOnlySelection() const { return !SelectionIsEmpty() && !FSelectedRange; }
    void SelectRange(int Index, bool UpdateDisplay);
    // The selection takes the selected range's times again after the owner wrote them.
    void FollowSelectedRange(bool UpdateDisplay);

    // Ranges ----------------------------------------------------------------------------------
    // Rows are added and removed through AddRange and DeleteRangeAtIdx, which keep the selection valid.
    TQVTimeRangeList& TimeRangeList() { return FTimeRangeList; }
    int FindInsertPos(int InitialTime, int FinalTime) const { return FTimeRangeList.FindInsertPos(InitialTime, FinalTime); }
    int AddRange(TQVTimeRange* ATimeRange, bool UpdateDisplay);
    int AddRange(int InitialTime, int FinalTime, bool UpdateDisplay);
    void AddRange(int Index, int InitialTime, int FinalTime, bool UpdateDisplay);
    void DeleteRangeAtIdx(int Idx, bool UpdateDisplay);
    void DeleteRangeAt(int Pos, bool UpdateDisplay);
    // Bulk forms for many rows, linear in the ranges: the ranges at the ascending, distinct indexes
    // each replaced by a run of ranges (an empty run removes it); ranges inserted before an index.
    void ReplaceRanges(const std::vector<int>& Indexes, const std::vector<std::vector<std::pair<int, int>>>& Runs,
                       bool UpdateDisplay);
    void InsertRanges(int Index, const std::vector<std::pair<int, int>>& Times, bool UpdateDisplay);
    int GetRangeIdxAtCursorPos() const { return FTimeRangeList.GetRangeIdxAt(FCursorMS); }
    // Rebuilds the time order after direct writes of range times; rows keep their places.
    void Sort() { FTimeRangeList.FullSort(); }

    // Scene changes and lifetime -------------------------------------------------------------
    void SetSceneChangeList(const std::vector<int>& SceneChangeList);
    void ClearSceneChange();
    bool SceneChangeEnabled() const { return FSceneChangeEnabled; }
    void SetSceneChangeEnabled(bool Value) { FSceneChangeEnabled = Value; }
    void Close();

    // Mouse editing state, for the owner and tests.
    TQVDynamicEditMode DynamicEditMode() const { return FDynamicEditMode; }
    TQVTimeRange* DynamicSelRange() const { return FDynamicSelRange; }
    bool DrawCursorTime() const { return FDrawCursorTime; }
    TQVTimeRangeList* GetRangeItemListAt(double Y);
    bool CheckRangeItemForDynamicSelection(TQVTimeRange* Range, int MS, double Y, int Tolerance);

    TQVFlatScrollBar* ScrollBar() const { return FScrollBar; }
    // The composed image (wave, selection, scene changes, ranges) without the cursors.
    const QImage& ComposedImage() const { return FBackBuffer; }

    TQVPeakCreationEvent OnPeakCreation;
    TQVCustomDrawTimeRange OnCustomDrawTimeRange;
    TQVTimeRangeChangedEvent OnSelectedTimeRangeChanged;
    TNotifyEvent OnCursorChange;
    TNotifyEvent OnPlayCursorChange;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnViewChange;
    TQVSelectedTimeRangeEvent OnSelectedTimeRange;
    TNotifyEvent OnSelectedTimeRangeChange;
    TQVTimeRangeDblClickEvent OnTimeRangeStartDblClick;
    TQVTimeRangeDblClickEvent OnTimeRangeStopDblClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    void Fire(const TNotifyEvent& Event) { if (Event) Event(this); }
    void ScrollBarChange();
    void RepaintCursorStrip(int MS);
    // Drawing (waveformdraw.cpp)
    void RenderWave(QImage& Target);
    void RenderTimeLine(QPainter& P, int Wb);
    void ComposeItems();
    void DrawRanges(QPainter& P, const TQVTimeRangeList& List, int LaneTop, int LaneBottom, int Wb);
    void DrawCursors(QPainter& P);
    // Mouse helpers (waveformmouse.cpp)
    int TimeAtX(double X) const { return PixelToTime(std::trunc(X)) + FPositionMS; }
    void HoverTest(QMouseEvent* Event);
    // Sets the edge state when an edge of the list's ranges (or of the selection) lies under x.
    bool FindEdgeAt(TQVTimeRangeList* list, double x, double y);
    void SetDefaultCursorShape();
    // The length of the media from its start on the document's clock; applied also while peaks are loaded.
    void ApplyMediaLength(int MediaLengthMS);
    // Keeps position and page inside a new length and tells the scroll bar.
    void FitViewToLength();

    TQVPeakData FPeaks;
    int FLengthMS = 0;
    int FMediaStartMS = 0;
    int FMediaLengthMS = 0;
    int FPositionMS = 0;
    int FPageSizeMS = 5000;
    bool FSavePeakToFile = true;
    int FVerticalScaling = 85;
    int FTimeLineHeight = 18;
    TQVTimeRangeList FTimeRangeList;
    std::vector<TQVTimeRangeList*> FDisplayTimeRangeLists;
    TQVDynamicEditMode FDynamicEditMode = demNone;
    TQVTimeRange* FDynamicSelRange = nullptr;
    int FDynamicEditTime = 0;
    std::vector<int> FSceneChangeList;
    bool FSceneChangeEnabled = true;
    TQVTimeRange FSelection;
    TQVTimeRange* FSelectedRange = nullptr;
    bool FMouseIsDown = false;
    bool FDrawCursorTime = false;
    int FSelectionX = -1;
    bool FNeedToSortList = false;
    int FCursorMS = 0;
    int FPlayCursorMS = 0;
    QImage FBackBuffer;
    QImage FBackBufferWAVE;
    TQVFlatScrollBar* FScrollBar = nullptr;
    struct TDrawItem
    {
        TQVTimeRange* Range;
        int Xs, Xe;
        bool StartVisible, EndVisible;
    };
    std::vector<TDrawItem> FDrawItems;
};

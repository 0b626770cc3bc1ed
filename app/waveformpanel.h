#pragma once
// The main window's side of the waveform: where the WAVE data comes from (beside the video, the
// per-user Waveforms folder, or an extraction), the document's rows as ranges, the range edit, select,
// label and peak-progress handlers, drops, the popup menu and the waveform actions.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QPainter;
class QRectF;
class TfrmMain;
class TQVTimeRange;
class TVideoPlayback;

// The WAVE or peak-cache file for a video: "<video>.wav" beside it, the hashed name in Waveforms, then
// the same two with ".qvp"; empty when none exists.
QString FindVideoWaveform(const QString& videoFileName);

class TWaveformPanel : public QObject
{
    Q_OBJECT
public:
    TWaveformPanel(TfrmMain* form, TVideoPlayback* video);
    ~TWaveformPanel() override;

    // Peaks are being computed or audio extracted: the window must not close meanwhile.
    bool Busy() const { return FBusy; }
    QMenu* PopupMenu() const { return FPopup; }

    // Called once the video loaded: loads the waveform found for it, or offers to extract one.
    void LookupWaveform(const QString& videoFileName);
    // A dropped ".wav" or ".qvp" file (only while a video is open).
    void LoadWaveform(const QString& fileName);
    void ExtractAudioTrack(const QString& videoFileName);
    // Replaces the ranges by one per row, in list order.
    void AddAllRanges();

    // Extraction progress with Cancel; tests answer instead of the dialog (return false to cancel).
    std::function<bool(int percent)> OnExtractProgress;

    // Handlers assigned to the waveform control.
    void CustomDrawTimeRange(QPainter* canvas, int index, const QRectF& rect);
    void TimeRangeChanged(int index, int initialTime, int finalTime);
    void SelectedTimeRange(int index);
    void PeakCreation(int eventKind, int param);
    void mnuPopupWaveformPopup();

    // Actions
    void actWaveformAddSubtitleExecute();
    void actWaveformSplitAtCursorExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LoadAndShow(const QString& fileName);
    void ConnectActions();

    TfrmMain* FForm;
    TVideoPlayback* FVideo;
    QMenu* FPopup = nullptr;
    bool FBusy = false;
    QList<QAction*> FSuspended;
};

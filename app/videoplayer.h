#pragma once
// Video playback of the main window: opening a video, play modes, the media timer that keeps the seek
// bar, ruler, clock, waveform play cursor and the subtitle over the picture in step with the player,
// the video actions and the synchronisation points. The player is a TMediaPlayer, so the logic runs
// against a fake in tests.
//
// Times: the player counts 100-ns units; the document counts milliseconds. The fake start is the
// document time at which the media begins: document time = media time + fake start for every time taken
// from the video, media time = max(0, document time - fake start) for every seek to a document time.
// The waveform counts document time too (its audio drawn from the fake start on), so its play cursor,
// selection, edit cursor and ranges are all document times.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QSlider;
class TfrmMain;
class TMediaPlayer;
class TQVSeekBar;
class TQVTickTime;
class TTimeBox;
class TVideoPanel;

inline int64_t MSToMediaTime(uint32_t ms) { return int64_t(ms) * 10000; }
inline int64_t MediaTimeToMS(int64_t t) { return t / 10000; }
// The position moved forward or back by the milliseconds, clamped to 0 … maximum.
int64_t SeekMediaValue(bool forward, uint32_t ms, int64_t position, int64_t maximum);
uint32_t DocumentTimeFromMedia(int64_t mediaTime, uint32_t fakeStart);
int64_t MediaTimeFromDocument(uint32_t documentTime, uint32_t fakeStart);

// One synchronisation point: a row and the document time at which it is to start.
struct TSyncPoint
{
    int32_t SubtitleIndex = -1;
    uint32_t NewInitialTime = 0;
};

class TVideoPlayback : public QObject
{
    Q_OBJECT
public:
    explicit TVideoPlayback(TfrmMain* form);
    ~TVideoPlayback() override;

    // Replaces the player (the window makes Qt Multimedia's; tests put a fake in). Takes ownership.
    void SetPlayer(TMediaPlayer* player);
    TMediaPlayer* Player() const { return FPlayer; }
    TVideoPanel* Panel() const { return FPanel; }
    TQVSeekBar* SeekBar() const { return FSeekBar; }
    TQVTickTime* Ruler() const { return FRuler; }
    QSlider* VolumeBar() const { return FVolume; }
    QFrame* FakeStartPanel() const { return FFakeStartPanel; }
    TTimeBox* FakeStartBox() const { return FFakeStartBox; }
    QTimer& MediaTimer() { return FTimer; }

    // Called after the media loaded, before playing: looks up or extracts the waveform and adds ranges.
    std::function<void(const QString& videoFileName)> OnLookupWaveform;
    // True while the waveform's peaks are being computed: closing then waits, so nothing in use is freed.
    std::function<bool()> IsWaveformBusy;
    // Milliseconds the open waits for the media to load before it gives up.
    int LoadTimeoutMs = 20000;

    // Starts opening; the media loads asynchronously, then the controls come on and it plays.
    void OpenVideoFile(const QString& fileName, int64_t position);
    bool Loading() const { return FLoading; }
    bool HasMedia() const;
    // The open (or opening) video, empty without one.
    const QString& FileName() const { return FFileName; }
    // The player's position as a document time; nothing without media.
    std::optional<uint32_t> DocumentPosition() const;

    void PlayMedia(uint8_t mode);
    // Moves the player to a document time; the media timer is paused for the move.
    void JumpToMediaValue(uint32_t documentTime);
    void tmrMediaTimer();
    void sbrMediaTimeChange();
    void sbrMediaVolumeChange();
    void tttVideoTimeClick();
    void tmdFakeStartChange(int64_t ms);
    void recVideoMouseUp();
    void recVideoDragDrop(const QString& fileName);
    // The overlay again for the current position (the show mode changed).
    void RefreshSubtitle();

    // Actions
    void actVideoOpenExecute();
    void actVideoCloseExecute();
    void actVideoPlayExecute();
    void actVideoStopExecute();
    void actVideoSeek(bool forward, uint32_t ms);
    void actVideoJumpToSubtitle(bool finalTime);
    void actVideoStartSubtitleExecute();
    void actVideoEndSubtitleExecute();
    void actVideoVolumeExecute();
    void actSyncPointFirstExecute();
    void actSyncPointLastExecute();
    const std::vector<TSyncPoint>& SyncPoints() const { return FSyncPoints; }

private:
    void MediaLoaded();
    void MediaFailed(const QString& reason);
    void ConnectActions();
    void MakeControls();
    // The ruler, seek bar, buttons, clock, length, volume and mute in the controls panel's width.
    void PlaceControls();
    void UpdateLengthLabel();
    bool DocumentOpen() const;

    TfrmMain* FForm;
    TMediaPlayer* FPlayer = nullptr;
    TVideoPanel* FPanel = nullptr;
    TQVSeekBar* FSeekBar = nullptr;
    TQVTickTime* FRuler = nullptr;
    QSlider* FVolume = nullptr;
    QWidget* FMute = nullptr;
    QFrame* FFakeStartPanel = nullptr;
    TTimeBox* FFakeStartBox = nullptr;
    QTimer FTimer;
    QTimer FLoadTimeout;
    QString FFileName;
    int64_t FStartPosition = 0;
    bool FLoading = false;
    bool FSeekBusy = false; // the timer moves the seek bar: its change handler must not seek
    std::vector<TSyncPoint> FSyncPoints;
};

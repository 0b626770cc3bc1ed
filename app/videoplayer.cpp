#include "app/videoplayer.h"

#include "app/mainform.h"
#include "app/mediabackend.h"
#include "app/mediafiles.h"
#include "app/mediaplayer.h"
#include "app/messages.h"
#include "app/timebox.h"
#include "app/videopanel.h"
#include "controls/seekbar.h"
#include "controls/ticktime.h"
#include "controls/waveformdisplay.h"
#include "core/multirowops.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "tools/filedialogs.h"
#include "util/log.h"
#include "util/timeutils.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

int64_t SeekMediaValue(bool forward, uint32_t ms, int64_t position, int64_t maximum)
{
    const int64_t step = MSToMediaTime(ms);
    int64_t result = forward ? position + step : position - step;
    if (result > maximum)
        result = maximum;
    if (result < 0)
        result = 0;
    return result;
}

uint32_t DocumentTimeFromMedia(int64_t mediaTime, uint32_t fakeStart)
{
    const int64_t ms = std::max<int64_t>(0, MediaTimeToMS(mediaTime)) + fakeStart;
    return static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX));
}

int64_t MediaTimeFromDocument(uint32_t documentTime, uint32_t fakeStart)
{
    return documentTime > fakeStart ? MSToMediaTime(documentTime - fakeStart) : 0;
}

namespace {

// A waveform time (a signed document time) as a document time.
uint32_t WaveformTime(int ms)
{
    return static_cast<uint32_t>(std::max(ms, 0));
}

// The ruler reports clicks through this filter; it has no click event of its own.
class TClickFilter : public QObject
{
public:
    TClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), FOnClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            FOnClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnClick;
};

// Calls back after every resize of the watched widget.
class TResizeFilter : public QObject
{
public:
    TResizeFilter(QObject* parent, std::function<void()> onResize) : QObject(parent), FOnResize(std::move(onResize)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            FOnResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnResize;
};

// The video buttons below the seek bar, left to right, at their x in the controls panel (y 30, 18 x 18).
const struct TVideoButton {
    const char* Name;
    const char* Action;
    int X;
} VideoButtons[] = {
    {"spdMediaPlay", "actVideoPlay", 2},
    {"spdMediaStop", "actVideoStop", 20},
    {"spdMediaScroll", "actVideoAutoScroll", 44},
    {"spdMediaRewind", "actVideoRewind", 68},
    {"spdMediaForward", "actVideoForward", 86},
    {"spdMediaSetTimeInitial", "actSubtitleSetInitialTime", 110},
    {"spdMediaSetTimeFinal", "actSubtitleSetFinalTime", 128},
    {"spdMediaAddSub", "actVideoStartSubtitle", 152},
    {"spdMediaEndSub", "actVideoEndSubtitle", 170},
    {"spdMediaAddSync1", "actSyncPointFirst", 194},
    {"spdMediaAddSync2", "actSyncPointLast", 212},
    {"spdMediaAddSync", "actSyncPointAdd", 230},
};

// Wide enough for the longest time text the clock or the length label shows.
int VideoLabelWidth(const QLabel* label, bool length)
{
    const QString sample = length ? QStringLiteral("(00:00:00.000)") : QStringLiteral("00:00:00.000");
    return std::max(label->fontMetrics().horizontalAdvance(sample), label->fontMetrics().horizontalAdvance(label->text())) + 4;
}

}  // namespace

TVideoPlayback::TVideoPlayback(TfrmMain* form) : QObject(form), FForm(form)
{
    MakeControls();
    SetPlayer(new TQtMediaPlayer(QFileInfo(FForm->EngineLibrary()).absolutePath() + QLatin1Char('/') + QLatin1String(MediaBackendLibrary),
                                 [panel = FPanel](QGraphicsObject* picture) { panel->SetVideoItem(picture); }));
    FTimer.setObjectName(QStringLiteral("tmrMedia"));
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, [this] { tmrMediaTimer(); });
    FLoadTimeout.setSingleShot(true);
    connect(&FLoadTimeout, &QTimer::timeout, this, [this] {
        if (FLoading)
            MediaFailed(QStringLiteral("the media did not load in time"));
    });
    ConnectActions();
}

TVideoPlayback::~TVideoPlayback()
{
    FTimer.stop();
    FLoadTimeout.stop();
    delete FPlayer;
}

void TVideoPlayback::SetPlayer(TMediaPlayer* player)
{
    delete FPlayer;
    FPlayer = player;
    FPlayer->setParent(nullptr);
    connect(FPlayer, &TMediaPlayer::Loaded, this, [this] {
        // Queued: the waveform lookup may ask and wait, which must not run inside the player's signal.
        QTimer::singleShot(0, this, [this] { MediaLoaded(); });
    });
    connect(FPlayer, &TMediaPlayer::Failed, this, [this](const QString& reason) { MediaFailed(reason); });
}

void TVideoPlayback::MakeControls()
{
    Ui::frmMain* ui = FForm->Form();
    FPanel = new TVideoPanel(ui->recVideo);
    // A click takes the focus as before; Tab passes the picture, which has no keys of its own.
    FPanel->setFocusPolicy(Qt::ClickFocus);
    auto* videoLayout = new QVBoxLayout(ui->recVideo);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->addWidget(FPanel);
    // The picture carries the subtitle itself: the plain label would be hidden by the video surface.
    ui->lblSubtitle->hide();

    QWidget* panel = ui->lyoVisualControls;
    FRuler = new TQVTickTime(panel);
    FRuler->setObjectName(QStringLiteral("tttVideoTime"));
    FRuler->setCursor(Qt::PointingHandCursor);
    FSeekBar = new TQVSeekBar(panel);
    FSeekBar->setObjectName(QStringLiteral("sbrMediaTime"));
    FSeekBar->SetMax(0);
    for (const TVideoButton& b : VideoButtons) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QLatin1String(b.Name));
        if (QAction* action = FForm->Action(QLatin1String(b.Action)))
            button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setIconSize(QSize(14, 14));
        button->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it was
        button->setGeometry(b.X, 30, 18, 18);
    }
    auto* mute = new QToolButton(panel);
    mute->setObjectName(QStringLiteral("spdMediaVolume"));
    if (QAction* action = FForm->Action(QStringLiteral("actVideoVolume")))
        mute->setDefaultAction(action);
    mute->setToolButtonStyle(Qt::ToolButtonIconOnly);
    mute->setAutoRaise(true);
    mute->setIconSize(QSize(14, 14));
    mute->setFocusPolicy(Qt::TabFocus);
    FMute = mute;
    FVolume = new QSlider(Qt::Horizontal, panel);
    FVolume->setObjectName(QStringLiteral("sbrMediaVolume"));
    FVolume->setRange(0, 100);
    FVolume->setValue(100);
    FVolume->setFocusPolicy(Qt::TabFocus);
    SetMessageTip(FVolume, "Volume");
    // A thin bar: the platform style's groove and handle do not fit in six points.
    FVolume->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: #b0b0b0; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #5e96d5; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 6px; margin: -1px 0; background: #505050; border-radius: 3px; }"
        "QSlider::handle:horizontal:focus { background: palette(highlight); }"));
    // Everything right of the buttons is placed from the right edge, so the panel never gets narrower.
    panel->setMinimumWidth(VideoButtons[std::size(VideoButtons) - 1].X + 18 + 8 + 20 + 49 + 10 + 2 * 10
                           + VideoLabelWidth(ui->lblVideoTime, false) + VideoLabelWidth(ui->lblVideoLength, true));
    panel->installEventFilter(new TResizeFilter(this, [this] { PlaceControls(); }));
    PlaceControls();

    FFakeStartPanel = new QFrame(ui->lyoVisual);
    FFakeStartPanel->setObjectName(QStringLiteral("copFakeStart"));
    FFakeStartPanel->setFrameShape(QFrame::StyledPanel);
    FFakeStartPanel->setAutoFillBackground(true);
    auto* fakeLayout = new QHBoxLayout(FFakeStartPanel);
    fakeLayout->setContentsMargins(4, 2, 4, 2);
    auto* fakeLabel = new QLabel(FFakeStartPanel);
    fakeLabel->setObjectName(QStringLiteral("lblFakeStart"));
    SetMessageLabel(fakeLabel, "FakeStart");
    fakeLayout->addWidget(fakeLabel);
    FFakeStartBox = new TTimeBox(FFakeStartPanel);
    FFakeStartBox->setObjectName(QStringLiteral("tmdFakeStart"));
    fakeLayout->addWidget(FFakeStartBox);
    FFakeStartPanel->adjustSize();
    FFakeStartPanel->hide();

    FSeekBar->OnChange = [this](QObject*) { sbrMediaTimeChange(); };
    connect(FVolume, &QSlider::valueChanged, this, [this] { sbrMediaVolumeChange(); });
    FRuler->installEventFilter(new TClickFilter(this, [this] { tttVideoTimeClick(); }));
    connect(FFakeStartBox, &TTimeBox::ValueChanged, this, [this](int64_t ms) { tmdFakeStartChange(ms); });
    connect(FPanel, &TVideoPanel::Clicked, this, [this] { actVideoPlayExecute(); });
    connect(FPanel, &TVideoPanel::RightReleased, this, [this] { recVideoMouseUp(); });
    connect(FPanel, &TVideoPanel::FileDropped, this, [this](const QString& name) { recVideoDragDrop(name); });
}

void TVideoPlayback::PlaceControls()
{
    Ui::frmMain* ui = FForm->Form();
    const int width = ui->lyoVisualControls->width();
    FRuler->setGeometry(0, 0, width, 16);
    FSeekBar->setGeometry(9, 16, std::max(width - 18, 0), 12);
    QLabel* length = ui->lblVideoLength;
    QLabel* clock = ui->lblVideoTime;
    length->setGeometry(width - VideoLabelWidth(length, true), 30, VideoLabelWidth(length, true), 18);
    clock->setGeometry(length->x() - 10 - VideoLabelWidth(clock, false), 30, VideoLabelWidth(clock, false), 18);
    FVolume->setGeometry(clock->x() - 10 - 49, 36, 49, 6);
    FMute->setGeometry(FVolume->x() - 20, 30, 18, 18);
}

void TVideoPlayback::ConnectActions()
{
    auto on = [this](const char* name, auto&& slot) {
        if (QAction* a = FForm->Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    on("actVideoOpen", [this] { actVideoOpenExecute(); });
    on("actVideoClose", [this] { actVideoCloseExecute(); });
    on("actVideoPlay", [this] { actVideoPlayExecute(); });
    on("actVideoStop", [this] { actVideoStopExecute(); });
    on("actVideoRewind", [this] { actVideoSeek(false, 100); });
    on("actVideoForward", [this] { actVideoSeek(true, 100); });
    on("actVideoBackXsecs", [this] { actVideoSeek(false, 5000); });
    on("actVideoFwdXsecs", [this] { actVideoSeek(true, 5000); });
    on("actVideoJumpToStartSubtitle", [this] { actVideoJumpToSubtitle(false); });
    on("actVideoJumpToEndSubtitle", [this] { actVideoJumpToSubtitle(true); });
    on("actVideoStartSubtitle", [this] { actVideoStartSubtitleExecute(); });
    on("actVideoEndSubtitle", [this] { actVideoEndSubtitleExecute(); });
    on("actVideoVolume", [this] { actVideoVolumeExecute(); });
    on("actSyncPointFirst", [this] { actSyncPointFirstExecute(); });
    on("actSyncPointLast", [this] { actSyncPointLastExecute(); });
    const std::pair<const char*, TShowSubtitleMode> shows[] = {{"actSubtitleShowOriginal", TShowSubtitleMode::ssOriginal},
                                                               {"actSubtitleShowTranslation", TShowSubtitleMode::ssTranslation},
                                                               {"actSubtitleShowBoth", TShowSubtitleMode::ssBoth}};
    for (const auto& [name, mode] : shows)
        on(name, [this, mode = mode] {
            Options.ShowSubtitleMode = mode;
            RefreshSubtitle();
        });
}

bool TVideoPlayback::HasMedia() const
{
    return !FLoading && FPlayer->HasMedia();
}

bool TVideoPlayback::DocumentOpen() const
{
    return GridUI().Enabled();
}

std::optional<uint32_t> TVideoPlayback::DocumentPosition() const
{
    if (!HasMedia())
        return std::nullopt;
    return DocumentTimeFromMedia(FPlayer->Position(), Options.FakeStart);
}

void TVideoPlayback::OpenVideoFile(const QString& fileName, int64_t position)
{
    if (fileName.isEmpty())
        return;
    actVideoCloseExecute();
    if (!QFileInfo(fileName).isFile()) {
        FForm->ShowNotice(MessageText("VideoNotFound").arg(fileName));
        return;
    }
    Debug(QStringLiteral("Open video: ") + fileName);
    // Absolute: the extraction program must never read a name as an option or a protocol ("-x", "a:b").
    FFileName = QFileInfo(fileName).absoluteFilePath();
    FStartPosition = position;
    FLoading = true;
    FLoadTimeout.start(LoadTimeoutMs);
    FPlayer->Open(FFileName);
}

void TVideoPlayback::MediaFailed(const QString& reason)
{
    const bool wasLoading = FLoading;
    const QString name = FFileName;
    if (!wasLoading && !FPlayer->HasMedia() && name.isEmpty())
        return;
    actVideoCloseExecute();
    FForm->ShowNotice(MessageText("CannotPlayVideo").arg(QFileInfo(name).fileName(), reason));
}

void TVideoPlayback::MediaLoaded()
{
    if (!FLoading || !FPlayer->HasMedia())
        return;
    FLoading = false;
    FLoadTimeout.stop();
    if (OnLookupWaveform)
        OnLookupWaveform(FFileName);
    if (!FPlayer->HasMedia())
        return; // closed or failed while the waveform was prepared
    const int64_t duration = FPlayer->Duration();
    FSeekBar->SetMax(duration);
    sbrMediaVolumeChange();
    FRuler->SetValue(duration);
    FRuler->update();
    UpdateLengthLabel();
    FTimer.start();
    FForm->EnableVideoControls(true);
    FSeekBar->setEnabled(true);
    if (QAction* preview = FForm->Action(QStringLiteral("actVideoPreview")); preview && !preview->isChecked())
        preview->trigger();
    if (QAction* wave = FForm->Action(QStringLiteral("actWaveform"));
        wave && !wave->isChecked() && WaveformDisplay && WaveformDisplay->IsPeakDataLoaded())
        wave->trigger();
    FPlayer->SetPosition(FStartPosition);
    PlayMedia(0);
}

void TVideoPlayback::UpdateLengthLabel()
{
    const uint32_t length = DocumentTimeFromMedia(FPlayer->Duration(), Options.FakeStart);
    FForm->Form()->lblVideoLength->setText(QStringLiteral("(%1)").arg(TimeToString(length, Options.TimeFormat, 25)));
}

void TVideoPlayback::PlayMedia(uint8_t mode)
{
    if (!HasMedia())
        return;
    PlayMode = mode;
    if ((mode == 1 || mode == 2) && WaveformDisplay && WaveformDisplay->IsPeakDataLoaded()
        && !WaveformDisplay->SelectionIsEmpty())
        FPlayer->SetPosition(
            MediaTimeFromDocument(WaveformTime(WaveformDisplay->Selection().InitialTime), Options.FakeStart));
    FPlayer->Play();
}

void TVideoPlayback::JumpToMediaValue(uint32_t documentTime)
{
    if (!HasMedia())
        return;
    const bool running = FTimer.isActive();
    FTimer.stop();
    FPlayer->SetPosition(std::min(MediaTimeFromDocument(documentTime, Options.FakeStart), FPlayer->Duration()));
    if (running)
        FTimer.start();
    tmrMediaTimer();
}

void TVideoPlayback::tmrMediaTimer()
{
    if (!HasMedia())
        return;
    const int64_t position = FPlayer->Position();
    uint32_t documentTime = DocumentTimeFromMedia(position, Options.FakeStart);
    if (!FSeekBar->IsMouseDown()) {
        FSeekBusy = true;
        FSeekBar->SetValue(position);
        FSeekBusy = false;
    }
    if (WaveformDisplay && WaveformDisplay->IsPeakDataLoaded()) {
        // The waveform counts the document's time, as its ranges do.
        WaveformDisplay->SetPlayCursorMS(static_cast<int>(std::min<uint32_t>(documentTime, INT32_MAX)));
        const TQVTimeRange& selection = WaveformDisplay->Selection();
        // Only while it plays: once stopped, the user may move the player past the selection.
        if (PlayMode == 1 && FPlayer->IsPlaying() && !WaveformDisplay->SelectionIsEmpty()
            && WaveformTime(selection.FinalTime) <= documentTime) {
            FPlayer->Pause();
            documentTime = WaveformTime(selection.FinalTime);
            WaveformDisplay->SetPlayCursorMS(selection.FinalTime);
            FPlayer->SetPosition(MediaTimeFromDocument(documentTime, Options.FakeStart));
        }
    }
    FForm->Form()->lblVideoTime->setText(TimeToString(documentTime, Options.TimeFormat, 25));
    FPanel->SetSubtitle(GetSubtitleAtTime(documentTime));
}

void TVideoPlayback::RefreshSubtitle()
{
    if (const std::optional<uint32_t> time = DocumentPosition())
        FPanel->SetSubtitle(GetSubtitleAtTime(*time));
}

void TVideoPlayback::sbrMediaTimeChange()
{
    if (FSeekBar->Max() > 0 && !FSeekBusy && HasMedia())
        FPlayer->SetPosition(FSeekBar->Value());
}

void TVideoPlayback::sbrMediaVolumeChange()
{
    const QAction* mute = FForm->Action(QStringLiteral("actVideoVolume"));
    FPlayer->SetVolume(mute && mute->isChecked() ? 0 : FVolume->value());
}

void TVideoPlayback::actVideoVolumeExecute()
{
    sbrMediaVolumeChange();
}

void TVideoPlayback::tttVideoTimeClick()
{
    if (!FFakeStartPanel->isHidden()) {
        FFakeStartPanel->hide();
        return;
    }
    // Just above the ruler, at its left edge.
    const QPoint rulerTop = FRuler->mapTo(FFakeStartPanel->parentWidget(), QPoint(0, 0));
    FFakeStartPanel->adjustSize();
    FFakeStartPanel->move(1, std::max(0, rulerTop.y() - FFakeStartPanel->height()));
    FFakeStartPanel->show();
    FFakeStartPanel->raise();
}

void TVideoPlayback::tmdFakeStartChange(int64_t ms)
{
    Options.FakeStart = static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, UINT32_MAX));
    FRuler->SetFakeStart(Options.FakeStart);
    FRuler->update();
    if (WaveformDisplay)
        WaveformDisplay->SetMediaStartMS(static_cast<int>(std::min<uint32_t>(Options.FakeStart, INT32_MAX)));
    if (HasMedia()) {
        UpdateLengthLabel();
        tmrMediaTimer();
    }
}

void TVideoPlayback::recVideoMouseUp()
{
    auto checked = [this](const char* name) {
        const QAction* a = FForm->Action(QLatin1String(name));
        return a && a->isChecked();
    };
    const char* next = checked("actSubtitleShowOriginal")      ? "actSubtitleShowTranslation"
                       : checked("actSubtitleShowTranslation") ? "actSubtitleShowBoth"
                                                               : "actSubtitleShowOriginal";
    if (QAction* a = FForm->Action(QLatin1String(next)))
        a->trigger();
}

void TVideoPlayback::recVideoDragDrop(const QString& fileName)
{
    if (isVideoFile(QLatin1Char('.') + QFileInfo(fileName).suffix().toLower()))
        FForm->OpenVideoFile(fileName, 0);
}

// ---- actions

void TVideoPlayback::actVideoOpenExecute()
{
    QStringList patterns;
    for (const char* e : {"avi", "mp4", "mkv", "mpg", "mpeg", "mov", "wmv", "webm", "ogm", "ogg", "flv", "m4v", "ts",
                          "vob", "asf", "divx", "qt", "mp3", "wav"})
        patterns << QStringLiteral("*.%1").arg(QLatin1String(e));
    const QString name = AskOpenFileName(FForm, "OpenVideoTitle",
        {LanguageFilter("MediaFiles", patterns.join(QLatin1Char(' '))), LanguageFilter("AllFiles", QStringLiteral("*"))});
    if (!name.isEmpty())
        FForm->OpenVideoFile(name, 0);
}

void TVideoPlayback::actVideoCloseExecute()
{
    if (IsWaveformBusy && IsWaveformBusy()) {
        // A player failure during the peak computation: close once the waveform is no longer in use.
        FPlayer->Pause();
        QTimer::singleShot(50, this, [this] { actVideoCloseExecute(); });
        return;
    }
    FTimer.stop();
    FLoadTimeout.stop();
    FLoading = false;
    FFileName.clear();
    FSeekBar->SetMax(0);
    FRuler->SetValue(1);
    FRuler->update();
    FPlayer->Clear();
    FPanel->SetSubtitle(QString());
    FForm->EnableVideoControls(false);
    FSeekBar->setEnabled(false);
    FForm->EnableWaveformControls(false);
    if (WaveformDisplay)
        WaveformDisplay->Close();
}

void TVideoPlayback::actVideoPlayExecute()
{
    if (!HasMedia())
        return;
    if (FPlayer->IsPlaying())
        FPlayer->Pause();
    else
        PlayMedia(0);
}

void TVideoPlayback::actVideoStopExecute()
{
    if (!HasMedia())
        return;
    if (FPlayer->IsPlaying())
        FPlayer->Pause();
    FPlayer->SetPosition(0);
    tmrMediaTimer();
}

void TVideoPlayback::actVideoSeek(bool forward, uint32_t ms)
{
    if (!HasMedia())
        return;
    FPlayer->SetPosition(SeekMediaValue(forward, ms, FPlayer->Position(), FPlayer->Duration()));
    tmrMediaTimer();
}

void TVideoPlayback::actVideoJumpToSubtitle(bool finalTime)
{
    const int row = GridUI().Selected();
    if (!Subtitles || row < 0 || row >= Subtitles->Count())
        return;
    const TSubtitleItem& item = (*Subtitles)[row];
    JumpToMediaValue(finalTime ? item.FinalTime : item.InitialTime);
}

void TVideoPlayback::actVideoStartSubtitleExecute()
{
    if (!DocumentOpen() || !HasMedia() || FPlayer->Duration() <= 0)
        return;
    VideoStartSubtitleTime = static_cast<int32_t>(*DocumentPosition());
}

void TVideoPlayback::actVideoEndSubtitleExecute()
{
    if (!DocumentOpen() || !HasMedia() || FPlayer->Duration() <= 0)
        return;
    // Seeking back before the mark still gives a subtitle that starts before it ends.
    const uint32_t mark = static_cast<uint32_t>(std::max(VideoStartSubtitleTime, 0));
    const uint32_t now = *DocumentPosition();
    const int row = GridUI().Selected();
    InsertSubtitle(row >= 0 ? row + 1 : Subtitles->Count(), std::min(mark, now), std::max(mark, now), QString(),
                   QString(), true);
}

void TVideoPlayback::actSyncPointFirstExecute()
{
    if (!HasMedia() || !Subtitles || Subtitles->Count() == 0)
        return;
    if (FSyncPoints.size() != 2)
        FSyncPoints.resize(2);
    if (const int row = GridUI().Selected(); row >= 0)
        FSyncPoints[0] = {row, *DocumentPosition()};
}

void TVideoPlayback::actSyncPointLastExecute()
{
    if (!HasMedia() || FSyncPoints.size() != 2 || !Subtitles)
        return;
    if (const int row = GridUI().Selected(); row >= 0)
        FSyncPoints[1] = {row, *DocumentPosition()};
    for (const TSyncPoint& p : FSyncPoints)
        if (p.SubtitleIndex < 0 || p.SubtitleIndex >= Subtitles->Count())
            return;
    const QString format = QStringLiteral("hh:mm:ss.zzz");
    const TSyncPoint& a = FSyncPoints[0];
    const TSyncPoint& b = FSyncPoints[1];
    const QString question = MessageText("SyncPoints").arg(TimeToString((*Subtitles)[a.SubtitleIndex].InitialTime, format, 25),
        TimeToString(a.NewInitialTime, format, 25), TimeToString((*Subtitles)[b.SubtitleIndex].InitialTime, format, 25),
        TimeToString(b.NewInitialTime, format, 25));
    if (!AskYesNo(FForm, question))
        return;
    // The rows between the points stretch, the rest follow the line; the core keeps the ranges in step.
    TAdjustSubtitles points;
    points.Items = {{a.SubtitleIndex, a.NewInitialTime}, {b.SubtitleIndex, b.NewInitialTime}};
    points.Count = 2;
    const TAdjustResult result = DoAdjustSubtitles(points);
    if (!result.Error.isEmpty())
        ShowMessage(FForm, result.Error);
}

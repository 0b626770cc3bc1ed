/*
 * Connects the main window to the waveform control: it finds or extracts the audio for the loaded
 * video, turns the document's rows into one time range each, and feeds the control's callbacks
 * (range label, edit, select, peak progress) back into the document, grid and editor. The
 * constructor assigns those callbacks and the video playback's lookup and busy hooks, builds the
 * popup menu and the left toolbar from the form's actions, then connects the actions. FBusy is
 * shared with the video playback through IsWaveformBusy and is raised during extraction and peak
 * computation. During peak computation the panels and every enabled action are switched off, and
 * FSuspended remembers the actions until the stop event restores them.
 */
#include "app/waveformpanel.h"

#include "app/audioextract.h"
#include "app/mainform.h"
#include "app/mediaplayer.h"
#include "app/messages.h"
#include "app/videoplayer.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "util/folders.h"
#include "util/log.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Candidates are tried in a fixed order and the first existing regular file wins; for
// "/v/movie.mkv" that is "/v/movie.wav", then the WaveformFileName result, then "/v/movie.qvp",
// then that result with ".qvp".
QString FindVideoWaveform(const QString& videoFileName)
{
    const QFileInfo video(videoFileName);
    // completeBaseName drops only the last extension, so "movie.part1.mkv" gives "movie.part1".
    const QString beside = video.dir().filePath(video.completeBaseName());
    const QString cached = WaveformFileName(videoFileName);
    // Drops the last four characters, so a name ending in ".wav" keeps its base and ".qvp" can be
    // put in their place.
    const QString cachedBase = cached.left(cached.size() - 4);
    for (const QString& name : {beside + QStringLiteral(".wav"), cached, beside + QStringLiteral(".qvp"),
                                cachedBase + QStringLiteral(".qvp")})
        if (QFileInfo(name).isFile())
            return name;
    // An empty result makes LookupWaveform go straight to the extraction offer.
    return QString();
}

TWaveformPanel::TWaveformPanel(TfrmMain* form, TVideoPlayback* video) : QObject(form), FForm(form), FVideo(video)
{
    // The callbacks capture this; the destructor clears them so the control never calls into a
    // destroyed panel.
    WaveformDisplay->OnCustomDrawTimeRange = [this](QObject*, QPainter* canvas, int index, TQVTimeRange*, const QRectF& rect) {
        CustomDrawTimeRange(canvas, index, rect);
    };
    WaveformDisplay->OnSelectedTimeRangeChanged = [this](QObject*, int index, int initialTime, int finalTime, bool) {
        TimeRangeChanged(index, initialTime, finalTime);
    };
    WaveformDisplay->OnSelectedTimeRange = [this](QObject*, int index, TQVTimeRange*, bool) { SelectedTimeRange(index); };
    WaveformDisplay->OnPeakCreation = [this](QObject*, TQVPeakCreationEventType kind, int param) { PeakCreation(kind, param); };
    // The video playback calls back here once a video has loaded, and reads FBusy through
    // IsWaveformBusy.
    FVideo->OnLookupWaveform = [this](const QString& name) { LookupWaveform(name); };
    FVideo->IsWaveformBusy = [this] { return FBusy; };

    Ui::frmMain* ui = form->Form();
    // Without setAcceptDrops no drag events reach the layout; the filter below handles them.
    ui->lyoWaveform->setAcceptDrops(true);
    ui->lyoWaveform->installEventFilter(this);

    FPopup = new QMenu(form);
    FPopup->setObjectName(QStringLiteral("mnuPopupWaveform"));
    // An empty name stands for a separator; names the form has no action for are skipped.
    for (const char* name : {"actWaveformAddSubtitle", "actWaveformSplitAtCursor", "", "actWaveformZoomIn",
                             "actWaveformZoomOut", "actWaveformZoomSel", "", "actWavePlaySel", "actWavePlayFromSel"}) {
        if (!*name)
            FPopup->addSeparator();
        else if (QAction* a = form->Action(QLatin1String(name)))
            FPopup->addAction(a);
    }
    WaveformDisplay->setContextMenuPolicy(Qt::CustomContextMenu);
    // The Add and Split actions are re-enabled for the current selection before the menu appears.
    connect(WaveformDisplay, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        mnuPopupWaveformPopup();
        FPopup->popup(WaveformDisplay->mapToGlobal(pos));
    });

    // The waveform's toolbar: zoom and play buttons down the panel's left edge.
    auto* buttons = new QVBoxLayout(ui->lyoWaveformToolbar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // Theme icons where the desktop has them, else a short sign that fits the narrow bar.
    const struct {
        const char* action;
        const char* icon;
        const char* sign;
    } tools[] = {{"actWaveformZoomIn", "zoom-in", "+"},
                 {"actWaveformZoomOut", "zoom-out", "\u2212"},
                 {"actWaveformZoomSel", "zoom-fit-best", "[ ]"},
                 {"actWavePlaySel", "media-playback-start", "\u25B6"},
                 {"actWavePlayFromSel", "media-seek-forward", "\u25B6\u25B6"}};
    for (const auto& tool : tools)
        if (QAction* a = form->Action(QLatin1String(tool.action))) {
            // A theme icon is tried only for an action with no icon; if the theme lacks it too,
            // the icon stays null and the text branch below is taken.
            if (a->icon().isNull())
                a->setIcon(QIcon::fromTheme(QLatin1String(tool.icon)));
            auto* button = new QToolButton(ui->lyoWaveformToolbar);
            // tool.action + 3 skips the "act" prefix, so "actWavePlaySel" becomes
            // "spdWavePlaySel".
            button->setObjectName(QStringLiteral("spd") + QLatin1String(tool.action + 3)); // spdWaveformZoomIn, ...
            button->setAutoRaise(true);
            button->setFixedSize(22, 22);
            button->setToolTip(a->text());
            if (a->icon().isNull()) {
                // The button shows its own text, not the action's caption, which would not fit.
                auto* sign = new QAction(QString::fromUtf8(tool.sign), button);
                sign->setToolTip(a->text());
                // The proxy mirrors the real action. Its tooltip follows caption changes,
                // triggering it triggers the real action, and its enabled state follows. That
                // state is copied once here, because enabledChanged fires only on later changes.
                connect(a, &QAction::changed, sign, [a, sign] { sign->setToolTip(a->text()); });
                connect(sign, &QAction::triggered, a, &QAction::trigger);
                connect(a, &QAction::enabledChanged, sign, &QAction::setEnabled);
                sign->setEnabled(a->isEnabled());
                button->setDefaultAction(sign);
            } else {
                button->setDefaultAction(a);
            }
            buttons->addWidget(button);
        }
    // The stretch keeps the buttons packed at the top of the bar.
    buttons->addStretch(1);
    ConnectActions();
}

TWaveformPanel::~TWaveformPanel()
{
    // The control's callbacks hold this; clearing them stops calls after the panel is gone.
    if (WaveformDisplay) {
        WaveformDisplay->OnCustomDrawTimeRange = nullptr;
        WaveformDisplay->OnSelectedTimeRangeChanged = nullptr;
        WaveformDisplay->OnSelectedTimeRange = nullptr;
        WaveformDisplay->OnPeakCreation = nullptr;
    }
}

void TWaveformPanel::ConnectActions()
{
    // Actions the form does not have are passed over without a connection.
    auto on = [this](const char* name, auto&& slot) {
        if (QAction* a = FForm->Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    on("actWaveformAddSubtitle", [this] { actWaveformAddSubtitleExecute(); });
    on("actWaveformSplitAtCursor", [this] { actWaveformSplitAtCursorExecute(); });
    on("actWaveformZoomIn", [] { WaveformDisplay->ZoomIn(); });
    on("actWaveformZoomOut", [] { WaveformDisplay->ZoomOut(); });
    on("actWaveformZoomSel", [] {
        // Zooming to an empty selection is skipped.
        if (!WaveformDisplay->SelectionIsEmpty())
            WaveformDisplay->ZoomSelection();
    });
    on("actWavePlaySel", [this] { FVideo->PlayMedia(1); });
    on("actWavePlayFromSel", [this] { FVideo->PlayMedia(2); });
}

bool TWaveformPanel::LoadAndShow(const QString& fileName)
{
    // Both the file load and the presence of peak data must succeed. Only then are the ranges
    // rebuilt from the rows and the waveform controls enabled. False leaves reporting to the
    // caller.
    if (!WaveformDisplay->LoadWaveFromFile(fileName) || !WaveformDisplay->IsPeakDataLoaded())
        return false;
    AddAllRanges();
    FForm->EnableWaveformControls(true);
    return true;
}

void TWaveformPanel::LookupWaveform(const QString& videoFileName)
{
    const QString found = FindVideoWaveform(videoFileName);
    // A found file that will not load is reported, and the code falls through to extraction as if
    // nothing had been found.
    if (!found.isEmpty()) {
        Debug(QStringLiteral("Load waveform: ") + found);
        if (LoadAndShow(found))
            return;
        FForm->ShowNotice(MessageText("WaveformUnreadable").arg(QFileInfo(found).fileName()));
    }
    ExtractAudioTrack(videoFileName);
    // ExtractAudioTrack only loads the wave, so ranges and controls are set up here when it left
    // peaks loaded. After a refusal, cancel or failure nothing changes.
    if (WaveformDisplay->IsPeakDataLoaded()) {
        AddAllRanges();
        FForm->EnableWaveformControls(true);
    }
}

void TWaveformPanel::ExtractAudioTrack(const QString& videoFileName)
{
    // Does nothing when peaks are already loaded, no media is open, the option is off, or no
    // extractor program or parameters are set.
    if (WaveformDisplay->IsPeakDataLoaded() || !FVideo->HasMedia() || !Options.AskToExtractWav
        || AudioExtract.FileName.isEmpty() || AudioExtract.Params.isEmpty())
        return;
    QString error;
    // The argument template is checked before the question, so a bad template is shown as an error
    // rather than offered.
    if (!BuildExtractArguments(AudioExtract.Params, videoFileName, QString(), &error)) {
        ShowMessage(FForm, error);
        return;
    }
    if (!AskYesNo(FForm, MessageText("ExtractWaveform")))
        return;
    // Playback is paused for the extraction and resumed afterwards only if it was playing.
    const bool playing = FVideo->Player()->IsPlaying();
    if (playing)
        FVideo->Player()->Pause();
    const QString output = WaveformFileName(videoFileName);
    Debug(QStringLiteral("Extract audio: ") + output);

    // FBusy rises before the dialog, so the window reads as busy while processEvents runs inside
    // the progress callback.
    FBusy = true;
    std::unique_ptr<QProgressDialog> dialog;
    // An assigned OnExtractProgress replaces the dialog entirely; returning false from it cancels.
    std::function<bool(int)> progress = OnExtractProgress;
    if (!progress) {
        dialog = std::make_unique<QProgressDialog>(MessageText("ExtractingAudio"), MessageText("Cancel"), 0, 100, FForm);
        dialog->setWindowTitle(MessageText("AudioWaveform"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setValue(0);
        // The lambda refers to dialog by reference. RunAudioExtraction returns before
        // dialog.reset(), so the dialog is still alive whenever the lambda runs. processEvents
        // keeps the Cancel button responsive.
        progress = [&dialog](int percent) {
            dialog->setValue(percent);
            QApplication::processEvents();
            return !dialog->wasCanceled();
        };
    }
    const TExtractResult result = RunAudioExtraction(AudioExtract.FileName, AudioExtract.Params, videoFileName, output,
                                                     MediaTimeToMS(FVideo->Player()->Duration()), progress);
    // The dialog closes before any notice about the outcome is shown.
    dialog.reset();
    FBusy = false;
    switch (result.Outcome) {
    case TExtractOutcome::Done:
        // A peak cache left from an earlier extraction under this name would stand for the new audio.
        QFile::remove(TQVPeakData::CacheFileName(output));
        // Only the wave is loaded here; a failure leaves no peaks loaded, so the caller adds no
        // ranges.
        if (!WaveformDisplay->LoadWaveFromFile(output))
            FForm->ShowNotice(MessageText("ExtractedAudioUnreadable"));
        break;
    case TExtractOutcome::Cancelled:
        FForm->ShowNotice(MessageText("ExtractionCancelled"));
        break;
    case TExtractOutcome::Failed:
        FForm->ShowNotice(MessageText("ExtractionFailed").arg(result.Error));
        break;
    }
    if (playing)
        FVideo->PlayMedia(0);
}

void TWaveformPanel::LoadWaveform(const QString& fileName)
{
    // Ignored while no video is open.
    if (!FVideo->HasMedia())
        return;
    // The extension check ignores case, so "Movie.WAV" is accepted and ".mp3" is ignored silently.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension != QLatin1String("wav") && extension != QLatin1String("qvp"))
        return;
    if (!LoadAndShow(fileName))
        FForm->ShowNotice(MessageText("WaveformUnreadable").arg(QFileInfo(fileName).fileName()));
}

void TWaveformPanel::AddAllRanges()
{
    // With no document the ranges are left as they are and only the view is refreshed.
    if (Subtitles)
        RangesFollowRows(*Subtitles, TRowsChange{});
    WaveformDisplay->UpdateView(uvRanges);
}

void TWaveformPanel::CustomDrawTimeRange(QPainter* canvas, int index, const QRectF& rect)
{
    // An index outside the rows draws no label.
    if (!Subtitles || index < 0 || index >= Subtitles->Count())
        return;
    // save/restore hand the painter back to the control unchanged. Opacity is forced to full for
    // the text, whatever the control set before.
    canvas->save();
    canvas->setOpacity(1.0);
    canvas->setPen(QColor(0xFFFFFFFF));
    // The label is the 1-based row number and the text; index 2 with text "Hello" draws "#3
    // Hello". TextSingleLine keeps multi-line text on one line.
    canvas->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStringLiteral("#%1 %2").arg(index + 1).arg((*Subtitles)[index].Text));
    canvas->restore();
}

void TWaveformPanel::TimeRangeChanged(int index, int initialTime, int finalTime)
{
    // Range i is row i only while there is one range per row: a range out of step writes nothing.
    if (!Subtitles || index < 0 || index >= Subtitles->Count()
        || WaveformDisplay->TimeRangeList().Count() != Subtitles->Count())
        return;
    // The grid tag is 1 only while the row is written and updated, and is set back to 0 before the
    // repaint.
    GridUI().SetTag(1);
    TSubtitleItem& item = (*Subtitles)[index];
    // Negative times from the control are clamped to 0 before the unsigned cast, so -40 becomes 0.
    item.InitialTime = static_cast<uint32_t>(std::max(initialTime, 0));
    item.FinalTime = static_cast<uint32_t>(std::max(finalTime, 0));
    // The editor is refreshed only when the edited row is the grid's selected row.
    if (GridUI().Selected() == index)
        EditorUI().UpdateSubtitlesValue();
    SubtitlesChanged();
    GridUI().SetTag(0);
    GridUI().Repaint();
}

void TWaveformPanel::SelectedTimeRange(int index)
{
    // Selecting a range selects its row, refreshes the editor, then calls the video's
    // jump-to-subtitle action.
    if (index < 0 || !Subtitles || index >= Subtitles->Count())
        return;
    GridUI().SelectRow(index);
    EditorUI().UpdateSubtitlesValue();
    FVideo->actVideoJumpToSubtitle(false);
}

void TWaveformPanel::PeakCreation(int eventKind, int param)
{
    Ui::frmMain* ui = FForm->Form();
    switch (eventKind) {
    case pcetStart:
        FBusy = true;
        // Disabling these widgets blocks user input during the processEvents calls on progress
        // events.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->lyoEditor, ui->lyoSubtitles, ui->tlbMain, ui->lyoVisual, ui->mnuMain})
            w->setEnabled(false);
        // No action runs while peaks are computed: the document and the waveform must not change.
        FSuspended.clear();
        // Only actions that were enabled at the start are remembered, so actions already disabled
        // stay disabled after the stop event.
        for (QAction* a : FForm->Actions())
            if (a->isEnabled()) {
                FSuspended << a;
                a->setEnabled(false);
            }
        ui->prbProgress->setRange(0, 100);
        ui->prbProgress->setValue(0);
        ui->prbProgress->show();
        break;
    case pcetProgress:
        // param is used as the bar value in the 0 to 100 range set at start; processEvents lets
        // the bar repaint during the computation.
        ui->prbProgress->setValue(param);
        QApplication::processEvents();
        break;
    case pcetStop:
        for (QWidget* w : std::initializer_list<QWidget*>{ui->lyoEditor, ui->lyoSubtitles, ui->tlbMain, ui->lyoVisual, ui->mnuMain})
            w->setEnabled(true);
        for (QAction* a : std::as_const(FSuspended))
            a->setEnabled(true);
        FSuspended.clear();
        ui->prbProgress->hide();
        FBusy = false;
        break;
    default:
        break;
    }
}

void TWaveformPanel::mnuPopupWaveformPopup()
{
    // Add is offered only over a bare selection with peaks loaded; Split is offered in every other
    // case, including when no peaks are loaded.
    const bool free = WaveformDisplay->IsPeakDataLoaded() && WaveformDisplay->IsOnlySelection();
    if (QAction* a = FForm->Action(QStringLiteral("actWaveformAddSubtitle")))
        a->setEnabled(free);
    if (QAction* a = FForm->Action(QStringLiteral("actWaveformSplitAtCursor")))
        a->setEnabled(!free);
}

void TWaveformPanel::actWaveformAddSubtitleExecute()
{
    // The guards are repeated because the action can also be triggered from the toolbar, without
    // the popup refresh.
    if (!WaveformDisplay->IsPeakDataLoaded() || !WaveformDisplay->IsOnlySelection() || !GridUI().Enabled())
        return;
    const TQVTimeRange& selection = WaveformDisplay->Selection();
    const int start = selection.InitialTime, end = selection.FinalTime;
    // FindInsertPos gives the row index for the selection, and the selection's times are used as
    // they are for the new row.
    InsertSubtitle(WaveformDisplay->FindInsertPos(start, end), static_cast<uint32_t>(start), static_cast<uint32_t>(end),
                   QString(), QString(), true);
}

void TWaveformPanel::actWaveformSplitAtCursorExecute()
{
    // Only a range under the cursor that matches an existing row can be split.
    const int index = WaveformDisplay->GetRangeIdxAtCursorPos();
    if (!Subtitles || index < 0 || index >= Subtitles->Count())
        return;
    const int cursor = WaveformDisplay->CursorPosMS();
    TSubtitleItem& item = (*Subtitles)[index];
    // Only strictly inside: a split at an edge would leave an empty or inverted part.
    if (cursor <= static_cast<int>(item.InitialTime) || cursor >= static_cast<int>(item.FinalTime))
        return;
    // Asked before the first half is shortened, so a refused split changes nothing.
    if (!RowCountChangeAllowed())
        return;
    // Both halves keep everything of the subtitle but their times, as a divided subtitle does.
    TSubtitleItem second = item;
    // The second half starts one millisecond after the cursor. For a row at 1000 to 3000 split at
    // 2000, the rows become 1000 to 2000 and 2001 to 3000. Error marks are cleared on the copy.
    second.ErrorType.Clear();
    second.InitialTime = static_cast<uint32_t>(cursor) + 1;
    item.FinalTime = static_cast<uint32_t>(cursor);
    // The shortened range is moved to its new times before the insert shifts the rows after it.
    RangesFollowTimes({index});
    InsertSubtitle(index + 1, second);
}

bool TWaveformPanel::eventFilter(QObject* watched, QEvent* event)
{
    // While a waveform is shown, drops load a waveform file; without one they open a video.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Every drag over the layout is accepted as a link, whatever it carries; the data is
        // looked at only on drop.
        auto* drag = static_cast<QDropEvent*>(event);
        drag->setDropAction(Qt::LinkAction);
        drag->accept();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->accept();
        const QList<QUrl> urls = drop->mimeData()->urls();
        // Only the first URL is used. A non-local or missing URL is still consumed, and nothing is
        // loaded.
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return true;
        const QString name = urls.first().toLocalFile();
        if (WaveformDisplay && WaveformDisplay->IsPeakDataLoaded())
            LoadWaveform(name);
        else
            FVideo->recVideoDragDrop(name);
        return true;
    }
    // Events other than drag and drop go through the normal filtering.
    return QObject::eventFilter(watched, event);
}

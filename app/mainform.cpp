/*
 * Implements the main window: it builds the engine, subtitle list, grid, waveform, editor, video
 * and network parts at start, and tears them down at close. It also serves the document and the
 * waveform as their host interface. The constructor runs FormCreate, which returns early with
 * Engine null when the engine cannot start; FStarted then stays false and main deletes the window.
 * The first show of a started window processes the command-line arguments and the startup windows.
 * FormClose frees the shared globals and sets FClosed. The destructor does the same release for a
 * started window that was never closed.
 */
#include "app/languagetools.h"
#include "app/mainform.h"

#include "app/aboutwindow.h"
#include "app/actionicons.h"
#include "app/actions.h"
#include "app/databaseactions.h"
#include "app/editorpanel.h"
#include "app/edittoolactions.h"
#include "app/focusreturn.h"
#include "app/languages.h"
#include "app/languagetools.h"
#include "app/maineditor.h"
#include "app/mainsettings.h"
#include "app/menumnemonics.h"
#include "app/saveroads.h"
#include "app/settingsdialog.h"
#include "app/messages.h"
#include "app/shortcuts.h"
#include "app/startwindow.h"
#include "app/subtitlegrid.h"
#include "app/taborder.h"
#include "app/timebox.h"
#include "app/toolactions.h"
#include "app/updateswindow.h"
#include "app/version.h"
#include "app/videoplayer.h"
#include "app/waveformpanel.h"
#include "controls/listfill.h"
#include "controls/recentfiles.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "core/undo.h"
#include "services/spellcheck.h"
#include "tools/toolmessages.h"
#include "util/folders.h"
#include "util/log.h"
#include "util/netbackend.h"
#include "util/sysutils.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <numeric>

// Globals used by other files. They are created in FormCreate and deleted in FormClose, or in the
// destructor.
TQVMRU* MRU = nullptr;
TQVWaveformDisplay* WaveformDisplay = nullptr;

namespace {

// Where the engine library is published, named in the message shown when it cannot be loaded.
const char* const CaptionCoreDownloadPage = "https://cuewright.org/download";

}  // namespace

// An empty engineLibrary looks for the engine under CCORFolder() with EngineLibraryFileName().
TfrmMain::TfrmMain(const QStringList& arguments, const QString& engineLibrary, QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::frmMain)
    , FArguments(arguments)
    , FEngineLibrary(engineLibrary.isEmpty() ? CCORFolder() + EngineLibraryFileName() : engineLibrary)
{
    // The network library sits beside the engine's, as the media library does.
    SetNetLibraryFolder(QFileInfo(FEngineLibrary).absolutePath());
    ui->setupUi(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The player goes first, while the picture it draws into still exists.
    delete FWave;
    FWave = nullptr;
    delete FVideo;
    FVideo = nullptr;
    // FClosed is set only by FormClose, so a window that went through its close has nothing left
    // to free here.
    if (FStarted && !FClosed) {
        // Destroyed without a close (a test, an aborted start): release without the close steps.
        SetDocumentUI({});
        FinalizeUndoEngine();
        delete MRU;
        MRU = nullptr;
        delete WaveformDisplay;
        WaveformDisplay = nullptr;
        // The grid lets go of the list before the list is deleted.
        ui->grdSubtitles->SetSubtitles(nullptr);
        delete Subtitles;
        Subtitles = nullptr;
        delete Engine;
        Engine = nullptr;
    }
    delete ui;
}

// Returns null for a name CreateMainActions did not make, and callers check for that.
QAction* TfrmMain::Action(const QString& name) const
{
    return FActions.value(name);
}

TSubtitleGrid* TfrmMain::Grid() const
{
    return ui->grdSubtitles;
}

void TfrmMain::FormCreate()
{
    setWindowTitle(QString::fromLatin1(ProductName));
    Debug(QStringLiteral("%1 v%2 %3").arg(QLatin1String(ProductName), VersionText(ProgramVersion), KN_VerSTR(ProgramVersion)));

    Debug(QStringLiteral("Initialize CaptionCore"));
    Engine = new TCaptionCore(FEngineLibrary);
    Engine->SetWorkWithTags(true);
    // On failure, the message names the download page and the folder searched. The window stays
    // unstarted, and none of the later parts exist.
    if (!Engine->Initialized()) {
        Debug(QStringLiteral("Fail to Initialize CaptionCore"));
        ShowMessage(this, MessageText("EngineMissing")
                              .arg(QLatin1String(CaptionCoreDownloadPage), QFileInfo(FEngineLibrary).absolutePath()));
        delete Engine;
        Engine = nullptr;
        return;
    }
    FActions = CreateMainActions(this, ui->tlbMain);
    new TFocusReturn(this);
    ApplyActionIcons(FActions, ui->tlbMain);
    MakeMenuProxies();
    // Panel 2 of the status bar is the right-hand label, which shows the engine version.
    SetStatusText(QStringLiteral("CCOR v%1").arg(CCOR_VER(Engine->ModuleVersion())), 2);

    Debug(QStringLiteral("Initialize Clipboard services"));
    // Calling clipboard() makes Qt create the application clipboard now.
    QApplication::clipboard();

    Debug(QStringLiteral("Initialize Subtitle Manager"));
    Subtitles = new TQVSubtitles;
    Subtitles->AddRowsListener(RangesFollowRows);
    ui->grdSubtitles->SetSubtitles(Subtitles);
    // The window first stands in where the editor panel will go. The document UI is set again,
    // with the panel, once the editor exists.
    SetDocumentUI({ui->grdSubtitles, this, this, this, &FClipboard});

    Debug(QStringLiteral("Initialize WaveForm engine"));
    WaveformDisplay = new TQVWaveformDisplay(ui->lyoWaveformArea);
    auto* waveformLayout = new QVBoxLayout(ui->lyoWaveformArea);
    waveformLayout->setContentsMargins(0, 0, 0, 0);
    waveformLayout->addWidget(WaveformDisplay);
    Debug(QStringLiteral("Initialize Undo engine"));
    InitializeUndoEngine();
    Debug(QStringLiteral("Initialize Hunspell"));

    Debug(QStringLiteral("Initialize MRU engine"));
    MRU = new TQVMRU(ui->mnuMainFileRecent, this);
    MRU->SetOnMRUItemClick([this](const QString& name) { OpenSubtitleFile(name, 0, -1, true, false); });
    Debug(QStringLiteral("Load MRU..."));
    MRU->LoadFromJSON(MRUFileName());

    DefaultValues();

    // The lambda gives an empty description for any index the engine has no format info for.
    FillComboWithFormats(ui->cboFormat, Engine->FormatsCount(), [](int index) {
        QString description, extensions;
        return Engine->GetFormatInfo(index, description, extensions) ? description : QString();
    });
    FillComboWithEncodings(ui->cboEncoding);
    FillComboWithStyles(ui->cboStyle, StylesFileName());
    FillComboWithActors(ui->cboActor, ActorsFileName());
    FillComboWithFPS(ui->cboFPS, true);

    Debug(QStringLiteral("Setting some combos"));
    // The input FPS box copies each entry and its data from the output box, then both start at
    // 23.976.
    for (int i = 0; i < ui->cboFPS->count(); ++i)
        ui->cboInputFPS->addItem(ui->cboFPS->itemText(i), ui->cboFPS->itemData(i));
    ui->cboInputFPS->setCurrentText(SingleToStr(23.976f));
    ui->cboFPS->setCurrentText(ui->cboInputFPS->currentText());

    Debug(QStringLiteral("Setting positions"));
    ui->prbProgress->hide();
    // In the visual splitter only the first pane takes extra room; in the video splitter only the
    // middle pane does.
    ui->sptSplitterVisual->setStretchFactor(0, 1);
    ui->sptSplitterVisual->setStretchFactor(1, 0);
    ui->sptSplitterVideo->setStretchFactor(0, 0);
    ui->sptSplitterVideo->setStretchFactor(1, 1);
    ui->sptSplitterVideo->setStretchFactor(2, 0);

    ConnectActions();
    CreateNetwork();
    ConnectGrid();
    ConnectOutputToolActions(this);
    // A fixed column that grows (the number column for long documents, or by hand) takes its room
    // from the text columns rather than pushing them past the grid's edge.
    connect(ui->grdSubtitles->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != scText && section != scTranslation)
            FormResize();
    });

    RestoreWorkArea();
    // The work area, video and waveform controls start disabled, after the saved work-area
    // arrangement is restored.
    EnableWorkArea(false);
    EnableVideoControls(false);
    EnableWaveformControls(false);
    ui->grdSubtitles->SetMultiSelect(true);

    auto* dictionaries = new QMenu(QStringLiteral("Dictionary"), this);
    dictionaries->setObjectName(QStringLiteral("mnuPopupMemoDictionary"));
    // Choosing a dictionary stores it in the options and switches the spell checker if one exists.
    // It then checks only the entry whose text matches the name.
    FillMenuWithDictionaries(dictionaries, DictionariesFolder(), Options.HunspellLang, [dictionaries](const QString& name) {
        Options.HunspellLang = name;
        if (HunSpell)
            HunSpell->SelectLanguage(name);
        for (QAction* a : dictionaries->actions())
            a->setChecked(a->text() == name);
    });

    // Must follow the dictionary menu, which the editor finds by object name. It must also precede
    // the editor tool rows and edit tool actions that use it.
    FEditor = new TMainEditor(this);
    MakeEditorToolRows();
    new TEditToolActions(this);
    SetDocumentUI({ui->grdSubtitles, FEditor->Panel(), this, this, &FClipboard});
    // The panel is made after the work area was disabled: it takes the same state.
    FEditor->Panel()->EnableWorkArea(ui->grdSubtitles->isEnabled());

    // The waveform panel takes the video, so the video is made first. The destructor deletes them
    // in the reverse order.
    FVideo = new TVideoPlayback(this);
    FWave = new TWaveformPanel(this, FVideo);
    // The panel gets the video's document position widened to int64, or nullopt while there is
    // none.
    FEditor->Panel()->VideoPosition = [this]() -> std::optional<int64_t> {
        if (const std::optional<uint32_t> time = FVideo->DocumentPosition())
            return *time;
        return std::nullopt;
    };

    ConnectLanguageToolActions(this);
    // The tool dialogs' boxes answer with the interface language's buttons.
    SetToolTexts([](const char* key) { return MessageText(key); });
    ConnectDatabaseActions(this);
    // Comes after ConnectActions: without a usable settings file the mode actions are triggered,
    // and their handlers must already be connected.
    LoadSettingsAtStart();
    InitializeSpellChecker(this);
    // The fake start read from the settings shows in its box and on the ruler.
    FVideo->FakeStartBox()->SetValue(Options.FakeStart);

    ReadLanguageForMain(this, ui->grdSubtitles->Model(), LanguageFileName(Options.Language));
    AssignMenuMnemonics(ui->mnuMain);
    ReadShortCutsFromFile(ShortcutFileName(), FActions);
    RegisterMissingMediaCodecs();
    SetLayoutTabOrder(centralWidget());
    // Set last. The one early return, when the engine cannot start, leaves it false.
    FStarted = true;
}

void TfrmMain::LoadSettingsAtStart()
{
    // The size the window opens with when no settings file says otherwise.
    resize(1024, 720);
    TWorkspaceLayout layout;
    const TSettingsLoadResult loaded = LoadSettings(SettingsFileName(), layout);
    // The values as read are kept for the close, where they are handed to KeepHandEdits before the
    // save.
    FLoadedSettings = SettingsValues();
    // The text is held until the first show, where FormShow shows it once and clears it.
    FSecretsNotKept = SecretsNotKeptText(loaded.SecretsNotKept);
    ApplyLoadedOptions(*this);
    if (loaded.Status == TSettingsLoad::Loaded) {
        ApplyLayout(*this, layout);
        SetTranslatorMode(TranslatorMode());
        // The visual panels are arranged from the checked states the loaded layout left on the two
        // actions.
        ArrangeVisualPanels(Action(QStringLiteral("actVideoPreview"))->isChecked(), Action(QStringLiteral("actWaveform"))->isChecked());
        SetSimpleMode(Action(QStringLiteral("actViewSimpleMode"))->isChecked());
        return;
    }
    // No usable settings file: the modes checked in the layout are executed once, which flips each of
    // them off before it is applied.
    for (const char* name : {"actTranslatorMode", "actVideoPreview", "actWaveform"})
        if (FActions.value(QLatin1String(name))->isChecked())
            FActions.value(QLatin1String(name))->trigger();
}

void TfrmMain::SaveSettingsAtClose()
{
    QString error;
    KeepHandEdits(SettingsFileName(), FLoadedSettings);
    if (!SaveSettings(SettingsFileName(), CaptureLayout(*this), &error))
        ShowMessage(this, MessageText("SettingsNotSaved").arg(SettingsFileName(), error));
}

void TfrmMain::RegisterMissingMediaCodecs()
{
    // The media player here takes .mpg and .mkv files as they are; the video extensions are our own list.
    Debug(QStringLiteral("Register missing media codecs"));
}

void TfrmMain::ConnectActions()
{
    // Connects a named action's triggered signal. The slot may take the checked flag or nothing.
    auto on = [this](const char* name, auto&& slot) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, slot);
    };
    on("actExit", [this] { close(); });
    on("actSubtitleNew", [this] { NewSubtitle(); });
    on("actSubtitleLoad", [this] { actSubtitleLoadExecute(); });
    on("actSubtitleLoadOriginal", [this] { actSubtitleLoadColumnExecute(0); });
    on("actSubtitleLoadTranslation", [this] { actSubtitleLoadColumnExecute(1); });
    on("actTextsFromFile", [this] { actReadFromFileExecute(false); });
    on("actTimingsFromFile", [this] { actReadFromFileExecute(true); });
    on("actSubtitleLoadProject", [this] { actSubtitleLoadProjectExecute(); });
    on("actClose", [this] { actCloseExecute(); });
    on("actSubtitlePrev", [this] { SelectNeighbour(-1); });
    on("actSubtitleNext", [this] { SelectNeighbour(1); });
    on("actSubtitleSelectAll", [this] {
        // Select All goes to whichever has focus: the grid or one of the two memos. With focus
        // anywhere else it does nothing.
        QWidget* focused = focusWidget();
        if (focused == ui->grdSubtitles)
            SelectAllSubtitles();
        else if (focused == ui->memSubtitle || focused == ui->memTranslation)
            static_cast<QPlainTextEdit*>(focused)->selectAll();
    });
    on("actTranslatorMode", [this](bool checked) { SetTranslatorMode(checked); });
    on("actVideoPreview", [this](bool checked) { SetVideoPreviewMode(checked); });
    on("actWaveform", [this](bool checked) { SetWaveformMode(checked); });
    on("actViewSimpleMode", [this](bool checked) { SetSimpleMode(checked); });
    ConnectWorkspaceActions();
    on("actSettings", [this] { actSettingsExecute(*this); });
    on("actAbout", [this] { actAboutExecute(*this); });
    on("actSplash", [this] { actSplashExecute(*this); });
    on("actCheckForUpdates", [this] { actCheckForUpdatesExecute(*this); });
    // Each of these actions shows or hides its grid column as it is checked.
    const std::pair<const char*, int> columns[] = {{"actViewColNum", scNo},         {"actViewColPause", scPause},
                                                    {"actViewColShow", scShow},       {"actViewColHide", scHide},
                                                    {"actViewColDuration", scDuration}, {"actViewColStyle", scStyle},
                                                    {"actViewColActor", scActor}};
    for (const auto& [name, column] : columns)
        on(name, [this, column = column](bool checked) { SetColumnVisible(column, checked); });
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only, and never for a window that did not start.
    if (!FShown && FStarted) {
        FShown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    // Once the window is up, so the message shows over it.
    if (!FSecretsNotKept.isEmpty())
        QTimer::singleShot(0, this, [this, text = std::exchange(FSecretsNotKept, QString())] { ShowMessage(this, text); });
    // Arguments are processed in order. The startup windows are then told whether any were given.
    Debug(QStringLiteral("Param count: %1").arg(FArguments.size()));
    for (const QString& argument : FArguments) {
        Debug(QStringLiteral("Param: ") + argument);
        CommandLineProcess(argument);
    }
    if (FStartupWindows)
        RunStartupWindows(*this, !FArguments.isEmpty());
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A window that never started, or is already closed, closes at once. Otherwise FormClose
    // decides, and a false answer keeps the window open.
    if (!FStarted || FClosed || FormClose()) {
        event->accept();
        return;
    }
    event->ignore();
}

bool TfrmMain::FormClose()
{
    // Peaks or an extraction in progress hold the document and the waveform: closing waits for them.
    if (FWave && FWave->Busy())
        return false;
    // Returning here, before anything is freed, leaves the window fully usable when the document
    // stays open.
    if (!CloseSubtitle())
        return false;
    if (FVideo)
        FVideo->actVideoCloseExecute();
    Debug(QStringLiteral("Terminating..."));
    Debug(QStringLiteral("Save MRU..."));
    // The MRU and the settings are saved while every part they read still exists.
    MRU->SaveToJSON(MRUFileName());
    SaveSettingsAtClose();
    Debug(QStringLiteral("Finalize Hunspell"));
    FinalizeSpellChecker();
    Debug(QStringLiteral("Finalize Undo engine"));
    FinalizeUndoEngine();
    Debug(QStringLiteral("Finalize Clipboard services"));
    Debug(QStringLiteral("Finalize MRU engine"));
    delete MRU;
    MRU = nullptr;
    Debug(QStringLiteral("Finalize WaveForm engine"));
    delete WaveformDisplay;
    WaveformDisplay = nullptr;
    Debug(QStringLiteral("Finalize Subtitle Manager"));
    // The document UI is cleared before the grid and the list it refers to are released, and the
    // engine goes last.
    SetDocumentUI({});
    ui->grdSubtitles->SetSubtitles(nullptr);
    delete Subtitles;
    Subtitles = nullptr;
    Debug(QStringLiteral("Finalize CaptionCore"));
    delete Engine;
    Engine = nullptr;
    Debug(QStringLiteral("Bye!"));
    FClosed = true;
    return true;
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted. The drop then keeps just the local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    if (FWave && FWave->Busy())
        return; // the document and the waveform are in use until the peaks are done
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    DropFiles(files);
}

// ---- TWaveformUI

bool TfrmMain::IsPeakDataLoaded() const
{
    // False before the display exists or after it is freed. The range methods below likewise do
    // nothing then.
    return WaveformDisplay && WaveformDisplay->IsPeakDataLoaded();
}

void TfrmMain::AddRange(int index, uint32_t initialTime, uint32_t finalTime, bool updateDisplay)
{
    // The uint32 times are narrowed to int for the display.
    if (WaveformDisplay)
        WaveformDisplay->AddRange(index, static_cast<int>(initialTime), static_cast<int>(finalTime), updateDisplay);
}

void TfrmMain::SelectRange(int index, bool updateDisplay)
{
    if (WaveformDisplay)
        WaveformDisplay->SelectRange(index, updateDisplay);
}

void TfrmMain::DeleteRangeAtIdx(int index, bool updateDisplay)
{
    if (WaveformDisplay)
        WaveformDisplay->DeleteRangeAtIdx(index, updateDisplay);
}

void TfrmMain::SetRangeTimes(const QList<int>& rows, const QList<TRangeTimes>& times, bool updateDisplay)
{
    if (!WaveformDisplay)
        return;
    TQVTimeRangeList& list = WaveformDisplay->TimeRangeList();
    // A few moves keep the time index by themselves; many are written directly and sorted once.
    const bool many = rows.size() > 64;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        // Rows with no range are skipped.
        TQVTimeRange* range = list.Ranges(rows[k]);
        if (!range)
            continue;
        // With 65 rows or more, times are written straight into the ranges and the list is sorted
        // once. With 64 or fewer, SetTimes handles each move.
        if (many) {
            range->InitialTime = static_cast<int>(times[k].InitialTime);
            range->FinalTime = static_cast<int>(times[k].FinalTime);
        } else {
            range->SetTimes(static_cast<int>(times[k].InitialTime), static_cast<int>(times[k].FinalTime));
        }
    }
    if (many)
        WaveformDisplay->Sort();
    // A selected row retimed by any road: play, zoom and the edge under the mouse take its new times.
    WaveformDisplay->FollowSelectedRange(false);
    if (updateDisplay)
        WaveformDisplay->Update(false);
}

void TfrmMain::ReplaceRanges(const QList<int>& rows, const QList<QList<TRangeTimes>>& runs, bool updateDisplay)
{
    if (!WaveformDisplay)
        return;
    // Each row's run is converted to int pairs, and times[k] goes with rows[k].
    std::vector<std::vector<std::pair<int, int>>> times(runs.size());
    for (qsizetype k = 0; k < runs.size(); ++k)
        for (const TRangeTimes& r : runs[k])
            times[k].push_back({static_cast<int>(r.InitialTime), static_cast<int>(r.FinalTime)});
    WaveformDisplay->ReplaceRanges(std::vector<int>(rows.begin(), rows.end()), times, updateDisplay);
}

void TfrmMain::InsertRanges(int index, const QList<TRangeTimes>& ranges, bool updateDisplay)
{
    if (!WaveformDisplay)
        return;
    std::vector<std::pair<int, int>> times;
    times.reserve(ranges.size());
    for (const TRangeTimes& r : ranges)
        times.push_back({static_cast<int>(r.InitialTime), static_cast<int>(r.FinalTime)});
    WaveformDisplay->InsertRanges(index, times, updateDisplay);
}

void TfrmMain::ResetRanges(const QList<TRangeTimes>& times, bool updateDisplay)
{
    if (!WaveformDisplay)
        return;
    // Each existing row gets a run: the first gets all the new times and the rest get empty runs.
    // For example, 3 ranges reset to 5 times pass rows {0,1,2} with runs {5 times, {}, {}}. With
    // no ranges yet, the times are inserted at 0 instead.
    const int count = WaveformDisplay->TimeRangeList().Count();
    QList<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    QList<QList<TRangeTimes>> runs(count);
    if (count > 0)
        runs.first() = times;
    else
        return InsertRanges(0, times, updateDisplay);
    ReplaceRanges(rows, runs, updateDisplay);
}

// ---- TDocumentHostUI

bool TfrmMain::TranslatorMode() const
{
    const QAction* a = Action(QStringLiteral("actTranslatorMode"));
    return a && a->isChecked();
}

bool TfrmMain::VideoAutoScroll() const
{
    const QAction* a = Action(QStringLiteral("actVideoAutoScroll"));
    return a && a->isChecked();
}

TSaveAnswer TfrmMain::MsgSaveSubtitle(const QString& fileName)
{
    return AskSaveChanges("SaveChanges", fileName);
}

TSaveAnswer TfrmMain::MsgSaveTranslation(const QString& fileName)
{
    return AskSaveChanges("SaveTranslationChanges", fileName);
}

TSaveAnswer TfrmMain::AskSaveChanges(const char* question, const QString& fileName)
{
    // An untitled document is named as the title bar names it.
    const QString name = fileName.isEmpty() ? MessageText("Untitled") : fileName;
    // The question's first argument is the file name and the second a line break.
    switch (AskYesNoCancel(this, MessageText(question).arg(name, QStringLiteral("\r\n")))) {
    case TMessageAnswer::Yes:
        return TSaveAnswer::Yes;
    case TMessageAnswer::No:
        return TSaveAnswer::No;
    // Any other answer, such as closing the box, counts as Cancel.
    default:
        return TSaveAnswer::Cancel;
    }
}

bool TfrmMain::SaveSubtitleAs(int column)
{
    // Without the editor nothing is saved and false is returned. Column 1 saves the translation;
    // any other column saves the subtitle.
    if (!FEditor)
        return false;
    return column == 1 ? FEditor->Roads()->actSubtitleSaveTranslationAsExecute() : FEditor->Roads()->actSubtitleSaveAsExecute();
}

void TfrmMain::SetStatusText(const QString& text, int panel)
{
    // Panel 2 is the right label and is set directly. Panel 1 is the centre, and any other number
    // means the left.
    if (panel == 2) {
        ui->lblStatusRight->setText(text);
        return;
    }
    // Any text for the left or centre panel ends a notice standing there.
    FStatusTexts[panel == 1 ? 1 : 0] = text;
    ShowNotice(QString());
}

void TfrmMain::ShowNotice(const QString& text)
{
    // A notice takes the centre panel's room too; without one the two panels show their own texts.
    ui->lblStatusLeft->setText(text.isEmpty() ? FStatusTexts[0] : text);
    // The tooltip holds the notice and is cleared with it.
    ui->lblStatusLeft->setToolTip(text);
    ui->lblStatusCenter->setText(FStatusTexts[1]);
    // The centre label is hidden while a notice fills the left one.
    ui->lblStatusCenter->setVisible(text.isEmpty());
}

// While a notice shows, reading the left panel returns the notice, not the stored left text.
QString TfrmMain::StatusText(int panel) const
{
    switch (panel) {
    case 1:
        return ui->lblStatusCenter->text();
    case 2:
        return ui->lblStatusRight->text();
    default:
        return ui->lblStatusLeft->text();
    }
}

void TfrmMain::SetUndoEnabled(bool value)
{
    SetEnabledUnlessLater(QStringLiteral("actUndo"), value);
}

void TfrmMain::SetRedoEnabled(bool value)
{
    SetEnabledUnlessLater(QStringLiteral("actRedo"), value);
}

void TfrmMain::SetFindNextEnabled(bool value)
{
    SetEnabledUnlessLater(QStringLiteral("actFindNext"), value);
}

void TfrmMain::DocumentStateChanged()
{
    UpdateWindowTitle();
}

// An action defined with afLater stays disabled whatever value is asked. A name with no definition
// simply takes the value, and a missing action is ignored.
void TfrmMain::SetEnabledUnlessLater(const QString& name, bool value)
{
    const TActionDef* d = FindActionDef(name);
    if (QAction* a = Action(name))
        a->setEnabled(value && !(d && (d->Flags & afLater)));
}

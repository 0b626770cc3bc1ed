#pragma once
// The main window: creates and releases the long-lived objects, hosts the grid, editors, video and
// waveform areas, and implements the small interfaces through which the core reaches the window.
// Its work is split by role: mainform.cpp (start-up and shut-down), mainlayout.cpp (work area and
// view modes), maingrid.cpp (grid handlers and editor refresh), openroads.cpp (opening documents).
#include "app/systemclipboard.h"
#include "core/documentui.h"

#include <QHash>
#include <QMap>
#include <QMainWindow>
#include <QStringList>

enum class TWorkspaceMode : uint8_t;
class QAction;
class QHBoxLayout;
class QMenu;
class TMainEditor;
class TQVMRU;
class TQVSubtitles;
class TSubtitleGrid;
class TCollabSession;
class TVideoPlayback;
class TWaveformPanel;
class TQVWaveformDisplay;
namespace Ui {
class frmMain;
}

extern TQVMRU* MRU;
extern TQVWaveformDisplay* WaveformDisplay;

class TfrmMain : public QMainWindow, public TEditorUI, public TWaveformUI, public TDocumentHostUI
{
    Q_OBJECT
public:
    // engineLibrary: the engine library to load (empty: the one in the CaptionCore folder).
    // arguments: the command-line arguments after the program name, opened on first show.
    explicit TfrmMain(const QStringList& arguments = {}, const QString& engineLibrary = QString(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when the engine could not be loaded: nothing else was created and the program ends.
    bool Started() const { return FStarted; }
    // The program's own start asks for the update check and the start window on the first showing;
    // a window made elsewhere (tests, benchmarks) opens without them.
    void EnableStartupWindows() { FStartupWindows = true; }

    QAction* Action(const QString& name) const;
    const QHash<QString, QAction*>& Actions() const { return FActions; }
    TSubtitleGrid* Grid() const;
    Ui::frmMain* Form() const { return ui; }
    // The editor panel, save roads and automatic backup (maineditor.h).
    TMainEditor* Editor() const { return FEditor; }

    // ---- opening documents (openroads.cpp)
    // False when nothing was opened (cancelled, unreadable, empty name).
    bool OpenSubtitleFile(const QString& fileName, int32_t formatIndex = 0, int32_t encoding = -1,
                          bool focus = true, bool plainText = false);
    bool OpenSubtitleFromText(const QString& text, int32_t formatIndex = 0, bool focus = true);
    bool ReadSubtitleFile(const QString& fileName, int column, int32_t formatIndex, bool timingsOnly);
    bool ReadPlainText(const QString& fileName);
    bool OpenProjectFile(const QString& fileName);
    void NewSubtitle();
    void CommandLineProcess(const QString& argument);
    void DropFiles(const QStringList& files);
    // Opens a video (position in 100-ns units) and plays it once loaded (videoplayer.h).
    void OpenVideoFile(const QString& fileName, int64_t position);
    QString VideoFileName() const;
    TVideoPlayback* Video() const { return FVideo; }
    // The engine library's file; the media library lies beside it.
    const QString& EngineLibrary() const { return FEngineLibrary; }
    TWaveformPanel* WaveformPanel() const { return FWave; }

    // ---- work area and modes (mainlayout.cpp)
    void RestoreWorkArea() override;
    void EnableWorkArea(bool value) override;
    void EnableEditor(bool value);
    void EnableVideoControls(bool value);
    void EnableWaveformControls(bool value);
    void SetTranslatorMode(bool value);
    void SetVideoPreviewMode(bool value);
    void SetWaveformMode(bool value);
    void SetSimpleMode(bool value);
    // Classic: the visual area on top; alternative: the video on the left, the grid and editor on the
    // right with the waveform below them. Compares with the arrangement shown, not the setting.
    void SetWorkspaceMode(TWorkspaceMode mode);
    TWorkspaceMode ShownWorkspace() const;
    void FormResize();
    void SetColumnVisible(int column, bool visible);
    // "name[*] - Cuewright" with Qt's modified marker while a document is open, else the product name.
    void UpdateWindowTitle();

    // ---- collaboration (mainnetwork.cpp)
    void actNetworkManagerExecute();
    void actNetworkDisconnectExecute();
    // True: offline (the manager available), false: online.
    void EnableNetwork(bool value);
    TCollabSession* NetworkSession() const { return FNetwork; }

    // ---- grid (maingrid.cpp)
    void grdSubtitlesSelChanged();
    void grdSubtitlesClick();
    void grdSubtitlesDblClick(Qt::KeyboardModifiers modifiers);
    void SelectAllSubtitles();
    void SelectNeighbour(int step);
    QString StatusText(int panel) const;

    // TEditorUI
    void UpdateSubtitlesValue() override;
    void GetMemoSelection(int memo, int& start, int& length) const override;
    void SetMemoSelection(int memo, int start, int length) override;
    QObject* FocusedControl() const override;
    void SetFocusedControl(QObject* control) override;

    // TWaveformUI: the waveform display's ranges, kept in step with the rows.
    bool IsPeakDataLoaded() const override;
    void AddRange(int index, uint32_t initialTime, uint32_t finalTime, bool updateDisplay) override;
    void SelectRange(int index, bool updateDisplay) override;
    void DeleteRangeAtIdx(int index, bool updateDisplay) override;
    void SetRangeTimes(const QList<int>& rows, const QList<TRangeTimes>& times, bool updateDisplay) override;
    void ReplaceRanges(const QList<int>& rows, const QList<QList<TRangeTimes>>& runs, bool updateDisplay) override;
    void InsertRanges(int index, const QList<TRangeTimes>& ranges, bool updateDisplay) override;
    void ResetRanges(const QList<TRangeTimes>& times, bool updateDisplay) override;

    // TDocumentHostUI
    bool TranslatorMode() const override;
    bool VideoAutoScroll() const override;
    TSaveAnswer MsgSaveSubtitle(const QString& fileName) override;
    TSaveAnswer MsgSaveTranslation(const QString& fileName) override;
    bool SaveSubtitleAs(int column) override;
    void SetStatusText(const QString& text, int panel) override;
    void ShowNotice(const QString& text) override;
    void SetUndoEnabled(bool value) override;
    void SetRedoEnabled(bool value) override;
    void SetFindNextEnabled(bool value) override;
    void DocumentStateChanged() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    // The frame-rate boxes show a rate the opened file states.
    void ShowFrameRate(float rate);
    void FormShow();
    // False when the user cancelled: the window stays open.
    bool FormClose();
    TSaveAnswer AskSaveChanges(const char* question, const QString& fileName);
    void ConnectActions();
    void ConnectGrid();
    void MakeMenuProxies();
    void ArrangeVisualPanels(bool video, bool waveform);
    void ConnectWorkspaceActions();
    // The editor's top tools in one row, or in two (the lists from the style list on below the others).
    void MakeEditorToolRows();
    void SplitEditorTools(bool twoRows);
    // Enables or disables one group of the enable table (mainlayout.cpp).
    void EnableGroup(uint8_t group, bool value);
    void ApplyModesFromChecks();
    void RegisterMissingMediaCodecs();
    // The settings file (mainsettings.h): read over the defaults at start, written at close.
    void LoadSettingsAtStart();
    void SaveSettingsAtClose();
    // The settings as read at start, to tell the program's changes from the file's.
    QMap<QString, QString> FLoadedSettings;
    // Told once the window shows: secrets an older settings file held that no keyring took.
    QString FSecretsNotKept;
    void SetEnabledUnlessLater(const QString& name, bool value);
    void CreateNetwork();
    // When the document closes: disconnects and frees the connection's list and service.
    void ReleaseNetwork();

    // ---- open roads (openroads.cpp)
    void FillDocument(TQVSubtitles&& items, int32_t format, int32_t codePage);
    // A file read through the engine into a list; false (and the message shown) when it cannot be.
    bool LoadEngineSubtitles(const QString& fileName, int32_t formatIndex, int32_t encoding, TQVSubtitles& items,
                             int32_t& format, int32_t& codePage);
    void actSubtitleLoadExecute();
    void actSubtitleLoadColumnExecute(int column);
    void actReadFromFileExecute(bool timingsOnly);
    void actSubtitleLoadProjectExecute();
    void actCloseExecute();

    Ui::frmMain* ui;
    TSystemClipboard FClipboard;
    TMainEditor* FEditor = nullptr;
    TCollabSession* FNetwork = nullptr;
    TVideoPlayback* FVideo = nullptr;
    int FClassicWidth = 0; // the window's width when the alternative workspace was chosen
    QHBoxLayout* FEditorToolRows[2] = {};
    QString FStatusTexts[2]; // the left and centre panels' texts, shown again when a notice ends
    TWaveformPanel* FWave = nullptr;
    QHash<QString, QAction*> FActions;
    QStringList FArguments;
    QString FEngineLibrary;
    bool FStarted = false;
    bool FShown = false;
    bool FClosed = false;
    bool FStartupWindows = false;
};

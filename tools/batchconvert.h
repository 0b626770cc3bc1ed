#pragma once
// The batch tools dialog: converts a queue of subtitle files into one format (page "Convert") or
// joins ticked files in order into one file (page "Join"), all through the format engine, never
// touching the open document.
#include <QDialog>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class QTableWidget;
namespace Ui {
class frmBatchConvert;
}

struct TQueueItem {
    bool Checked = true;
    QString FileName;
    QString Size;
    QString Format;
    QString Time; // the last run's result: "2s" after a conversion, else why it failed
    bool Failed = false;
};

struct TJoinItem {
    bool Checked = true;
    QString FileName;
    QString Size;
    QString Format;
    float FPS = 0.0f; // the "FPS" box when the file was added; the file is loaded with it
};

class TfrmBatchConvert : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sFilesAdded MEMBER sFilesAdded)
    Q_PROPERTY(QString sFilesLeftOut MEMBER sFilesLeftOut)
    Q_PROPERTY(QString sBadFrameRate MEMBER sBadFrameRate)
    Q_PROPERTY(QString sChooseFolder MEMBER sChooseFolder)
    Q_PROPERTY(QString sFolderNotCreated MEMBER sFolderNotCreated)
    Q_PROPERTY(QString sConvertBusy MEMBER sConvertBusy)
    Q_PROPERTY(QString sMissing MEMBER sMissing)
    Q_PROPERTY(QString sNotLoaded MEMBER sNotLoaded)
    Q_PROPERTY(QString sSavedAs MEMBER sSavedAs)
    Q_PROPERTY(QString sNotSaved MEMBER sNotSaved)
    Q_PROPERTY(QString sConverted MEMBER sConverted)
    Q_PROPERTY(QString sCancelled MEMBER sCancelled)
    Q_PROPERTY(QString sRenamed MEMBER sRenamed)
    Q_PROPERTY(QString sFewFiles MEMBER sFewFiles)
    Q_PROPERTY(QString sChooseOutput MEMBER sChooseOutput)
    Q_PROPERTY(QString sOutputIsInput MEMBER sOutputIsInput)
    Q_PROPERTY(QString sReplaceFile MEMBER sReplaceFile)
    Q_PROPERTY(QString sJoinBusy MEMBER sJoinBusy)
    Q_PROPERTY(QString sNoneLoaded MEMBER sNoneLoaded)
    Q_PROPERTY(QString sUnableToSave MEMBER sUnableToSave)
    Q_PROPERTY(QString sJoinedSome MEMBER sJoinedSome)
    Q_PROPERTY(QString sJoined MEMBER sJoined)
    // Captions and column headers the interface-language loader may replace by name.
    Q_PROPERTY(QString sCancel MEMBER sCancel NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sClose MEMBER sClose NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sConvert MEMBER sConvert NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sJoin MEMBER sJoin NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scFileName MEMBER scFileName NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scSize MEMBER scSize NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scFormat MEMBER scFormat NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scJoinFileName MEMBER scJoinFileName NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scJoinSize MEMBER scJoinSize NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scJoinFormat MEMBER scJoinFormat NOTIFY CaptionsChanged)
    Q_PROPERTY(QString scJoinFPS MEMBER scJoinFPS NOTIFY CaptionsChanged)
public:
    // Messages in the interface language (English by default).
    QString sFilesAdded = QStringLiteral("%1 files added.");
    QString sFilesLeftOut = QStringLiteral("%1 files added; %2 left out (media files, folders, missing files or not subtitles).");
    QString sBadFrameRate = QStringLiteral("The frame rate \"%1\" is not a number above 0.");
    QString sChooseFolder = QStringLiteral("Choose the folder the converted files go to.");
    QString sFolderNotCreated = QStringLiteral("The folder \"%1\" cannot be created.");
    QString sConvertBusy = QStringLiteral("A save is running; convert once it has ended.");
    QString sMissing = QStringLiteral("missing");
    QString sNotLoaded = QStringLiteral("not loaded");
    QString sSavedAs = QStringLiteral("%1, saved as %2");
    QString sNotSaved = QStringLiteral("not saved");
    QString sConverted = QStringLiteral("converted %1 of %2; %3 failed (%4s)");
    QString sCancelled = QStringLiteral("%1; cancelled");
    QString sRenamed = QStringLiteral("%1; %2 saved under a numbered name");
    QString sFewFiles = QStringLiteral("Files < 2");
    QString sChooseOutput = QStringLiteral("Choose the file the joined subtitles go to.");
    QString sOutputIsInput = QStringLiteral("\"%1\" is one of the files to join; choose another output file.");
    QString sReplaceFile = QStringLiteral("The file \"%1\" already exists. Do you want to replace it?");
    QString sJoinBusy = QStringLiteral("A save is running; join once it has ended.");
    QString sNoneLoaded = QStringLiteral("None of the files could be loaded; nothing was saved.");
    QString sUnableToSave = QStringLiteral("Unable to save: %1");
    QString sJoinedSome = QStringLiteral("Joined %1 of %2 files into \"%3\". These files could not be loaded and are not in it:\n%4");
    QString sJoined = QStringLiteral("Joined %1 files into \"%2\".");
    explicit TfrmBatchConvert(QWidget* parent = nullptr);
    ~TfrmBatchConvert() override;

    Ui::frmBatchConvert* Form() const { return ui; }
    const QList<TQueueItem>& Queue() const { return FQueue; }
    const QList<TJoinItem>& JoinList() const { return FJoin; }

    QString sCancel = QStringLiteral("Cancel");
    QString sClose = QStringLiteral("Close");
    QString sConvert = QStringLiteral("Convert!");
    QString sJoin = QStringLiteral("Join!");
    QString scFileName = QStringLiteral("File name");
    QString scSize = QStringLiteral("Size");
    QString scFormat = QStringLiteral("Format");
    QString scJoinFileName = QStringLiteral("File name");
    QString scJoinSize = QStringLiteral("Size");
    QString scJoinFormat = QStringLiteral("Format");
    QString scJoinFPS = QStringLiteral("FPS");

    // Opens a joined file in the main window; false when it could not be opened.
    std::function<bool(const QString& fileName)> OnOpenFile;

    // Adds the subtitle files among the names to the queue or the join list; media files, folders,
    // missing files and files the engine does not recognise are left out. Returns how many were added.
    int PrepareQueueList(const QStringList& names);
    int PrepareJoinList(const QStringList& names);
    // Every entry of the folder (one level), added to the list of the page shown.
    int ScanFolder(const QString& folder);

    void btnSelectAllClick();
    void btnInvertClick();
    void btnRemoveClick();
    // "Convert!" or "Join!" by the page shown.
    void btnApplyClick();
    bool Running() const { return FRunning; }
    // The text of the last run's summary.
    const QString& LastResult() const { return FLastResult; }

    void tabMainChange();

    // While a scan or a conversion runs, only stops it (the file being read or written is dropped).
    void reject() override;

signals:
    void CaptionsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void SetCtrlsToTab();
    void ApplyCaptions();
    void RefreshGrids();
    void RunConvert();
    void RunJoin();
    void SetRunning(bool running, bool cancellable);
    void btnAddFileClick();
    void btnSelectFolderClick();
    void Report(const QString& text);
    // Runs work (engine calls) on a worker thread while the dialog takes its events: the bar shows
    // FStep thousands plus the share of the engine call running, and Cancel stops that call.
    void OffThread(const std::function<void()>& work);
    QTableWidget* CurrentGrid() const;
    bool ReadFPS(class QComboBox* box, float& fps);
    // The names that are subtitle files, each with its size and format texts.
    QList<TQueueItem> Prepare(const QStringList& names);

    Ui::frmBatchConvert* ui;
    QList<TQueueItem> FQueue;
    QList<TJoinItem> FJoin;
    bool FRunning = false;
    std::atomic<bool> FCancel = false;
    std::atomic<int> FStep = 0;
    std::atomic<int> FShare = 0;
    QString FLastResult;
};

extern TfrmBatchConvert* frmBatchConvert;

#pragma once
// The batch tools dialog: converts a queue of subtitle files into one format (page "Convert") or
// joins ticked files in order into one file (page "Join"), all through the format engine, never
// touching the open document.
#include <QDialog>
#include <QList>
#include <QString>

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
public:
    explicit TfrmBatchConvert(QWidget* parent = nullptr);
    ~TfrmBatchConvert() override;

    Ui::frmBatchConvert* Form() const { return ui; }
    const QList<TQueueItem>& Queue() const { return FQueue; }
    const QList<TJoinItem>& JoinList() const { return FJoin; }

    // Captions the interface-language loader may replace.
    QString sCancel = QStringLiteral("Cancel");
    QString sClose = QStringLiteral("Close");
    QString sConvert = QStringLiteral("Convert!");
    QString sJoin = QStringLiteral("Join!");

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

    // While a conversion runs, only asks it to stop after the current file.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void SetCtrlsToTab();
    void RefreshGrids();
    void RunConvert();
    void RunJoin();
    void SetRunning(bool running, bool cancellable);
    void btnAddFileClick();
    void btnScanFolderClick();
    void Report(const QString& text);
    QTableWidget* CurrentGrid() const;
    bool ReadFPS(class QComboBox* box, float& fps);
    // The names that are subtitle files, each with its size and format texts.
    QList<TQueueItem> Prepare(const QStringList& names);

    Ui::frmBatchConvert* ui;
    QList<TQueueItem> FQueue;
    QList<TJoinItem> FJoin;
    bool FRunning = false;
    bool FCancel = false;
    QString FLastResult;
};

extern TfrmBatchConvert* frmBatchConvert;

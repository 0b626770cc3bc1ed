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

    // While a conversion runs, only asks it to stop after the current file.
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

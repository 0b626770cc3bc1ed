#pragma once
// The start window: shortcuts to a new document, opening a file and batch conversion, the recent
// files (those no longer on disk struck out and not clickable) and the "Show on startup" choice.
// It only records what was chosen; the main window acts on it once the window has closed.
#include <QDialog>
#include <QStringList>

class QLabel;
class TfrmMain;
namespace Ui {
class frmSplash;
}

class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSplash(const QStringList& recentFiles, QWidget* parent = nullptr);
    ~TfrmSplash() override;

    Ui::frmSplash* Form() const { return ui; }
    // One label per recent file, in the list's order.
    const QList<QLabel*>& RecentLabels() const { return FRecentLabels; }

    // After the window closed: the recent file to open, or the main window's action to execute
    // (actSubtitleNew, actSubtitleLoad, actBatchConvert); both empty when it was just closed.
    const QString& ChosenFile() const { return FChosenFile; }
    const QString& ChosenAction() const { return FChosenAction; }

    void lblMRUClick(QLabel* label);
    void ChooseAction(const QString& actionName);
    // The close road (also a click on either panel, and Escape).
    void btnCloseClick();

    // Every road out of the window keeps the "Show on startup" choice.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    Ui::frmSplash* ui;
    QStringList FRecentFiles;
    QList<QLabel*> FRecentLabels;
    QString FChosenFile;
    QString FChosenAction;
};

// actSplash: shows the start window modally, then opens the chosen recent file or executes the
// chosen action.
void actSplashExecute(TfrmMain& form);

// The first showing's last two steps, in this order: the update check when it is on and an address
// is set (in the background; a newer version opens the update window), then the start window when
// it is on and the command line held no argument.
void RunStartupWindows(TfrmMain& form, bool anyArgument);

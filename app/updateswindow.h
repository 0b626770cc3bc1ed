#pragma once
// The update window: runs the update check when it opens and shows what it found. The texts of the
// update document are shown as plain text.
#include "app/updatecheck.h"

#include <QDialog>

class TfrmMain;
namespace Ui {
class frmUpdates;
}

class TfrmUpdates : public QDialog
{
    Q_OBJECT
public:
    // address: the update document's address (empty: updates are not configured, nothing is sent).
    explicit TfrmUpdates(const QString& address, int32_t engineVersion, QWidget* parent = nullptr,
                         int timeoutMs = TUpdateCheck::DefaultTimeoutMs);
    ~TfrmUpdates() override;

    Ui::frmUpdates* Form() const { return ui; }
    bool Checking() const { return FCheck->Running(); }

    // Captions set at run time, English by default.
    QString sChecking = QStringLiteral("Checking for updates...");
    QString sNewVersion = QStringLiteral("NEW version available !!");
    QString sNoNewVersion = QStringLiteral("No new version available :(");
    // Where the missing address is entered, in the interface language.
    QString sNotConfigured;
    QString sNotConfiguredHelp;

private:
    void ShowResult(const TUpdateInfo& info);

    Ui::frmUpdates* ui;
    TUpdateCheck* FCheck;
};

// The address of the page the Download button opens.
extern const char* const DownloadPage;

// actCheckForUpdates: shows the update window modally and frees it.
void actCheckForUpdatesExecute(TfrmMain& form);

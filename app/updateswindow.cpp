/*
 * Dialog that starts an update check when it is built and shows the outcome. The buttons and the
 * check's Finished signal are connected before Start. The label then shows either the checking
 * caption or the not-configured texts, and ShowResult later enables Download only when a newer
 * program version was announced. actCheckForUpdatesExecute opens it through the single-instance
 * tool dialog routine, with no language loader.
 */
#include "app/updateswindow.h"

#include "app/mainform.h"
#include "app/messages.h"
#include "app/toolactions.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "util/folders.h"
#include "util/inetutils.h"

#include "ui_frmupdates.h"

#include <QPushButton>

const char* const DownloadPage = "https://cuewright.org/download";

TfrmUpdates::TfrmUpdates(const QString& address, int32_t engineVersion, QWidget* parent, int timeoutMs)
    : QDialog(parent)
    , ui(new Ui::frmUpdates)
    , FCheck(new TUpdateCheck(this))
{
    sNotConfigured = MessageText("UpdatesNotConfigured");
    sNotConfiguredHelp = MessageText("UpdatesNotConfiguredHelp");
    ui->setupUi(this);
    setFixedSize(size());
    ui->btnDownload->setEnabled(false);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDownload, &QPushButton::clicked, this, [] { OpenURL(QLatin1String(DownloadPage)); });
    connect(FCheck, &TUpdateCheck::Finished, this, &TfrmUpdates::ShowResult);
    // When Start refuses, Finished never comes, so the not-configured texts stay until the dialog
    // closes.
    if (FCheck->Start(address, engineVersion, timeoutMs)) {
        ui->lblUpdate->setText(sChecking);
    } else {
        ui->lblUpdate->setText(sNotConfigured);
        ui->memUpdate->setPlainText(sNotConfiguredHelp);
    }
}

TfrmUpdates::~TfrmUpdates()
{
    delete ui;
}

void TfrmUpdates::ShowResult(const TUpdateInfo& info)
{
    ui->lblUpdate->setText(info.NewVersion ? sNewVersion : sNoNewVersion);
    // Changes are shown only for a newer program version; engine news is not shown here.
    ui->memUpdate->setPlainText(info.NewVersion ? info.Changes : QString());
    ui->btnDownload->setEnabled(info.NewVersion);
}

void actCheckForUpdatesExecute(TfrmMain& form)
{
    OpenToolDialog(OpenInstance<TfrmUpdates>(), std::nullopt, -1,
                   [&form] { return new TfrmUpdates(Options.UpdateURL, Engine ? Engine->ModuleVersion() : -1, &form); });
}

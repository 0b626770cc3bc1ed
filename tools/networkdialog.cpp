/*
 * Runs the collaboration dialog's asynchronous service calls and turns each reply into the
 * dialog's state. The constructor wires the buttons and defers FormCreate, which checks the
 * configuration, asks before the key goes out unencrypted, fills the project list and tests the
 * login. Every call goes through Await, which records the reply in FCalls so that UpdateButtons
 * keeps the actions off while any call is pending; AbortCalls, reached from done and from the
 * destructor, detaches and aborts whatever is left. Joining and starting both end in GoOnline and
 * accept.
 */
#include "tools/networkdialog.h"
#include "tools/toolmessages.h"

#include "core/document.h"
#include "core/documentui.h"
#include "core/settings.h"
#include "services/collabpolling.h"
#include "services/knservice.h"
#include "util/strutils.h"

#include "ui_frmnetwork.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

TfrmNetwork::TfrmNetwork(TCollabSession& session, QWidget* parent)
    : QDialog(parent), ui(new Ui::frmNetwork), FSession(session)
{
    ui->setupUi(this);
    ShowMessage = [this](const QString& text) {
        ToolMessageBox(this, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
    };
    Confirm = [this](const QString& question) {
        return ToolMessageBox(this, QMessageBox::Question, question, QMessageBox::Retry | QMessageBox::Cancel,
                              QMessageBox::Retry) == QMessageBox::Retry;
    };
    ConfirmInClear = [this](const QString& question) {
        return ToolMessageBox(this, QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    connect(ui->btnRefresh, &QPushButton::clicked, this, &TfrmNetwork::btnRefreshClick);
    connect(ui->btnJoin, &QPushButton::clicked, this, &TfrmNetwork::btnJoinClick);
    // A double-click reaches btnJoinClick even when the Join button is disabled, so that method
    // checks the button's state itself.
    connect(ui->grdInfo, &QTableWidget::cellDoubleClicked, this, &TfrmNetwork::btnJoinClick);
    connect(ui->grdInfo, &QTableWidget::itemSelectionChanged, this, &TfrmNetwork::UpdateButtons);
    connect(ui->btnStart, &QPushButton::clicked, this, &TfrmNetwork::btnStartClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The calls start once the caller had the chance to set the hooks and apply the language.
    QTimer::singleShot(0, this, &TfrmNetwork::FormCreate);
}

TfrmNetwork::~TfrmNetwork()
{
    // Detaches pending replies first, so no handler runs against a dialog that is being destroyed.
    AbortCalls();
    delete ui;
}

void TfrmNetwork::FormCreate()
{
    ui->tabMain->setCurrentIndex(0);
    ui->edtName->setText(QFileInfo(SubtitleInfo.Original.FileName).fileName());
    // The New page needs an open document that has rows; without one it cannot be selected.
    ui->tabMain->setTabEnabled(ui->tabMain->indexOf(ui->tabNew), DocumentHasRows());

    FConfigured = FSession.Service()->Configured();
    if (!FConfigured) {
        ShowState(ui->lblState, sNotConfigured);
        ShowState(ui->lblStatus, sNotConfigured);
        UpdateButtons();
        return;
    }
    // Every call but the project list carries the key: over plain http to another host only when
    // the user agrees.
    const QUrl address(FSession.Service()->Address());
    if (THttpClient::SendsInClear(address)
        && !ConfirmInClear(sInClear.arg(address.host()))) {
        FConfigured = false;
        ShowState(ui->lblState, sNotConnected);
        ShowState(ui->lblStatus, sNotConnected);
        UpdateButtons();
        return;
    }
    // Both calls are in flight at once: the project list was sent while FCalls was still empty,
    // and the login check is added after it.
    btnRefreshClick();
    Await(FSession.Service()->Users_Connect(NetUser()), [this](TKNReply* reply) {
        const TSoapResult& result = reply->Result();
        if (!result.Ok()) {
            ShowState(ui->lblStatus, result.Error);
            return;
        }
        Network.UserID = result.Integer;
        // A negative user id is how the service rejects the user or key; this flag gates Join and
        // Start.
        FLoginValid = result.Integer >= 0;
        if (FLoginValid) {
            // The call only checked the login.
            FSession.Service()->Users_Disconnect(NetUser());
            ui->lblStatus->clear();
        } else {
            ShowState(ui->lblStatus, sInvalidLogin);
        }
    });
}

bool TfrmNetwork::DocumentHasRows() const
{
    // An enabled grid means a document is open, so both the grid and the subtitles must have at
    // least one row.
    return GridUI().Enabled() && GridUI().RowCount() > 0 && Subtitles && Subtitles->Count() > 0;
}

void TfrmNetwork::UpdateButtons()
{
    const bool idle = FCalls.isEmpty();
    ui->btnRefresh->setEnabled(FConfigured && idle);
    // FCalls not being empty means a call is pending, and that turns off every action so that no
    // second call can start.
    ui->btnJoin->setEnabled(FConfigured && idle && FLoginValid && ui->grdInfo->rowCount() > 0);
    ui->btnStart->setEnabled(FConfigured && idle && FLoginValid && DocumentHasRows());
}

void TfrmNetwork::UpdateStateLabel(const QString& text)
{
    // Shown on the tab the user is looking at.
    ShowState(ui->tabMain->currentWidget() == ui->tabNew ? ui->lblStatus : ui->lblState, text);
}

void TfrmNetwork::ShowState(QLabel* label, const QString& text)
{
    // A server's fault text may be a whole page: what is shown is its start.
    label->setText(CutForDisplay(text));
    // The wrapped text keeps all its lines: the page's layout does not ask a label its height by width.
    label->setMinimumHeight(text.isEmpty() ? 0 : label->heightForWidth(std::max(label->width(), label->sizeHint().width() / 4)));
}

void TfrmNetwork::Await(TKNReply* reply, std::function<void(TKNReply*)> handler)
{
    FCalls.append(reply);
    connect(reply, &TKNReply::Finished, this, [this, reply, handler = std::move(handler)] {
        // Null entries are replies that were deleted before they reported; they are dropped so
        // that FCalls can become empty again and UpdateButtons turns the actions back on.
        FCalls.removeAll(reply);
        FCalls.removeAll(nullptr);
        handler(reply);
        UpdateButtons();
    });
    UpdateButtons();
}

void TfrmNetwork::AbortCalls()
{
    // The list is emptied before the loop, so a reply that reports while it is being aborted
    // cannot change the list being walked.
    const QList<QPointer<TKNReply>> calls = std::exchange(FCalls, {});
    for (const QPointer<TKNReply>& call : calls)
        if (call) {
            // Disconnecting before Abort means the handler never runs for a call the dialog gave
            // up on.
            call->disconnect(this);
            call->Abort();
        }
}

void TfrmNetwork::done(int result)
{
    // Every way of closing passes through done, so Cancel, Esc and accept all stop pending calls
    // before the dialog goes away.
    AbortCalls();
    QDialog::done(result);
}

void TfrmNetwork::btnRefreshClick()
{
    if (!FConfigured || !FCalls.isEmpty())
        return;
    ui->grdInfo->setRowCount(0);
    // FProjectIds is kept in the same order as the grid rows, so a row number picks its project
    // id.
    FProjectIds.clear();
    Await(FSession.Service()->Projects_Total(), [this](TKNReply* reply) {
        const TSoapResult& result = reply->Result();
        if (!result.Ok()) {
            ShowState(ui->lblState, result.Error);
            return;
        }
        ui->lblState->clear();
        ui->grdInfo->setRowCount(static_cast<int>(result.Projects.size()));
        for (int r = 0; r < result.Projects.size(); ++r) {
            const TProject& p = result.Projects[r];
            const QString cells[] = {QString::number(p.id), p.subtitle, p.username, p.comment, p.date};
            for (int c = 0; c < 5; ++c)
                ui->grdInfo->setItem(r, c, new QTableWidgetItem(cells[c]));
            FProjectIds.append(p.id);
        }
    });
}

void TfrmNetwork::btnJoinClick()
{
    const int row = ui->grdInfo->currentRow();
    // Joining replaces the document, so it is refused while one is open. The close-document hint
    // appears only when Join was otherwise available; a double-click on a disabled list does
    // nothing.
    if (!ui->btnJoin->isEnabled() || GridUI().Enabled() || row < 0 || row >= FProjectIds.size()) {
        if (GridUI().Enabled() && ui->btnJoin->isEnabled())
            UpdateStateLabel(sCloseDocument);
        return;
    }
    UpdateStateLabel(sConnecting);
    const int32_t projectId = FProjectIds[row];
    Await(FSession.Service()->Subtitles_Total(NetUser(), projectId), [this, projectId](TKNReply* reply) {
        const TSoapResult& result = reply->Result();
        if (!result.Ok()) {
            UpdateStateLabel(result.Error);
            return;
        }
        if (result.Subtitles.isEmpty()) {
            UpdateStateLabel(sUnable);
            return;
        }
        QString why;
        // RowsToDocument gives no document when the project's lines do not run from 1 to their
        // count without gaps, and explains why in the second argument of sCannotJoin.
        std::optional<TQVSubtitles> rows = RowsToDocument(result.Subtitles, &why);
        if (!rows) {
            UpdateStateLabel(sUnable);
            ShowMessage(sCannotJoin
                            .arg(result.Subtitles.size())
                            .arg(why));
            return;
        }
        Network.ProjectID = projectId;
        // LoadProject takes ownership of the rows, so a copy is kept as the session's
        // last-exchanged baseline.
        TQVSubtitles lastExchanged = *rows;
        if (LoadProject)
            LoadProject(std::move(*rows));
        FSession.GoOnline(std::move(lastExchanged));
        accept();
    });
}

void TfrmNetwork::btnStartClick()
{
    if (!ui->btnStart->isEnabled() || !DocumentHasRows() || !FCalls.isEmpty())
        return;
    UpdateStateLabel(sConnecting);
    Await(FSession.Service()->Projects_Add(NetUser(), ui->edtName->text(), ui->edtComments->text()), [this](TKNReply* reply) {
        const TSoapResult& result = reply->Result();
        if (!result.Ok()) {
            UpdateStateLabel(result.Error);
            return;
        }
        // The service returns the new project's id, and a negative value means it refused to
        // create one.
        if (result.Integer <= -1) {
            UpdateStateLabel(sUnable);
            return;
        }
        Upload(result.Integer);
    });
}

void TfrmNetwork::Upload(int32_t projectId)
{
    Network.ProjectID = projectId;
    // The rows are copied when the upload is sent, so edits made during the call do not change
    // what counts as exchanged.
    const TQVSubtitles lastExchanged = *Subtitles;
    const int count = lastExchanged.Count();
    UpdateStateLabel(sConnecting);
    Await(FSession.Service()->Subtitles_Add(NetUser(), DocumentToRows(lastExchanged, projectId, Network.UserID)),
          [this, projectId, count, lastExchanged](TKNReply* reply) {
              const TSoapResult& result = reply->Result();
              if (!result.Ok() || result.Integer != count) {
                  // A project the service holds only in part is not put online: polling would send and
                  // apply lines it does not have.
                  const QString why = result.Ok() ? sRowsStored.arg(result.Integer).arg(count)
                                                  : result.Error;
                  UpdateStateLabel(sUploadError);
                  if (Confirm(sUploadAgain.arg(CutForDisplay(why))))
                      Upload(projectId);
                  return;
              }
              FSession.GoOnline(lastExchanged);
              accept();
          });
}

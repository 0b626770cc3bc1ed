#pragma once
// The collaboration dialog: checks the stored login, lists the service's projects, joins one (its
// rows become the document) or registers the open document as a new project, then puts the session
// online. Every call is asynchronous; the buttons wait while one is in flight and Close aborts it.
#include "core/subtitles.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class TCollabSession;
class TKNReply;
namespace Ui {
class frmNetwork;
}

class TfrmNetwork : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNetwork(TCollabSession& session, QWidget* parent = nullptr);
    ~TfrmNetwork() override;

    Ui::frmNetwork* Form() const { return ui; }

    // Puts a joined project's rows into the window as the open document.
    std::function<void(TQVSubtitles&& rows)> LoadProject;
    // Hooks for the boxes the dialog shows, so tests can answer them.
    std::function<void(const QString&)> ShowMessage;
    std::function<bool(const QString& question)> Confirm;
    // Asked before the key is sent unencrypted; true lets it go.
    std::function<bool(const QString& question)> ConfirmInClear;

    void btnRefreshClick();
    void btnJoinClick();
    void btnStartClick();
    // True while a call of the dialog is in flight.
    bool Busy() const { return !FCalls.isEmpty(); }

protected:
    void done(int result) override;

private:
    void FormCreate();
    void UpdateStateLabel(const QString& text);
    void UpdateButtons();
    void Upload(int32_t projectId);
    // Runs the handler once the call reports, unless the dialog closed first.
    void Await(TKNReply* reply, std::function<void(TKNReply*)> handler);
    void AbortCalls();
    bool DocumentHasRows() const;

    Ui::frmNetwork* ui;
    TCollabSession& FSession;
    QList<QPointer<TKNReply>> FCalls;
    QList<int32_t> FProjectIds;
    bool FConfigured = false;
    bool FLoginValid = false;
};

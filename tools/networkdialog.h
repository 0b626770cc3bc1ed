#pragma once
// The collaboration dialog: checks the stored login, lists the service's projects, joins one (its
// rows become the document) or registers the open document as a new project, then puts the session
// online. Every call is asynchronous; the buttons wait while one is in flight and Close aborts it.
#include "core/subtitles.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class TCollabSession;
class TKNReply;
namespace Ui {
class frmNetwork;
}

class TfrmNetwork : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sConnecting MEMBER sConnecting)
    Q_PROPERTY(QString sUnable MEMBER sUnable)
    Q_PROPERTY(QString sNotConfigured MEMBER sNotConfigured)
    Q_PROPERTY(QString sInClear MEMBER sInClear)
    Q_PROPERTY(QString sNotConnected MEMBER sNotConnected)
    Q_PROPERTY(QString sInvalidLogin MEMBER sInvalidLogin)
    Q_PROPERTY(QString sCloseDocument MEMBER sCloseDocument)
    Q_PROPERTY(QString sCannotJoin MEMBER sCannotJoin)
    Q_PROPERTY(QString sUploadError MEMBER sUploadError)
    Q_PROPERTY(QString sUploadAgain MEMBER sUploadAgain)
    Q_PROPERTY(QString sRowsStored MEMBER sRowsStored)
public:
    // Messages in the interface language (English by default).
    QString sConnecting = QStringLiteral("Connecting to Tavrin...");
    QString sUnable = QStringLiteral("Unable to connect to Tavrin!");
    QString sNotConfigured = QStringLiteral("The collaboration service is not configured: enter its address in Settings, page \"Network\", fields \"Service address\" and \"Service namespace\".");
    QString sInClear = QStringLiteral("The collaboration service's address is not encrypted (%1): your key would travel in clear text. Connect anyway?");
    QString sNotConnected = QStringLiteral("Not connected: the key would have been sent unencrypted.");
    QString sInvalidLogin = QStringLiteral("Invalid user/key detected!");
    QString sCloseDocument = QStringLiteral("Close the open document before joining a project.");
    QString sCannotJoin = QStringLiteral("The project cannot be joined: its lines must run from 1 to %1 without gaps, but %2.");
    QString sUploadError = QStringLiteral("Error uploading some subtitles!");
    QString sUploadAgain = QStringLiteral("Error uploading some subtitles!\n%1\nUpload the rows again?");
    QString sRowsStored = QStringLiteral("%1 of %2 rows were stored.");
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
    void ShowState(QLabel* label, const QString& text);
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

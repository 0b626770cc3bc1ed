// The main window's side of collaboration: the two network actions, the online and offline states
// of the window, the messages of the connection and the refusal of row inserts and deletes while a
// project is online.
#include "app/languagetable.h"
#include "app/mainform.h"
#include "app/toolactions.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "services/collabpolling.h"
#include "tools/networkdialog.h"
#include "util/log.h"
#include "util/strutils.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QPointer>

void TfrmMain::CreateNetwork()
{
    FNetwork = new TCollabSession(this);
    connect(Action(QStringLiteral("actNetworkManager")), &QAction::triggered, this, [this] { actNetworkManagerExecute(); });
    connect(Action(QStringLiteral("actNetworkDisconnect")), &QAction::triggered, this, [this] { actNetworkDisconnectExecute(); });
    connect(FNetwork, &TCollabSession::OnlineChanged, this, [this](bool online) {
        EnableNetwork(!online);
        if (online && !TranslatorMode())
            Action(QStringLiteral("actTranslatorMode"))->trigger();
    });
    // Messages wait until the exchange that raised them has returned.
    connect(
        FNetwork, &TCollabSession::Failed, this,
        [this](const QString& error) {
            // The service's fault text, cut: a long one would make the question taller than the screen.
            const QString text = MessageText("ProjectOffline").arg(CutForDisplay(error));
            if (AskYesNo(this, text) && GridUI().Enabled())
                FNetwork->Reconnect();
        },
        Qt::QueuedConnection);
    connect(
        FNetwork, &TCollabSession::CountsDiffer, this,
        [this] {
            ShowMessage(this, MessageText("ProjectRowsDiffer").arg(FNetwork->LastExchanged() ? FNetwork->LastExchanged()->Count() : 0));
        },
        Qt::QueuedConnection);
}

void TfrmMain::actNetworkManagerExecute()
{
    OpenToolDialog(OpenInstance<TfrmNetwork>(), TLanguageLoader::Network, -1, [this] { return new TfrmNetwork(*FNetwork, this); },
                   [this](TfrmNetwork* dialog) {
                       dialog->LoadProject = [this](TQVSubtitles&& rows) {
                           Engine->CreateNewSubtitle();
                           EnableWorkArea(true);
                           FillDocument(std::move(rows), 0, 0);
                           UpdateSubtitlesValue();
                       };
                   });
}

void TfrmMain::actNetworkDisconnectExecute()
{
    FNetwork->Disconnect();
    EnableNetwork(true);
}

void TfrmMain::EnableNetwork(bool value)
{
    Debug(QStringLiteral("Setting network to ") + (value ? QStringLiteral("-1") : QStringLiteral("0")));
    Action(QStringLiteral("actNetworkManager"))->setEnabled(value);
    Action(QStringLiteral("actNetworkDisconnect"))->setEnabled(!value);
    ui->grdSubtitles->setColumnHidden(scUser, value);
    // The service keeps a fixed list of lines: while online the row count may not change.
    if (value) {
        SetRowCountGuard(nullptr);
    } else {
        SetRowCountGuard([window = QPointer<TfrmMain>(this)] {
            if (window)
                ShowMessage(window, MessageText("ProjectRowsFixed"));
            return false;
        });
    }
    FormResize();
}

void TfrmMain::ReleaseNetwork()
{
    if (!FNetwork)
        return;
    actNetworkDisconnectExecute();
    FNetwork->Release();
}

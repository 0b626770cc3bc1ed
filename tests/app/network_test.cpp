// Collaboration from the main window: the manager dialog against the local stub service, going
// online and offline, remote edits arriving, refused row inserts, errors and reconnecting.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/settingsdialog.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "services/collabpolling.h"
#include "services/collabstub.h"
#include "services/collabwait.h"
#include "tools/networkdialog.h"
#include "util/folders.h"

#include "ui_frmmain.h"
#include "ui_frmsettings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

// A control of the dialog by its name in the form.
template <typename T>
T* Ctl(const QDialog& dialog, const char* name)
{
    // findChild searches all descendants by object name. If none matches, the failure is recorded
    // with the name and the null pointer still goes back to the caller.
    T* control = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Starts a real main window against a local stub collaboration service that has two users. Every
// message passing through the hook is collected in Messages. Information boxes are answered Ok and
// all other messages get Answer, so each test chooses how questions are answered.
class NetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the settings file makes each window start from default settings.
        QFile::remove(SettingsFileName());
        SetSecretStore(NewSessionStore());
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::Information ? TMessageAnswer::Ok : Answer;
        });
        // The stub must be listening before users are added and before the window is built.
        ASSERT_TRUE(Stub.Listening());
        Stub.AddUser(QStringLiteral("alice"), QStringLiteral("ka"));
        Stub.AddUser(QStringLiteral("bob"), QStringLiteral("kb"));
        // The window loads the engine library from the build path; Started() is false when that
        // startup failed.
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Network.User = QStringLiteral("alice");
        Network.Key = QStringLiteral("ka");
        Network.Poll = 1;
    }
    void TearDown() override
    {
        // Answer and the service options are global to the run, so they are reset here to keep one
        // test's choices out of the next.
        Answer = TMessageAnswer::No;
        Form->close();
        delete Form;
        SetMessageHook({});
        Options.NetworkAddress.clear();
        Options.NetworkNamespace.clear();
    }
    // Points the options at the stub. Without this call the manager reports that no service is
    // configured, as the first test checks.
    void Configure()
    {
        Options.NetworkAddress = Stub.Address();
        Options.NetworkNamespace = TCollabStub::NameSpace();
    }
    // Runs the manager action; work gets the modal dialog once it shows, and closes it or not.
    void WithManager(const std::function<void(TfrmNetwork&)>& work)
    {
        // The singleShot(0) lambda runs once the event loop turns, which happens inside the modal
        // loop that trigger starts. It finds the dialog as the active modal widget. If work leaves
        // the dialog open, reject ends the loop so trigger returns. ran proves the lambda actually
        // ran.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmNetwork*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            work(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        Form->Action(QStringLiteral("actNetworkManager"))->trigger();
        EXPECT_TRUE(ran);
    }
    // Online means all three agree: the manager is disabled, disconnect is enabled and the user
    // column is shown.
    bool Online() const
    {
        return !Form->Action(QStringLiteral("actNetworkManager"))->isEnabled() &&
               Form->Action(QStringLiteral("actNetworkDisconnect"))->isEnabled() && !Form->Grid()->isColumnHidden(scUser);
    }
    void AddProject(const QList<int>& lines)
    {
        Stub.Projects[1] = {1, 1, QStringLiteral("Film"), QStringLiteral("c"), {}, {}, {}};
        for (int line : lines)
            Stub.Projects[1].Rows[line] = {line, line * 1000, line * 1000 + 900, 1, QStringLiteral("row %1").arg(line), {}, QStringLiteral("bob"), 1};
    }
    void Join()
    {
        WithManager([](TfrmNetwork& d) {
            // Join becomes enabled once the project list has loaded. The wait after the click
            // asserts nothing, so each caller checks the outcome itself.
            ASSERT_TRUE(WaitFor([&] { return Ctl<QPushButton>(d, "btnJoin")->isEnabled(); }));
            Ctl<QTableWidget>(d, "grdInfo")->selectRow(0);
            d.btnJoinClick();
            WaitFor([&] { return !d.isVisible() || !d.Busy(); });
        });
    }

    TCollabStub Stub;
    TfrmMain* Form = nullptr;
    QStringList Messages;
    TMessageAnswer Answer = TMessageAnswer::No;
};

TEST_F(NetworkTest, StartsOfflineAndAnUnconfiguredServiceSendsNothing)
{
    EXPECT_TRUE(Form->Action(QStringLiteral("actNetworkManager"))->isEnabled());
    EXPECT_FALSE(Form->Action(QStringLiteral("actNetworkDisconnect"))->isEnabled());
    EXPECT_TRUE(Form->Grid()->isColumnHidden(scUser));
    WithManager([](TfrmNetwork& d) {
        EXPECT_TRUE(WaitFor([&] { return !Ctl<QLabel>(d, "lblState")->text().isEmpty(); }, 2000));
        EXPECT_TRUE(Ctl<QLabel>(d, "lblState")->text().contains(QLatin1String("not configured")));
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnJoin")->isEnabled());
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnRefresh")->isEnabled());
    });
    // With no address set, the dialog must not reach the stub at all.
    EXPECT_TRUE(Stub.Requests.isEmpty());
}

TEST_F(NetworkTest, PlainHttpToAnotherHostAsksBeforeSendingTheKey)
{
    // This is plain HTTP to a host other than the stub. ConfirmInClear is asked once, naming the
    // host, before the key would be sent. Answering false leaves every action button off.
    Options.NetworkAddress = QStringLiteral("http://collab.invalid/soap");
    Options.NetworkNamespace = TCollabStub::NameSpace();
    QStringList questions;
    WithManager([&](TfrmNetwork& d) {
        d.ConfirmInClear = [&](const QString& question) {
            questions << question;
            return false;
        };
        EXPECT_TRUE(WaitFor([&] { return !Ctl<QLabel>(d, "lblState")->text().isEmpty(); }, 2000));
        EXPECT_TRUE(Ctl<QLabel>(d, "lblState")->text().startsWith(QLatin1String("Not connected")));
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnRefresh")->isEnabled());
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnJoin")->isEnabled());
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnStart")->isEnabled());
    });
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QLatin1String("collab.invalid")));
}

TEST_F(NetworkTest, AnInvalidLoginIsShownAndJoinAndNewStayOff)
{
    Configure();
    AddProject({1});
    // With the wrong key the login is refused. The project list still shows its one row, but Join
    // and Start stay disabled.
    Network.Key = QStringLiteral("wrong");
    WithManager([](TfrmNetwork& d) {
        ASSERT_TRUE(WaitFor([&] { return !Ctl<QLabel>(d, "lblStatus")->text().isEmpty() && !d.Busy(); }));
        EXPECT_EQ(Ctl<QLabel>(d, "lblStatus")->text(), QStringLiteral("Invalid user/key detected!"));
        EXPECT_EQ(Ctl<QTableWidget>(d, "grdInfo")->rowCount(), 1);
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnJoin")->isEnabled());
        EXPECT_FALSE(Ctl<QPushButton>(d, "btnStart")->isEnabled());
    });
}

TEST_F(NetworkTest, JoinLoadsRowsInLineOrderGoesOnlineAndReceivesEdits)
{
    Configure();
    AddProject({3, 1, 2});
    Join();
    ASSERT_EQ(Subtitles->Count(), 3);
    EXPECT_EQ((*Subtitles)[0].Text, QStringLiteral("row 1"));
    EXPECT_EQ((*Subtitles)[2].Text, QStringLiteral("row 3"));
    EXPECT_TRUE(Online());
    EXPECT_TRUE(Network.Online);
    EXPECT_TRUE(Form->TranslatorMode());

    // Bob changes line 2 through the service; it reaches this window's document on the next poll.
    KNServicePortType bob(Stub.Address(), TCollabStub::NameSpace());
    TSubtitle row;
    row.id = 1;
    row.line = 2;
    row.initial = 2000;
    row.final = 2900;
    // The text is sent with an HTML character reference, and the window's document shows it
    // decoded as an apostrophe.
    row.text = QStringLiteral("Bob&#39;s line");
    ASSERT_EQ(Await(bob.Subtitles_Update({QStringLiteral("bob"), QStringLiteral("kb")}, {row})).Integer, 1);
    ASSERT_TRUE(WaitFor([] { return (*Subtitles)[1].Text == QStringLiteral("Bob's line"); }));
    EXPECT_EQ((*Subtitles)[1].User, QStringLiteral("bob"));
    // Status pane 2 counts the last poll's exchange; after the single remote edit it reads
    // "U:0/D:1".
    EXPECT_TRUE(WaitFor([&] { return Form->StatusText(2) == QStringLiteral("U:0/D:1"); }));

    // An edit here is sent on the next poll.
    (*Subtitles)[0].Translation = QStringLiteral("uno");
    ASSERT_TRUE(WaitFor([&] { return Stub.Projects[1].Rows[1].Translation == QStringLiteral("uno"); }));

    // Rows cannot be inserted or deleted while online, by any road; each refusal is one message.
    Messages.clear();
    // Five refusals are expected: the direct insert, the direct delete and the three actions. Rows
    // 0 and 1 are selected so that the combine action has something to act on. The refused insert
    // returns -1.
    EXPECT_EQ(InsertSubtitle(-1, 0, 100, QStringLiteral("x"), QString(), false), -1);
    DeleteSubtitle(0);
    Form->Grid()->setFocus();
    Form->Grid()->SelectRow(0);
    Form->Grid()->GetSelectedRows().Add(1);
    for (const char* action : {"actSubtitleInsert", "actSubtitleDelete", "actCombineSubtitles"})
        Form->Action(QLatin1String(action))->trigger();
    EXPECT_EQ(Subtitles->Count(), 3);
    EXPECT_EQ((*Subtitles)[0].Text, QStringLiteral("row 1"));
    ASSERT_EQ(Messages.size(), 5) << Messages.join('\n').toStdString();
    for (const QString& message : Messages)
        EXPECT_TRUE(message.contains(QLatin1String("cannot be inserted or deleted")));

    // Going offline happens at once, but Users.Disconnect reaches the stub later, hence the wait.
    // Once offline, inserting works again.
    Form->Action(QStringLiteral("actNetworkDisconnect"))->trigger();
    EXPECT_FALSE(Online());
    EXPECT_FALSE(Network.Online);
    EXPECT_TRUE(WaitFor([&] { return Stub.Operations().contains(QStringLiteral("Users.Disconnect")); }));
    EXPECT_GE(InsertSubtitle(-1, 5000, 5100, QStringLiteral("x"), QString(), false), 0);
}

TEST_F(NetworkTest, JoinRefusesLinesThatAreNotOneToN)
{
    Configure();
    AddProject({1, 2, 4});
    QStringList dialogMessages;
    WithManager([&](TfrmNetwork& d) {
        d.ShowMessage = [&](const QString& text) { dialogMessages << text; };
        ASSERT_TRUE(WaitFor([&] { return Ctl<QPushButton>(d, "btnJoin")->isEnabled(); }));
        Ctl<QTableWidget>(d, "grdInfo")->selectRow(0);
        d.btnJoinClick();
        ASSERT_TRUE(WaitFor([&] { return !dialogMessages.isEmpty(); }));
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(dialogMessages.size(), 1);
    EXPECT_TRUE(dialogMessages[0].contains(QLatin1String("line 3 is missing")));
    EXPECT_FALSE(Online());
    EXPECT_FALSE(Form->Grid()->isEnabled());
}

TEST_F(NetworkTest, AnErrorGoesOfflineWithAMessageKeepsTheDocumentAndOffersToReconnect)
{
    Configure();
    AddProject({1, 2});
    Join();
    ASSERT_TRUE(Online());
    (*Subtitles)[1].Text = QStringLiteral("mine");
    // Intercept lets the stub answer the chosen operations itself, and returning nullopt leaves
    // all other operations to normal handling. Here every Changes poll gets a 500 fault carrying
    // "gone".
    Stub.Intercept = [](const QString& op, const QByteArray&) {
        return op == QLatin1String("Subtitles.Changes") ? std::optional<TStubReply>({500, TCollabStub::Fault(QStringLiteral("gone")), false})
                                                         : std::nullopt;
    };
    // Yes answers the reconnect question, and the local edit "mine" must survive the failure.
    Answer = TMessageAnswer::Yes;
    ASSERT_TRUE(WaitFor([&] { return !Messages.isEmpty(); }));
    EXPECT_TRUE(Messages[0].contains(QLatin1String("gone")));
    EXPECT_TRUE(Messages[0].contains(QLatin1String("Reconnect")));
    EXPECT_EQ((*Subtitles)[1].Text, QStringLiteral("mine"));
    // Reconnected: online again and polling.
    Stub.Intercept = nullptr;
    // The reconnect ran while the hook answered Yes, so the window is online again without
    // waiting.
    EXPECT_TRUE(Online());
    const int before = Stub.Operations().count(QStringLiteral("Subtitles.Changes"));
    EXPECT_TRUE(WaitFor([&] { return Stub.Operations().count(QStringLiteral("Subtitles.Changes")) > before; }));

    // Declining leaves the window offline with "ERR" shown.
    Answer = TMessageAnswer::No;
    Messages.clear();
    // A 200 reply with malformed XML also counts as a failure. With No, processEvents lets the
    // window apply the offline state before the checks. The status shows "ERR" and the document
    // keeps its two rows.
    Stub.Intercept = [](const QString&, const QByteArray&) { return std::optional<TStubReply>({200, "<bad", false}); };
    ASSERT_TRUE(WaitFor([&] { return !Messages.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Online());
    EXPECT_EQ(Form->StatusText(2), QStringLiteral("ERR"));
    EXPECT_EQ(Subtitles->Count(), 2);
}

// A server's fault text of a whole page is cut where it is shown: the dialog stays on a 1024x768 screen
// and the question to reconnect stays a question.
TEST_F(NetworkTest, ALongFaultTextIsCutInTheDialogAndInTheReconnectQuestion)
{
    Configure();
    // This builds 2000 copies of a 51-character line after a 15-character header, 102015
    // characters in all.
    const QString page = QStringLiteral("Internal error\n") + QStringLiteral("at Service.Handler.Invoke(Request request) line 12\n").repeated(2000);
    ASSERT_GT(page.size(), 100000);
    Stub.Intercept = [&page](const QString& op, const QByteArray&) {
        return op == QLatin1String("Projects.Total") ? std::optional<TStubReply>({500, TCollabStub::Fault(page), false}) : std::nullopt;
    };
    WithManager([](TfrmNetwork& d) {
        QLabel* state = Ctl<QLabel>(d, "lblState");
        // The state label must show the start of the fault, cut below 1000 characters, while the
        // dialog still fits a 768-pixel height.
        ASSERT_TRUE(WaitFor([&] { return !state->text().isEmpty() && !d.Busy(); }));
        QApplication::processEvents();
        EXPECT_TRUE(state->text().startsWith(QLatin1String("The service reported a fault: Internal error"))) << state->text().left(200).toStdString();
        EXPECT_LT(state->text().size(), 1000);
        EXPECT_LE(d.height(), 768);
        EXPECT_LE(d.minimumSizeHint().height(), 768);
    });

    Stub.Intercept = nullptr;
    AddProject({1, 2});
    Join();
    ASSERT_TRUE(Online());
    // The same page now arrives as a poll fault, and the reconnect message must stay short and
    // still end in its question.
    Stub.Intercept = [&page](const QString& op, const QByteArray&) {
        return op == QLatin1String("Subtitles.Changes") ? std::optional<TStubReply>({500, TCollabStub::Fault(page), false}) : std::nullopt;
    };
    Answer = TMessageAnswer::No;
    ASSERT_TRUE(WaitFor([&] { return !Messages.isEmpty(); }));
    EXPECT_TRUE(Messages[0].contains(QLatin1String("Internal error")));
    EXPECT_TRUE(Messages[0].endsWith(QLatin1String("Reconnect now?")));
    EXPECT_LT(Messages[0].size(), 1000);
}

TEST_F(NetworkTest, NewProjectUploadsTheDocumentAndAPartialUploadStaysOfflineAndOffersRetry)
{
    Configure();
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    // Keeps a copy of the opened four-row document to compare with after the upload.
    const TQVSubtitles document = *Subtitles;
    int adds = 0;
    // The first Subtitles.Add gets a hand-made SOAP reply returning 2, fewer than the four rows
    // sent, and the stub stores nothing for that call. Later calls get an empty optional and go to
    // normal handling. adds counts every Add call.
    Stub.Intercept = [&](const QString& op, const QByteArray&) {
        // The first upload stores only part of the rows.
        if (op == QLatin1String("Subtitles.Add") && adds++ == 0)
            return std::optional<TStubReply>({200, "<?xml version=\"1.0\"?><E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                   "<E:Body><r><return>2</return></r></E:Body></E:Envelope>", false});
        return std::optional<TStubReply>();
    };
    QStringList questions;
    WithManager([&](TfrmNetwork& d) {
        // Confirm is the retry question. Returning true retries the upload, whose second Add
        // stores all four rows, so adds ends at 2.
        d.Confirm = [&](const QString& q) {
            questions << q;
            EXPECT_FALSE(Network.Online) << "a partial upload is not put online";
            return true;
        };
        ASSERT_TRUE(WaitFor([&] { return Ctl<QPushButton>(d, "btnStart")->isEnabled(); }));
        EXPECT_EQ(Ctl<QLineEdit>(d, "edtName")->text(), QStringLiteral("four.srt"));
        // The project name defaults to the open file's name; the New tab must be current before
        // Start.
        Ctl<QTabWidget>(d, "tabMain")->setCurrentWidget(Ctl<QWidget>(d, "tabNew"));
        d.btnStartClick();
        WaitFor([&] { return !d.isVisible(); });
    });
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QLatin1String("Error uploading some subtitles!")));
    EXPECT_EQ(adds, 2);
    EXPECT_TRUE(Online());
    ASSERT_EQ(Stub.Projects.size(), 1);
    EXPECT_EQ(Stub.Projects.first().Rows.size(), 4);
    // Row key 1 holds the document's first row.
    EXPECT_EQ(Stub.Projects.first().Rows[1].Text, document[0].Text);
    // The document is unchanged and the first poll sends nothing.
    EXPECT_EQ(Subtitles->Count(), document.Count());
    // The document matches the server after the upload, so the first poll has nothing to send and
    // no Update call is made.
    EXPECT_TRUE(WaitFor([&] { return Form->StatusText(2) == QStringLiteral("U:0/D:0"); }));
    EXPECT_FALSE(Stub.Operations().contains(QStringLiteral("Subtitles.Update")));
}

TEST_F(NetworkTest, ClosingTheDocumentOrTheWindowWhileAPollWaitsReturnsAtOnce)
{
    Configure();
    AddProject({1, 2});
    Join();
    ASSERT_TRUE(Online());
    const int before = Stub.Operations().count(QStringLiteral("Subtitles.Changes"));
    // With the third reply field set, the stub gives no reply to the poll, so the poll is left
    // waiting when the document is closed.
    Stub.Intercept = [](const QString&, const QByteArray&) { return std::optional<TStubReply>({200, {}, true}); };
    ASSERT_TRUE(WaitFor([&] { return Stub.Operations().count(QStringLiteral("Subtitles.Changes")) > before; }))
        << Stub.Operations().join(' ').toStdString();
    const int goodbyes = Stub.Operations().count(QStringLiteral("Users.Disconnect"));
    // Closing the document mid-poll must go offline at once, clear the last exchange and stop
    // polling.
    Form->Action(QStringLiteral("actClose"))->trigger();
    EXPECT_FALSE(Online());
    EXPECT_FALSE(Network.Online);
    EXPECT_EQ(Form->NetworkSession()->LastExchanged(), nullptr);
    EXPECT_FALSE(Form->NetworkSession()->Polling());
    // The goodbye still leaves after the document closed.
    Stub.Intercept = nullptr;
    // An empty Messages shows that the cut-off poll reports no error to the user.
    EXPECT_TRUE(WaitFor([&] { return Stub.Operations().count(QStringLiteral("Users.Disconnect")) > goodbyes; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(NetworkTest, TheServiceIsSetInTheSettingsDialogAndUsedByTheNextConnection)
{
    {
        // The block destroys the settings dialog before the checks; Apply writes the address and
        // namespace into the global Options.
        TfrmSettings settings;
        settings.Form()->edtNetAddress->setText(Stub.Address());
        settings.Form()->edtNetNamespace->setText(TCollabStub::NameSpace());
        settings.btnApplyClick();
    }
    EXPECT_EQ(Options.NetworkAddress, Stub.Address());
    EXPECT_EQ(Options.NetworkNamespace, TCollabStub::NameSpace());
    AddProject({1});
    // Configure is never called here, so listing the one project proves the manager used the
    // settings applied above.
    WithManager([](TfrmNetwork& d) { EXPECT_TRUE(WaitFor([&] { return Ctl<QTableWidget>(d, "grdInfo")->rowCount() == 1; })); });
    EXPECT_TRUE(Stub.Operations().contains(QStringLiteral("Projects.Total")));
}

}  // namespace

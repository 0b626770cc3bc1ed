// Collaboration polling: the row diff and its application, and whole sessions of clients on one
// project through the local stub service.
#include "collabstub.h"
#include "collabwait.h"
#include "services/collabpolling.h"
#include "util/strutils.h"

#include <gtest/gtest.h>

namespace {

// Builds a document item with only its times, text and translation set; every other field keeps
// its default, so tests can compare whole items.
TSubtitleItem Item(uint32_t from, uint32_t to, const QString& text, const QString& translation = {})
{
    TSubtitleItem item;
    item.InitialTime = from;
    item.FinalTime = to;
    item.Text = text;
    item.Translation = translation;
    return item;
}

// The second row holds a '|' and the third a translation, so the tests can see both survive a
// diff, a join or an application unchanged.
TQVSubtitles ThreeRows()
{
    TQVSubtitles rows;
    rows.Add(Item(0, 1000, QStringLiteral("one")));
    rows.Add(Item(1000, 2000, QStringLiteral("two|lines")));
    rows.Add(Item(2000, 3000, QStringLiteral("three"), QStringLiteral("tres")));
    return rows;
}

// Builds a row as it travels: the text goes through StringToHTML, and the username is fixed to
// "bob", which ApplyChanges copies into the item's User. Lines count from 1, not from 0.
TSubtitle Row(int line, const QString& text, int from = 0, int to = 500)
{
    TSubtitle row;
    row.line = line;
    row.initial = from;
    row.final = to;
    row.text = StringToHTML(text);
    row.username = QStringLiteral("bob");
    return row;
}

// ChangedRows compares each item with the same index in `last`, returns one row per item that
// differs in an exchanged field (line = index + 1), and then copies those items into `last`.
TEST(CollabRows, ChangedRowsSendsExactlyTheEditedRowsByLine)
{
    TQVSubtitles document = ThreeRows();
    TQVSubtitles last = document;
    EXPECT_TRUE(ChangedRows(document, last, 9, 4).isEmpty());
    document[0].Text = QStringLiteral("It's <new>");
    document[2].FinalTime = 3500;
    // Style differs from `last` but is not exchanged, so index 1 gives no row; only indices 0 and
    // 2 come back.
    document[1].Style = QStringLiteral("not exchanged");
    const TSubtitleArray rows = ChangedRows(document, last, 9, 4);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].line, 1);
    // The row text is HTML-encoded: the apostrophe and both angle brackets become entities.
    EXPECT_EQ(rows[0].text, QStringLiteral("It&#39;s &lt;new&gt;"));
    // The third argument fills every row's id and the fourth its userid.
    EXPECT_EQ(rows[0].id, 9);
    EXPECT_EQ(rows[0].userid, 4);
    EXPECT_EQ(rows[1].line, 3);
    EXPECT_EQ(rows[1].final, 3500);
    // A row carries the whole item, so the unchanged translation of the third item goes along with
    // its new end time.
    EXPECT_EQ(rows[1].translation, QStringLiteral("tres"));
    // The sent item was copied into `last`, so the call on the next line finds nothing left to
    // send.
    EXPECT_EQ(last[0].Text, document[0].Text);
    EXPECT_TRUE(ChangedRows(document, last, 9, 4).isEmpty());
}

// RowsToDocument sorts by line and fails unless the lines are exactly 1..N, each once, with no
// negative time; `why` gets the reason.
TEST(CollabRows, JoinSortsByLineAndRefusesLinesThatAreNotOneToN)
{
    QString why;
    const std::optional<TQVSubtitles> sorted = RowsToDocument({Row(3, "c"), Row(1, "a|b"), Row(2, "it&#39;s")}, &why);
    ASSERT_TRUE(sorted);
    ASSERT_EQ(sorted->Count(), 3);
    EXPECT_EQ((*sorted)[0].Text, QStringLiteral("a|b"));
    // The joined text equals what was given to Row, so the join undoes exactly the encoding Row
    // applied.
    EXPECT_EQ((*sorted)[1].Text, QStringLiteral("it&#39;s"));
    // Each bad case pairs its rows with a fragment that the reason must contain.
    const struct {
        TSubtitleArray Rows;
        const char* Why;
    } bad[] = {
        {{Row(1, "a"), Row(3, "c")}, "line 2 is missing"},
        {{Row(1, "a"), Row(1, "b")}, "line 1 comes twice"},
        {{Row(0, "a")}, "line 0 is below 1"},
        {{Row(1, "a", -5)}, "negative"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Why);
        // Cleared for each case, so a reason left from an earlier case cannot satisfy the check
        // below.
        why.clear();
        EXPECT_FALSE(RowsToDocument(c.Rows, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.Why))) << why.toStdString();
    }
}

// ApplyChanges writes each received row into both the document and `last`, and reports the changed
// 0-based indices; fields that are not exchanged, such as Style, stay as they were.
TEST(CollabRows, ApplyChangesWritesBothListsAndRefusesLinesOutOfRange)
{
    TQVSubtitles document = ThreeRows();
    TQVSubtitles last = document;
    document[2].Style = QStringLiteral("kept");
    TApplyResult applied = ApplyChanges(document, last, {Row(3, "x &amp; y", 10, 20), Row(3, "later wins")});
    EXPECT_TRUE(applied.Error.isEmpty());
    EXPECT_EQ(applied.Changed, QList<int>{2});
    EXPECT_EQ(document[2].Text, QStringLiteral("later wins"));
    EXPECT_EQ(document[2].User, QStringLiteral("bob"));
    EXPECT_EQ(document[2].Style, QStringLiteral("kept"));
    // `last` takes the received text too, so ChangedRows will not send it back as a local edit.
    EXPECT_EQ(last[2].Text, QStringLiteral("later wins"));

    for (int line : {0, 4, -1}) {
        const TQVSubtitles before = document;
        applied = ApplyChanges(document, last, {Row(1, "first is fine"), Row(line, "out")});
        EXPECT_FALSE(applied.Error.isEmpty()) << line;
        // Even the valid first row is left out: the whole answer is checked before anything is
        // written.
        EXPECT_EQ(document.Item(0), before.Item(0)) << "nothing of a bad answer is applied";
    }
}

TEST(CollabRows, AnEditMadeHereWhileTheAnswerTravelledIsKeptAndSentNext)
{
    TQVSubtitles document = ThreeRows();
    TQVSubtitles last = document;
    document[1].Text = QStringLiteral("typed here");
    const TApplyResult applied = ApplyChanges(document, last, {Row(2, "from bob")});
    EXPECT_TRUE(applied.Changed.isEmpty());
    EXPECT_EQ(document[1].Text, QStringLiteral("typed here"));
    const TSubtitleArray next = ChangedRows(document, last, 1, 1);
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next[0].text, QStringLiteral("typed here"));
}

// One client: its own login record and document, as a second program would have.
struct TClient
{
    // Login record that the session reads and updates: user, key, ids, poll interval and the
    // Online flag.
    TNetwork Net;
    TQVSubtitles Doc;
    // Net, Doc and DocPtr are declared before Session, so they exist when Session's constructor
    // takes their addresses; the session reaches the document through this pointer.
    TQVSubtitles* DocPtr = &Doc;
    TCollabSession Session;
    // Counts Polled signals; PollOnce compares it with its value before the call.
    int Polls = 0;
    // The last message from Failed; empty while no failure has been reported.
    QString Failure;
    // Counts CountsDiffer signals, which the inserted-row test expects exactly once.
    int CountsTold = 0;

    // Both clients write the same stub address and namespace into the shared Options. A poll
    // interval of 0 gives the shortest interval, 1000 ms (see the interval test).
    TClient(const TCollabStub& stub, const QString& nick, const QString& key) : Session(nullptr, &Net, &DocPtr)
    {
        Options.NetworkAddress = stub.Address();
        Options.NetworkNamespace = TCollabStub::NameSpace();
        Net.User = nick;
        Net.Key = key;
        Net.Poll = 0;
        QObject::connect(&Session, &TCollabSession::Polled, [this] { ++Polls; });
        QObject::connect(&Session, &TCollabSession::Failed, [this](const QString& e) { Failure = e; });
        QObject::connect(&Session, &TCollabSession::CountsDiffer, [this] { ++CountsTold; });
    }
    // Starts one poll and waits for either a new Polled signal or a failure; it returns true only
    // when no failure was reported.
    bool PollOnce()
    {
        const int before = Polls;
        Session.Poll();
        return WaitFor([&] { return Polls > before || !Failure.isEmpty(); }) && Failure.isEmpty();
    }
};

class CollabSessionTest : public ::testing::Test
{
protected:
    // Declared before the clients, so the stub is built before them and destroyed after them.
    TCollabStub Stub;
    std::unique_ptr<TClient> Alice, Bob;

    void SetUp() override
    {
        // The stub listens on a free port; if it does not, every call below would fail.
        ASSERT_TRUE(Stub.Listening());
        // AddUser gives ids by order: alice 0, bob 1.
        Stub.AddUser(QStringLiteral("alice"), QStringLiteral("ka"));
        Stub.AddUser(QStringLiteral("bob"), QStringLiteral("kb"));
        Alice = std::make_unique<TClient>(Stub, QStringLiteral("alice"), QStringLiteral("ka"));
        Bob = std::make_unique<TClient>(Stub, QStringLiteral("bob"), QStringLiteral("kb"));
        // Alice registers her document as a new project; Bob joins it.
        Alice->Doc = ThreeRows();
        KNServicePortType* service = Alice->Session.Service();
        // The stub answers Users.Connect with the index of the matching nick and key, here 0.
        Alice->Net.UserID = Await(service->Users_Connect({QStringLiteral("alice"), QStringLiteral("ka")})).Integer;
        // With no project yet, the stub gives id 1.
        Alice->Net.ProjectID = Await(service->Projects_Add({QStringLiteral("alice"), QStringLiteral("ka")}, QStringLiteral("Film"), {})).Integer;
        // The stub reads each row's id as its project, stores the three rows and answers how many
        // it stored.
        ASSERT_EQ(Await(service->Subtitles_Add({QStringLiteral("alice"), QStringLiteral("ka")},
                                               DocumentToRows(Alice->Doc, Alice->Net.ProjectID, Alice->Net.UserID)))
                      .Integer,
                  3);
        // Alice only counts as online once her first poll has finished.
        Alice->Session.GoOnline(Alice->Doc);
        ASSERT_TRUE(WaitFor([&] { return Alice->Polls > 0; }));

        Bob->Net.ProjectID = Alice->Net.ProjectID;
        // Subtitles.Total moves Bob's cursor to the end of the change log, so his polls report
        // only edits made after joining.
        const TSoapResult joined = Await(Bob->Session.Service()->Subtitles_Total({QStringLiteral("bob"), QStringLiteral("kb")}, Bob->Net.ProjectID));
        std::optional<TQVSubtitles> rows = RowsToDocument(joined.Subtitles, nullptr);
        ASSERT_TRUE(rows);
        Bob->Doc = *rows;
        Bob->Session.GoOnline(*rows);
        ASSERT_TRUE(WaitFor([&] { return Bob->Polls > 0; }));
        // Cleared so that each test sees only its own operations.
        Stub.Requests.clear();
    }
};

TEST_F(CollabSessionTest, AnEditInOneClientReachesTheOtherAndBack)
{
    EXPECT_TRUE(Alice->Net.Online);
    EXPECT_EQ(Bob->Doc.Item(1).Text, QStringLiteral("two|lines"));

    // Alice's poll sends the edit with Subtitles.Update; Bob's poll then receives it through
    // Subtitles.Changes, with her name as User.
    Alice->Doc[1].Text = QStringLiteral("Alice's <edit>");
    ASSERT_TRUE(Alice->PollOnce());
    ASSERT_TRUE(Bob->PollOnce());
    EXPECT_EQ(Bob->Doc[1].Text, QStringLiteral("Alice's <edit>"));
    EXPECT_EQ(Bob->Doc[1].User, QStringLiteral("alice"));
    EXPECT_EQ(Bob->Doc[0].Text, QStringLiteral("one"));

    Bob->Doc[2].Translation = QStringLiteral("tres|dos líneas");
    Bob->Doc[2].InitialTime = 2100;
    ASSERT_TRUE(Bob->PollOnce());
    ASSERT_TRUE(Alice->PollOnce());
    EXPECT_EQ(Alice->Doc[2].Translation, QStringLiteral("tres|dos líneas"));
    EXPECT_EQ(Alice->Doc[2].InitialTime, 2100u);
    EXPECT_EQ(Alice->Doc[2].User, QStringLiteral("bob"));
    // Nothing echoes back: both lists now match their documents.
    ASSERT_TRUE(Alice->PollOnce());
    EXPECT_EQ(Stub.Operations().count(QStringLiteral("Subtitles.Update")), 2);
}

// Polled carries (sent, received): first (0, 0), then two edited rows give (2, 0).
TEST_F(CollabSessionTest, APollWithoutChangesOnlyAsksForChanges)
{
    QList<std::pair<int, int>> counts;
    QObject::connect(&Alice->Session, &TCollabSession::Polled, [&](int sent, int received) { counts.append({sent, received}); });
    ASSERT_TRUE(Alice->PollOnce());
    EXPECT_EQ(Stub.Operations(), QStringList{QStringLiteral("Subtitles.Changes")});
    EXPECT_EQ(counts, (QList<std::pair<int, int>>{{0, 0}}));
    Alice->Doc[0].Text = QStringLiteral("a");
    Alice->Doc[2].Text = QStringLiteral("c");
    ASSERT_TRUE(Alice->PollOnce());
    EXPECT_EQ(counts.last(), (std::pair<int, int>{2, 0}));
}

TEST_F(CollabSessionTest, AnInsertedRowStopsSendingAndApplyingAndIsToldOnce)
{
    // Alice now has four rows against the project's three. The session stops sending and applying
    // but stays online, and it emits CountsDiffer once over both polls.
    Alice->Doc.Add(Item(5000, 6000, QStringLiteral("inserted")));
    Alice->Doc[0].Text = QStringLiteral("not sent");
    Bob->Doc[0].Text = QStringLiteral("from bob");
    ASSERT_TRUE(Bob->PollOnce());
    ASSERT_TRUE(Alice->PollOnce());
    ASSERT_TRUE(Alice->PollOnce());
    EXPECT_EQ(Alice->CountsTold, 1);
    EXPECT_EQ(Stub.Operations().count(QStringLiteral("Subtitles.Update")), 1);  // Bob's only
    EXPECT_EQ(Alice->Doc[0].Text, QStringLiteral("not sent"));
    EXPECT_TRUE(Alice->Net.Online);
}

// Each bad answer to Subtitles.Changes takes the session offline and stops polling, with a message
// containing the expected part, and leaves the document as it was.
TEST_F(CollabSessionTest, BadAnswersGoOfflineWithAMessageAndKeepTheDocument)
{
    // A short timeout lets the silent case fail quickly.
    Alice->Session.Service()->SetTimeout(300);
    const struct {
        const char* Name;
        TStubReply Reply;
        const char* ErrorPart;
    } cases[] = {
        {"fault", {200, TCollabStub::Fault(QStringLiteral("boom")), false}, "boom"},
        {"malformed", {200, "<?xml version=\"1.0\"?><oops", false}, "not XML"},
        {"wrong array length",
         {200, "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><r><return arrayType=\"a[2]\"/></r></E:Body></E:Envelope>", false},
         "declared with 2"},
        {"line out of range",
         {200, "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><r><return><item><line>9</line>"
               "<text>x</text></item></return></r></E:Body></E:Envelope>", false},
         "line 9"},
        {"silence", {200, {}, true}, "did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case after the first finds the session offline from the case before, so it
        // reconnects and waits for a good poll first.
        if (!Alice->Session.Polling()) {
            Alice->Failure.clear();
            const int polls = Alice->Polls;
            ASSERT_TRUE(Alice->Session.Reconnect());
            ASSERT_TRUE(WaitFor([&] { return Alice->Polls > polls; }));
        }
        const TQVSubtitles before = Alice->Doc;
        // A local edit that was never sent must survive going offline.
        Alice->Doc[0].Text = QStringLiteral("edited ") + QLatin1String(c.Name);
        // The lambda captures `c` by reference; that is fine because the wait below ends within
        // the loop body.
        Stub.Intercept = [&](const QString& op, const QByteArray&) {
            return op == QLatin1String("Subtitles.Changes") ? std::optional<TStubReply>(c.Reply) : std::nullopt;
        };
        Alice->Session.Poll();
        ASSERT_TRUE(WaitFor([&] { return !Alice->Failure.isEmpty(); }));
        EXPECT_TRUE(Alice->Failure.contains(QLatin1String(c.ErrorPart))) << Alice->Failure.toStdString();
        EXPECT_FALSE(Alice->Net.Online);
        EXPECT_FALSE(Alice->Session.Polling());
        EXPECT_EQ(Alice->Doc[0].Text, QStringLiteral("edited ") + QLatin1String(c.Name));
        EXPECT_EQ(Alice->Doc[1], before[1]);
        // Reset so that the next Reconnect is answered normally.
        Stub.Intercept = nullptr;
    }
}

TEST_F(CollabSessionTest, AFailedSendIsSentAgainAfterReconnecting)
{
    Alice->Doc[1].Text = QStringLiteral("must arrive");
    // The Update fails with a 500 fault. Since `last` was not updated, the edit still differs
    // after reconnecting and is sent again.
    Stub.Intercept = [](const QString& op, const QByteArray&) {
        return op == QLatin1String("Subtitles.Update") ? std::optional<TStubReply>({500, TCollabStub::Fault(QStringLiteral("busy")), false})
                                                        : std::nullopt;
    };
    Alice->Session.Poll();
    ASSERT_TRUE(WaitFor([&] { return !Alice->Failure.isEmpty(); }));
    Stub.Intercept = nullptr;
    Alice->Failure.clear();
    const int polls = Alice->Polls;
    ASSERT_TRUE(Alice->Session.Reconnect());
    ASSERT_TRUE(WaitFor([&] { return Alice->Polls > polls; }));
    ASSERT_TRUE(Bob->PollOnce());
    EXPECT_EQ(Bob->Doc[1].Text, QStringLiteral("must arrive"));
}

TEST_F(CollabSessionTest, DisconnectAndDestructionAbortTheExchangeInFlight)
{
    // Changes is read but never answered, so the poll stays in flight.
    Stub.Intercept = [](const QString& op, const QByteArray&) {
        return op == QLatin1String("Subtitles.Changes") ? std::optional<TStubReply>({200, {}, true}) : std::nullopt;
    };
    const int polls = Alice->Polls;
    Alice->Session.Poll();
    ASSERT_TRUE(WaitFor([&] { return Stub.Operations().contains(QStringLiteral("Subtitles.Changes")); }));
    // Disconnecting with an exchange in flight emits neither Polled nor Failed, and still sends
    // Users.Disconnect.
    Alice->Session.Disconnect();
    EXPECT_FALSE(Alice->Net.Online);
    EXPECT_FALSE(Alice->Session.Polling());
    QCoreApplication::processEvents();
    EXPECT_EQ(Alice->Polls, polls);
    EXPECT_TRUE(Alice->Failure.isEmpty());
    EXPECT_TRUE(WaitFor([&] { return Stub.Operations().contains(QStringLiteral("Users.Disconnect")); }));

    // Freed while a poll waits for its answer: nothing reports into freed objects.
    Bob->Session.Poll();
    // Two, because Alice's unanswered Changes was recorded first.
    ASSERT_TRUE(WaitFor([&] { return Stub.Operations().count(QStringLiteral("Subtitles.Changes")) == 2; }));
    // Freed while its poll waits; processing events afterwards must not report into the freed
    // client.
    Bob.reset();
    QCoreApplication::processEvents();
}

TEST(CollabSessionInterval, AtLeastOneSecond)
{
    TNetwork net;
    TQVSubtitles* none = nullptr;
    TCollabSession session(nullptr, &net, &none);
    // PollInterval is Poll seconds in milliseconds, with 0 raised to 1000: 0 → 1000, 5 → 5000, 255
    // → 255000.
    for (const auto& [poll, expected] : {std::pair<int, int>{0, 1000}, {1, 1000}, {5, 5000}, {255, 255000}}) {
        net.Poll = static_cast<uint8_t>(poll);
        EXPECT_EQ(session.PollInterval(), expected);
    }
    // A fresh TNetwork names no project, so Reconnect refuses.
    EXPECT_FALSE(session.Reconnect()) << "nothing joined yet";
}

}  // namespace

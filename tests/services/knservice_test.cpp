// The collaboration service's wire format: each operation's envelope as the local stub receives it,
// answers with references, faults, bad XML and bad arrays, and calls that never get an answer.
#include "collabstub.h"
#include "collabwait.h"
#include "core/settings.h"
#include "services/knservice.h"
#include "util/strutils.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {

// Keeps what follows the last colon, so "SOAP-ENV:Body" and "Body" both give "Body"; a name
// without a colon comes back whole.
const char* LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The call element of a recorded request body.
pugi::xml_node CallOf(pugi::xml_document& doc, const QByteArray& body)
{
    // A body that fails to parse fails the test, but an empty node is still returned, so the
    // checks that follow fail rather than crash.
    EXPECT_TRUE(doc.load_buffer(body.constData(), static_cast<size_t>(body.size())));
    // Searches only the root's direct children for one whose local name is Body, whatever prefix
    // it carries; that element's first child is the operation element.
    for (pugi::xml_node n : doc.first_child().children())
        if (std::strcmp(LocalName(n.name()), "Body") == 0)
            return n.first_child();
    return {};
}

// Lists element children in document order; whitespace text and other node kinds are skipped.
QStringList ChildNames(const pugi::xml_node& node)
{
    QStringList names;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element)
            names << QString::fromUtf8(c.name());
    return names;
}

// Stub is declared before Service because Service is built from Stub's address.
class KNServiceTest : public ::testing::Test
{
protected:
    TCollabStub Stub;
    KNServicePortType Service{Stub.Address(), TCollabStub::NameSpace()};
    TUser Alice{QStringLiteral("alice"), QStringLiteral("k1")};
    void SetUp() override
    {
        // If the stub could not bind, every call would fail, so the test stops here.
        ASSERT_TRUE(Stub.Listening());
        // The key k1 matches Alice; AnswersWithReferencesAreRead relies on a different key being
        // refused.
        Stub.AddUser(QStringLiteral("alice"), QStringLiteral("k1"));
    }
};

// Each operation must produce one request whose call element is its wire name under the NS1
// prefix. The SOAPAction must be the quoted address, then a slash, then that name. The Body must
// carry the SOAP encoding style, and the parameters must appear in the listed order.
TEST_F(KNServiceTest, EachOperationSendsItsWireNameParametersActionAndUtf8)
{
    TSubtitle row;
    row.id = 7;
    row.line = 1;
    const TSubtitleArray rows{row};
    // Each Call lambda starts one request and returns its pending reply; Params are the expected
    // element names, in order.
    const struct {
        std::function<TKNReply*()> Call;
        const char* Wire;
        QStringList Params;
    } cases[] = {
        {[&] { return Service.Users_Connect(Alice); }, "Users.Connect", {"user"}},
        {[&] { return Service.Users_Disconnect(Alice); }, "Users.Disconnect", {"user"}},
        {[&] { return Service.Users_Message(Alice, 7, QStringLiteral("hi")); }, "Users.Message", {"user", "projectid", "msg"}},
        {[&] { return Service.Projects_Total(); }, "Projects.Total", {}},
        {[&] { return Service.Projects_Add(Alice, QStringLiteral("p"), QStringLiteral("c")); }, "Projects.Add", {"user", "projectname", "comment"}},
        {[&] { return Service.Projects_Delete(7, Alice); }, "Projects.Delete", {"projectid", "user"}},
        {[&] { return Service.Projects_LastUpdate(7); }, "Projects.LastUpdate", {"projectid"}},
        {[&] { return Service.Subtitles_Total(Alice, 7); }, "Subtitles.Total", {"user", "projectid"}},
        {[&] { return Service.Subtitles_Add(Alice, rows); }, "Subtitles.Add", {"user", "subtitles"}},
        {[&] { return Service.Subtitles_Delete(rows); }, "Subtitles.Delete", {"subtitles"}},
        {[&] { return Service.Subtitles_Update(Alice, rows); }, "Subtitles.Update", {"user", "subtitles"}},
        {[&] { return Service.Subtitles_Changes(7, Alice); }, "Subtitles.Changes", {"projectid", "user"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Wire);
        // Cleared for each case so the size check counts only this call's request.
        Stub.Requests.clear();
        const TSoapResult result = Await(c.Call());
        EXPECT_TRUE(result.Ok()) << result.Error.toStdString();
        ASSERT_EQ(Stub.Requests.size(), 1);
        const TCollabStub::TRequest& request = Stub.Requests.first();
        EXPECT_EQ(request.Operation, QLatin1String(c.Wire));
        EXPECT_EQ(request.SoapAction, '"' + (Stub.Address() + '/' + QLatin1String(c.Wire)).toUtf8() + '"');
        EXPECT_EQ(request.ContentType, "text/xml; charset=utf-8");
        EXPECT_TRUE(request.Body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << request.Body.left(60).toStdString();
        pugi::xml_document doc;
        const pugi::xml_node call = CallOf(doc, request.Body);
        EXPECT_STREQ(call.name(), (QStringLiteral("NS1:") + QLatin1String(c.Wire)).toUtf8().constData());
        EXPECT_STREQ(call.parent().attribute("SOAP-ENV:encodingStyle").value(), "http://schemas.xmlsoap.org/soap/encoding/");
        EXPECT_EQ(ChildNames(call), c.Params);
    }
}

TEST_F(KNServiceTest, RecordsAreTypedAndTextsEscapedOnTheWire)
{
    TSubtitle row;
    row.id = 3;
    row.userid = 2;
    row.line = 4;
    row.initial = 1000;
    row.final = 2500;
    row.text = StringToHTML(QStringLiteral("It's <b>|ñ & \u65e5"));
    row.translation = StringToHTML(QStringLiteral("x\x01y"));
    // The nick holds a quote and the key holds < & >, so escaping inside records is checked as
    // well as escaping in the subtitle text.
    Await(Service.Subtitles_Update(TUser{QStringLiteral("a\"b"), QStringLiteral("<&>")}, {row}));
    ASSERT_EQ(Stub.Requests.size(), 1);
    const QByteArray body = Stub.Requests.first().Body;
    // The HTML-encoded text is escaped once more by the XML layer; control characters cannot travel.
    EXPECT_TRUE(body.contains("It&amp;#39;s &amp;lt;b&amp;gt;|\xc3\xb1 &amp;amp; \xe6\x97\xa5")) << body.toStdString();
    pugi::xml_document doc;
    const pugi::xml_node call = CallOf(doc, body);
    const pugi::xml_node user = call.child("user");
    EXPECT_STREQ(user.attribute("xsi:type").value(), "NS1:TUser");
    EXPECT_STREQ(user.child_value("nick"), "a\"b");
    EXPECT_STREQ(user.child_value("pass"), "<&>");
    const pugi::xml_node array = call.child("subtitles");
    EXPECT_STREQ(array.attribute("xsi:type").value(), "SOAP-ENC:Array");
    // The array type names the record type and its count, which is 1 here for the single row.
    EXPECT_STREQ(array.attribute("SOAP-ENC:arrayType").value(), "NS1:TSubtitle[1]");
    const pugi::xml_node item = array.child("item");
    // Every field is sent in this order, including username, which this test never set.
    EXPECT_EQ(ChildNames(item), QStringList({"id", "userid", "username", "line", "initial", "final", "text", "translation"}));
    EXPECT_STREQ(item.child("line").attribute("xsi:type").value(), "xsd:int");
    EXPECT_STREQ(item.child_value("initial"), "1000");
    EXPECT_STREQ(item.child_value("text"), "It&#39;s &lt;b&gt;|\xc3\xb1 &amp; \xe6\x97\xa5");
    // Reading the XML undoes one escaping layer and HTMLToString undoes the other, giving back the
    // original text.
    EXPECT_EQ(HTMLToString(QString::fromUtf8(item.child_value("text"))), QStringLiteral("It's <b>|ñ & \u65e5"));
    // The \x01 is removed, so only "xy" arrives.
    EXPECT_STREQ(item.child_value("translation"), "xy");
}

// With the stored login cleared, NetUser() must still produce nick and pass elements, empty,
// rather than leave them out.
TEST_F(KNServiceTest, NetUserSendsTheStoredLoginEvenWhenEmpty)
{
    Network.User.clear();
    Network.Key.clear();
    Await(Service.Users_Connect(NetUser()));
    ASSERT_EQ(Stub.Requests.size(), 1);
    pugi::xml_document doc;
    const pugi::xml_node user = CallOf(doc, Stub.Requests.first().Body).child("user");
    ASSERT_TRUE(user);
    EXPECT_TRUE(user.child("nick"));
    EXPECT_TRUE(user.child("pass"));
    EXPECT_STREQ(user.child_value("nick"), "");
}

TEST_F(KNServiceTest, AnswersWithReferencesAreRead)
{
    // The project name holds a bare "&" while the row text is already HTML-encoded; the reads
    // below show the first comes back unescaped and the second unchanged.
    Stub.Projects[5] = {5, 0, QStringLiteral("Film & co"), QStringLiteral("first"), {}, {}, {}};
    Stub.Projects[5].Rows[1] = {1, 10, 20, 0, QStringLiteral("a&#39;b"), QStringLiteral("t"), QStringLiteral("alice"), 5};
    const TSoapResult projects = Await(Service.Projects_Total());
    ASSERT_TRUE(projects.Ok()) << projects.Error.toStdString();
    ASSERT_EQ(projects.Projects.size(), 1);
    EXPECT_EQ(projects.Projects[0].id, 5);
    EXPECT_EQ(projects.Projects[0].subtitle, QStringLiteral("Film & co"));
    EXPECT_EQ(projects.Projects[0].username, QStringLiteral("alice"));
    const TSoapResult rows = Await(Service.Subtitles_Total(Alice, 5));
    ASSERT_TRUE(rows.Ok()) << rows.Error.toStdString();
    ASSERT_EQ(rows.Subtitles.size(), 1);
    EXPECT_EQ(rows.Subtitles[0].text, QStringLiteral("a&#39;b"));
    EXPECT_EQ(rows.Subtitles[0].final, 20);
    // Connect answers 0 for the registered key and -1 for a wrong one.
    EXPECT_EQ(Await(Service.Users_Connect(Alice)).Integer, 0);
    EXPECT_EQ(Await(Service.Users_Connect(TUser{QStringLiteral("alice"), QStringLiteral("wrong")})).Integer, -1);
    const TSoapResult messages = Await(Service.Users_Message(Alice, 5, QStringLiteral("x")));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0].tag, 3);
    EXPECT_EQ(Await(Service.Projects_LastUpdate(5)).Text, QStringLiteral("2026-12-12"));
}

// ParseSoapAnswer is fed hand-made bodies with no network involved. env declares its namespaces
// under the prefixes e, enc and xsi, which the client never writes, so the good cases show that
// parsing does not depend on the client's own prefixes.
TEST(KNServiceAnswers, BadAnswersBecomeErrors)
{
    const auto env = [](const char* body) {
        return QByteArray("<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><e:Body>") +
               body + "</e:Body></e:Envelope>";
    };
    const struct {
        const char* Name;
        QByteArray Body;
        TKNOperation Operation;
        const char* ErrorPart;      // nullptr: the answer is good
    } cases[] = {
        {"fault", TCollabStub::Fault(QStringLiteral("database down")), TKNOperation::Users_Connect, "database down"},
        {"not XML", "<html><body>502", TKNOperation::Users_Connect, "not XML"},
        {"no envelope", "<?xml version=\"1.0\"?><a/>", TKNOperation::Users_Connect, "not a SOAP envelope"},
        {"no value", env("<r/>"), TKNOperation::Users_Connect, "holds no value"},
        {"not a number", env("<r><return>abc</return></r>"), TKNOperation::Users_Connect, "not a whole number"},
        {"number too large", env("<r><return>99999999999</return></r>"), TKNOperation::Users_Connect, "not a whole number"},
        {"short array", env("<r><return enc:arrayType=\"x:TSubtitle[3]\"><item><line>1</line></item></return></r>"),
         TKNOperation::Subtitles_Changes, "declared with 3 items that holds 1"},
        {"unreadable array type", env("<r><return enc:arrayType=\"x:TSubtitle[\"/></r>"), TKNOperation::Subtitles_Changes,
         "unreadable array type"},
        {"missing reference", env("<r><return href=\"#nope\"/></r>"), TKNOperation::Projects_Total, "missing value"},
        {"reference loop", env("<r><return href=\"#a\"/></r><m id=\"a\" href=\"#a\"/>"), TKNOperation::Projects_Total, "loop"},
        {"outside reference", env("<r><return href=\"http://x/y\"/></r>"), TKNOperation::Projects_Total, "outside"},
        {"bad field in row", env("<r><return><item><line>one</line></item></return></r>"), TKNOperation::Subtitles_Total, "line"},
        {"nil array", env("<r><return xsi:nil=\"true\"/></r>"), TKNOperation::Subtitles_Changes, nullptr},
        {"inline array", env("<r><return><item><line>2</line><text>a</text></item></return></r>"), TKNOperation::Subtitles_Changes, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSoapResult result = ParseSoapAnswer(c.Body, c.Operation);
        if (c.ErrorPart) {
            EXPECT_TRUE(result.Error.contains(QLatin1String(c.ErrorPart))) << result.Error.toStdString();
        } else {
            EXPECT_TRUE(result.Ok()) << result.Error.toStdString();
        }
        // A failed parse must also leave both lists empty, so an error never comes with half-read
        // rows.
        if (!result.Ok()) {
            EXPECT_TRUE(result.Subtitles.isEmpty() && result.Projects.isEmpty());
        }
    }
    // cases[13] is the inline array, parsed again here to check its single row's contents.
    const TSoapResult inlined = ParseSoapAnswer(cases[13].Body, TKNOperation::Subtitles_Changes);
    ASSERT_EQ(inlined.Subtitles.size(), 1);
    EXPECT_EQ(inlined.Subtitles[0].line, 2);
}

TEST_F(KNServiceTest, FaultsHttpErrorsAndSilenceReportErrors)
{
    // The short timeout keeps the never-answers case from holding up the test.
    Service.SetTimeout(300);
    const struct {
        const char* Name;
        TStubReply Reply;
        const char* ErrorPart;
    } cases[] = {
        {"fault with status 500", {500, TCollabStub::Fault(QStringLiteral("no such project")), false}, "no such project"},
        {"HTTP error", {404, "not here", false}, "HTTP 404"},
        {"redirect", {302, {}, false}, "HTTP 302"},
        {"never answers", {200, {}, true}, "did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case installs its own Intercept, which replaces the previous case's, so every call
        // gets this case's canned reply.
        Stub.Intercept = [&](const QString&, const QByteArray&) { return std::optional<TStubReply>(c.Reply); };
        const TSoapResult result = Await(Service.Subtitles_Changes(1, Alice));
        EXPECT_TRUE(result.Error.contains(QLatin1String(c.ErrorPart))) << result.Error.toStdString();
    }
}

// No address, no namespace, a file URL and an unparsable URL must each report "not configured"
// without reaching the stub. A real address paired with the namespace counts as configured.
TEST(KNServiceConfig, AnUnconfiguredServiceSendsNothing)
{
    TCollabStub stub;
    for (const auto& [address, nameSpace] : std::initializer_list<std::pair<QString, QString>>{
             {QString(), TCollabStub::NameSpace()},
             {stub.Address(), QString()},
             {QStringLiteral("file:///etc/passwd"), TCollabStub::NameSpace()},
             {QStringLiteral("not a url"), TCollabStub::NameSpace()}}) {
        KNServicePortType service(address, nameSpace);
        EXPECT_FALSE(service.Configured());
        const TSoapResult result = Await(service.Projects_Total());
        EXPECT_TRUE(result.Error.contains(QLatin1String("not configured"))) << result.Error.toStdString();
    }
    EXPECT_TRUE(stub.Requests.isEmpty());
    EXPECT_TRUE(KNServicePortType(stub.Address(), TCollabStub::NameSpace()).Configured());
}

// Aborting twice must emit Finished once. Deleting a service with a call in flight must finish
// that call with a "cancelled" error before delete returns.
TEST_F(KNServiceTest, AbortReportsOnceAndDestroyingTheServiceAbortsItsCalls)
{
    // The stub never answers, so both calls stay pending until they are aborted.
    Stub.Intercept = [](const QString&, const QByteArray&) { return std::optional<TStubReply>(TStubReply{200, {}, true}); };
    int reports = 0;
    TKNReply* reply = Service.Projects_Total();
    QObject::connect(reply, &TKNReply::Finished, [&] { ++reports; });
    reply->Abort();
    reply->Abort();
    EXPECT_EQ(reports, 1);
    auto* service = new KNServicePortType(Stub.Address(), TCollabStub::NameSpace());
    QString error;
    TKNReply* pending = service->Projects_Total();
    QObject::connect(pending, &TKNReply::Finished, [&error, pending] { error = pending->Result().Error; });
    delete service;
    EXPECT_TRUE(error.contains(QLatin1String("cancelled")));
    QCoreApplication::processEvents();
}

}  // namespace

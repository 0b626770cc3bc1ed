/*
 * Tests the XML-RPC client for the subtitle database against local HTTP stubs. It checks the exact
 * call text and string escaping, and when a password would travel in clear. A full round of login,
 * search, download and upload runs against a fake database, recording every request body. It also
 * checks the wording left in LastStatus for each failure, including errors, silence, abort and
 * unsafe downloads. Each test points DatabaseSettings() at its own server, and the fixture resets
 * them afterwards so no address or timeout carries into the next test.
 */
#include "services/opensubtitlesapi.h"

#include "fakedatabase.h"
#include "util/zlibutils.h"

#include <QCryptographicHash>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DatabaseClient : public ::testing::Test
{
protected:
    void TearDown() override { DatabaseSettings() = TDatabaseSettings(); }
};

TEST_F(DatabaseClient, RequestsAreTheCallTemplatesWithEscapedTexts)
{
    // Parameter texts are pasted in unchanged, one per param, with single spaces between tags.
    EXPECT_EQ(TQVOpenSubtitlesAPI::MethodCall(QStringLiteral("LogIn"),
                                              {QStringLiteral("<value> <string>me</string> </value>")}),
              QByteArray("<?xml version=\"1.0\"?><methodCall> <methodName>LogIn</methodName> <params> <param> <value> "
                         "<string>me</string> </value> </param> </params> </methodCall>"));
    // Only &, < and > are escaped; quotes, apostrophes, accented letters and a surrogate-pair
    // emoji pass unchanged.
    EXPECT_EQ(XmlRpcStringValue(QStringLiteral("a&b<c>d \"e\" 'f' é 😀")), QStringLiteral("a&amp;b&lt;c&gt;d \"e\" 'f' é 😀"));
    // Characters XML 1.0 cannot hold (a control character, a lone surrogate, U+FFFE) make the
    // whole value nullopt instead of being dropped.
    EXPECT_EQ(XmlRpcStringValue(QString(QChar(0x0001))), std::nullopt);
    EXPECT_EQ(XmlRpcStringValue(QString(QChar(0xD800))), std::nullopt);
    EXPECT_EQ(XmlRpcStringValue(QString(QChar(0xFFFE))), std::nullopt);
}

TEST_F(DatabaseClient, NotConfiguredSendsNothing)
{
    // No address is set here, so LogIn must fail with "not configured".
    TQVOpenSubtitlesAPI api(QStringLiteral("Cuewright"));
    EXPECT_FALSE(api.LogIn(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("en")));
    EXPECT_TRUE(api.LastStatus.contains(QLatin1String("not configured")));
}

TEST_F(DatabaseClient, PasswordInClearOnlyForOtherHostsOverHttp)
{
    // Only plain http to a host other than the loopback names counts as clear; https and an empty
    // address never do.
    const std::pair<const char*, bool> cases[] = {{"http://127.0.0.1:8080", false}, {"http://localhost", false},
                                                  {"https://db.example", false}, {"http://db.example", true},
                                                  {"http://[::1]:99", false}, {"", false}};
    for (const auto& [address, clear] : cases) {
        DatabaseSettings().Address = QLatin1String(address);
        EXPECT_EQ(TQVOpenSubtitlesAPI::SendsInClear(), clear) << address;
    }
}

TEST_F(DatabaseClient, LoginSearchDownloadAndUploadRound)
{
    TFakeDatabase db;
    // The leading EF BB BF is the UTF-8 byte order mark; the text checked after download has none.
    db.Packed = ZLibCompressFromBytes("\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nHola\r\n", TCompressionLevel::clMax);
    // The address ends in a slash, yet the recorded target below is "/xml-rpc", so the path is
    // joined without a doubled slash.
    DatabaseSettings().Address = db.Server.Address() + QStringLiteral("/");
    TQVOpenSubtitlesAPI api(QStringLiteral("Cuewright"));

    EXPECT_FALSE(api.LogIn(QStringLiteral("me"), QStringLiteral("wrong"), QStringLiteral("en")));
    EXPECT_EQ(api.LastStatus, QStringLiteral("401 Unauthorized"));
    EXPECT_TRUE(api.Token.isEmpty());
    ASSERT_TRUE(api.LogIn(QStringLiteral("me"), QStringLiteral("p&ss<1"), QStringLiteral("en")));
    EXPECT_EQ(api.Token, QStringLiteral("TOK42"));
    const TStubRequest& login = db.Server.Requests.last();
    EXPECT_EQ(login.Target, QByteArray("/xml-rpc"));
    // The password's & and < arrive escaped, and the last param is the string given to the
    // constructor.
    EXPECT_EQ(login.Body, QByteArray("<?xml version=\"1.0\"?><methodCall> <methodName>LogIn</methodName> <params> <param> "
                                     "<value> <string>me</string> </value> </param> <param> <value> <string>p&amp;ss&lt;1"
                                     "</string> </value> </param> <param> <value> <string>en</string> </value> </param> "
                                     "<param> <value> <string>Cuewright</string> </value> </param> </params> "
                                     "</methodCall>"));

    const auto found = api.SearchSubtitles(QStringLiteral("spa"), QStringLiteral("A & B"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).Data1, QStringLiteral("Movie.es.srt"));
    EXPECT_EQ(found->at(1).Data2, QString());
    EXPECT_TRUE(db.Server.Requests.last().Body.contains(
        "<member> <name>sublanguageid</name> <value> <string>spa</string> </value> </member> <member> <name>query</name> "
        "<value> <string>A &amp; B</string> </value> </member>"));

    const auto text = api.DownloadSubtitle(found->at(0).Data2);
    ASSERT_TRUE(text) << api.LastStatus.toStdString();
    EXPECT_EQ(*text, QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nHola\r\n"));

    const auto movies = api.SearchMoviesOnIMDB(QStringLiteral("movie"));
    ASSERT_TRUE(movies);
    EXPECT_EQ(*movies, (TQVOSSearchList{{QStringLiteral("0123"), QStringLiteral("A Movie")}}));

    const QString subtitle = QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n");
    EXPECT_TRUE(api.TryUploadSubtitles(subtitle, QStringLiteral("a.srt"), QStringLiteral("a.mkv"),
                                       QStringLiteral("/nowhere/a.mkv"), QStringLiteral("eng"), QStringLiteral("23,976"), 0));
    const QByteArray check = db.Server.Requests.last().Body;
    EXPECT_TRUE(check.contains("<name>moviefps</name> <value> <double>23.976</double>"));
    EXPECT_TRUE(check.contains("<name>subhash</name> <value> <string>"
                               + QCryptographicHash::hash("\xEF\xBB\xBF" + subtitle.toUtf8(), QCryptographicHash::Md5).toHex() + "</string>"));
    EXPECT_TRUE(check.contains("<name>moviehash</name> <value> <string></string>"));
    // A try-upload sends hashes and no subtitle content.
    EXPECT_FALSE(check.contains("subcontent"));
    db.Known = true;
    // With Known set the call returns false although the request got "200 OK", so false here is
    // the server's answer, not a transport failure.
    EXPECT_FALSE(api.TryUploadSubtitles(subtitle, QStringLiteral("a.srt"), QStringLiteral("a.mkv"), QString(),
                                        QStringLiteral("eng"), QStringLiteral("25"), 0));
    EXPECT_EQ(api.LastStatus, QStringLiteral("200 OK"));

    EXPECT_TRUE(api.UploadSubtitles(subtitle, QStringLiteral("a.srt"), QStringLiteral("a.mkv"), QString(),
                                    QStringLiteral("eng"), QStringLiteral("Rel"), QStringLiteral("0123"),
                                    QStringLiteral("by <me>"), QStringLiteral("-1"), QStringLiteral("0"),
                                    QStringLiteral("25"), 0));
    const QByteArray upload = db.Server.Requests.last().Body;
    EXPECT_TRUE(upload.contains("<name>subauthorcomment</name> <value> <string>by &lt;me&gt;</string>"));
    // baseinfo must come before cd1 in the upload body.
    EXPECT_TRUE(upload.indexOf("baseinfo") < upload.indexOf("cd1"));
    EXPECT_TRUE(upload.contains("<name>movieaka</name> <value> <string></string>"));
    EXPECT_TRUE(api.LogOut());
    // LogOut leaves Token as it was.
    EXPECT_EQ(api.Token, QStringLiteral("TOK42"));
}

TEST_F(DatabaseClient, FaultsSayWhatFailed)
{
    struct Case {
        const char* Name;
        TStubAnswer Answer;
        const char* Status;
    };
    // 11 MB, just over the 10 MB limit named in the expected status.
    const QByteArray big(11 * 1024 * 1024, 'x');
    const Case cases[] = {
        {"server error", {500, "oops"}, "answered HTTP 500"},
        {"closed", {200, {}, "text/xml", true}, "No answer from the subtitle database"},
        {"too large", {200, big}, "sent more than 10 MB"},
        {"not xml", {200, "<html><body>down"}, "is not XML"},
        {"no status", {200, Response(StringMember("token", "x"))}, "has no status"},
        {"fault", {200, "<methodResponse><fault><value><struct><member><name>faultString</name><value>bad</value>"
                        "</member><member><name>faultCode</name><value><int>7</int></value></member></struct></value>"
                        "</fault></methodResponse>"}, "fault 7: bad"},
    };
    for (const Case& c : cases) {
        // A new server for each case; as a loop-body local it is destroyed before the next case
        // starts.
        THttpStub server([&c](const TStubRequest&) { return std::optional<TStubAnswer>(c.Answer); });
        DatabaseSettings().Address = server.Address();
        TQVOpenSubtitlesAPI api(QStringLiteral("Cuewright"));
        EXPECT_FALSE(api.LogIn(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("en"))) << c.Name;
        EXPECT_TRUE(api.LastStatus.contains(QLatin1String(c.Status))) << c.Name << ": " << api.LastStatus.toStdString();
        EXPECT_FALSE(api.SearchSubtitles(QStringLiteral("eng"), QStringLiteral("x"))) << c.Name;
    }
}

TEST_F(DatabaseClient, SilentServerTimesOutAndAbortReturnsAtOnce)
{
    // Returning nullopt keeps the connection open with no reply, so the client's own timeout must
    // end the call.
    THttpStub server([](const TStubRequest&) -> std::optional<TStubAnswer> { return std::nullopt; });
    DatabaseSettings().Address = server.Address();
    DatabaseSettings().TimeoutMs = 300;
    TQVOpenSubtitlesAPI api(QStringLiteral("Cuewright"));
    EXPECT_FALSE(api.LogIn(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("en")));
    EXPECT_TRUE(api.LastStatus.contains(QLatin1String("did not answer"))) << api.LastStatus.toStdString();

    DatabaseSettings().TimeoutMs = 60000;
    // The timer fires only if NoOperation runs the event loop while it waits; the call must then
    // end with "Cancelled." and leave the api not busy.
    QTimer::singleShot(50, &api, [&api] { api.Abort(); });
    EXPECT_FALSE(api.NoOperation());
    EXPECT_EQ(api.LastStatus, QStringLiteral("Cancelled."));
    EXPECT_FALSE(api.Busy());
}

TEST_F(DatabaseClient, DownloadsAreCheckedCappedAndDecoded)
{
    QByteArray packed;
    // packed is captured by reference, so each reassignment below changes what the next download
    // receives.
    THttpStub server([&packed](const TStubRequest&) { return std::optional<TStubAnswer>(TStubAnswer{200, packed}); });
    DatabaseSettings().Address = server.Address();
    TQVOpenSubtitlesAPI api(QStringLiteral("Cuewright"));
    const QString link = server.Address() + QStringLiteral("/file.gz");

    // A non-http link is refused before any request is made.
    EXPECT_FALSE(api.DownloadSubtitle(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(api.LastStatus.contains(QLatin1String("Not an http or https address")));

    packed = "definitely not deflate data";
    EXPECT_FALSE(api.DownloadSubtitle(link));
    EXPECT_TRUE(api.LastStatus.contains(QLatin1String("could not be unpacked")));

    // A bomb: 60 MB of zeros packed small, past the 50 MB inflate cap.
    packed = ZLibCompressFromBytes(QByteArray(60 * 1024 * 1024, '\0'), TCompressionLevel::clMax);
    // Keeps the premise: the packed bomb stays under 1 MB, so the failure comes from the inflate
    // limit and not from the download size.
    ASSERT_LT(packed.size(), 1024 * 1024);
    EXPECT_FALSE(api.DownloadSubtitle(link));
    EXPECT_TRUE(api.LastStatus.contains(QLatin1String("could not be unpacked")));

    // Windows-1252 bytes are detected, not garbled.
    packed = ZLibCompressFromBytes("1\r\n00:00:01,000 --> 00:00:02,000\r\nCaf\xE9 cr\xE8me br\xFBl\xE9\x65, \xE0 la fran\xE7\x61ise\r\n",
                                   TCompressionLevel::clMax);
    const auto text = api.DownloadSubtitle(link);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Café crème brûlée, à la française"))) << text->toStdString();
}

} // namespace

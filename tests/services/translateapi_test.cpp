/*
 * Tests the translation client: its language tables, the request URL, the answer parser, and a
 * local HTTP stub standing in for the service. The stub records each request target. QueryValue
 * reads values back out of those targets, so the checks do not depend on how the client encodes
 * them. The tests write the shared TranslatorSettings() before building a TTranslateClient, and
 * the fixture resets those settings after every test.
 */
#include "services/translateapi.h"

#include "httpstub.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

QString QueryValue(const QByteArray& target, const QString& key)
{
    // The target is a path plus query with no scheme or host. It still parses as a relative URL,
    // so QUrlQuery can pull items out of it.
    const QUrl url(QString::fromLatin1(target));
    // FullyDecoded turns %0D%0A and %26 back into CR LF and '&', so tests compare the text the
    // client meant to send.
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

class TranslateApi : public ::testing::Test
{
protected:
    // Assigning a default-built TTranslatorSettings clears the address, key and timeout set by a
    // test, so the next test starts unconfigured.
    void TearDown() override { TranslatorSettings() = TTranslatorSettings(); }
};

TEST_F(TranslateApi, LanguageTablesMatchIndexForIndex)
{
    // The code and name tables are parallel arrays: the same index must give a language's code in
    // one and its name in the other.
    EXPECT_STREQ(MsLangCodes[7], "en");
    EXPECT_STREQ(MsLangNames[7], "English");
    EXPECT_STREQ(MsLangCodes[29], "es");
    EXPECT_STREQ(MsLangNames[29], "Spanish");
    EXPECT_STREQ(MsLangCodes[3], "zh-CHT");
    EXPECT_STREQ(MsLangNames[34], "Vietnamese");
}

TEST_F(TranslateApi, EachValueIsEncodedOnItsOwn)
{
    // The text holds '&', '=', CR LF and non-ASCII letters, which could otherwise end the text
    // value early or add a second `to` item.
    const QString url = TranslateRequestURL(QStringLiteral("http://h/"), QStringLiteral("KEY"),
                                            QStringLiteral("Tom & Jerry&to=de\r\nÉté"), QStringLiteral("en"),
                                            QStringLiteral("zh-CHS"));
    // Space becomes %20, '&' %26, '=' %3D, and É the two UTF-8 bytes %C3%89. The only literal '&'
    // and '=' left are the separators the client adds itself.
    EXPECT_EQ(url, QStringLiteral("http://h/v2/Http.svc/Translate?appId=KEY&text=Tom%20%26%20Jerry%26to%3Dde%0D%0A%C3%89t%C3%A9"
                                  "&from=en&to=zh-CHS"));
}

TEST_F(TranslateApi, AnswersAreReadFromTheRootElement)
{
    struct Case {
        QByteArray Answer;
        std::optional<QString> Expected;
    };
    // The root element's text is returned whatever its namespace. CR LF, a lone CR and a lone LF
    // each become one '|'. An empty root gives an empty string, which differs from nullopt. Any
    // reply without a string root gives nullopt.
    const Case cases[] = {
        {"<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">Hola</string>", QStringLiteral("Hola")},
        {"<string>uno\r\ndos\rtres\ncuatro</string>", QStringLiteral("uno|dos|tres|cuatro")},
        {"<string/>", QString()},
        {"<html><body>Error</body></html>", std::nullopt},
        {"Service unavailable", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTranslateAnswer(c.Answer), c.Expected) << c.Answer.toStdString();
}

TEST_F(TranslateApi, NotConfiguredSendsNothing)
{
    TTranslateClient client;
    // With no address or key set, the client reports itself unconfigured and TranslateText returns
    // nullopt.
    EXPECT_FALSE(TTranslateClient::Configured());
    EXPECT_EQ(client.TranslateText(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
}

TEST_F(TranslateApi, RoundTripThroughALocalServer)
{
    THttpStub server([](const TStubRequest& request) -> std::optional<TStubAnswer> {
        const QByteArray& target = request.Target;
        const QString text = QueryValue(target, QStringLiteral("text"));
        if (text == QLatin1String("fail"))
            return TStubAnswer{500, "<string>oops</string>"};
        QString answer = text;
        answer.replace(QLatin1String("Hello"), QLatin1String("Hola"));
        // The answer is HTML-escaped so "&" in the text stays well-formed inside the XML reply the
        // parser reads.
        return TStubAnswer{200, "<string>" + answer.toHtmlEscaped().toUtf8() + "</string>"};
    });
    TranslatorSettings().Address = server.Address();
    TranslatorSettings().AppId = QStringLiteral("APPKEY");
    TTranslateClient client;

    EXPECT_EQ(client.TranslateText(QStringLiteral("Hello|world & more"), QStringLiteral("en"), QStringLiteral("es")),
              QStringLiteral("Hola|world & more"));
    ASSERT_EQ(server.Requests.size(), 1);
    const QByteArray& target = server.Requests.first().Target;
    EXPECT_TRUE(target.startsWith("/v2/Http.svc/Translate?appId=APPKEY&text=")) << target.toStdString();
    // The '|' in the input reaches the server as CR LF. The server's CR LF comes back as '|',
    // giving the round trip on the line above.
    EXPECT_EQ(QueryValue(target, QStringLiteral("text")), QStringLiteral("Hello\r\nworld & more"));
    EXPECT_EQ(QueryValue(target, QStringLiteral("from")), QStringLiteral("en"));
    EXPECT_EQ(QueryValue(target, QStringLiteral("to")), QStringLiteral("es"));

    // A 500 status yields nullopt even though its body would parse as a valid string.
    EXPECT_EQ(client.TranslateText(QStringLiteral("fail"), QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
}

TEST_F(TranslateApi, SilentServerTimesOutAndAbortStopsAtOnce)
{
    // Returning nullopt makes the stub never answer, so the only way out is the client's timeout
    // or Abort.
    THttpStub server([](const TStubRequest&) -> std::optional<TStubAnswer> { return std::nullopt; });
    TranslatorSettings().Address = server.Address();
    TranslatorSettings().TimeoutMs = 300;
    TTranslateClient client;
    EXPECT_EQ(client.TranslateText(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es")), std::nullopt);

    TranslatorSettings().TimeoutMs = 60000;
    // The abort can only run if events are processed while TranslateText waits. The 30 s bound
    // checked below is half the 60 s timeout, so a pass means Abort ended the wait, not the
    // timeout.
    QTimer::singleShot(100, &client, [&client] { client.Abort(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.TranslateText(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
    EXPECT_LT(clock.elapsed(), 30000);
    // After an abort the client must not stay busy, or later requests could not start.
    EXPECT_FALSE(client.Busy());
}

} // namespace

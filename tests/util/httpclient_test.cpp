#include "util/httpclient.h"

#include "testhttpserver.h"
#include "common/floodserver.h"
#include "common/tlsserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kCap = 1024;

THttpResult Get(THttpClient& client, const QString& address, THttpLimits limits = {5000, 500, kCap})
{
    THttpRequest request;
    request.Url = QUrl(address);
    request.Limits = limits;
    return THttpClient::Wait(client.Send(request), false);
}

TEST(HttpClient, EachAnswerEndsInItsOutcome)
{
    TTestServer server(kCap);
    THttpClient client;
    const struct {
        const char* Path;
        THttpOutcome Outcome;
        int Status;
        QByteArray Body;
    } cases[] = {
        {"/ok", THttpOutcome::Ok, 200, "h\xc3\xa9llo"},
        {"/empty", THttpOutcome::Ok, 204, ""},
        {"/missing", THttpOutcome::HttpError, 404, "not found"}, // an error page may say why
        {"/redirect", THttpOutcome::Redirected, 302, ""},       // not followed
        {"/big", THttpOutcome::TooLarge, 0, ""},                // announced over the cap
        {"/bigunsized", THttpOutcome::TooLarge, 0, ""},         // streamed past the cap
        {"/broken", THttpOutcome::NetworkError, 0, ""},         // closed before the announced length
        {"/silent", THttpOutcome::TimedOut, 0, ""},             // nothing read within the read time-out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const THttpResult result = Get(client, server.Url(c.Path));
        EXPECT_EQ(result.Outcome, c.Outcome) << result.Error.toStdString();
        if (c.Status) {
            EXPECT_EQ(result.Status, c.Status);
        }
        EXPECT_EQ(result.Body, c.Body);
        EXPECT_EQ(result.Error.isEmpty(), c.Outcome == THttpOutcome::Ok);
    }
}

TEST(HttpClient, AStreamedAnswerIsCutOffOnceItPassesTheCap)
{
    // A server that streams a chunked answer as fast as it can: the exchange ends soon after the cap
    // is passed, not once the server is done, however fast the bytes come.
    constexpr qint64 cap = 1024 * 1024;
    TFloodServer server(512 * cap);
    THttpClient client;
    const THttpResult result = Get(client, server.Address() + "/x", {60000, 60000, cap});
    EXPECT_EQ(result.Outcome, THttpOutcome::TooLarge) << result.Error.toStdString();
    EXPECT_TRUE(result.Body.isEmpty());
    EXPECT_LT(server.Sent(), 16 * cap);
}

TEST(HttpClient, OnlyHttpAndHttpsAddressesAreSent)
{
    THttpClient client;
    for (const char* address : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd", "http:///nohost"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(Get(client, QString::fromLatin1(address)).Outcome, THttpOutcome::BadAddress);
    }
}

TEST(HttpClient, TheDeadlineCutsADrippingServerAndAbortStopsAtOnce)
{
    TTestServer server(kCap);
    THttpClient client;
    QElapsedTimer clock;
    clock.start();
    // One byte every 100 ms never trips the read time-out; the deadline ends it.
    const THttpResult dripped = Get(client, server.Url("/drip"), {1000, 500, kCap});
    EXPECT_EQ(dripped.Outcome, THttpOutcome::TimedOut);
    EXPECT_TRUE(dripped.Body.isEmpty());
    EXPECT_LT(clock.elapsed(), 2900); // the whole drip takes 3 s

    THttpRequest request;
    request.Url = QUrl(server.Url("/silent"));
    THttpCall* call = client.Send(request);
    QSignalSpy finished(call, &THttpCall::Finished);
    QTimer::singleShot(100, call, [call] { call->Abort(); });
    const THttpResult aborted = THttpClient::Wait(call, true);
    EXPECT_EQ(aborted.Outcome, THttpOutcome::Cancelled);
    EXPECT_EQ(finished.size(), 1);

    // The client going away aborts what it still has in flight.
    auto* owner = new THttpClient;
    THttpCall* orphan = owner->Send(request);
    QSignalSpy orphaned(orphan, &THttpCall::Finished);
    delete owner;
    EXPECT_EQ(orphaned.size(), 1);
}

TEST(HttpClient, PostSendsTheBodyAndTheHeaders)
{
    TTestServer server(4096);
    THttpClient client;
    THttpRequest request;
    request.Url = QUrl(server.Url("/echo"));
    request.Post = true;
    request.Body = "<call>a &amp; b</call>";
    request.Headers = {{"Content-Type", "text/xml"}, {"SOAPAction", "\"x\""}};
    const THttpResult result = THttpClient::Wait(client.Send(request), false);
    ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
    EXPECT_TRUE(result.Body.startsWith("POST /echo HTTP/1.1\r\n"));
    EXPECT_TRUE(result.Body.contains("\r\nContent-Type: text/xml\r\n"));
    EXPECT_TRUE(result.Body.contains("\r\nSOAPAction: \"x\"\r\n"));
    EXPECT_TRUE(result.Body.endsWith("\r\n\r\n<call>a &amp; b</call>"));
}

TEST(HttpClient, AnUnverifiedCertificateIsRefused)
{
    if (!TSelfSignedServer::Supported())
        GTEST_SKIP() << "no TLS backend";
    TSelfSignedServer server;
    THttpClient client;
    // The refusal, not the read time-out, must end the exchange: the handshake gets all the time a
    // loaded machine or a sanitizer build needs.
    const THttpResult result = Get(client, server.Address() + "/x", {30000, 30000, kCap});
    EXPECT_EQ(result.Outcome, THttpOutcome::CertificateRefused) << result.Error.toStdString();
    EXPECT_TRUE(result.Body.isEmpty());
    EXPECT_EQ(server.Served, 0);
}

} // namespace

/*
 * Checks the download helpers against a local test server whose paths each act out one kind of
 * answer: success, error, redirect, oversize, broken, silent or dripping. The helpers read their
 * limits and probe target from the process-wide InternetSettings. The fixture therefore saves that
 * object, tightens it for each test and restores it afterwards. A separate test puts a recording
 * opener first on PATH to see how OpenURL passes an address.
 */
#include "util/inetutils.h"

#include "testhttpserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Body cap in bytes, shared by the settings and the test server so that the oversize paths cross
// it.
constexpr qint64 kCap = 1024;

class InetUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before any change, so TearDown can put back every field, including ones a test
        // alters such as DeadlineMs.
        Saved = InternetSettings();
        InternetSettings().MaxBodyBytes = kCap;
        // Keeps each /silent case to about half a second.
        InternetSettings().TransferTimeoutMs = 500;
        InternetSettings().ProbeHost = QStringLiteral("127.0.0.1");
        // The probe targets the fixture's own server, so IsInternetAlive can succeed without a
        // real network.
        InternetSettings().ProbePort = Server.Server.serverPort();
    }
    void TearDown() override { InternetSettings() = Saved; }

    TInternetSettings Saved;
    TTestServer Server{kCap};
};

TEST_F(InetUtils, BodyOnlyForACompleteSuccessfulTransfer)
{
    const struct {
        const char* Path;
        QString Text;
    } cases[] = {
        {"/ok", QStringLiteral("héllo")},
        {"/latin1", QStringLiteral("hé")},
        {"/empty", QString()},
        {"/missing", QString()},   // 404: an error page is not data
        {"/redirect", QString()},  // redirects are not followed
        {"/big", QString()},       // announced size over the cap
        {"/bigunsized", QString()}, // streamed past the cap
        {"/broken", QString()},    // the connection closed before the announced length
        {"/silent", QString()},    // times out
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetURLAsString(Server.Url(c.Path)), c.Text) << c.Path;
    // The header is checked on the last request the server saw, after the whole loop.
    EXPECT_TRUE(Server.LastRequest.contains("Content-Type: text/xml; charset=utf-8"));
}

TEST_F(InetUtils, ADrippingServerIsCutOffAtTheDeadline)
{
    // Only a whole-transfer deadline can stop the drip, because each byte arrives well within the
    // 500 ms transfer time-out.
    InternetSettings().DeadlineMs = 1000;
    EXPECT_TRUE(DownloadFileToStream(Server.Url("/drip")).isEmpty());
    EXPECT_TRUE(GetURLAsString(Server.Url("/drip")).isEmpty());
    // A normal download right after the cut-off shows the helper is still usable.
    EXPECT_EQ(DownloadFileToStream(Server.Url("/binary")), QByteArray::fromHex("1f8b0000"));
}

TEST_F(InetUtils, DownloadKeepsBytesAndFailsEmpty)
{
    EXPECT_EQ(DownloadFileToStream(Server.Url("/binary")), QByteArray::fromHex("1f8b0000"));
    for (const char* path : {"/missing", "/redirect", "/big", "/bigunsized", "/broken", "/silent"})
        EXPECT_TRUE(DownloadFileToStream(Server.Url(path)).isEmpty()) << path;
    EXPECT_TRUE(DownloadFileToStream(QStringLiteral("not a url")).isEmpty());
    EXPECT_TRUE(DownloadFileToStream(QString()).isEmpty());
}

TEST_F(InetUtils, ProbeConnectsToTheConfiguredHost)
{
    EXPECT_TRUE(IsInternetAlive());
    const quint16 port = Server.Server.serverPort();
    // Closing the listening server makes the same port refuse connections, so the probe fails.
    Server.Server.close();
    InternetSettings().ProbePort = port;
    EXPECT_FALSE(IsInternetAlive());
    // An empty probe host makes the check fail as well.
    InternetSettings().ProbeHost.clear();
    EXPECT_FALSE(IsInternetAlive());
}

TEST(InetOpenUrl, PassesTheAddressAsOneArgument)
{
    // A stand-in for the desktop's opener records the arguments it receives.
    QTemporaryDir dir;
    const QString log = dir.filePath("args.txt");
    const QString opener = dir.filePath("xdg-open");
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes the argument count and then each argument on its own line to a
        // temporary file, then renames it. The log therefore appears only when complete, and the
        // polling loop never reads half of it.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + log.toUtf8() + "\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Prepending puts the recording opener ahead of any real one, and PATH is put back right after
    // the call.
    qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
    // The address holds a space, a command substitution, quotes and shell separators, all of which
    // a shell would split or run.
    const QString address = QStringLiteral("http://127.0.0.1/a b?x=1&y=$(touch z);'q'");
    OpenURL(address);
    qputenv("PATH", oldPath);

    // The opener may finish after OpenURL returns, so the log is polled for up to ten seconds.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(log) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile result(log);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // A count of 1 followed by the address verbatim shows it arrived as one untouched argument.
    EXPECT_EQ(QString::fromUtf8(result.readAll()), "1\n" + address + "\n");
    // No file z shows that the $(touch z) in the address was never run.
    EXPECT_FALSE(QFile::exists(dir.filePath("z")));
}

} // namespace

#include "util/inetutils.h"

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

constexpr qint64 kCap = 1024;

// A small HTTP server on 127.0.0.1 that answers by the request path. It runs on the test's own
// thread: the helpers' local event loop serves it while they wait.
class TTestServer : public QObject {
public:
    TTestServer()
    {
        EXPECT_TRUE(Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }

    QString Url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(QLatin1String(path));
    }

    QByteArray LastRequest;
    QTcpServer Server;

private:
    static void Reply(QTcpSocket* socket, const QByteArray& head, const QByteArray& body, bool close = true)
    {
        socket->write(head + "\r\n" + body);
        if (close)
            socket->disconnectFromHost();
    }

    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = Pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        LastRequest = request;
        const QByteArray path = request.split(' ').value(1);
        const QByteArray big(kCap * 2, 'x');
        if (path == "/ok")
            Reply(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 6\r\n",
                  "h\xc3\xa9llo");
        else if (path == "/latin1")
            Reply(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=\"ISO-8859-1\"\r\nContent-Length: 2\r\n",
                  "h\xe9");
        else if (path == "/binary")
            Reply(socket, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", QByteArray::fromHex("1f8b0000"));
        else if (path == "/empty")
            Reply(socket, "HTTP/1.1 204 No Content\r\n", {});
        else if (path == "/redirect")
            Reply(socket, "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n", {});
        else if (path == "/big")
            Reply(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(big.size()) + "\r\n", big);
        else if (path == "/bigunsized")
            Reply(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n", big);
        else if (path == "/broken")
            Reply(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n", "only ten b");
        else if (path == "/silent")
            return; // never answers
        else if (path == "/drip") {
            // One byte every 100 ms: never idle long enough for the transfer time-out.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent = 0]() mutable {
                socket->write("x");
                if (++sent == 30)
                    timer->stop();
            });
            timer->start(100);
        }
        else
            Reply(socket, "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n", "not found");
    }

    QHash<QTcpSocket*, QByteArray> Pending;
};

class InetUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = InternetSettings();
        InternetSettings().MaxBodyBytes = kCap;
        InternetSettings().TransferTimeoutMs = 500;
        InternetSettings().ProbeHost = QStringLiteral("127.0.0.1");
        InternetSettings().ProbePort = Server.Server.serverPort();
    }
    void TearDown() override { InternetSettings() = Saved; }

    TInternetSettings Saved;
    TTestServer Server;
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
    EXPECT_TRUE(Server.LastRequest.contains("Content-Type: text/xml; charset=utf-8"));
}

TEST_F(InetUtils, ADrippingServerIsCutOffAtTheDeadline)
{
    InternetSettings().DeadlineMs = 1000;
    EXPECT_TRUE(DownloadFileToStream(Server.Url("/drip")).isEmpty());
    EXPECT_TRUE(GetURLAsString(Server.Url("/drip")).isEmpty());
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
    Server.Server.close();
    InternetSettings().ProbePort = port;
    EXPECT_FALSE(IsInternetAlive());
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
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + log.toUtf8() + "\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
    const QString address = QStringLiteral("http://127.0.0.1/a b?x=1&y=$(touch z);'q'");
    OpenURL(address);
    qputenv("PATH", oldPath);

    QDeadlineTimer deadline(10000);
    while (!QFile::exists(log) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile result(log);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), "1\n" + address + "\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("z")));
}

} // namespace

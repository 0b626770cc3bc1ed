#pragma once
// A small HTTP server on 127.0.0.1 for the HTTP tests.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

// Answers by the request path; "/echo" answers with the request it received. It runs on the test's own
// thread: the helpers' local event loop serves it while they wait.
class TTestServer : public QObject {
public:
    // cap: the size the "big" answers exceed twice.
    explicit TTestServer(qint64 cap) : Cap(cap)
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
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : request.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (request.size() < headerEnd + 4 + length)
            return;
        LastRequest = request;
        const QByteArray path = request.split(' ').value(1);
        const QByteArray big(Cap * 2, 'x');
        if (path == "/echo")
            Reply(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(request.size()) + "\r\n", request);
        else if (path == "/ok")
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
    qint64 Cap;
};


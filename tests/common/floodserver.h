#pragma once
// A misbehaving HTTP server on 127.0.0.1, in a thread of its own so it writes as fast as the
// connection takes the bytes: every request gets a chunked answer of Total bytes, which a client has
// to cut off by its size cap. Sent() says how much of the body went out before the client left.
#include <QAtomicInteger>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class TFloodServer : public QThread
{
public:
    explicit TFloodServer(qint64 total) : FTotal(total)
    {
        start();
        FListening.acquire();
    }
    ~TFloodServer() override
    {
        quit();
        wait();
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort.loadAcquire()); }
    qint64 Sent() const { return FSent.loadAcquire(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        FPort.storeRelease(server.serverPort());
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(&server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { Feed(socket); });
            }
        });
        FListening.release();
        exec();
    }

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (socket->property("answered").toBool() || !request.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
        Feed(socket);
    }
    // Keeps about a megabyte queued until the whole body is out.
    void Feed(QTcpSocket* socket)
    {
        static const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        qint64 sent = socket->property("sent").toLongLong();
        if (!socket->property("answered").toBool() || sent >= FTotal)
            return;
        while (socket->bytesToWrite() < 1024 * 1024 && sent < FTotal && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(chunk);
            sent += 64 * 1024;
            FSent.fetchAndAddRelease(64 * 1024);
        }
        socket->setProperty("sent", sent);
        if (sent >= FTotal)
            socket->write("0\r\n\r\n");
    }

    const qint64 FTotal;
    QAtomicInteger<quint16> FPort{0};
    QAtomicInteger<qint64> FSent{0};
    QSemaphore FListening;
};

#pragma once
// A one-file HTTP server on 127.0.0.1 for client tests: records each request's target and answers
// with what the test's handler returns (or nothing at all, to stand for a silent server).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>

struct TStubAnswer {
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "text/xml; charset=utf-8";
};

class THttpStub : public QObject
{
public:
    // handler: the request target ("/path?query") → an answer, or nothing to stay silent.
    explicit THttpStub(std::function<std::optional<TStubAnswer>(const QByteArray&)> handler)
        : FHandler(std::move(handler))
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }
    QList<QByteArray> Targets;

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        Targets.append(target);
        const std::optional<TStubAnswer> answer = FHandler(target);
        if (!answer)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer->Status) + " X\r\nContent-Type: " + answer->ContentType
            + "\r\nContent-Length: " + QByteArray::number(answer->Body.size()) + "\r\nConnection: close\r\n\r\n" + answer->Body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    std::function<std::optional<TStubAnswer>(const QByteArray&)> FHandler;
    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

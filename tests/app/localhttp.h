#pragma once
// A one-document HTTP server on 127.0.0.1 for the update check: answers every GET with the body set,
// or, when silent, accepts the connection and never answers.
#include <QTcpServer>
#include <QTcpSocket>

class TLocalHttp : public QTcpServer
{
public:
    QByteArray Body;
    QByteArray ContentType = "text/xml; charset=utf-8";
    int Status = 200;
    bool Silent = false;
    int Requests = 0;

    TLocalHttp()
    {
        // Port 0 lets the system pick a free port; Address() reads the chosen one back.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Data can arrive in pieces, so the request builds up in a socket property
                    // until the blank line that ends the headers shows up.
                    socket->setProperty("request", socket->property("request").toByteArray() + socket->readAll());
                    if (!socket->property("request").toByteArray().contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    // A request is counted even when Silent suppresses the reply.
                    ++Requests;
                    if (Silent)
                        return;
                    socket->write("HTTP/1.1 " + QByteArray::number(Status) + " X\r\nContent-Type: " + ContentType
                                  + "\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/knupdate.xml").arg(serverPort()); }
};

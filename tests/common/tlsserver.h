#pragma once
// An https server on 127.0.0.1 with a self-signed certificate, which a client must refuse: it answers
// "secret" to any request that gets through and counts them in Served.
#include "common/testenv.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

class TSelfSignedServer : public QSslServer
{
public:
    int Served = 0;

    TSelfSignedServer()
    {
        QFile certFile(TestDataPath(QStringLiteral("tls/selfsigned.crt"))), keyFile(TestDataPath(QStringLiteral("tls/selfsigned.key")));
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        setSslConfiguration(tls);
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    ++Served;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    static bool Supported() { return QSslSocket::supportsSsl(); }
    QString Address() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
};

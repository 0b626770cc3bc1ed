/*
 * Runs a loopback HTTP server on a port the system picks, so client tests can see each request
 * they send and control the reply. Bytes from each connection are buffered until the headers and
 * Content-Length body have arrived. The request is then appended to Requests and passed to the
 * handler. The handler's result decides what happens next: nullopt leaves the client waiting,
 * CloseWithoutAnswer aborts the socket, and anything else is written as a Connection: close
 * response. Requests are only seen while the Qt event loop runs.
 */
#pragma once
// A one-file HTTP server on 127.0.0.1 for client tests: records each request and answers with what
// the test's handler returns (or nothing at all, to stand for a silent server).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>

// Method and Target are the first two space-separated words of the request line; Body is exactly
// Content-Length bytes.
struct TStubRequest {
    QByteArray Method;
    QByteArray Target; // "/path?query"
    QByteArray Body;
};

struct TStubAnswer {
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "text/xml; charset=utf-8";
    bool CloseWithoutAnswer = false; // drop the connection instead of answering
};

class THttpStub : public QObject
{
public:
    using THandler = std::function<std::optional<TStubAnswer>(const TStubRequest&)>;
    // The while loop takes every pending connection per signal, and each socket gets its own
    // readyRead hook and buffer.
    explicit THttpStub(THandler handler) : FHandler(std::move(handler))
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }
    // Appended before the handler runs, so even requests left unanswered are recorded.
    QList<TStubRequest> Requests;

private:
    // With a header block ending at index 40 and Content-Length 5, the request is complete once
    // 40+4+5=49 bytes are buffered; earlier calls return and wait for more data.
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        // Header names match case-insensitively; 15 is the length of "content-length:", and a
        // missing or unparsable value leaves length 0.
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        TStubRequest request{requestLine.value(0), requestLine.value(1), buffer.mid(headerEnd + 4, length)};
        // Cleared so the next request on this socket starts from an empty buffer.
        buffer.clear();
        Requests.append(request);
        const std::optional<TStubAnswer> answer = FHandler(request);
        if (!answer)
            return;
        if (answer->CloseWithoutAnswer) {
            socket->abort();
            return;
        }
        // The status text after the code is a fixed word, and Content-Length is taken from the
        // body actually sent.
        socket->write("HTTP/1.1 " + QByteArray::number(answer->Status) + " X\r\nContent-Type: " + answer->ContentType
                      + "\r\nContent-Length: " + QByteArray::number(answer->Body.size())
                      + "\r\nConnection: close\r\n\r\n" + answer->Body);
        socket->disconnectFromHost();
    }

    THandler FHandler;
    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

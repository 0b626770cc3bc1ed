#include "util/inetutils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

TInternetSettings& InternetSettings()
{
    static TInternetSettings settings;
    return settings;
}

void OpenURL(const QString& address)
{
#ifdef Q_OS_MACOS
    const QString opener = QStringLiteral("open");
#else
    const QString opener = QStringLiteral("xdg-open");
#endif
    QProcess::startDetached(opener, {address});
}

bool IsInternetAlive()
{
    const TInternetSettings& settings = InternetSettings();
    if (settings.ProbeHost.isEmpty())
        return false;
    QTcpSocket socket;
    socket.connectToHost(settings.ProbeHost, settings.ProbePort);
    const bool connected = socket.waitForConnected(settings.ProbeTimeoutMs);
    socket.abort();
    return connected;
}

namespace {

struct THttpResult {
    bool Ok = false;
    QByteArray Body;
    QByteArray ContentType;
};

// One GET, run to its end in a local event loop that leaves user input queued, so the user
// cannot start other actions while the caller waits.
THttpResult HttpGet(const QString& address, bool asXmlText)
{
    THttpResult result;
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return result;
    const TInternetSettings& settings = InternetSettings();

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(settings.TransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Cuewright/%1").arg(QCoreApplication::applicationVersion()));
    if (asXmlText) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
        request.setRawHeader("Content-Encoding", "utf-8");
    }

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    bool overCap = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > settings.MaxBodyBytes) {
            overCap = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (overCap)
            return;
        result.Body += reply->readAll();
        if (result.Body.size() > settings.MaxBodyBytes) {
            overCap = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out restarts with every byte: a server dripping bytes is cut off here.
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        late = true;
        reply->abort();
    });
    deadline.start(settings.DeadlineMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!overCap && reply->isOpen())
        result.Body += reply->readAll();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    deadline.stop();
    result.Ok = !overCap && !late && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299
        && result.Body.size() <= settings.MaxBodyBytes;
    result.ContentType = reply->rawHeader("Content-Type");
    delete reply;
    if (!result.Ok)
        result.Body.clear();
    return result;
}

QByteArray CharsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            QByteArray charset = item.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
            return charset;
        }
    }
    return {};
}

} // namespace

QString GetURLAsString(const QString& address)
{
    const THttpResult result = HttpGet(address, true);
    if (!result.Ok)
        return {};
    const QByteArray charset = CharsetOf(result.ContentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(result.Body);
    }
    return QString::fromUtf8(result.Body);
}

QByteArray DownloadFileToStream(const QString& address)
{
    return HttpGet(address, false).Body;
}

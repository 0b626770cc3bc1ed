/*
 * Holds the internet settings and builds blocking helpers on THttpClient: a reachability probe, a
 * GET as text and a GET as bytes. HttpGet applies the settings' limits and a User-Agent header and
 * waits for the call with user input held back. It clears the body on any failure, so callers need
 * only test for empty. GetURLAsString decodes with the charset named in the Content-Type and falls
 * back to UTF-8.
 */
#include "util/inetutils.h"

#include "util/httpclient.h"
#include "util/netbackend.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringDecoder>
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
    // The opener runs detached, so the call returns at once.
    QProcess::startDetached(opener, {address});
}

bool IsInternetAlive()
{
    const TInternetSettings& settings = InternetSettings();
    // An empty probe host turns the check off: it reports offline without loading the network
    // library.
    if (settings.ProbeHost.isEmpty())
        return false;
    TNetBackend* backend = NetBackend();
    return backend && backend->Connects(settings.ProbeHost, settings.ProbePort, settings.ProbeTimeoutMs);
}

namespace {

// One GET waited for with user input held back, so the user cannot start other actions meanwhile.
THttpResult HttpGet(const QString& address, bool asXmlText)
{
    const TInternetSettings& settings = InternetSettings();
    THttpRequest request;
    request.Url = QUrl(address);
    request.Limits = {settings.DeadlineMs, settings.TransferTimeoutMs, settings.MaxBodyBytes};
    request.Headers = {{"User-Agent", QStringLiteral("Cuewright/%1").arg(QCoreApplication::applicationVersion()).toUtf8()}};
    if (asXmlText)
        request.Headers += {{"Content-Type", "text/xml; charset=utf-8"}, {"Content-Encoding", "utf-8"}};
    THttpClient client;
    // The client lives only for this call. Wait returns after Finished, so when the client's
    // destructor aborts the call, Abort returns at once.
    THttpResult result = THttpClient::Wait(client.Send(request), false);
    if (!result.Ok())
        result.Body.clear();
    return result;
}

QByteArray CharsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        // The parameter name is compared without regard to case, so "Charset=" also matches;
        // mid(8) skips the eight characters of "charset=".
        if (item.toLower().startsWith("charset=")) {
            QByteArray charset = item.mid(8).trimmed();
            // A quoted value such as "\"utf-8\"" loses its quotes; the size check keeps a lone '"'
            // from being cut.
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
    if (!result.Ok())
        return {};
    const QByteArray charset = CharsetOf(result.ContentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // An unknown charset name gives an invalid decoder, and the body then falls through to
        // UTF-8.
        if (decoder.isValid())
            return decoder.decode(result.Body);
    }
    return QString::fromUtf8(result.Body);
}

QByteArray DownloadFileToStream(const QString& address)
{
    // HttpGet has already cleared the body on failure, so an empty array means either a failure or
    // an empty answer.
    return HttpGet(address, false).Body;
}

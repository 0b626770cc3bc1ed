#include "util/httpclient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Qt's network thread hands a reply's data over without limit and signals readyRead only once the
// window's thread has caught up with it, so a fast server could fill the memory before the size cap
// is looked at. A read buffer makes the network thread wait until each piece has been read; it
// binds only once the connection exists, hence set again when it starts and when the request is sent.
constexpr qint64 ReadBufferBytes = 256 * 1024;

}  // namespace

THttpCall::THttpCall(QNetworkReply* reply, const THttpLimits& limits, QObject* parent)
    : QObject(parent), FReply(reply), FLimits(limits), FDeadline(new QTimer(this)), FReadTimer(new QTimer(this))
{
    FDeadline->setSingleShot(true);
    FReadTimer->setSingleShot(true);
    connect(FDeadline, &QTimer::timeout, this, [this] {
        Finish(THttpOutcome::TimedOut, QStringLiteral("no complete answer within %1 seconds").arg(FLimits.DeadlineMs / 1000.0));
    });
    connect(FReadTimer, &QTimer::timeout, this, [this] {
        Finish(THttpOutcome::TimedOut, QStringLiteral("nothing received for %1 seconds").arg(FLimits.ReadTimeoutMs / 1000.0));
    });
    if (!reply)
        return;
    FDeadline->start(FLimits.DeadlineMs);
    FReadTimer->start(FLimits.ReadTimeoutMs);
    const auto tooLarge = [this] {
        Finish(THttpOutcome::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(FLimits.MaxBytes));
    };
    const auto throttle = [this] {
        if (FReply)
            FReply->setReadBufferSize(ReadBufferBytes);
    };
    throttle();
    connect(reply, &QNetworkReply::socketStartedConnecting, this, throttle);
    connect(reply, &QNetworkReply::requestSent, this, throttle);
    connect(reply, &QNetworkReply::uploadProgress, this, [this] { FReadTimer->start(FLimits.ReadTimeoutMs); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, tooLarge] {
        FReadTimer->start(FLimits.ReadTimeoutMs);
        const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > FLimits.MaxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, tooLarge] {
        FReadTimer->start(FLimits.ReadTimeoutMs);
        if (FResult.Body.size() + FReply->bytesAvailable() > FLimits.MaxBytes)
            return tooLarge();
        FResult.Body += FReply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, &THttpCall::ReplyFinished);
}

void THttpCall::Abort()
{
    Finish(THttpOutcome::Cancelled, QStringLiteral("cancelled"));
}

void THttpCall::ReplyFinished()
{
    if (FDone || !FReply)
        return;
    FResult.Body += FReply->readAll();
    if (FResult.Body.size() > FLimits.MaxBytes)
        return Finish(THttpOutcome::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(FLimits.MaxBytes));
    FResult.Status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    FResult.ContentType = FReply->rawHeader("Content-Type");
    const int status = FResult.Status;
    if (status >= 300 && status <= 399)
        return Finish(THttpOutcome::Redirected, QStringLiteral("HTTP %1: redirected to %2 (not followed)")
                                                     .arg(status)
                                                     .arg(QString::fromUtf8(FReply->rawHeader("Location"))));
    if (status >= 400 || (status != 0 && status < 200))
        return Finish(THttpOutcome::HttpError, QStringLiteral("HTTP %1").arg(status));
    if (FReply->error() == QNetworkReply::SslHandshakeFailedError)
        return Finish(THttpOutcome::CertificateRefused, FReply->errorString());
    if (FReply->error() != QNetworkReply::NoError || status == 0)
        return Finish(THttpOutcome::NetworkError, FReply->errorString());
    Finish(THttpOutcome::Ok, QString());
}

void THttpCall::Finish(THttpOutcome outcome, const QString& error)
{
    if (FDone)
        return;
    FDone = true;
    FDeadline->stop();
    FReadTimer->stop();
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
    FResult.Outcome = outcome;
    FResult.Error = error;
    if (outcome != THttpOutcome::Ok && outcome != THttpOutcome::HttpError)
        FResult.Body.clear();
    emit Finished();
    deleteLater();
}

THttpClient::THttpClient(QObject* parent) : QObject(parent), FManager(new QNetworkAccessManager(this))
{
}

THttpClient::~THttpClient()
{
    AbortAll();
}

bool THttpClient::IsHttpAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool THttpClient::SendsInClear(const QUrl& url)
{
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return !(url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
}

THttpCall* THttpClient::Send(const THttpRequest& request)
{
    FCalls.removeAll(nullptr);
    QNetworkReply* reply = nullptr;
    if (IsHttpAddress(request.Url)) {
        QNetworkRequest r(request.Url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : request.Headers)
            r.setRawHeader(name, value);
        reply = request.Post ? FManager->post(r, request.Body) : FManager->get(r);
    }
    auto* call = new THttpCall(reply, request.Limits, this);
    FCalls.append(call);
    if (!reply) {
        const QString address = request.Url.toString(QUrl::RemoveUserInfo);
        QTimer::singleShot(0, call, [call, address] {
            call->Finish(THttpOutcome::BadAddress, QStringLiteral("not an http or https address: \"%1\"").arg(address));
        });
    }
    return call;
}

void THttpClient::AbortAll()
{
    const QList<QPointer<THttpCall>> calls = std::exchange(FCalls, {});
    for (const QPointer<THttpCall>& call : calls)
        if (call)
            call->Abort();
}

THttpResult THttpClient::Wait(THttpCall* call, bool userInput)
{
    if (call->Done())
        return call->Result();
    THttpResult result;
    QEventLoop loop;
    connect(call, &THttpCall::Finished, &loop, [&] {
        result = call->Result();
        loop.quit();
    });
    loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return result;
}

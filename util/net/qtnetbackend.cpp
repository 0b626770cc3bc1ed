// libcuewright-net: the HTTP exchanges and the reachability probe on Qt Network. Every exchange has a
// deadline, a time-out between two reads and a cap on the answer's size; redirects are not followed
// and TLS certificates are verified.
#include "util/netbackend.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Qt's network thread hands a reply's data over without limit and signals readyRead only once the
// window's thread has caught up with it, so a fast server could fill the memory before the size cap
// is looked at. A read buffer makes the network thread wait until each piece has been read; it
// binds only once the connection exists, hence set again when it starts and when the request is sent.
constexpr qint64 ReadBufferBytes = 256 * 1024;

// Each exchange owns its reply until Finish. The deadline, the read timer, the size checks, Abort
// and the reply's own end all lead to Finish, which runs once, releases the reply and passes
// FResult to OnDone. The body builds up in FResult as pieces arrive.
class TQtExchange : public QObject, public TNetExchange
{
public:
    TQtExchange(QNetworkReply* reply, const THttpLimits& limits)
        : FReply(reply), FLimits(limits), FDeadline(new QTimer(this)), FReadTimer(new QTimer(this))
    {
        // Both timers start at construction. The deadline runs for the whole exchange, while the
        // read timer is restarted by every sign of progress below.
        FDeadline->setSingleShot(true);
        FReadTimer->setSingleShot(true);
        // The connections use this as their context, so they end when the exchange is deleted and
        // no lambda can reach its freed timers.
        connect(FDeadline, &QTimer::timeout, this, [this] {
            Finish(THttpOutcome::TimedOut, QStringLiteral("no complete answer within %1 seconds").arg(FLimits.DeadlineMs / 1000.0));
        });
        connect(FReadTimer, &QTimer::timeout, this, [this] {
            Finish(THttpOutcome::TimedOut, QStringLiteral("nothing received for %1 seconds").arg(FLimits.ReadTimeoutMs / 1000.0));
        });
        FDeadline->start(FLimits.DeadlineMs);
        FReadTimer->start(FLimits.ReadTimeoutMs);
        const auto throttle = [this] {
            // FReply is a QPointer, so the throttle does nothing once Finish or the reply's
            // deletion has cleared it.
            if (FReply)
                FReply->setReadBufferSize(ReadBufferBytes);
        };
        throttle();
        connect(reply, &QNetworkReply::socketStartedConnecting, this, throttle);
        connect(reply, &QNetworkReply::requestSent, this, throttle);
        // Upload progress counts as activity, so a long request body that is still being sent is
        // not taken for silence.
        connect(reply, &QNetworkReply::uploadProgress, this, [this] { FReadTimer->start(FLimits.ReadTimeoutMs); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            FReadTimer->start(FLimits.ReadTimeoutMs);
            // The headers have arrived: a declared length beyond the cap ends the exchange before
            // any body is read, as with MaxBytes 1000000 and Content-Length 2000000.
            const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > FLimits.MaxBytes)
                TooLarge();
        });
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            FReadTimer->start(FLimits.ReadTimeoutMs);
            // Checked before reading, so the body never exceeds the cap: with 900 bytes held, 200
            // available and MaxBytes 1000, the sum of 1100 is over and nothing is appended.
            if (FResult.Body.size() + FReply->bytesAvailable() > FLimits.MaxBytes)
                return TooLarge();
            FResult.Body += FReply->readAll();
        });
        connect(reply, &QNetworkReply::finished, this, &TQtExchange::ReplyFinished);
    }
    // Deleted before Finish ran: the reply is disconnected first so its abort signals nothing
    // back, then aborted and deleted later. OnDone is not called on this path.
    ~TQtExchange() override
    {
        if (FReply) {
            FReply->disconnect(this);
            FReply->abort();
            FReply->deleteLater();
        }
    }

    // Once Finish has run this does nothing, since FDone is already set.
    void Abort() override { Finish(THttpOutcome::Cancelled, QStringLiteral("cancelled")); }

private:
    void TooLarge() { Finish(THttpOutcome::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(FLimits.MaxBytes)); }

    void ReplyFinished()
    {
        // A timer, a size check or Abort may have finished the exchange first.
        if (FDone || !FReply)
            return;
        // The last readAll takes bytes no readyRead delivered, so the cap is checked once more on
        // the whole body.
        FResult.Body += FReply->readAll();
        if (FResult.Body.size() > FLimits.MaxBytes)
            return TooLarge();
        FResult.Status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        FResult.ContentType = FReply->rawHeader("Content-Type");
        // Checked in this order: a redirect first, since ManualRedirectPolicy hands a 3xx back as
        // it is; then HTTP errors, whose body is kept; then a refused certificate; then any other
        // error, or status 0, which means no HTTP answer came. A 404 gives HttpError with "HTTP
        // 404".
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

    void Finish(THttpOutcome outcome, const QString& error)
    {
        // Runs once: whatever comes first decides the outcome, and later calls return here.
        if (FDone)
            return;
        FDone = true;
        FDeadline->stop();
        FReadTimer->stop();
        if (FReply) {
            // Disconnected before the abort, so the finished signal that abort raises cannot
            // re-enter ReplyFinished. The reply is deleted later because this may be running
            // inside one of its own signals.
            FReply->disconnect(this);
            FReply->abort();
            FReply->deleteLater();
            FReply = nullptr;
        }
        FResult.Outcome = outcome;
        FResult.Error = error;
        // Only Ok and HttpError keep the body; any other outcome drops partial or oversized data.
        if (outcome != THttpOutcome::Ok && outcome != THttpOutcome::HttpError)
            FResult.Body.clear();
        // Called last, once the reply is released and the timers are stopped.
        if (OnDone)
            OnDone(FResult);
    }

    // Becomes null if the reply is deleted elsewhere, which is why every use checks it.
    QPointer<QNetworkReply> FReply;
    THttpLimits FLimits;
    THttpResult FResult;
    // Children of this exchange, deleted with it.
    QTimer* FDeadline;
    QTimer* FReadTimer;
    bool FDone = false;
};

// All exchanges of one backend share its QNetworkAccessManager.
class TQtNetBackend : public TNetBackend
{
public:
    TNetExchange* Send(const THttpRequest& request) override
    {
        QNetworkRequest r(request.Url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : request.Headers)
            r.setRawHeader(name, value);
        QNetworkReply* reply = request.Post ? FManager.post(r, request.Body) : FManager.get(r);
        // The caller sets OnDone after Send returns. The reply's signals are delivered from the
        // event loop, so none of them arrives before then.
        return new TQtExchange(reply, request.Limits);
    }

    bool Connects(const QString& host, quint16 port, int timeoutMs) override
    {
        // Blocks the calling thread for up to timeoutMs, host-name lookup included. A refusal or
        // the time-out gives false, and the socket is closed either way.
        QTcpSocket socket;
        socket.connectToHost(host, port);
        const bool connected = socket.waitForConnected(timeoutMs);
        socket.abort();
        return connected;
    }

    bool IsLoopback(const QString& host) override
    {
        const QHostAddress address(host);
        return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    }

private:
    QNetworkAccessManager FManager;
};

}  // namespace

// Unmangled and exported, so the loader can resolve it by the name in NetBackendEntry. Each call
// makes a new backend that the caller owns.
extern "C" __attribute__((visibility("default"))) TNetBackend* CreateNetBackend()
{
    return new TQtNetBackend;
}

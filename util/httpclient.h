#pragma once
// The program's one HTTP client. Every exchange has a deadline, a time-out between two reads and a
// cap on the answer's size; redirects are not followed, only http and https are spoken, and TLS
// certificates are verified. Services build their request and read their protocol from the result.
// The exchanges themselves run in the network library (util/netbackend.h), loaded at the first one.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <utility>

class TNetExchange;

struct THttpLimits {
    int DeadlineMs = 30000;           // the whole exchange, however the bytes come
    int ReadTimeoutMs = 30000;        // between two reads
    qint64 MaxBytes = 10 * 1024 * 1024;
};

struct THttpRequest {
    QUrl Url;
    bool Post = false;
    QByteArray Body;                  // sent with a POST
    QList<std::pair<QByteArray, QByteArray>> Headers;
    THttpLimits Limits;
};

enum class THttpOutcome { Ok, BadAddress, Cancelled, TimedOut, TooLarge, Redirected, HttpError, CertificateRefused, NetworkError };

struct THttpResult {
    THttpOutcome Outcome = THttpOutcome::NetworkError;
    int Status = 0;                   // the HTTP status, 0 when none came
    QByteArray Body;                  // the answer; kept for an HTTP error status too (it may say why)
    QByteArray ContentType;
    QString Error;                    // what failed, in words; empty when Ok
    bool Ok() const { return Outcome == THttpOutcome::Ok; }
};

// One exchange in flight. Finished is emitted exactly once, also after Abort and on every failure,
// always after the call that started it has returned; the call deletes itself afterwards.
class THttpCall : public QObject
{
    Q_OBJECT
public:
    const THttpResult& Result() const { return FResult; }
    bool Done() const { return FDone; }
    // Stops the exchange; Finished follows with the outcome Cancelled.
    void Abort();

signals:
    void Finished();

private:
    friend class THttpClient;
    THttpCall(TNetExchange* exchange, QObject* parent);
    ~THttpCall() override;
    void Finish(const THttpResult& result);

    std::unique_ptr<TNetExchange> FExchange;
    THttpResult FResult;
    bool FDone = false;
};

class THttpClient : public QObject
{
    Q_OBJECT
public:
    explicit THttpClient(QObject* parent = nullptr);
    ~THttpClient() override;

    // Starts the exchange; never null. A bad address reports BadAddress asynchronously.
    THttpCall* Send(const THttpRequest& request);
    // Aborts every exchange still in flight.
    void AbortAll();

    // Runs an event loop until the call has finished and returns its result. The window keeps
    // painting; with userInput false, clicks and keys wait until the call has finished.
    static THttpResult Wait(THttpCall* call, bool userInput);

    static bool IsHttpAddress(const QUrl& url);
    // True when what goes to the address travels in clear over the network: plain http to a host
    // that is not this machine.
    static bool SendsInClear(const QUrl& url);

private:
    QList<QPointer<THttpCall>> FCalls;
};

/*
 * Loads the network library once and wraps its exchanges in THttpCall objects that THttpClient
 * hands out. NetBackend resolves the library's entry point on first use and caches either the
 * backend or the failure text for all later calls. Send returns a call in every case. With a
 * backend, the call wraps the backend's exchange, whose OnDone finishes it; without one, a
 * zero-time timer finishes it with the refusal. Finish records the result once, emits Finished and
 * schedules deletion, and the client keeps QPointers so deleted calls drop out.
 */
#include "util/httpclient.h"

#include "util/folders.h"
#include "util/netbackend.h"

#include <QEventLoop>
#include <QLibrary>
#include <QTimer>

namespace {

QString& NetLibraryFolder()
{
    static QString folder;
    return folder;
}

}  // namespace

void SetNetLibraryFolder(const QString& folder)
{
    NetLibraryFolder() = folder;
}

TNetBackend* NetBackend(QString* why)
{
    // The three statics are set on the first call only. A failed load is not tried again, and
    // later calls get the same null backend and failure text.
    static TNetBackend* backend = nullptr;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // SetNetLibraryFolder takes effect only before the first NetBackend call, since the folder
        // is read once.
        const QString folder = NetLibraryFolder().isEmpty() ? CCORFolder() : NetLibraryFolder();
        // Never unloaded: the backend and Qt Network stay for the life of the program.
        QLibrary library(folder + QLatin1Char('/') + QLatin1String(NetBackendLibrary));
        // A missing library and a missing entry point both land in the else branch, with
        // QLibrary's error text.
        if (const auto create = reinterpret_cast<TCreateNetBackend>(library.resolve(NetBackendEntry)))
            backend = create();
        else
            failure = QStringLiteral("the network library could not be loaded (%1)").arg(library.errorString());
    }
    if (!backend && why)
        *why = failure;
    return backend;
}

THttpCall::THttpCall(TNetExchange* exchange, QObject* parent) : QObject(parent), FExchange(exchange)
{
    if (FExchange)
        FExchange->OnDone = [this](const THttpResult& result) { Finish(result); };
}

THttpCall::~THttpCall() = default;

void THttpCall::Abort()
{
    if (FDone)
        return;
    // With an exchange, the outcome comes back from the backend through OnDone; only a call
    // without one, a refused Send, builds its Cancelled result here.
    if (FExchange)
        return FExchange->Abort();
    THttpResult cancelled;
    cancelled.Outcome = THttpOutcome::Cancelled;
    cancelled.Error = QStringLiteral("cancelled");
    Finish(cancelled);
}

void THttpCall::Finish(const THttpResult& result)
{
    // FDone turns a second report into a no-op, for example the refusal timer firing after Abort,
    // so Finished fires at most once.
    if (FDone)
        return;
    FDone = true;
    FResult = result;
    emit Finished();
    // deleteLater lets slots connected to Finished still read Result before the object goes.
    deleteLater();
}

THttpClient::THttpClient(QObject* parent) : QObject(parent)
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
    // Without the network library nothing can be sent at all.
    TNetBackend* backend = NetBackend();
    return backend && !backend->IsLoopback(url.host());
}

THttpCall* THttpClient::Send(const THttpRequest& request)
{
    // Drops pointers to calls already deleted, so the list does not grow with finished calls.
    FCalls.removeAll(nullptr);
    THttpResult refused;
    TNetBackend* backend = nullptr;
    if (!IsHttpAddress(request.Url)) {
        refused.Outcome = THttpOutcome::BadAddress;
        refused.Error = QStringLiteral("not an http or https address: \"%1\"").arg(request.Url.toString(QUrl::RemoveUserInfo));
    } else {
        backend = NetBackend(&refused.Error);
    }
    auto* call = new THttpCall(backend ? backend->Send(request) : nullptr, this);
    FCalls.append(call);
    // Reported once Send has returned, as every outcome is.
    if (!backend)
        QTimer::singleShot(0, call, [call, refused] { call->Finish(refused); });
    return call;
}

void THttpClient::AbortAll()
{
    // The list is swapped out before aborting, so the list being walked does not change while
    // calls report.
    const QList<QPointer<THttpCall>> calls = std::exchange(FCalls, {});
    for (const QPointer<THttpCall>& call : calls)
        if (call)
            call->Abort();
}

THttpResult THttpClient::Wait(THttpCall* call, bool userInput)
{
    // A finished call never emits again, so its result is returned without entering the loop.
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

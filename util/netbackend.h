#pragma once
// Qt Network, with the proxy and Kerberos libraries behind it, lives in a library of its own
// (libcuewright-net, beside the engine library), loaded at the first exchange: a start that sends
// nothing loads none of it. This is the library's side of the HTTP client and of the reachability
// probe; the program reaches it only through THttpClient and the internet helpers.
#include "util/httpclient.h"

#include <QString>
#include <functional>

// One exchange, started by TNetBackend::Send with the request's limits.
class TNetExchange
{
public:
    virtual ~TNetExchange() = default;
    // Ends the exchange at once with the outcome Cancelled; OnDone is called before Abort returns.
    virtual void Abort() = 0;

    // Called exactly once: from the event loop, or from within Abort; never from within Send.
    std::function<void(const THttpResult&)> OnDone;
};

class TNetBackend
{
public:
    virtual ~TNetBackend() = default;
    // Starts an exchange for an http or https address; the caller owns the result.
    virtual TNetExchange* Send(const THttpRequest& request) = 0;
    // Whether a TCP connection to the host opens within the time.
    virtual bool Connects(const QString& host, quint16 port, int timeoutMs) = 0;
    // Whether the host names this machine (localhost, or a loopback address).
    virtual bool IsLoopback(const QString& host) = 0;
};

// The library's one entry point: the backend, owned by the caller.
using TCreateNetBackend = TNetBackend* (*)();
inline constexpr char NetBackendEntry[] = "CreateNetBackend";
inline constexpr char NetBackendLibrary[] = "libcuewright-net.so";

// The backend, loaded at the first call and kept for the life of the program; null when the library
// cannot be loaded, with *why saying why.
TNetBackend* NetBackend(QString* why = nullptr);
// The folder the library is loaded from (the engine's); by default the engine folder of the data
// folders. Takes effect before the first load only.
void SetNetLibraryFolder(const QString& folder);

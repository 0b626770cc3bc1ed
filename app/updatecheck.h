#pragma once
// The update check: fetches the update document (an address set by the user; none by default) in
// the background and compares the versions it announces with the program's and the engine's.
#include <QObject>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "util/httpclient.h"

struct TUpdateInfo
{
    bool NewVersion = false;
    QString Changes;          // "Cuewright v6.02 " CR LF CR LF and the document's list of changes
    bool NewEngine = false;
    QString EngineChanges;
};

// Reads an update document. engineVersion is the loaded engine's module version, or -1 without an
// engine. A document that is not well-formed XML, or a version that is not a decimal integer,
// announces nothing; the reason goes to `problem`.
TUpdateInfo ReadUpdateDocument(const QByteArray& document, int32_t programVersion, int32_t engineVersion,
                               QString* problem = nullptr);

// True for an http or https address with a host: the only ones the check sends a request to.
bool IsUpdateAddress(const QString& address);

Q_DECLARE_METATYPE(TUpdateInfo)

class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 10000;
    static constexpr qint64 MaxDocumentBytes = 1024 * 1024;

    explicit TUpdateCheck(QObject* parent = nullptr);
    ~TUpdateCheck() override;

    // Sends the request and returns at once; Finished follows, also on any failure (then with no
    // update, and the failure logged). False when the address is empty or not http/https: nothing
    // is sent and Finished does not follow.
    bool Start(const QString& address, int32_t engineVersion, int timeoutMs = DefaultTimeoutMs);
    bool Running() const { return FCall != nullptr; }

signals:
    void Finished(const TUpdateInfo& info);

private:
    void ReplyFinished();
    void Fail(const QString& why);

    THttpClient* FHttp;
    QPointer<THttpCall> FCall;
    QString FAddress;
    int32_t FEngineVersion = -1;
};

#pragma once
// Machine translation through the translator web service: one request per text, the answer's root
// element holding the translation.
#include <QObject>
#include <optional>
#include <QString>
#include <array>

#include <QPointer>

#include "util/httpclient.h"

// The service's 35 languages, code and display name index for index.
extern const std::array<const char*, 35> MsLangCodes;
extern const std::array<const char*, 35> MsLangNames;

// Where the service is: an empty address means not configured, and nothing is sent.
struct TTranslatorSettings {
    QString Address;                                                       // e.g. "http://host" (no path)
    QString AppId = QStringLiteral("E19A0B6D52F4C8A37D0E6B15F92C4A80D3B7E61F"); // sent as appId, never logged
    int TimeoutMs = 30000;                                                 // whole request, not per byte
    qint64 MaxAnswerBytes = 1024 * 1024;
};
TTranslatorSettings& TranslatorSettings();

// The request address, each value percent-encoded on its own so no text can add or change a key.
QString TranslateRequestURL(const QString& address, const QString& appId, const QString& text, const QString& from,
                            const QString& to);
// The translation held by an answer, line ends as "|"; nothing when the answer is not one XML
// element holding text.
std::optional<QString> ParseTranslateAnswer(const QByteArray& answer);

// Why a translation failed: the exchange's outcome, its HTTP status, and the HTTP client's own words
// for it (for a redirect, where to). Outcome Ok: an answer came, but it holds no translation.
struct TTranslateFailure {
    THttpOutcome Outcome = THttpOutcome::Ok;
    int Status = 0;
    QString Detail;
};

// One request in flight at a time, asynchronous so the caller can abort it.
class TTranslateClient : public QObject
{
    Q_OBJECT
public:
    explicit TTranslateClient(QObject* parent = nullptr);
    ~TTranslateClient() override;

    static bool Configured() { return !TranslatorSettings().Address.trimmed().isEmpty(); }
    // Sends text (lines separated by "|") from one service code to another; Finished follows.
    void Start(const QString& text, const QString& from, const QString& to);
    // Stops the request in flight; Finished reports it as failed.
    void Abort();
    bool Busy() const { return FCall != nullptr; }

    // Waits for one translation in a local event loop; nothing on any failure or abort.
    std::optional<QString> TranslateText(const QString& text, const QString& from, const QString& to);
    // What went wrong with the latest request that failed.
    const TTranslateFailure& LastFailure() const { return FFailure; }

signals:
    // ok false: no answer, an error status, a time-out, an abort or an answer that is no translation.
    void Finished(bool ok, const QString& translation);

private:
    void Done();

    THttpClient* FHttp;
    QPointer<THttpCall> FCall;
    TTranslateFailure FFailure;
};

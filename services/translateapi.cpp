#include "services/translateapi.h"

#include "util/httpclient.h"

#include <QEventLoop>
#include <QUrl>

#include <pugixml.hpp>

const std::array<const char*, 35> MsLangCodes = {
    "ar", "bg", "zh-CHS", "zh-CHT", "cs", "da", "nl", "en", "et", "fi", "fr", "de", "el", "ht", "he", "hu", "id", "it",
    "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};

const std::array<const char*, 35> MsLangNames = {
    "Arabic", "Bulgarian", "Chinese Simplified", "Chinese Traditional", "Czech", "Danish", "Dutch", "English",
    "Estonian", "Finnish", "French", "German", "Greek", "Haitian Creole", "Hebrew", "Hungarian", "Indonesian",
    "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian",
    "Russian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese"};

TTranslatorSettings& TranslatorSettings()
{
    static TTranslatorSettings settings;
    return settings;
}

QString TranslateRequestURL(const QString& address, const QString& appId, const QString& text, const QString& from,
                            const QString& to)
{
    QString base = address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const auto enc = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return base + QStringLiteral("/v2/Http.svc/Translate?appId=%1&text=%2&from=%3&to=%4")
                      .arg(enc(appId), enc(text), enc(from), enc(to));
}

std::optional<QString> ParseTranslateAnswer(const QByteArray& answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    pugi::xml_document doc;
    if (!doc.load_buffer(answer.constData(), static_cast<size_t>(answer.size()), pugi::parse_default, pugi::encoding_auto))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return std::nullopt;
    // The root holds one text (or nothing, for an empty translation), never child elements.
    for (const pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element)
            return std::nullopt;
    QString text = QString::fromUtf8(root.text().get());
    text.replace(QLatin1String("\r\n"), QLatin1String("|"));
    text.replace(QLatin1Char('\r'), QLatin1Char('|'));
    text.replace(QLatin1Char('\n'), QLatin1Char('|'));
    return text;
}

TTranslateClient::TTranslateClient(QObject* parent) : QObject(parent), FHttp(new THttpClient(this))
{
}

TTranslateClient::~TTranslateClient()
{
    if (FCall)
        FCall->disconnect(this);
}

void TTranslateClient::Start(const QString& text, const QString& from, const QString& to)
{
    Abort();
    const TTranslatorSettings& settings = TranslatorSettings();
    QString sent = text;
    sent.replace(QLatin1Char('|'), QLatin1String("\r\n"));
    THttpRequest request;
    // Not configured: an empty address, which the client refuses without sending anything.
    if (Configured())
        request.Url = QUrl(TranslateRequestURL(settings.Address, settings.AppId, sent, from, to), QUrl::StrictMode);
    request.Limits = {settings.TimeoutMs, settings.TimeoutMs, settings.MaxAnswerBytes};
    request.Headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"Content-Encoding", "utf-8"}};
    FCall = FHttp->Send(request);
    connect(FCall, &THttpCall::Finished, this, &TTranslateClient::Done);
}

void TTranslateClient::Abort()
{
    if (FCall)
        FCall->Abort(); // Finished follows at once and reports the failure
}

void TTranslateClient::Done()
{
    const THttpCall* call = FCall;
    FCall = nullptr;
    if (!call)
        return;
    const THttpResult& result = call->Result();
    const std::optional<QString> text = result.Ok() ? ParseTranslateAnswer(result.Body) : std::nullopt;
    if (!text)
        FFailure = {result.Outcome, result.Status, result.Error};
    emit Finished(text.has_value(), text.value_or(QString()));
}

std::optional<QString> TTranslateClient::TranslateText(const QString& text, const QString& from, const QString& to)
{
    std::optional<QString> result;
    QEventLoop loop;
    const auto connection = connect(this, &TTranslateClient::Finished, &loop, [&](bool ok, const QString& translation) {
        if (ok)
            result = translation;
        loop.quit();
    });
    Start(text, from, to);
    loop.exec();
    disconnect(connection);
    return result;
}

/*
 * Parses an update document and runs the background request that fetches it. Start checks the
 * address, stores it with the engine version and sends one request. FCall marks a request in
 * flight, so another Start is refused until ReplyFinished clears it. ReplyFinished passes timeouts
 * and errors to Fail, which logs and emits Finished with an empty result. Otherwise the body goes
 * through ReadUpdateDocument, and Finished carries what it found; parse problems are only logged.
 */
#include "app/updatecheck.h"

#include "app/version.h"
#include "util/log.h"
#include "util/xmlutils.h"

#include "util/httpclient.h"

#include <QUrl>

#include <pugixml.hpp>

namespace {

// A decimal integer and nothing else (blanks around it allowed).
std::optional<int64_t> DecimalInteger(const QString& text)
{
    const QString t = text.trimmed();
    // More than 18 digits is refused so toLongLong cannot overflow: eighteen nines fit in int64_t,
    // whose maximum has 19 digits.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toLongLong();
}

// All the text inside the element, in document order: a changes list may hold markup such as <b>.
QString ElementText(const pugi::xml_node& node)
{
    std::string text;
    // Walks the subtree depth first without recursion: it goes down to the first child, otherwise
    // climbs until a sibling exists, and stops on reaching node again. For
    // <changes>a<b>b</b>c</changes> the text is "abc".
    for (pugi::xml_node inner = node.first_child(); inner && inner != node;) {
        if (inner.type() == pugi::node_pcdata || inner.type() == pugi::node_cdata)
            text += inner.value();
        if (inner.first_child()) {
            inner = inner.first_child();
            continue;
        }
        while (inner != node && !inner.next_sibling())
            inner = inner.parent();
        if (inner != node)
            inner = inner.next_sibling();
    }
    return QString::fromStdString(text);
}

}  // namespace

TUpdateInfo ReadUpdateDocument(const QByteArray& document, int32_t programVersion, int32_t engineVersion, QString* problem)
{
    TUpdateInfo info;
    // Only the first problem is kept, and later ones leave it as it is; a null problem pointer
    // drops them all.
    auto report = [problem](const QString& why) {
        if (problem && problem->isEmpty())
            *problem = why;
    };
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(document.constData(), static_cast<size_t>(document.size()));
    if (!parsed || !doc.document_element()) {
        report(document.trimmed().isEmpty() ? QStringLiteral("the document is empty")
                                            : QStringLiteral("the document is not well-formed XML (%1)").arg(QLatin1String(parsed.description())));
        return info;
    }

    // With no version element, version stays 0 and versionUsable stays true, so a changes text is
    // still built, headed with version 0.
    int64_t version = 0;
    bool versionUsable = true;
    if (const pugi::xml_node node = XMLFindNodeByName(doc, QStringLiteral("version"))) {
        const std::optional<int64_t> v = DecimalInteger(ElementText(node));
        if (v) {
            version = *v;
            info.NewVersion = version > programVersion;
        } else {
            versionUsable = false;
            report(QStringLiteral("the version \"%1\" is not a decimal integer").arg(ElementText(node).left(40)));
        }
    }
    if (const pugi::xml_node node = XMLFindNodeByName(doc, QStringLiteral("changes")); node && versionUsable) {
        // Clamped so that a very large announced version cannot wrap when narrowed to 32 bits.
        const int32_t v = static_cast<int32_t>(std::min<int64_t>(version, INT32_MAX));
        info.Changes = QStringLiteral("%1 v%2 %3\r\n\r\n").arg(QLatin1String(ProductName), VersionText(v), KN_VerSTR(v)) + ElementText(node);
    }
    // The engine entry is ignored when engineVersion is negative, as when no engine is loaded, and
    // no problem is reported for it then.
    if (const pugi::xml_node node = XMLFindNodeByName(doc, QStringLiteral("ccor")); node && engineVersion >= 0) {
        if (const std::optional<int64_t> v = DecimalInteger(ElementText(node)))
            info.NewEngine = *v > engineVersion;
        else
            report(QStringLiteral("the engine version \"%1\" is not a decimal integer").arg(ElementText(node).left(40)));
    }
    if (const pugi::xml_node node = XMLFindNodeByName(doc, QStringLiteral("ccorchanges")))
        info.EngineChanges = ElementText(node);
    return info;
}

bool IsUpdateAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

TUpdateCheck::TUpdateCheck(QObject* parent) : QObject(parent), FHttp(new THttpClient(this))
{
}

TUpdateCheck::~TUpdateCheck()
{
    // Disconnecting means a call that finishes after this object is gone cannot reach
    // ReplyFinished.
    if (FCall)
        FCall->disconnect(this);
}

bool TUpdateCheck::Start(const QString& address, int32_t engineVersion, int timeoutMs)
{
    if (FCall)
        return false;
    if (!IsUpdateAddress(address)) {
        if (!address.trimmed().isEmpty())
            Debug(QStringLiteral("Update check: the address %1 is not an http or https address; nothing is fetched").arg(address));
        return false;
    }
    FAddress = address.trimmed();
    FEngineVersion = engineVersion;
    THttpRequest request;
    request.Url = QUrl(FAddress);
    request.Limits = {timeoutMs, timeoutMs, MaxDocumentBytes};
    request.Headers = {{"User-Agent", QStringLiteral("%1/%2").arg(QLatin1String(ProductName), VersionText(ProgramVersion)).toUtf8()}};
    FCall = FHttp->Send(request);
    connect(FCall, &THttpCall::Finished, this, &TUpdateCheck::ReplyFinished);
    return true;
}

void TUpdateCheck::ReplyFinished()
{
    // FCall is cleared first, so Running is false and Start accepts a new request by the time
    // Finished is emitted; a call already deleted shows up here as null.
    const THttpCall* call = FCall;
    FCall = nullptr;
    if (!call)
        return;
    const THttpResult& result = call->Result();
    // A timeout differs only in the logged message; both paths emit Finished with no update.
    if (result.Outcome == THttpOutcome::TimedOut)
        return Fail(QStringLiteral("no answer in time (%1)").arg(result.Error));
    if (!result.Ok())
        return Fail(result.Error);

    QString problem;
    const TUpdateInfo info = ReadUpdateDocument(result.Body, ProgramVersion, FEngineVersion, &problem);
    if (!problem.isEmpty())
        Debug(QStringLiteral("Update check: %1: %2").arg(FAddress, problem));
    emit Finished(info);
}

void TUpdateCheck::Fail(const QString& why)
{
    Debug(QStringLiteral("Update check failed: %1: %2").arg(FAddress, why));
    emit Finished(TUpdateInfo());
}

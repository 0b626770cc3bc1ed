/*
 * Builds SOAP 1.1 requests for the collaboration service's operations, sends them through the HTTP
 * client and turns each answer into a TSoapResult. A KNServicePortType operation calls Call. Call
 * writes the envelope with SoapEnvelope and TEnvelopeWriter, sends it and wraps the pending HTTP
 * call in a TKNReply. When the call ends, the reply either turns an HTTP failure into a message or
 * parses the body with ParseSoapAnswer on a worker thread, then emits Finished once and deletes
 * itself. TAnswerReader follows multi-reference "href" values across the whole body, and the
 * service keeps guarded pointers to its replies so AbortAll can end every call still pending.
 */
#include "services/knservice.h"

#include "core/settings.h"

#include "util/httpclient.h"

#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QXmlStreamWriter>

#include <pugixml.hpp>

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// These standard namespaces are declared on every request's root element, under the prefixes
// TEnvelopeWriter gives them.
const QString SoapEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString SoapEnc = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString Xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString Xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Answers larger than this are refused: a project of many thousand rows stays far below it.
constexpr qint64 MaxAnswerBytes = 64 * 1024 * 1024;
// A chain of references longer than this is taken as a loop.
constexpr int MaxHrefHops = 8;

// XML 1.0 cannot carry most control characters, escaped or not: they are dropped.
QString XmlSafe(const QString& text)
{
    // For example "a", U+0001, "b" becomes "ab", while tab, line feed and carriage return are
    // kept.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r')
            out += c;
    }
    return out;
}

class TEnvelopeWriter
{
public:
    // Namespaces written before the first element are declared on Envelope. The constructor leaves
    // Envelope and Body open, so the caller writes the operation element between construction and
    // Finish.
    TEnvelopeWriter(QByteArray& out, const QString& nameSpace) : W(&out), NS(nameSpace)
    {
        W.writeStartDocument(QStringLiteral("1.0"));
        W.writeNamespace(SoapEnv, QStringLiteral("SOAP-ENV"));
        W.writeNamespace(Xsd, QStringLiteral("xsd"));
        W.writeNamespace(Xsi, QStringLiteral("xsi"));
        W.writeNamespace(SoapEnc, QStringLiteral("SOAP-ENC"));
        W.writeNamespace(NS, QStringLiteral("NS1"));
        W.writeStartElement(SoapEnv, QStringLiteral("Envelope"));
        W.writeStartElement(SoapEnv, QStringLiteral("Body"));
        W.writeAttribute(SoapEnv, QStringLiteral("encodingStyle"), SoapEnc);
    }
    // This closes only Body and Envelope, so the caller must already have closed its operation
    // element, as SoapEnvelope does.
    void Finish()
    {
        W.writeEndElement();
        W.writeEndElement();
        W.writeEndDocument();
    }

    // Parameter and field elements carry no namespace; only their xsi:type says what they hold.
    void Int(const QString& name, int32_t value)
    {
        Typed(name, QStringLiteral("xsd:int"), QString::number(value));
    }
    // Strings are stripped of characters XML cannot carry, so an edited text with a stray control
    // character still makes a well-formed request.
    void Str(const QString& name, const QString& value)
    {
        Typed(name, QStringLiteral("xsd:string"), XmlSafe(value));
    }
    // A user is sent as a nested record of type NS1:TUser with its nick and pass as string fields.
    void User(const QString& name, const TUser& user)
    {
        W.writeStartElement(name);
        W.writeAttribute(Xsi, QStringLiteral("type"), QStringLiteral("NS1:TUser"));
        Str(QStringLiteral("nick"), user.nick);
        Str(QStringLiteral("pass"), user.pass);
        W.writeEndElement();
    }
    // The array declares its length in arrayType, for example three rows give "NS1:TSubtitle[3]".
    // Each row is an "item" whose eight fields follow the order and names that ParseSoapAnswer
    // reads back.
    void Subtitles(const QString& name, const TSubtitleArray& rows)
    {
        W.writeStartElement(name);
        W.writeAttribute(Xsi, QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
        W.writeAttribute(SoapEnc, QStringLiteral("arrayType"), QStringLiteral("NS1:TSubtitle[%1]").arg(rows.size()));
        for (const TSubtitle& row : rows) {
            W.writeStartElement(QStringLiteral("item"));
            W.writeAttribute(Xsi, QStringLiteral("type"), QStringLiteral("NS1:TSubtitle"));
            Int(QStringLiteral("id"), row.id);
            Int(QStringLiteral("userid"), row.userid);
            Str(QStringLiteral("username"), row.username);
            Int(QStringLiteral("line"), row.line);
            Int(QStringLiteral("initial"), row.initial);
            Int(QStringLiteral("final"), row.final);
            Str(QStringLiteral("text"), row.text);
            Str(QStringLiteral("translation"), row.translation);
            W.writeEndElement();
        }
        W.writeEndElement();
    }

    // The writer and namespace are public so SoapEnvelope can open the operation element itself,
    // in the service's namespace.
    QXmlStreamWriter W;
    QString NS;

private:
    void Typed(const QString& name, const QString& type, const QString& text)
    {
        W.writeStartElement(name);
        W.writeAttribute(Xsi, QStringLiteral("type"), type);
        W.writeCharacters(text);
        W.writeEndElement();
    }
};

// ---- reading

const char* LocalName(const pugi::xml_node& node)
{
    // Drops any prefix, so "SOAP-ENV:Body" and "soap:Body" both read as "Body". Answers are
    // matched by local name only, whatever prefixes the service uses.
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Only elements can match, so text and comment nodes are passed over.
bool IsNamed(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(LocalName(node), local) == 0;
}

pugi::xml_node ChildNamed(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node child : parent.children())
        if (IsNamed(child, local))
            return child;
    return {};
}

// Skips whitespace text and comments, which pugixml keeps as nodes.
pugi::xml_node FirstElement(const pugi::xml_node& parent)
{
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

// Matches by local name, so "xsi:nil" and a bare "nil" are both found; the first match wins. No
// match gives an empty attribute whose value reads as an empty string.
pugi::xml_attribute AttributeNamed(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_attribute a : node.attributes()) {
        const char* colon = std::strrchr(a.name(), ':');
        if (std::strcmp(colon ? colon + 1 : a.name(), local) == 0)
            return a;
    }
    return {};
}

// Thrown anywhere in the reader and caught once in ParseSoapAnswer, which turns it into the
// answer's error text.
struct TReadError
{
    QString Text;
};

class TAnswerReader
{
public:
    // The id index is built once here, so each reference afterwards costs one map lookup.
    explicit TAnswerReader(const pugi::xml_node& body) : Body(body) { Index(); }

    // The element a value stands in: itself, or the element its "href" names.
    pugi::xml_node Resolve(pugi::xml_node node) const
    {
        // Seven references in a row are followed; an eighth ends the walk as a loop, whatever it
        // points to. For example a value with href="#id1" resolves to the element carrying
        // id="id1".
        for (int hop = 0; hop < MaxHrefHops; ++hop) {
            const pugi::xml_attribute href = node.attribute("href");
            if (!href)
                return node;
            const char* target = href.value();
            // Only references within this answer are followed.
            if (*target != '#')
                throw TReadError{QStringLiteral("a reference outside the answer (%1)").arg(QString::fromUtf8(target))};
            node = FindId(target + 1);
            if (!node)
                throw TReadError{QStringLiteral("a reference to a missing value (%1)").arg(QString::fromUtf8(target))};
        }
        throw TReadError{QStringLiteral("a loop of references")};
    }

    // The text is trimmed and read as a 64-bit number before its range is checked. " 42 " gives
    // 42, while "3000000000", "4.5" or an empty value throws.
    int32_t Int(const pugi::xml_node& field, const char* what) const
    {
        const pugi::xml_node node = Resolve(field);
        bool ok = false;
        const qlonglong value = QString::fromUtf8(node.child_value()).trimmed().toLongLong(&ok);
        if (!ok || value < INT32_MIN || value > INT32_MAX)
            throw TReadError{QStringLiteral("%1 is not a whole number: \"%2\"").arg(QLatin1String(what), QString::fromUtf8(node.child_value()))};
        return static_cast<int32_t>(value);
    }
    // A missing field reads as empty text instead of throwing, since the service leaves unset
    // fields out.
    QString Str(const pugi::xml_node& field) const
    {
        if (!field)
            return {};
        return QString::fromUtf8(Resolve(field).child_value());
    }
    // A record field by name; a missing whole number reads as 0, as the service leaves unset ones out.
    int32_t IntField(const pugi::xml_node& record, const char* name) const
    {
        const pugi::xml_node field = ChildNamed(record, name);
        return field ? Int(field, name) : 0;
    }
    QString StrField(const pugi::xml_node& record, const char* name) const { return Str(ChildNamed(record, name)); }

    // Each item may itself be a reference and is resolved before readItem sees it. An array marked
    // nil="true" gives an empty list without any length check.
    template <typename T, typename F>
    QList<T> Array(const pugi::xml_node& value, F readItem) const
    {
        const pugi::xml_node array = Resolve(value);
        QList<T> items;
        // The nil attribute is found by local name, so any prefix on it is accepted.
        if (QString::fromUtf8(AttributeNamed(array, "nil").value()) == QLatin1String("true"))
            return items;
        for (pugi::xml_node item : array.children()) {
            if (item.type() != pugi::node_element)
                continue;
            // Bounds memory for a hostile or broken answer before the declared length can be
            // compared.
            if (items.size() >= 10'000'000)
                throw TReadError{QStringLiteral("too many items")};
            items.append(readItem(Resolve(item)));
        }
        // "NS1:TSubtitle[3]": the declared length must match what came.
        const QString declared = QString::fromUtf8(AttributeNamed(array, "arrayType").value());
        if (!declared.isEmpty()) {
            const qsizetype open = declared.lastIndexOf(QLatin1Char('['));
            bool ok = false;
            // Takes the text between the last '[' and the closing ']'. For "NS1:TSubtitle[3]" that
            // is mid(14, 16 - 13 - 2) = "3". "[]" or a missing bracket leaves ok false and throws.
            const qlonglong length = open >= 0 && declared.endsWith(QLatin1Char(']'))
                                         ? declared.mid(open + 1, declared.size() - open - 2).toLongLong(&ok)
                                         : 0;
            if (!ok)
                throw TReadError{QStringLiteral("an unreadable array type \"%1\"").arg(declared)};
            // A declared [3] holding two items throws, so a cut-off or padded array is never read
            // as complete.
            if (length != items.size())
                throw TReadError{QStringLiteral("an array declared with %1 items that holds %2").arg(length).arg(items.size())};
        }
        return items;
    }

private:
    // Every element with an "id" in the body, indexed once: the body's own children first, then
    // values some services nest deeper. The first element with a given id wins.
    void Index()
    {
        // emplace never overwrites. Ids on the body's direct children therefore win over the same
        // id deeper down, whatever their document order.
        for (pugi::xml_node node : Body.children())
            if (node.type() == pugi::node_element)
                if (const pugi::xml_attribute id = node.attribute("id"))
                    Ids.emplace(id.value(), node);
        // Keys are views into the pugixml document's own strings, so the reader must not outlive
        // the parsed document.
        std::vector<pugi::xml_node> pending{Body};
        while (!pending.empty()) {
            const pugi::xml_node node = pending.back();
            pending.pop_back();
            // The body itself is not indexed; its children are, and indexing them a second time
            // changes nothing.
            if (node != Body)
                if (const pugi::xml_attribute id = node.attribute("id"))
                    Ids.emplace(id.value(), node);
            // Children pushed last to first, so the walk goes in document order.
            for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                if (child.type() == pugi::node_element)
                    pending.push_back(child);
        }
    }
    // An unknown id gives a null node, which Resolve reports as a missing value.
    pugi::xml_node FindId(const char* id) const
    {
        const auto found = Ids.find(std::string_view(id));
        return found == Ids.end() ? pugi::xml_node() : found->second;
    }

    pugi::xml_node Body;
    std::unordered_map<std::string_view, pugi::xml_node> Ids;
};

}  // namespace

// The table is indexed by the enumerator's value, so its order must follow TKNOperation's. The
// text is both the request element's name and the tail of the SOAPAction header.
QString WireName(TKNOperation operation)
{
    static const char* const names[] = {"Users.Connect", "Users.Disconnect", "Users.Message", "Projects.Total",
                                        "Projects.Add", "Projects.Delete", "Projects.LastUpdate", "Subtitles.Total",
                                        "Subtitles.Add", "Subtitles.Delete", "Subtitles.Update", "Subtitles.Changes"};
    return QLatin1String(names[static_cast<int>(operation)]);
}

// Picks how ParseSoapAnswer reads the value; every operation not listed answers with one integer.
TSoapResultKind ResultKind(TKNOperation operation)
{
    switch (operation) {
    case TKNOperation::Users_Message: return TSoapResultKind::Messages;
    case TKNOperation::Projects_Total: return TSoapResultKind::Projects;
    case TKNOperation::Projects_LastUpdate: return TSoapResultKind::Date;
    case TKNOperation::Subtitles_Total:
    case TKNOperation::Subtitles_Changes: return TSoapResultKind::Subtitles;
    default: return TSoapResultKind::Integer;
    }
}

// The operation element sits in the service's namespace, and its parameters follow in the order
// given. A parameter that is not an integer, string or user is taken as a subtitle array.
QByteArray SoapEnvelope(const QString& nameSpace, TKNOperation operation, const QList<TSoapParam>& params)
{
    QByteArray out;
    TEnvelopeWriter w(out, nameSpace);
    w.W.writeStartElement(nameSpace, WireName(operation));
    for (const TSoapParam& p : params) {
        if (const auto* i = std::get_if<int32_t>(&p.Value))
            w.Int(p.Name, *i);
        else if (const auto* s = std::get_if<QString>(&p.Value))
            w.Str(p.Name, *s);
        else if (const auto* u = std::get_if<TUser>(&p.Value))
            w.User(p.Name, *u);
        else
            w.Subtitles(p.Name, std::get<TSubtitleArray>(p.Value));
    }
    w.W.writeEndElement();
    w.Finish();
    return out;
}

// Runs on a worker thread and touches no shared state. Each step that fails returns with only
// Error set: XML, envelope, fault, response element, value, typed read.
TSoapResult ParseSoapAnswer(const QByteArray& body, TKNOperation operation)
{
    TSoapResult result;
    pugi::xml_document doc;
    // The explicit size lets the body be parsed without a terminating NUL.
    const pugi::xml_parse_result parsed = doc.load_buffer(body.constData(), static_cast<size_t>(body.size()));
    if (!parsed) {
        result.Error = QStringLiteral("The service's answer is not XML (%1 at byte %2).")
                           .arg(QLatin1String(parsed.description()))
                           .arg(parsed.offset);
        return result;
    }
    const pugi::xml_node envelope = FirstElement(doc);
    const pugi::xml_node soapBody = IsNamed(envelope, "Envelope") ? ChildNamed(envelope, "Body") : pugi::xml_node();
    if (!soapBody) {
        result.Error = QStringLiteral("The service's answer is not a SOAP envelope.");
        return result;
    }
    // A fault is checked before the response, so a status-500 answer carries the service's own
    // reason.
    if (const pugi::xml_node fault = ChildNamed(soapBody, "Fault")) {
        const QString code = QString::fromUtf8(ChildNamed(fault, "faultcode").child_value()).trimmed();
        const QString text = QString::fromUtf8(ChildNamed(fault, "faultstring").child_value()).trimmed();
        result.Error = QStringLiteral("The service reported a fault: %1%2")
                           .arg(text.isEmpty() ? QStringLiteral("(no reason given)") : text,
                                code.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(code));
        return result;
    }
    // The response element is the body's first element that is not a multi-reference value.
    pugi::xml_node response;
    // Multi-reference values are the body's siblings with an id, so the response is the first
    // element without one.
    for (pugi::xml_node child : soapBody.children())
        if (child.type() == pugi::node_element && !child.attribute("id")) {
            response = child;
            break;
        }
    // For example the "return" element inside the response. When no response element was found,
    // the null node gives no value and the answer fails here.
    const pugi::xml_node value = FirstElement(response);
    if (!value) {
        result.Error = QStringLiteral("The service's answer to %1 holds no value.").arg(WireName(operation));
        return result;
    }
    try {
        // The reader indexes the whole body, so a value's href can reach the multi-reference
        // siblings of the response.
        const TAnswerReader r(soapBody);
        switch (ResultKind(operation)) {
        case TSoapResultKind::Integer:
            result.Integer = r.Int(value, "the result");
            break;
        case TSoapResultKind::Date:
            result.Text = r.Str(value);
            break;
        case TSoapResultKind::Projects:
            result.Projects = r.Array<TProject>(value, [&](const pugi::xml_node& n) {
                return TProject{r.IntField(n, "id"), r.IntField(n, "user"), r.StrField(n, "username"),
                                r.StrField(n, "subtitle"), r.StrField(n, "date"), r.StrField(n, "comment"),
                                r.StrField(n, "lastupdate")};
            });
            break;
        case TSoapResultKind::Subtitles:
            result.Subtitles = r.Array<TSubtitle>(value, [&](const pugi::xml_node& n) {
                return TSubtitle{r.IntField(n, "id"), r.IntField(n, "userid"), r.StrField(n, "username"),
                                 r.IntField(n, "line"), r.IntField(n, "initial"), r.IntField(n, "final"),
                                 r.StrField(n, "text"), r.StrField(n, "translation")};
            });
            break;
        case TSoapResultKind::Messages:
            result.Messages = r.Array<TMessage>(value, [&](const pugi::xml_node& n) {
                return TMessage{r.StrField(n, "user"), r.StrField(n, "msg"), r.StrField(n, "date"), r.IntField(n, "tag")};
            });
            break;
        }
    } catch (const TReadError& e) {
        // Clears anything read before the error, so callers never get part of a list together with
        // an error.
        result = TSoapResult();
        result.Error = QStringLiteral("The service's answer to %1 is not readable: %2.").arg(WireName(operation), e.Text);
    }
    return result;
}

// ---- TKNReply

TKNReply::TKNReply(THttpCall* call, TKNOperation operation, QObject* parent)
    : QObject(parent), FCall(call), FOperation(operation)
{
    // The call may end after an abort has already finished this reply; FDone and the cleared FCall
    // make that late signal do nothing.
    connect(call, &THttpCall::Finished, this, [this] {
        if (FDone || !FCall)
            return;
        // FCall is cleared once its result is taken, so Finish later does not abort a call that
        // has already ended.
        const THttpResult& http = FCall->Result();
        FCall = nullptr;
        // A SOAP fault comes with status 500: its text says more than the status does. Redirects are
        // not followed: the configured address is the endpoint.
        const bool fault = http.Status == 500 && http.Body.contains("Fault");
        if (!http.Ok() && !fault) {
            QString why;
            switch (http.Outcome) {
            case THttpOutcome::BadAddress: why = QStringLiteral("The collaboration service is not configured."); break;
            case THttpOutcome::TimedOut: why = QStringLiteral("The service did not answer in time: %1.").arg(http.Error); break;
            case THttpOutcome::TooLarge: why = QStringLiteral("The service's answer is larger than %1 MB.").arg(MaxAnswerBytes / (1024 * 1024)); break;
            case THttpOutcome::Cancelled: why = QStringLiteral("The call was cancelled."); break;
            case THttpOutcome::Redirected:
            case THttpOutcome::HttpError: why = QStringLiteral("The service answered %1.").arg(http.Error); break;
            case THttpOutcome::CertificateRefused: why = QStringLiteral("The service's certificate was refused: %1").arg(http.Error); break;
            default: why = QStringLiteral("The service could not be reached: %1").arg(http.Error); break;
            }
            Finish(TSoapResult::Failure(why));
            return;
        }
        // A large answer is read away from the window's thread, which keeps answering and can cancel.
        auto* watcher = new QFutureWatcher<TSoapResult>(this);
        connect(watcher, &QFutureWatcher<TSoapResult>::finished, this, [this, watcher] { Finish(watcher->result()); });
        // QtConcurrent::run stores copies of its arguments, so the worker no longer depends on the
        // HTTP call object.
        watcher->setFuture(QtConcurrent::run(ParseSoapAnswer, http.Body, FOperation));
    });
}

// Uses the same path as a normal end, so listeners still get Finished, now carrying the
// cancellation as its error.
void TKNReply::Abort()
{
    Finish(TSoapResult::Failure(QStringLiteral("The call was cancelled.")));
}

// FDone makes the first of completion, parse result or abort the only one delivered. The HTTP call
// is disconnected before it is aborted, so its own Finished cannot re-enter. Listeners must read
// the result in their slot, as the reply deletes itself afterwards.
void TKNReply::Finish(TSoapResult result)
{
    if (FDone)
        return;
    FDone = true;
    if (FCall) {
        FCall->disconnect(this);
        FCall->Abort();
    }
    FResult = std::move(result);
    emit Finished();
    deleteLater();
}

// ---- KNServicePortType

KNServicePortType::KNServicePortType(const QString& address, const QString& nameSpace, QObject* parent)
    : QObject(parent), FAddress(address.trimmed()), FNameSpace(nameSpace.trimmed()), FHttp(new THttpClient(this))
{
}

// Every reply still pending emits Finished with a cancellation before the service goes.
KNServicePortType::~KNServicePortType()
{
    AbortAll();
}

// StrictMode refuses malformed addresses outright. An http(s) address without a namespace still
// counts as unconfigured.
bool KNServicePortType::Configured() const
{
    const QUrl url(FAddress, QUrl::StrictMode);
    return THttpClient::IsHttpAddress(url) && !FNameSpace.isEmpty();
}

void KNServicePortType::AbortAll()
{
    // The list is emptied before the loop. A reply started by a Finished handler during the loop
    // is kept for later and does not disturb the iteration.
    const QList<QPointer<TKNReply>> replies = std::exchange(FReplies, {});
    for (const QPointer<TKNReply>& reply : replies)
        if (reply)
            reply->Abort();
}

TKNReply* KNServicePortType::Call(TKNOperation operation, const QList<TSoapParam>& params)
{
    // Drops guarded pointers to replies that have already deleted themselves, so the list does not
    // grow with every call.
    FReplies.removeAll(nullptr);
    THttpRequest request;
    // Not configured: no address, which the client refuses without sending anything.
    if (Configured()) {
        request.Url = QUrl(FAddress);
        request.Post = true;
        request.Body = SoapEnvelope(FNameSpace, operation, params);
        // The SOAPAction is the quoted address, a slash and the wire name, for example the address
        // followed by "/Subtitles.Changes".
        request.Headers = {{"Content-Type", "text/xml; charset=utf-8"},
                           {"SOAPAction", '"' + (FAddress + QLatin1Char('/') + WireName(operation)).toUtf8() + '"'}};
    }
    // One timeout fills both time limits, and answers are capped at MaxAnswerBytes, the size the
    // TooLarge message reports.
    request.Limits = {FTimeoutMs, FTimeoutMs, MaxAnswerBytes};
    // The reply is parented to the service and also tracked in FReplies, so AbortAll and the
    // destructor can reach it.
    auto* reply = new TKNReply(FHttp->Send(request), operation, this);
    FReplies.append(reply);
    return reply;
}

// Each operation below passes its parameter names exactly as the service reads them, in the order
// they go on the wire.
TKNReply* KNServicePortType::Users_Connect(const TUser& user)
{
    return Call(TKNOperation::Users_Connect, {{QStringLiteral("user"), user}});
}

TKNReply* KNServicePortType::Users_Disconnect(const TUser& user)
{
    return Call(TKNOperation::Users_Disconnect, {{QStringLiteral("user"), user}});
}

TKNReply* KNServicePortType::Users_Message(const TUser& user, int32_t projectid, const QString& msg)
{
    return Call(TKNOperation::Users_Message,
                {{QStringLiteral("user"), user}, {QStringLiteral("projectid"), projectid}, {QStringLiteral("msg"), msg}});
}

TKNReply* KNServicePortType::Projects_Total()
{
    return Call(TKNOperation::Projects_Total, {});
}

TKNReply* KNServicePortType::Projects_Add(const TUser& user, const QString& projectname, const QString& comment)
{
    return Call(TKNOperation::Projects_Add, {{QStringLiteral("user"), user},
                                             {QStringLiteral("projectname"), projectname},
                                             {QStringLiteral("comment"), comment}});
}

TKNReply* KNServicePortType::Projects_Delete(int32_t projectid, const TUser& user)
{
    return Call(TKNOperation::Projects_Delete, {{QStringLiteral("projectid"), projectid}, {QStringLiteral("user"), user}});
}

TKNReply* KNServicePortType::Projects_LastUpdate(int32_t projectid)
{
    return Call(TKNOperation::Projects_LastUpdate, {{QStringLiteral("projectid"), projectid}});
}

TKNReply* KNServicePortType::Subtitles_Total(const TUser& user, int32_t projectid)
{
    return Call(TKNOperation::Subtitles_Total, {{QStringLiteral("user"), user}, {QStringLiteral("projectid"), projectid}});
}

TKNReply* KNServicePortType::Subtitles_Add(const TUser& user, const TSubtitleArray& subtitles)
{
    return Call(TKNOperation::Subtitles_Add, {{QStringLiteral("user"), user}, {QStringLiteral("subtitles"), subtitles}});
}

// Unlike the other subtitle operations, a delete sends the rows alone, with no user.
TKNReply* KNServicePortType::Subtitles_Delete(const TSubtitleArray& subtitles)
{
    return Call(TKNOperation::Subtitles_Delete, {{QStringLiteral("subtitles"), subtitles}});
}

TKNReply* KNServicePortType::Subtitles_Update(const TUser& user, const TSubtitleArray& subtitles)
{
    return Call(TKNOperation::Subtitles_Update, {{QStringLiteral("user"), user}, {QStringLiteral("subtitles"), subtitles}});
}

TKNReply* KNServicePortType::Subtitles_Changes(int32_t projectid, const TUser& user)
{
    return Call(TKNOperation::Subtitles_Changes, {{QStringLiteral("projectid"), projectid}, {QStringLiteral("user"), user}});
}

TUser NetUser()
{
    // Built from the program's global network record, not from any session's own TNetwork.
    return TUser{Network.User, Network.Key};
}

#include "services/opensubtitlesapi.h"

#include "util/hashutils.h"
#include "util/textfile.h"
#include "util/zlibutils.h"

#include "util/httpclient.h"

#include <QUrl>

#include <functional>

#include <pugixml.hpp>

TDatabaseSettings& DatabaseSettings()
{
    static TDatabaseSettings settings;
    return settings;
}

namespace {

const QString StatusOk = QStringLiteral("200 OK");

bool XmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString Typed(const char* type, const QString& text)
{
    return QStringLiteral("<value> <%1>%2</%1> </value>").arg(QLatin1String(type), text);
}

QString Member(const char* name, const QString& value)
{
    return QStringLiteral("<member> <name>%1</name> %2 </member>").arg(QLatin1String(name), value);
}

QString Struct(const QStringList& members)
{
    return QStringLiteral("<value> <struct> %1 </struct> </value>").arg(members.join(QLatin1Char(' ')));
}

QString Array(const QStringList& values)
{
    return QStringLiteral("<value> <array> <data> %1 </data> </array> </value>").arg(values.join(QLatin1Char(' ')));
}

// A double as XML-RPC writes it: "." whatever the user's locale gave.
QString DoubleText(const QString& text)
{
    QString value = text.trimmed();
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value.toDouble(&ok);
    return ok ? value : QStringLiteral("0");
}

// The text of an XML-RPC value: its typed element's text, or its own text (a string by default).
QString ValueText(const pugi::xml_node& value)
{
    for (const pugi::xml_node child : value.children())
        if (child.type() == pugi::node_element)
            return QString::fromUtf8(child.text().get());
    return QString::fromUtf8(value.text().get());
}

pugi::xml_node MemberValue(const pugi::xml_node& structNode, const char* name)
{
    for (const pugi::xml_node member : structNode.children("member"))
        if (QString::fromUtf8(member.child("name").text().get()).trimmed() == QLatin1String(name))
            return member.child("value");
    return {};
}

} // namespace

// The parsed answer of one call: its top-level struct, or the reason there is none.
class TXmlRpcAnswer
{
public:
    pugi::xml_document Document;
    pugi::xml_node Struct;
    pugi::xml_node Member(const char* name) const { return MemberValue(Struct, name); }
    QString Text(const char* name) const
    {
        const pugi::xml_node value = Member(name);
        return value ? ValueText(value) : QString();
    }
};

std::optional<QString> XmlRpcStringValue(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            escaped += text[i];
            escaped += text[++i];
            continue;
        }
        if (!XmlChar(c) || QChar::isSurrogate(c))
            return std::nullopt;
        switch (c) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        default: escaped += text[i];
        }
    }
    return escaped;
}

TQVOpenSubtitlesAPI::TQVOpenSubtitlesAPI(const QString& userAgent, QObject* parent)
    : QObject(parent), UserAgent(userAgent), FHttp(new THttpClient(this))
{
}

TQVOpenSubtitlesAPI::~TQVOpenSubtitlesAPI()
{
    Abort();
}

bool TQVOpenSubtitlesAPI::SendsInClear()
{
    return THttpClient::SendsInClear(QUrl(DatabaseSettings().Address.trimmed()));
}

QByteArray TQVOpenSubtitlesAPI::MethodCall(const QString& method, const QStringList& params)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?><methodCall> <methodName>%1</methodName> <params>").arg(method);
    for (const QString& param : params)
        text += QStringLiteral(" <param> %1 </param>").arg(param);
    text += QStringLiteral(" </params> </methodCall>");
    return text.toUtf8();
}

std::optional<QString> TQVOpenSubtitlesAPI::CheckedString(const QString& text)
{
    std::optional<QString> value = XmlRpcStringValue(text);
    if (!value) {
        LastStatus = QStringLiteral("The text \"%1\" holds characters that cannot be sent to the subtitle database.")
                         .arg(text.left(40));
        return std::nullopt;
    }
    return Typed("string", *value);
}

void TQVOpenSubtitlesAPI::Abort()
{
    if (FCall)
        FCall->Abort();
}

std::optional<QByteArray> TQVOpenSubtitlesAPI::Exchange(const QString& address, const QByteArray* body)
{
    // One call at a time: a second one started while the first waits is refused, not nested.
    if (FCall) {
        LastStatus = QStringLiteral("Another request to the subtitle database is still running.");
        return std::nullopt;
    }
    const TDatabaseSettings& settings = DatabaseSettings();
    THttpRequest request;
    request.Url = QUrl(address);
    request.Limits = {FDeadlineMs > 0 ? FDeadlineMs : settings.TimeoutMs, settings.TimeoutMs, settings.MaxAnswerBytes};
    request.Headers = {{"User-Agent", UserAgent.toUtf8()}, {"Accept", "*/*"}, {"Connection", "Keep-Alive"}};
    if (body) {
        request.Post = true;
        request.Body = *body;
        request.Headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/xml"));
    }
    FCall = FHttp->Send(request);
    const THttpResult result = THttpClient::Wait(FCall, true);
    FCall = nullptr;
    switch (result.Outcome) {
    case THttpOutcome::Ok: return result.Body;
    case THttpOutcome::Cancelled: LastStatus = QStringLiteral("Cancelled."); break;
    case THttpOutcome::BadAddress: LastStatus = QStringLiteral("Not an http or https address: %1").arg(address); break;
    case THttpOutcome::TimedOut:
        LastStatus = QStringLiteral("The subtitle database did not answer in time: %1.").arg(result.Error);
        break;
    case THttpOutcome::TooLarge:
        LastStatus = QStringLiteral("The subtitle database sent more than %1 MB.").arg(settings.MaxAnswerBytes / (1024 * 1024));
        break;
    case THttpOutcome::Redirected:
    case THttpOutcome::HttpError:
        LastStatus = QStringLiteral("The subtitle database answered %1.").arg(result.Error);
        break;
    case THttpOutcome::CertificateRefused:
        LastStatus = QStringLiteral("The subtitle database's certificate was refused: %1").arg(result.Error);
        break;
    case THttpOutcome::NetworkError:
        LastStatus = QStringLiteral("No answer from the subtitle database: %1").arg(result.Error);
        break;
    }
    return std::nullopt;
}

std::optional<QByteArray> TQVOpenSubtitlesAPI::SendRequestAndGetResponse(const QByteArray& request)
{
    if (!Configured()) {
        LastStatus = QStringLiteral("The subtitle database is not configured: enter its address in Settings, page "
                                    "\"Import/Export\", field \"Server address\" under \"OpenSubtitles.org\".");
        return std::nullopt;
    }
    QString address = DatabaseSettings().Address.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return Exchange(address + QStringLiteral("/xml-rpc"), &request);
}

bool TQVOpenSubtitlesAPI::Call(const QString& method, const QStringList& params, TXmlRpcAnswer& answer)
{
    const std::optional<QByteArray> body = SendRequestAndGetResponse(MethodCall(method, params));
    if (!body)
        return false;
    if (!answer.Document.load_buffer(body->constData(), static_cast<size_t>(body->size()))) {
        LastStatus = QStringLiteral("The subtitle database's answer is not XML.");
        return false;
    }
    const pugi::xml_node response = answer.Document.child("methodResponse");
    if (const pugi::xml_node fault = response.child("fault")) {
        const pugi::xml_node faultStruct = fault.child("value").child("struct");
        LastStatus = QStringLiteral("The subtitle database reported fault %1: %2")
                         .arg(ValueText(MemberValue(faultStruct, "faultCode")),
                              ValueText(MemberValue(faultStruct, "faultString")));
        return false;
    }
    answer.Struct = response.child("params").child("param").child("value").child("struct");
    if (!answer.Struct || !answer.Member("status")) {
        LastStatus = QStringLiteral("The subtitle database's answer has no status.");
        return false;
    }
    LastStatus = answer.Text("status");
    return true;
}

bool TQVOpenSubtitlesAPI::LogIn(const QString& username, const QString& password, const QString& language)
{
    const auto user = CheckedString(username);
    const auto pass = user ? CheckedString(password) : std::nullopt;
    const auto lang = pass ? CheckedString(language) : std::nullopt;
    const auto agent = lang ? CheckedString(UserAgent) : std::nullopt;
    TXmlRpcAnswer answer;
    if (!agent || !Call(QStringLiteral("LogIn"), {*user, *pass, *lang, *agent}, answer))
        return false;
    if (answer.Member("token"))
        Token = answer.Text("token");
    return LastStatus == StatusOk;
}

bool TQVOpenSubtitlesAPI::LogOut()
{
    const auto token = CheckedString(Token);
    TXmlRpcAnswer answer;
    return token && Call(QStringLiteral("LogOut"), {*token}, answer) && LastStatus == StatusOk;
}

bool TQVOpenSubtitlesAPI::NoOperation()
{
    const auto token = CheckedString(Token);
    TXmlRpcAnswer answer;
    return token && Call(QStringLiteral("NoOperation"), {*token}, answer) && LastStatus == StatusOk;
}

namespace {

struct TUploadFields {
    QStringList Cd1;
    QString Content; // Base64 of the deflated bytes
};

// The "cd1" members of an upload check and an upload, and the deflated content.
std::optional<TUploadFields> Cd1Fields(const QString& subtitle, const QString& subtitleFileName,
                                       const QString& movieFileName, const QString& movieFileNameFull,
                                       const QString& fps, int codePage,
                                       const std::function<std::optional<QString>(const QString&)>& str)
{
    const QByteArray bytes = GetBytesWithChosenEncoding(subtitle, codePage);
    const auto fileName = str(subtitleFileName);
    const auto movieName = fileName ? str(movieFileName) : std::nullopt;
    if (!movieName)
        return std::nullopt;
    TUploadFields fields;
    fields.Cd1 = {Member("subhash", Typed("string", CalculateMD5HashFromBytes(bytes).toLower())),
                  Member("subfilename", *fileName),
                  Member("moviehash", Typed("string", CalculateFileHash(movieFileNameFull))),
                  Member("moviebytesize", Typed("double", QStringLiteral("0"))),
                  Member("moviefps", Typed("double", DoubleText(fps))),
                  Member("movietimems", Typed("int", QStringLiteral("0"))),
                  Member("movieframes", Typed("int", QStringLiteral("0"))),
                  Member("moviefilename", *movieName)};
    fields.Content = EncodeBase64FromBytes(ZLibCompressFromBytes(bytes, TCompressionLevel::clMax));
    return fields;
}

} // namespace

bool TQVOpenSubtitlesAPI::TryUploadSubtitles(const QString& subtitle, const QString& subtitleFileName,
                                             const QString& movieFileName, const QString& movieFileNameFull,
                                             const QString& /*language: not sent*/, const QString& fps, int codePage)
{
    const auto str = [this](const QString& text) { return CheckedString(text); };
    const auto token = CheckedString(Token);
    const auto fields = token ? Cd1Fields(subtitle, subtitleFileName, movieFileName, movieFileNameFull, fps,
                                          codePage, str)
                              : std::nullopt;
    TXmlRpcAnswer answer;
    if (!fields || !Call(QStringLiteral("TryUploadSubtitles"), {*token, Struct({Member("cd1", Struct(fields->Cd1))})}, answer))
        return false;
    if (LastStatus != StatusOk)
        return false;
    if (!answer.Member("alreadyindb")) {
        LastStatus = QStringLiteral("The subtitle database's answer does not say whether the subtitle is known.");
        return false;
    }
    return answer.Text("alreadyindb").trimmed() == QLatin1String("0");
}

bool TQVOpenSubtitlesAPI::UploadSubtitles(const QString& subtitle, const QString& subtitleFileName,
                                          const QString& movieFileName, const QString& movieFileNameFull,
                                          const QString& language, const QString& releaseName,
                                          const QString& idMovieIMDb, const QString& comment,
                                          const QString& hearingImpaired, const QString& hd, const QString& fps,
                                          int codePage)
{
    const auto str = [this](const QString& text) { return CheckedString(text); };
    QStringList baseinfo;
    const std::pair<const char*, QString> values[] = {
        {"idmovieimdb", idMovieIMDb}, {"sublanguageid", language}, {"hearingimpaired", hearingImpaired},
        {"highdefinition", hd},       {"moviereleasename", releaseName}, {"movieaka", QString()},
        {"subauthorcomment", comment}};
    for (const auto& [name, text] : values) {
        const auto value = CheckedString(text);
        if (!value)
            return false;
        baseinfo << Member(name, *value);
    }
    const auto token = CheckedString(Token);
    auto fields = token ? Cd1Fields(subtitle, subtitleFileName, movieFileName, movieFileNameFull, fps, codePage,
                                    str)
                        : std::nullopt;
    if (!fields)
        return false;
    fields->Cd1 << Member("subcontent", Typed("string", fields->Content));
    TXmlRpcAnswer answer;
    return Call(QStringLiteral("UploadSubtitles"),
                {*token, Struct({Member("baseinfo", Struct(baseinfo)), Member("cd1", Struct(fields->Cd1))})}, answer)
        && LastStatus == StatusOk;
}

std::optional<TQVOSSearchList> TQVOpenSubtitlesAPI::Search(const QString& method, const QStringList& params,
                                                           const char* first, const char* second)
{
    TXmlRpcAnswer answer;
    if (!Call(method, params, answer) || LastStatus != StatusOk)
        return std::nullopt;
    TQVOSSearchList list;
    // Rows are the "data" member's array; a "data" that is no array (false, for no match) gives none.
    const pugi::xml_node data = answer.Member("data").child("array").child("data");
    for (const pugi::xml_node row : data.children("value")) {
        const pugi::xml_node fields = row.child("struct");
        list.append({ValueText(MemberValue(fields, first)), ValueText(MemberValue(fields, second))});
    }
    return list;
}

std::optional<TQVOSSearchList> TQVOpenSubtitlesAPI::SearchSubtitles(const QString& language, const QString& query)
{
    const auto token = CheckedString(Token);
    const auto lang = token ? CheckedString(language) : std::nullopt;
    const auto text = lang ? CheckedString(query) : std::nullopt;
    if (!text)
        return std::nullopt;
    return Search(QStringLiteral("SearchSubtitles"),
                  {*token, Array({Struct({Member("sublanguageid", *lang), Member("query", *text)})})}, "SubFileName",
                  "SubDownloadLink");
}

std::optional<TQVOSSearchList> TQVOpenSubtitlesAPI::SearchMoviesOnIMDB(const QString& query)
{
    const auto token = CheckedString(Token);
    const auto text = token ? CheckedString(query) : std::nullopt;
    if (!text)
        return std::nullopt;
    return Search(QStringLiteral("SearchMoviesOnIMDB"), {*token, *text}, "id", "title");
}

std::optional<QString> TQVOpenSubtitlesAPI::DownloadSubtitle(const QString& link)
{
    const std::optional<QByteArray> packed = Exchange(link.trimmed(), nullptr);
    if (!packed)
        return std::nullopt;
    const std::optional<QByteArray> bytes = GZDecompressStream(*packed, DatabaseSettings().MaxInflatedBytes);
    if (!bytes) {
        LastStatus = QStringLiteral("The downloaded subtitle could not be unpacked (not gzip or zlib data, or larger "
                                    "than %1 MB).")
                         .arg(DatabaseSettings().MaxInflatedBytes / (1024 * 1024));
        return std::nullopt;
    }
    // A byte-order mark is dropped; bytes that are not UTF-8 are detected as subtitle files are.
    return DecodeTextData(*bytes);
}

/*
 * Answers a GET for the download path with Packed; any other request is routed by its XML-RPC
 * methodName. Every answer is one struct put together by Response and StringMember. Methods listed
 * in Silent get no answer, and Unanswered is called instead. Known sets what the upload check
 * reports. Unknown methods get an XML-RPC fault.
 */
#pragma once
// A small subtitle database speaking XML-RPC on 127.0.0.1, for the client's and the dialog's tests:
// one account (any user, password "p&ss<1"), a search that finds two subtitles, a movie search,
// upload checks and uploads.
#include "httpstub.h"

#include <pugixml.hpp>

// Wraps the members into a single struct parameter; members are inserted raw, without escaping.
inline QByteArray Response(const QByteArray& members)
{
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value><struct>" + members
        + "</struct></value></param></params></methodResponse>";
}

// The value is inserted as given, so the caller must escape it.
inline QByteArray StringMember(const char* name, const QByteArray& value)
{
    return "<member><name>" + QByteArray(name) + "</name><value><string>" + value + "</string></value></member>";
}

// A body that is not XML yields "<malformed>", which matches no method and so gets the fault. A
// missing methodName yields an empty name.
inline QByteArray MethodOf(const QByteArray& body)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(body.constData(), static_cast<size_t>(body.size())))
        return "<malformed>";
    return doc.child("methodCall").child("methodName").text().get();
}

class TFakeDatabase
{
public:
    // Bytes served at the download link returned by the search.
    QByteArray Packed;
    // Selects whether the upload check answers alreadyindb 1 or 0.
    bool Known = false;
    QList<QByteArray> Silent; // methods the database never answers
    std::function<void()> Unanswered; // called when it receives one of them
    // Declared after the other fields, so they exist before the server's handler can run.
    THttpStub Server{[this](const TStubRequest& request) -> std::optional<TStubAnswer> { return Answer(request); }};

    std::optional<TStubAnswer> Answer(const TStubRequest& request)
    {
        // The download is served before the body is parsed.
        if (request.Method == "GET" && request.Target == "/sub/1.gz")
            return TStubAnswer{200, Packed, "application/octet-stream"};
        const QByteArray method = MethodOf(request.Body);
        if (Silent.contains(method)) {
            if (Unanswered)
                Unanswered();
            // No answer is given to this request.
            return std::nullopt;
        }
        const QByteArray ok = StringMember("status", "200 OK");
        if (method == "LogIn") {
            // Members in another order than usual, the token's value without a type element.
            if (!request.Body.contains("<string>p&amp;ss&lt;1</string>"))
                return TStubAnswer{200, Response(StringMember("status", "401 Unauthorized"))};
            return TStubAnswer{200, Response("<member><name>seconds</name><value><double>0.1</double></value></member>"
                                             "<member><name>token</name><value>TOK42</value></member>" + ok)};
        }
        if (method == "SearchSubtitles")
            return TStubAnswer{200, Response(ok + "<member><name>data</name><value><array><data>"
                                             "<value><struct>" + StringMember("SubDownloadLink", Server.Address().toUtf8() + "/sub/1.gz")
                                             + StringMember("SubFileName", "Movie.es.srt") + "</struct></value>"
                                             "<value><struct>" + StringMember("SubFileName", "Other.srt") + "</struct></value>"
                                             "</data></array></value></member>")};
        if (method == "SearchMoviesOnIMDB")
            return TStubAnswer{200, Response("<member><name>data</name><value><array><data><value><struct>"
                                             + StringMember("title", "A Movie") + StringMember("id", "0123") +
                                             "</struct></value></data></array></value></member>" + ok)};
        if (method == "TryUploadSubtitles")
            return TStubAnswer{200, Response(ok + "<member><name>alreadyindb</name><value><int>" + (Known ? "1" : "0")
                                             + "</int></value></member>")};
        if (method == "UploadSubtitles" || method == "LogOut" || method == "NoOperation")
            return TStubAnswer{200, Response(ok)};
        // Any other method gets an XML-RPC fault with code 3.
        return TStubAnswer{200, "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>3"
                                "</int></value></member><member><name>faultString</name><value><string>no such method"
                                "</string></value></member></struct></value></fault></methodResponse>"};
    }
};


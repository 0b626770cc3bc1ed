#pragma once
// The collaboration service's client side: the remotable records, the SOAP 1.1 RPC/encoded envelopes
// of its twelve operations (written with QXmlStreamWriter, read with pugixml) and KNServicePortType,
// which sends them over Qt Network. Every call is asynchronous: it returns a TKNReply that reports
// once, on the thread that made the call.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <variant>

#include "util/httpclient.h"

struct TUser
{
    QString nick;
    QString pass;
};

struct TProject
{
    int32_t id = 0;
    int32_t user = 0;
    QString username;
    QString subtitle;
    QString date;
    QString comment;
    QString lastupdate;
};

struct TMessage
{
    QString user;
    QString msg;
    QString date;
    int32_t tag = 0;
};

// Texts travel HTML-encoded (StringToHTML) with "|" between lines.
struct TSubtitle
{
    int32_t id = 0;
    int32_t userid = 0;
    QString username;
    int32_t line = 0;
    int32_t initial = 0;
    int32_t final = 0;
    QString text;
    QString translation;
};

using TProjectArray = QList<TProject>;
using TSubtitleArray = QList<TSubtitle>;
using TMessageArray = QList<TMessage>;

// One parameter of a call: its element name on the wire and its value.
struct TSoapParam
{
    QString Name;
    std::variant<int32_t, QString, TUser, TSubtitleArray> Value;
};

// The twelve operations in slot order; the wire name writes the underscore as a dot.
enum class TKNOperation {
    Users_Connect, Users_Disconnect, Users_Message, Projects_Total, Projects_Add, Projects_Delete,
    Projects_LastUpdate, Subtitles_Total, Subtitles_Add, Subtitles_Delete, Subtitles_Update, Subtitles_Changes
};
QString WireName(TKNOperation operation);

// The request body: UTF-8, declared so; every text escaped.
QByteArray SoapEnvelope(const QString& nameSpace, TKNOperation operation, const QList<TSoapParam>& params);

// What an answer held: a value of the operation's result type, or why there is none.
struct TSoapResult
{
    QString Error;                  // empty when the call succeeded
    int32_t Integer = 0;
    QString Text;                   // the date of Projects_LastUpdate
    TProjectArray Projects;
    TSubtitleArray Subtitles;
    TMessageArray Messages;
    bool Ok() const { return Error.isEmpty(); }
    static TSoapResult Failure(QString error)
    {
        TSoapResult r;
        r.Error = std::move(error);
        return r;
    }
};

enum class TSoapResultKind { Integer, Date, Projects, Subtitles, Messages };
TSoapResultKind ResultKind(TKNOperation operation);

// Reads an answer body: SOAP faults, malformed XML, a missing or unreadable return value and arrays
// whose items disagree with their declared length all come back as an error. Values given as
// references ("href" to a "multiRef" element) are followed.
TSoapResult ParseSoapAnswer(const QByteArray& body, TKNOperation operation);

// One call in flight. Finished is emitted exactly once (also after Abort, with an error), then the
// reply deletes itself.
class TKNReply : public QObject
{
    Q_OBJECT
public:
    const TSoapResult& Result() const { return FResult; }
    void Abort();

signals:
    void Finished();

private:
    friend class KNServicePortType;
    TKNReply(THttpCall* call, TKNOperation operation, QObject* parent);
    void Finish(TSoapResult result);

    QPointer<THttpCall> FCall;
    TKNOperation FOperation;
    TSoapResult FResult;
    bool FDone = false;
};

// The service interface. The address and namespace come from the settings; with either empty the
// service is not configured and nothing is sent.
class KNServicePortType : public QObject
{
    Q_OBJECT
public:
    KNServicePortType(const QString& address, const QString& nameSpace, QObject* parent = nullptr);
    ~KNServicePortType() override;

    bool Configured() const;
    QString Address() const { return FAddress; }
    QString NameSpace() const { return FNameSpace; }
    // A call that gets no complete answer within this time fails (default 30 s).
    void SetTimeout(int milliseconds) { FTimeoutMs = milliseconds; }
    // Aborts every call in flight; each still reports, with an error.
    void AbortAll();

    TKNReply* Users_Connect(const TUser& user);
    TKNReply* Users_Disconnect(const TUser& user);
    TKNReply* Users_Message(const TUser& user, int32_t projectid, const QString& msg);
    TKNReply* Projects_Total();
    TKNReply* Projects_Add(const TUser& user, const QString& projectname, const QString& comment);
    TKNReply* Projects_Delete(int32_t projectid, const TUser& user);
    TKNReply* Projects_LastUpdate(int32_t projectid);
    TKNReply* Subtitles_Total(const TUser& user, int32_t projectid);
    TKNReply* Subtitles_Add(const TUser& user, const TSubtitleArray& subtitles);
    TKNReply* Subtitles_Delete(const TSubtitleArray& subtitles);
    TKNReply* Subtitles_Update(const TUser& user, const TSubtitleArray& subtitles);
    TKNReply* Subtitles_Changes(int32_t projectid, const TUser& user);

private:
    TKNReply* Call(TKNOperation operation, const QList<TSoapParam>& params);

    QString FAddress;
    QString FNameSpace;
    int FTimeoutMs = 30000;
    THttpClient* FHttp;
    QList<QPointer<TKNReply>> FReplies;
};

// The user record sent with most calls: the stored collaboration login, built fresh for each call.
TUser NetUser();

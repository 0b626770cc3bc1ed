#pragma once
// Client of the subtitle database's XML-RPC interface: log in, search subtitles and movies, check
// and upload a subtitle, download a found one. Calls wait in a local event loop (the window keeps
// painting and a Close can abort them), each with a deadline.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include <QPointer>

#include "util/httpclient.h"

// Where the service is: an empty address means not configured, and nothing is sent.
struct TDatabaseSettings {
    QString Address;                                // e.g. "http://host"; requests go to Address + "/xml-rpc"
    int TimeoutMs = 30000;                          // a whole request, however slowly the bytes come
    qint64 MaxAnswerBytes = 10 * 1024 * 1024;       // an XML-RPC answer, and a downloaded subtitle
    qint64 MaxInflatedBytes = 50 * 1024 * 1024;     // a downloaded subtitle once inflated
};
TDatabaseSettings& DatabaseSettings();

struct TQVOSSearchItem {
    QString Data1; // subtitles: file name; movies: IMDb id
    QString Data2; // subtitles: download link; movies: title
    bool operator==(const TQVOSSearchItem&) const = default;
};
using TQVOSSearchList = QList<TQVOSSearchItem>;

// The text as an XML-RPC string value, escaped; nothing when it holds a character XML cannot carry.
std::optional<QString> XmlRpcStringValue(const QString& text);

class TQVOpenSubtitlesAPI : public QObject
{
    Q_OBJECT
public:
    explicit TQVOpenSubtitlesAPI(const QString& userAgent, QObject* parent = nullptr);
    ~TQVOpenSubtitlesAPI() override;

    static bool Configured() { return !DatabaseSettings().Address.trimmed().isEmpty(); }
    // True when the address sends a password in clear over the network: plain http to a host that
    // is not this machine.
    static bool SendsInClear();

    QString UserAgent;
    QString Token;
    // The status of the latest call: the service's own ("200 OK", "401 Unauthorized", ...) or a
    // text saying what failed on the way.
    QString LastStatus;

    bool LogIn(const QString& username, const QString& password, const QString& language);
    bool LogOut();
    bool NoOperation();
    // True when the subtitle is not in the database yet (status "200 OK" and "alreadyindb" 0).
    bool TryUploadSubtitles(const QString& subtitle, const QString& subtitleFileName, const QString& movieFileName,
                            const QString& movieFileNameFull, const QString& language, const QString& fps,
                            int codePage);
    bool UploadSubtitles(const QString& subtitle, const QString& subtitleFileName, const QString& movieFileName,
                         const QString& movieFileNameFull, const QString& language, const QString& releaseName,
                         const QString& idMovieIMDb, const QString& comment, const QString& hearingImpaired,
                         const QString& hd, const QString& fps, int codePage);
    std::optional<TQVOSSearchList> SearchSubtitles(const QString& language, const QString& query);
    std::optional<TQVOSSearchList> SearchMoviesOnIMDB(const QString& query);
    // A found subtitle's file: downloaded (http or https only), inflated and decoded; nothing on
    // failure, with LastStatus saying why.
    std::optional<QString> DownloadSubtitle(const QString& link);

    // The exact request text of a call, for tests and logs (the password is in it: never logged).
    static QByteArray MethodCall(const QString& method, const QStringList& params);

    bool Busy() const { return FCall != nullptr; }
    // Stops the request in flight; the call returns failure with status "Cancelled.".
    void Abort();
    // A deadline for the next calls shorter than the settings' (0: the settings' own).
    void SetDeadline(int milliseconds) { FDeadlineMs = milliseconds; }

private:
    // One POST (or GET for a download) waited for; nothing on failure, LastStatus set.
    std::optional<QByteArray> Exchange(const QString& address, const QByteArray* body);
    std::optional<QByteArray> SendRequestAndGetResponse(const QByteArray& request);
    // Sends the call and reads the answer's struct; false (status set) when there is none.
    bool Call(const QString& method, const QStringList& params, class TXmlRpcAnswer& answer);
    std::optional<TQVOSSearchList> Search(const QString& method, const QStringList& params, const char* first,
                                          const char* second);
    std::optional<QString> CheckedString(const QString& text);

    THttpClient* FHttp;
    QPointer<THttpCall> FCall;
    int FDeadlineMs = 0;
};

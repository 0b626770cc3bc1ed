#pragma once
// The live collaboration connection: the service, the last-exchanged copy of the rows and the poll
// that sends the rows changed here and applies the rows others changed. Everything runs on the
// interface thread; only the HTTP exchanges are asynchronous, so no other thread ever touches the
// document, the grid or the status bar.
#include "core/settings.h"
#include "core/subtitles.h"
#include "services/knservice.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

// The service rows of every document row, lines from 1 (a new project's upload).
TSubtitleArray DocumentToRows(const TQVSubtitles& document, int32_t projectId, int32_t userId);

// The rows that differ from the last-exchanged list in times, text or translation; each is copied into
// that list as it is taken. Both lists must hold the same number of rows.
TSubtitleArray ChangedRows(const TQVSubtitles& document, TQVSubtitles& lastExchanged, int32_t projectId, int32_t userId);

// A joined project's rows as a document, in line order. Nothing, with *error set, unless the lines are
// exactly 1..N.
std::optional<TQVSubtitles> RowsToDocument(TSubtitleArray rows, QString* error);

struct TApplyResult
{
    QString Error;                  // set when nothing was applied
    QList<int> Changed;             // document rows that changed
};

// Applies the rows others changed to both lists (which must be of one length). A line outside the
// document applies nothing and says so. A row edited here after the last exchange keeps the local
// text: the last-exchanged list takes the received one, so the next poll sends the local edit.
TApplyResult ApplyChanges(TQVSubtitles& document, TQVSubtitles& lastExchanged, const TSubtitleArray& rows);

class TCollabSession : public QObject
{
    Q_OBJECT
public:
    // network: the login and ids this session uses and sets; document: where the open document is kept.
    // The defaults are the program's own records; tests give each client its own.
    explicit TCollabSession(QObject* parent = nullptr, TNetwork* network = nullptr, TQVSubtitles** document = nullptr);
    ~TCollabSession() override;

    // The service for the address and namespace of the settings, made when first asked for.
    KNServicePortType* Service();
    // The last-exchanged list; null until a project was joined or started.
    TQVSubtitles* LastExchanged() { return FLastExchanged ? &*FLastExchanged : nullptr; }
    bool Polling() const { return FPolling; }
    // Milliseconds between polls: the setting's seconds, at least one.
    int PollInterval() const;

    // After a join or a new project: keeps the list, goes online and polls at once.
    void GoOnline(TQVSubtitles lastExchanged);
    // Goes online again with the list kept from before (after an error or a disconnect).
    bool Reconnect();
    // Stops polling and aborts the exchange in flight; tells the service the user left.
    void Disconnect();
    // When the document closes: disconnects and frees the list.
    void Release();

    // One poll now (tests; the timer calls it otherwise).
    void Poll();

signals:
    void OnlineChanged(bool online);
    void Polled(int sent, int received);
    // Polling stopped on an error; the session is offline, the document as it was.
    void Failed(const QString& error);
    // The document's row count no longer matches the project's: told once per session.
    void CountsDiffer();

private:
    void Receive();
    void Fail(const QString& error);
    void Track(TKNReply* reply);
    void StopPolling();

    TUser User() const { return {FNetwork->User, FNetwork->Key}; }
    TQVSubtitles* Document() const { return *FDocument; }

    TNetwork* FNetwork;
    TQVSubtitles** FDocument;
    std::unique_ptr<KNServicePortType> FService;
    std::optional<TQVSubtitles> FLastExchanged;
    QPointer<TKNReply> FInFlight;
    QTimer FTimer;
    bool FPolling = false;
    bool FCountsDifferTold = false;
    int FSent = 0;
};

/*
 * Exchanges subtitle lines with a collaboration service by polling. The free functions convert
 * between document items and 1-based service rows and keep a second document, the last exchanged
 * state, as a baseline: a line whose item differs from it has been edited here since.
 * TCollabSession runs one exchange at a time: Poll sends the lines changed since the baseline,
 * Receive then fetches the service's changes and applies them to lines not edited here, and a
 * single-shot timer starts the next poll. GoOnline must supply the baseline before Reconnect
 * starts polling, and any failed exchange ends polling through Fail.
 */
#include "services/collabpolling.h"

#include "core/document.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "util/log.h"
#include "util/strutils.h"

#include <algorithm>

namespace {

TSubtitle RowOf(const TSubtitleItem& item, int index, int32_t projectId, int32_t userId)
{
    TSubtitle row;
    row.id = projectId;
    row.userid = userId;
    row.line = index + 1;
    // Times past the service's signed range cannot travel; they are clamped, never wrapped negative.
    row.initial = static_cast<int32_t>(std::min<uint32_t>(item.InitialTime, INT32_MAX));
    row.final = static_cast<int32_t>(std::min<uint32_t>(item.FinalTime, INT32_MAX));
    // Text goes out through StringToHTML; ReadRow reverses it with HTMLToString.
    row.text = StringToHTML(item.Text);
    row.translation = StringToHTML(item.Translation);
    return row;
}

bool SameContent(const TSubtitleItem& a, const TSubtitleItem& b)
{
    // Only the four exchanged fields count, so other item data such as User never makes a line
    // look edited.
    return a.InitialTime == b.InitialTime && a.FinalTime == b.FinalTime && a.Text == b.Text && a.Translation == b.Translation;
}

// The four exchanged fields of a received row; false when its times are negative.
bool ReadRow(const TSubtitle& row, TSubtitleItem& item)
{
    // Checked before the casts, so a negative time cannot become a huge unsigned one.
    if (row.initial < 0 || row.final < 0)
        return false;
    item.InitialTime = static_cast<uint32_t>(row.initial);
    item.FinalTime = static_cast<uint32_t>(row.final);
    item.Text = HTMLToString(row.text);
    item.Translation = HTMLToString(row.translation);
    return true;
}

}  // namespace

TSubtitleArray DocumentToRows(const TQVSubtitles& document, int32_t projectId, int32_t userId)
{
    TSubtitleArray rows;
    rows.reserve(document.Count());
    for (int i = 0; i < document.Count(); ++i)
        rows.append(RowOf(document[i], i, projectId, userId));
    return rows;
}

TSubtitleArray ChangedRows(const TQVSubtitles& document, TQVSubtitles& lastExchanged, int32_t projectId, int32_t userId)
{
    TSubtitleArray rows;
    // Only lines both documents have are compared; Poll checks that the counts match first.
    const int count = std::min(document.Count(), lastExchanged.Count());
    for (int i = 0; i < count; ++i) {
        const TSubtitleItem& item = document[i];
        TSubtitleItem& last = lastExchanged[i];
        if (SameContent(item, last))
            continue;
        // The baseline takes the new values at once, so calling this marks the line as sent; Poll
        // keeps a copy to undo that if the send fails.
        last.InitialTime = item.InitialTime;
        last.FinalTime = item.FinalTime;
        last.Text = item.Text;
        last.Translation = item.Translation;
        rows.append(RowOf(item, i, projectId, userId));
    }
    return rows;
}

std::optional<TQVSubtitles> RowsToDocument(TSubtitleArray rows, QString* error)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TSubtitle& a, const TSubtitle& b) { return a.line < b.line; });
    TQVSubtitles document;
    document.Reserve(static_cast<int>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].line != i + 1) {
            if (error) {
                if (i > 0 && rows[i].line == rows[i - 1].line)
                    *error = QStringLiteral("line %1 comes twice").arg(rows[i].line);
                else if (rows[i].line < 1)
                    *error = QStringLiteral("line %1 is below 1").arg(rows[i].line);
                else
                    *error = QStringLiteral("line %1 is missing").arg(i + 1);
            }
            return std::nullopt;
        }
        TSubtitleItem item;
        if (!ReadRow(rows[i], item)) {
            if (error)
                *error = QStringLiteral("line %1 has a negative time").arg(rows[i].line);
            return std::nullopt;
        }
        document.Add(std::move(item));
    }
    return document;
}

TApplyResult ApplyChanges(TQVSubtitles& document, TQVSubtitles& lastExchanged, const TSubtitleArray& rows)
{
    TApplyResult result;
    const int count = std::min(document.Count(), lastExchanged.Count());
    QList<TSubtitleItem> read;
    read.reserve(rows.size());
    // Every row is checked before any is applied, so a bad row leaves both documents untouched.
    for (const TSubtitle& row : rows) {
        TSubtitleItem item;
        if (row.line < 1 || row.line > count) {
            result.Error = QStringLiteral("The service sent a change of line %1; the project has %2 lines.").arg(row.line).arg(count);
            return result;
        }
        if (!ReadRow(row, item)) {
            result.Error = QStringLiteral("The service sent line %1 with a negative time.").arg(row.line);
            return result;
        }
        read.append(std::move(item));
    }
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const int index = rows[k].line - 1;
        const TSubtitleItem& received = read[k];
        TSubtitleItem& last = lastExchanged[index];
        TSubtitleItem& item = document[index];
        // The baseline takes the received values either way, but a line edited here keeps its
        // edit; differing from the new baseline, it is sent on the next poll.
        const bool editedHere = !SameContent(item, last);
        last.InitialTime = received.InitialTime;
        last.FinalTime = received.FinalTime;
        last.Text = received.Text;
        last.Translation = received.Translation;
        if (editedHere)
            continue;
        item.InitialTime = received.InitialTime;
        item.FinalTime = received.FinalTime;
        item.Text = received.Text;
        item.Translation = received.Translation;
        item.User = rows[k].username;
        // A line received twice is listed once; the later row's values win.
        if (!result.Changed.contains(index))
            result.Changed.append(index);
    }
    return result;
}

// ---- TCollabSession

TCollabSession::TCollabSession(QObject* parent, TNetwork* network, TQVSubtitles** document)
    : QObject(parent), FNetwork(network ? network : &Network), FDocument(document ? document : &Subtitles)
{
    // Single-shot: the next poll is started only from Receive's handler, after the exchange ends,
    // so polls never overlap.
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TCollabSession::Poll);
}

TCollabSession::~TCollabSession()
{
    // The exchange in flight is aborted while everything it reports to still exists.
    StopPolling();
    FService.reset();
}

int TCollabSession::PollInterval() const
{
    // FNetwork->Poll is in seconds, at least 1: a value of 0 gives 1000 ms.
    return std::max<int>(1, FNetwork->Poll) * 1000;
}

KNServicePortType* TCollabSession::Service()
{
    // Settings changed since: the next connection uses them.
    if (FService && !FPolling &&
        (FService->Address() != Options.NetworkAddress.trimmed() || FService->NameSpace() != Options.NetworkNamespace.trimmed()))
        FService.reset();
    if (!FService)
        FService = std::make_unique<KNServicePortType>(Options.NetworkAddress, Options.NetworkNamespace);
    return FService.get();
}

void TCollabSession::GoOnline(TQVSubtitles lastExchanged)
{
    FLastExchanged = std::move(lastExchanged);
    // CountsDiffer is emitted at most once after each GoOnline.
    FCountsDifferTold = false;
    Reconnect();
}

bool TCollabSession::Reconnect()
{
    // Needs the baseline from GoOnline; false when already polling.
    if (!FLastExchanged || FPolling)
        return false;
    // The service learns the user is back; its answer changes nothing here.
    Track(Service()->Users_Connect(User()));
    FNetwork->Online = true;
    FPolling = true;
    emit OnlineChanged(true);
    Poll();
    return true;
}

void TCollabSession::Disconnect()
{
    // Read before StopPolling clears FPolling. The goodbye and OnlineChanged(false) follow only
    // when the session was online, so a second Disconnect emits nothing.
    const bool wasOnline = FNetwork->Online || FPolling;
    StopPolling();
    FNetwork->Online = false;
    if (FService && wasOnline)
        Track(FService->Users_Disconnect(User()));
    if (wasOnline)
        emit OnlineChanged(false);
}

void TCollabSession::Release()
{
    Disconnect();
    // Without a baseline Reconnect refuses until GoOnline supplies a new one.
    FLastExchanged.reset();
    // The service object stays, so the goodbye just sent can still leave; it is made anew when the
    // settings change.
}

void TCollabSession::StopPolling()
{
    FPolling = false;
    FTimer.stop();
    if (FInFlight) {
        // Disconnected before Abort, so the reply's handlers, which run with this as context, no
        // longer run.
        FInFlight->disconnect(this);
        FInFlight->Abort();
    }
    FInFlight = nullptr;
}

void TCollabSession::Track(TKNReply* reply)
{
    // Calls whose answer is not used: a failure is only logged.
    connect(reply, &TKNReply::Finished, this, [reply] {
        if (!reply->Result().Ok())
            Debug(QStringLiteral("Collaboration: ") + reply->Result().Error);
    });
}

void TCollabSession::Poll()
{
    // FInFlight keeps a timer firing or a Reconnect from starting a second exchange.
    if (!FPolling || !FLastExchanged || !Document() || FInFlight)
        return;
    FSent = 0;
    // While the counts differ no line is sent; Receive still runs but applies nothing.
    if (Document()->Count() != FLastExchanged->Count()) {
        if (!FCountsDifferTold) {
            FCountsDifferTold = true;
            emit CountsDiffer();
        }
        Receive();
        return;
    }
    // Kept so a send that fails leaves those rows to be sent again after a reconnect.
    TQVSubtitles before = *FLastExchanged;
    const TSubtitleArray rows = ChangedRows(*Document(), *FLastExchanged, FNetwork->ProjectID, FNetwork->UserID);
    // Counted for the status text once the round ends.
    FSent = static_cast<int>(rows.size());
    if (rows.isEmpty()) {
        Receive();
        return;
    }
    TKNReply* reply = Service()->Subtitles_Update(User(), rows);
    FInFlight = reply;
    connect(reply, &TKNReply::Finished, this, [this, reply, before = std::move(before)] {
        FInFlight = nullptr;
        if (!reply->Result().Ok()) {
            if (FLastExchanged)
                *FLastExchanged = before;
            return Fail(reply->Result().Error);
        }
        Receive();
    });
}

void TCollabSession::Receive()
{
    TKNReply* reply = Service()->Subtitles_Changes(FNetwork->ProjectID, User());
    FInFlight = reply;
    connect(reply, &TKNReply::Finished, this, [this, reply] {
        FInFlight = nullptr;
        const TSoapResult& result = reply->Result();
        if (!result.Ok())
            return Fail(result.Error);
        const int received = static_cast<int>(result.Subtitles.size());
        // Changes are applied only while both documents have the same number of lines.
        if (received > 0 && Document() && FLastExchanged) {
            if (Document()->Count() != FLastExchanged->Count()) {
                if (!FCountsDifferTold) {
                    FCountsDifferTold = true;
                    emit CountsDiffer();
                }
            } else {
                const TApplyResult applied = ApplyChanges(*Document(), *FLastExchanged, result.Subtitles);
                if (!applied.Error.isEmpty())
                    return Fail(applied.Error);
                if (!applied.Changed.isEmpty()) {
                    // RangesFollowTimes is called only for the global document.
                    if (Document() == Subtitles)
                        RangesFollowTimes(applied.Changed);
                    GridUI().Repaint();
                    // The editor is refilled only when its own row changed, so typing elsewhere goes on.
                    if (applied.Changed.contains(GridUI().Selected()))
                        EditorUI().UpdateSubtitlesValue();
                }
            }
        }
        // E.g. "U:3/D:5": 3 rows sent and 5 received this round.
        HostUI().SetStatusText(QStringLiteral("U:%1/D:%2").arg(FSent).arg(received), 2);
        emit Polled(FSent, received);
        // Fail, through Disconnect, clears FPolling, so no further poll is scheduled after a
        // failure or a disconnect.
        if (FPolling)
            FTimer.start(PollInterval());
    });
}

void TCollabSession::Fail(const QString& error)
{
    Debug(QStringLiteral("Collaboration polling stopped: ") + error);
    HostUI().SetStatusText(QStringLiteral("ERR"), 2);
    // Disconnect runs before Failed is emitted, so its listeners find the session offline.
    Disconnect();
    emit Failed(error);
}

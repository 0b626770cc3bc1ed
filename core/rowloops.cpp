#include "core/rowloops.h"

#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/settings.h"
#include "core/subtitleattime.h"
#include "util/strutils.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

int ItemCount() { return Subtitles ? Subtitles->Count() : 0; }

bool ValidRow(int row) { return row >= 0 && row < ItemCount(); }

// Rows visited by scopes 0 and 2 end at the grid's last row, never past the list.
int LastRow() { return std::min(GridUI().RowCount(), ItemCount()) - 1; }

int StartRow(uint8_t scope)
{
    if (scope == lsAll)
        return 0;
    const int current = GridUI().Selected();
    return current > ItemCount() || current < 0 ? 0 : current;
}

// The closing block every loop runs, also after a failed procedure. The ranges of the rows visited
// take their rows' times (a procedure may have moved them).
class TLoopScope {
public:
    explicit TLoopScope(bool refresh) : FRefresh(refresh) { GridUI().BeginUpdate(); }
    ~TLoopScope()
    {
        GridUI().EndUpdate();
        RangesFollowTimes(Visited);
        SubtitlesChanged();
        if (FRefresh)
            RefreshSubtitleGrid(false);
    }
    TLoopScope(const TLoopScope&) = delete;
    TLoopScope& operator=(const TLoopScope&) = delete;

    QList<int> Visited;

private:
    bool FRefresh;
};

// Runs one procedure call; a failure ends the loop instead of leaving through the event loop.
template <typename F>
bool Guarded(F&& call)
{
    try {
        call();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

void CopySubtitleData(TSubtitleItem& destination, const TSubtitleItem& source)
{
    destination = source;
}

void ClearSubtitleData(TSubtitleItem& item)
{
    item = TSubtitleItem{};
}

TSubtitleItem NewSubtitleItem(uint32_t initialTime, uint32_t finalTime, const QString& text, const QString& translation)
{
    TSubtitleItem item;
    item.InitialTime = initialTime;
    item.FinalTime = finalTime;
    item.Text = text;
    item.Translation = translation;
    return item;
}

namespace {

int InsertItem(int index, const TSubtitleItem& item)
{
    if (index >= 0 && index < Subtitles->Count()) {
        Subtitles->Insert(index, item);
        return index;
    }
    return Subtitles->Add(item);
}

std::function<bool()>& RowCountGuard()
{
    static std::function<bool()> guard;
    return guard;
}

}  // namespace

bool RowCountChangeAllowed()
{
    return !RowCountGuard() || RowCountGuard()();
}

void SetRowCountGuard(std::function<bool()> guard)
{
    RowCountGuard() = std::move(guard);
}

int InsertSubtitle(int index, uint32_t initialTime, uint32_t finalTime, const QString& text, const QString& translation,
    bool select)
{
    if (!Subtitles || !RowCountChangeAllowed())
        return -1;
    const int row = InsertItem(index, NewSubtitleItem(initialTime, finalTime, text, translation));
    GridUI().SetRowCount(Subtitles->Count());
    if (select && GridUI().GetSelectedRows().Count() == 1)
        GridUI().SelectRow(row);
    SubtitlesChanged();
    RefreshSubtitleGrid(false);
    if (WaveformUI().IsPeakDataLoaded())
        WaveformUI().SelectRange(row, true); // the list's listener added it
    return row;
}

int InsertSubtitle(int index, const TSubtitleItem& item)
{
    if (!Subtitles || !RowCountChangeAllowed())
        return -1;
    const int row = InsertItem(index, item);
    GridUI().SetRowCount(Subtitles->Count());
    SubtitlesChanged();
    RefreshSubtitleGrid(false);
    return row;
}

void DeleteSubtitle(int index)
{
    if (!ValidRow(index) || !RowCountChangeAllowed())
        return;
    Subtitles->Delete(index);
    RefreshSubtitleGrid(true);
}

namespace {

TWaveformUI::TRangeTimes RangeOf(const TSubtitleItem& item) { return {item.InitialTime, item.FinalTime}; }

} // namespace

void RangesFollowRows(const TQVSubtitles& list, const TRowsChange& change)
{
    TWaveformUI& waveform = WaveformUI();
    if (!waveform.IsPeakDataLoaded())
        return;
    switch (change.Kind) {
    case TRowsChange::rcInserted: {
        QList<TWaveformUI::TRangeTimes> ranges;
        ranges.reserve(change.Count);
        for (int i = change.Index; i < change.Index + change.Count; ++i)
            ranges.append(RangeOf(list[i]));
        waveform.InsertRanges(change.Index, ranges, true);
        break;
    }
    case TRowsChange::rcReplaced: {
        QList<QList<TWaveformUI::TRangeTimes>> runs(change.Runs->size());
        for (qsizetype k = 0; k < runs.size(); ++k) {
            runs[k].reserve((*change.Runs)[k].size());
            for (const TSubtitleItem& item : (*change.Runs)[k])
                runs[k].append(RangeOf(item));
        }
        waveform.ReplaceRanges(*change.Rows, runs, true);
        break;
    }
    case TRowsChange::rcReset: {
        QList<TWaveformUI::TRangeTimes> ranges;
        ranges.reserve(list.Count());
        for (const TSubtitleItem& item : list)
            ranges.append(RangeOf(item));
        waveform.ResetRanges(ranges, true);
        break;
    }
    }
}

void RangesFollowTimes(const QList<int>& rows)
{
    SubtitleTimesChanged();
    if (!WaveformUI().IsPeakDataLoaded() || rows.isEmpty())
        return;
    QList<TWaveformUI::TRangeTimes> times;
    times.reserve(rows.size());
    for (int row : rows)
        times.append(ValidRow(row) ? RangeOf((*Subtitles)[row]) : TWaveformUI::TRangeTimes{});
    WaveformUI().SetRangeTimes(rows, times, true);
}

void RangesFollowAllTimes()
{
    QList<int> rows(ItemCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    RangesFollowTimes(rows);
}

void RefreshSubtitleGrid(bool updateRowCount)
{
    if (updateRowCount)
        GridUI().SetRowCount(ItemCount());
    GridUI().Repaint();
    EditorUI().UpdateSubtitlesValue();
}

QString GetSubtitleAtTime(uint32_t time)
{
    const int i = Subtitles ? SubtitleIndexAtTime(*Subtitles, time) : -1;
    if (i < 0)
        return QString();
    const TSubtitleItem& item = (*Subtitles)[i];
    QString result;
    switch (Options.ShowSubtitleMode) {
    case TShowSubtitleMode::ssOriginal:
        result = item.Text;
        break;
    case TShowSubtitleMode::ssTranslation:
        result = item.Translation;
        break;
    case TShowSubtitleMode::ssBoth:
        result = item.Text + QLatin1Char('\n') + item.Translation;
        break;
    }
    if (i != LastSubtitleIndex) {
        LastSubtitleIndex = i;
        if (HostUI().VideoAutoScroll()) {
            GridUI().SelectRow(i);
            EditorUI().UpdateSubtitlesValue();
        }
    }
    return result;
}

int32_t GetPauseTime(int index)
{
    if (index <= 0 || index >= ItemCount())
        return 0;
    return static_cast<int32_t>((*Subtitles)[index].InitialTime - (*Subtitles)[index - 1].FinalTime);
}

bool GridDoLoop(const TSubtitleItemProc& proc, uint8_t scope, bool refresh)
{
    return GridDoLoopCB(proc, nullptr, scope, refresh);
}

bool GridDoLoopCB(const TSubtitleItemProc& proc, const TLoopProgressProc& progress, uint8_t scope, bool refresh)
{
    TLoopScope loop(refresh);
    bool ok = true;
    // Each step reads the selection and the list afresh: the progress procedure lets other events run.
    auto visit = [&](int row, int index, int last) {
        if (ValidRow(row)) {
            loop.Visited.append(row);
            if (!Guarded([&] { proc((*Subtitles)[row]); }))
                return ok = false;
        }
        if (!progress)
            return true;
        bool cancel = false;
        if (!Guarded([&] { progress(index, last, cancel); }))
            return ok = false;
        QCoreApplication::processEvents();
        return !cancel;
    };
    if (scope == lsSelected) {
        for (int k = 0; k < GridUI().GetSelectedRows().Count(); ++k)
            if (!visit(GridUI().GetSelectedRows()[k], k, GridUI().GetSelectedRows().Count() - 1))
                break;
    } else {
        for (int row = StartRow(scope); row <= LastRow(); ++row)
            if (!visit(row, row, GridUI().RowCount() - 1))
                break;
    }
    return ok;
}

bool GridDoLoopEx(const TSubtitlePairProc& proc, uint8_t scope, bool refresh)
{
    if (scope == lsSelected && GridUI().GetSelectedRows().Count() < 2)
        return true;
    TLoopScope loop(refresh);
    auto pair = [&](int row, int next) {
        if (!ValidRow(row) || !ValidRow(next))
            return true;
        if (loop.Visited.isEmpty() || loop.Visited.last() != row)
            loop.Visited.append(row);
        loop.Visited.append(next);
        return Guarded([&] { proc((*Subtitles)[row], (*Subtitles)[next]); });
    };
    if (scope == lsSelected) {
        TUniqueList& rows = GridUI().GetSelectedRows();
        rows.Sort();
        for (int k = 0; k + 1 < rows.Count(); ++k)
            if (!pair(rows[k], rows[k + 1]))
                return false;
    } else {
        for (int row = StartRow(scope); row < LastRow(); ++row)
            if (!pair(row, row + 1))
                return false;
    }
    return true;
}

namespace {

// Every occurrence of the text replaced as typed (no pattern, no group references); with preserve
// case each replacement takes the letter case of the occurrence it replaces.
QString ReplaceLiteral(const QString& source, const QString& text, const QString& replacement, Qt::CaseSensitivity cs,
    bool preserveCase)
{
    QString result;
    qsizetype from = 0;
    for (qsizetype p = source.indexOf(text, 0, cs); p >= 0; p = source.indexOf(text, from, cs)) {
        result += QStringView(source).mid(from, p - from);
        result += preserveCase ? PreserveCase(source.mid(p, text.size()), replacement) : replacement;
        from = p + text.size();
    }
    result += QStringView(source).mid(from);
    return result;
}

// Finding and replacing share one case rule, so a row found is always a row replaced.
bool FindFrom(int start, const QString& text, bool caseSensitive, bool replace, const QString& replacement,
    bool replaceAll, bool preserveCase)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool found = false;
    bool changed = false;
    GridUI().BeginUpdate();
    for (int row = start; row < ItemCount(); ++row) {
        TSubtitleItem& item = (*Subtitles)[row];
        if (!item.Text.contains(text, cs))
            continue;
        found = true;
        GridUI().SelectRow(row);
        if (!replace)
            break;
        const QString replaced = ReplaceLiteral(item.Text, text, replacement, cs, preserveCase);
        if (replaced != item.Text) {
            item.Text = replaced;
            changed = true;
        }
        if (!replaceAll)
            break;
    }
    if (changed)
        SubtitlesChanged();
    GridUI().EndUpdate();
    RefreshSubtitleGrid(false);
    return found;
}

} // namespace

bool GridDoFind(const QString& text, bool caseSensitive, bool fromFirst, bool replace, const QString& replacement,
    bool replaceAll, bool preserveCase)
{
    HostUI().SetFindNextEnabled(true);
    if (ItemCount() == 0 || text.isEmpty())
        return false;
    Options.SearchedText = text;
    return FindFrom(fromFirst ? 0 : StartRow(lsFromCurrent), text, caseSensitive, replace, replacement, replaceAll,
        preserveCase);
}

bool GridDoFindNext(const QString& text)
{
    if (ItemCount() == 0 || text.isEmpty())
        return false;
    const int current = GridUI().Selected();
    return FindFrom(current < 0 ? 0 : current + 1, text, false, false, QString(), false, false);
}

#include "core/multirowops.h"

#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/linebreak.h"
#include "core/rowloops.h"
#include "core/settings.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using TRangeTimes = TWaveformUI::TRangeTimes;

int ItemCount() { return Subtitles ? Subtitles->Count() : 0; }

uint32_t ClampTime(int64_t value)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<uint32_t>::max()));
}

// The selected rows that exist, ascending; the grid's own list is sorted in place as well.
QList<int> SortedSelection()
{
    TUniqueList& list = GridUI().GetSelectedRows();
    list.Sort();
    QList<int> rows;
    rows.reserve(list.Count());
    const int count = ItemCount();
    for (int row : list)
        if (row >= 0 && row < count)
            rows.append(row);
    return rows;
}

// Holds the busy flag and the grid's painting for the length of an operation. The closing steps run
// also when a step before them fails, so the grid is never left suspended or busy.
class TOperationScope {
public:
    TOperationScope()
    {
        GridUI().SetTag(1);
        GridUI().BeginUpdate();
    }
    ~TOperationScope()
    {
        GridUI().EndUpdate();
        if (SelChanged)
            GridUI().NotifySelChanged();
        if (Modified)
            SubtitlesChanged();
        RefreshSubtitleGrid(RowCountChanged);
        GridUI().SetTag(0);
    }
    TOperationScope(const TOperationScope&) = delete;
    TOperationScope& operator=(const TOperationScope&) = delete;

    bool SelChanged = false;
    bool Modified = false;
    bool RowCountChanged = true;
};

// The grid's row count follows the list; then the current row and exactly the given rows selected.
void SetSelection(int current, const QList<int>& rows)
{
    TGridUI& grid = GridUI();
    grid.SetRowCount(ItemCount());
    if (current >= 0 && current < ItemCount())
        grid.SelectRow(current);
    grid.GetSelectedRows().Clear();
    for (int row : rows)
        grid.GetSelectedRows().Add(row);
    grid.UpdateSelection();
}

TRangeTimes RangeOf(const TSubtitleItem& item) { return {item.InitialTime, item.FinalTime}; }

} // namespace

void DoSetDefautPause()
{
    if (ItemCount() == 0)
        return;
    const QList<int> rows = SortedSelection();
    if (rows.isEmpty())
        return;
    TOperationScope scope;
    const int64_t pause = Options.SubtitlePause;
    QList<int> moved;
    QList<TRangeTimes> times;
    for (int row : rows) {
        if (row == 0)
            continue;
        TSubtitleItem& item = (*Subtitles)[row];
        const uint32_t previousEnd = (*Subtitles)[row - 1].FinalTime;
        const int32_t gap = static_cast<int32_t>(item.InitialTime - previousEnd);
        if (gap >= pause)
            continue;
        const uint32_t start = ClampTime(previousEnd + pause);
        // A subtitle never ends before it starts: when the new start passes the end, the end moves by
        // the same amount as the start did.
        if (start > item.FinalTime)
            item.FinalTime = ClampTime(int64_t(item.FinalTime) + (int64_t(start) - int64_t(item.InitialTime)));
        item.InitialTime = start;
        moved.append(row);
        times.append(RangeOf(item));
    }
    scope.Modified = !moved.isEmpty();
    if (!moved.isEmpty() && WaveformUI().IsPeakDataLoaded())
        WaveformUI().SetRangeTimes(moved, times, true);
}

void DoFastDivideSubtitles()
{
    if (ItemCount() == 0)
        return;
    const QList<int> rows = SortedSelection();
    if (rows.isEmpty() || !RowCountChangeAllowed())
        return;
    TOperationScope scope;
    QList<int> divided;
    QList<QList<TSubtitleItem>> runs;
    QList<int> newSelection;
    const int oldCurrent = GridUI().Selected();
    int newCurrent = oldCurrent;
    int added = 0; // rows gained before the row being looked at
    for (int row : rows) {
        const TSubtitleItem& item = (*Subtitles)[row];
        // A row with nothing to divide stays as it is (never removed).
        if (item.Text.isEmpty() || !item.Text.contains(u'|')) {
            newSelection.append(row + added);
            if (row == oldCurrent)
                newCurrent = row + added;
            continue;
        }
        const QStringList fields = FastDivideLines(item.Text, item.InitialTime, item.FinalTime, Options.DotsOnSplit,
            static_cast<int>(Options.MaxLineLength), QStringLiteral("|"))
                                       .split(QStringLiteral("||"));
        const QStringList translationLines = item.Translation.split(u'|');
        QList<TSubtitleItem> run;
        for (qsizetype f = 0; f + 3 <= fields.size(); f += 3) {
            // The piece keeps everything of its subtitle but times, text and translation.
            TSubtitleItem piece = item;
            piece.ErrorType.Clear();
            piece.InitialTime = static_cast<uint32_t>(fields[f].toLongLong());
            piece.FinalTime = static_cast<uint32_t>(fields[f + 1].toLongLong());
            piece.Text = fields[f + 2];
            const qsizetype n = run.size();
            const qsizetype pieces = fields.size() / 3;
            if (translationLines.size() == pieces)
                piece.Translation = translationLines[n];
            else
                piece.Translation = n == 0 ? item.Translation : QString();
            run.append(std::move(piece));
        }
        if (row == oldCurrent)
            newCurrent = row + added;
        for (qsizetype k = 0; k < run.size(); ++k)
            newSelection.append(row + added + static_cast<int>(k));
        added += static_cast<int>(run.size()) - 1;
        divided.append(row);
        runs.append(std::move(run));
    }
    if (divided.isEmpty()) {
        scope.RowCountChanged = false;
        return;
    }
    Subtitles->ReplaceRows(divided, runs);
    SetSelection(newCurrent, newSelection);
    scope.SelChanged = true;
    scope.Modified = true;
}

void DoCombineSubtitles()
{
    if (ItemCount() == 0)
        return;
    const QList<int> rows = SortedSelection();
    if (rows.size() < 2 || !RowCountChangeAllowed())
        return;
    TOperationScope scope;
    const TSubtitleItem& first = (*Subtitles)[rows.first()];
    TSubtitleItem combined = NewSubtitleItem(first.InitialTime, first.FinalTime, QString(), QString());
    combined.Style = first.Style;
    combined.Actor = first.Actor;
    combined.Align = first.Align;
    combined.R = first.R;
    for (int row : rows) {
        const TSubtitleItem& item = (*Subtitles)[row];
        combined.InitialTime = std::min(combined.InitialTime, item.InitialTime);
        combined.FinalTime = std::max(combined.FinalTime, item.FinalTime);
        // Leading empty texts are skipped; an empty text after a non-empty one leaves an empty line.
        // Appended in place, so joining many rows stays linear.
        for (auto [gathered, part] : {std::pair{&combined.Text, &item.Text}, {&combined.Translation, &item.Translation}}) {
            if (gathered->isEmpty())
                *gathered = *part;
            else
                gathered->append(u'|').append(*part);
        }
    }
    QList<QList<TSubtitleItem>> runs(rows.size());
    runs.first().append(std::move(combined));
    Subtitles->ReplaceRows(rows, runs);
    if (WaveformUI().IsPeakDataLoaded())
        WaveformUI().SelectRange(rows.first(), true);
    SetSelection(rows.first(), {rows.first()});
    scope.SelChanged = true;
    scope.Modified = true;
}

TAdjustResult DoAdjustSubtitles(const TAdjustSubtitles& points)
{
    TAdjustResult result;
    const int count = ItemCount();
    if (count < 2)
        return result;
    // Points on rows that no longer exist are left out; the rest are taken in row order.
    std::vector<TAdjustSubItem> anchors;
    const size_t used = std::min<size_t>(std::max(points.Count, 0), points.Items.size());
    for (size_t k = 0; k < used; ++k)
        if (points.Items[k].SubtitleIndex >= 0 && points.Items[k].SubtitleIndex < count)
            anchors.push_back(points.Items[k]);
    std::stable_sort(anchors.begin(), anchors.end(),
        [](const TAdjustSubItem& a, const TAdjustSubItem& b) { return a.SubtitleIndex < b.SubtitleIndex; });
    if (anchors.size() < 2)
        return result;
    const size_t n = anchors.size();
    std::vector<int64_t> old(n), delta(n);
    for (size_t k = 0; k < n; ++k) {
        old[k] = (*Subtitles)[anchors[k].SubtitleIndex].InitialTime;
        delta[k] = int64_t(anchors[k].NewInitialTime) - old[k];
    }
    // Two points whose rows start together leave no span to interpolate over (neighbours) or ask one
    // time to move two ways: the points are refused, naming both rows.
    QHash<int64_t, int> rowAtTime;
    for (size_t k = 0; k < n; ++k) {
        const auto at = rowAtTime.constFind(old[k]);
        if (at == rowAtTime.cend()) {
            rowAtTime.insert(old[k], anchors[k].SubtitleIndex);
        } else {
            result.Error = QStringLiteral("Rows %1 and %2 start at the same time, so they cannot both be "
                                          "synchronisation points.")
                               .arg(*at + 1)
                               .arg(anchors[k].SubtitleIndex + 1);
            return result;
        }
    }

    TOperationScope scope;
    scope.RowCountChanged = false;
    QList<int> moved;
    QList<TRangeTimes> times;
    auto shiftRow = [&](int row, int64_t shift) {
        TSubtitleItem& item = (*Subtitles)[row];
        item.InitialTime = ClampTime(int64_t(item.InitialTime) + shift);
        item.FinalTime = ClampTime(int64_t(item.FinalTime) + shift);
        moved.append(row);
        times.append(RangeOf(item));
    };
    for (size_t k = 0; k + 1 < n; ++k) {
        const long double factor = static_cast<long double>(delta[k + 1] - delta[k]) / (old[k + 1] - old[k]);
        for (int row = anchors[k].SubtitleIndex; row < anchors[k + 1].SubtitleIndex; ++row) {
            const int64_t from = int64_t((*Subtitles)[row].InitialTime) - old[k];
            // Halves go to the even neighbour (the default rounding mode).
            shiftRow(row, static_cast<int64_t>(std::nearbyintl(from * factor)) + delta[k]);
        }
    }
    shiftRow(anchors.back().SubtitleIndex, delta.back());
    scope.Modified = true;
    result.Changed = true;
    if (WaveformUI().IsPeakDataLoaded())
        WaveformUI().SetRangeTimes(moved, times, true);
    return result;
}

void DoMarkSubtitles(bool mark)
{
    if (ItemCount() == 0)
        return;
    const QList<int> rows = SortedSelection();
    if (rows.isEmpty())
        return;
    TOperationScope scope;
    scope.RowCountChanged = false;
    for (int row : rows)
        (*Subtitles)[row].Marked = mark;
}

void DoDeleteSubtitles()
{
    if (ItemCount() == 0)
        return;
    const QList<int> rows = SortedSelection();
    if (rows.isEmpty() || !RowCountChangeAllowed())
        return;
    TOperationScope scope;
    Subtitles->ReplaceRows(rows, QList<QList<TSubtitleItem>>(rows.size()));
    // The row that took the first deleted row's place becomes the selection.
    const int current = std::min(rows.first(), ItemCount() - 1);
    SetSelection(current, current >= 0 ? QList<int>{current} : QList<int>{});
    scope.SelChanged = true;
    scope.Modified = true;
}

void DoSelectAllSubtitles()
{
    const int count = ItemCount();
    if (count == 0 || GridUI().RowCount() == 0)
        return;
    TOperationScope scope;
    scope.RowCountChanged = false;
    TUniqueList& list = GridUI().GetSelectedRows();
    for (int row = 0; row < count; ++row)
        list.Add(row);
    GridUI().UpdateSelection();
    scope.SelChanged = true;
}

#include "core/subtitles.h"

#include "util/strutils.h"
#include "util/sysutils.h"
#include "util/timeutils.h"

#include <QRegularExpression>
#include <algorithm>

uint64_t TQVSubtitles::NewLayout()
{
    static uint64_t last = 0; // the user-interface thread alone changes the document
    return ++last;
}

int TQVSubtitles::AddRowsListener(TRowsListener listener)
{
    static int last = 0; // tokens are never reused, so a stale one removes nothing
    FListeners.emplace_back(++last, std::move(listener));
    return last;
}

void TQVSubtitles::RemoveRowsListener(int token)
{
    std::erase_if(FListeners, [token](const auto& entry) { return entry.first == token; });
}

TQVSubtitles& TQVSubtitles::operator=(const TQVSubtitles& other)
{
    if (this != &other)
        *this = TQVSubtitles(other);
    return *this;
}

TQVSubtitles& TQVSubtitles::operator=(TQVSubtitles&& other) noexcept
{
    if (this != &other) {
        FItems = std::move(other.FItems);
        FOrigins = std::move(other.FOrigins);
        FHasOrigins[0] = other.FHasOrigins[0];
        FHasOrigins[1] = other.FHasOrigins[1];
        FDeleted.clear();
        Reordered();
        Tell({});
    }
    return *this;
}

void TQVSubtitles::Clear()
{
    FItems.clear();
    FOrigins.clear();
    FDeleted.clear();
    FHasOrigins[0] = FHasOrigins[1] = false;
    Reordered();
    Tell({});
}

namespace {
constexpr size_t MaxChanges = 4096;
constexpr size_t MaxBulkSize = size_t(4) << 20; // indexes
}

void TQVSubtitles::Shifted(int index, int delta, std::shared_ptr<const TBulkMap> bulk)
{
    FLayout = NewLayout();
    FBulkSize += BulkSize(bulk.get());
    FChanges.push_back({FLayout, index, delta, std::move(bulk)});
    // The latest changes only, and no more of the large maps than a few times a large document.
    while (FChanges.size() > MaxChanges || (FBulkSize > MaxBulkSize && FChanges.size() > 1)) {
        FBulkSize -= BulkSize(FChanges.front().Bulk.get());
        FFirstLayout = FChanges.front().Layout;
        FChanges.pop_front();
    }
}

void TQVSubtitles::Reordered()
{
    FLayout = NewLayout();
    FFirstLayout = FLayout;
    FChanges.clear();
    FBulkSize = 0;
}

int TQVSubtitles::MapIndex(int index, uint64_t layout) const
{
    if (layout < FFirstLayout || layout > FLayout || index < 0)
        return -1;
    // The changes are in the order they were made: those after the layout are the last ones.
    const auto after = std::partition_point(FChanges.begin(), FChanges.end(),
                                            [layout](const TLayoutChange& change) { return change.Layout <= layout; });
    for (auto it = after; it != FChanges.end(); ++it) {
        const TLayoutChange& change = *it;
        if (const TBulkMap* bulk = change.Bulk.get()) {
            if (!bulk->Moved.empty()) {
                if (index >= static_cast<int>(bulk->Moved.size()))
                    return -1;
                index = bulk->Moved[size_t(index)];
                continue;
            }
            const auto at = std::lower_bound(bulk->Rows.begin(), bulk->Rows.end(), index);
            if (at != bulk->Rows.end() && *at == index)
                return -1;
            const size_t k = size_t(at - bulk->Rows.begin());
            index = index - int(k) + bulk->Before[k];
        } else if (change.Delta > 0 && index >= change.Index) {
            index += change.Delta;
        } else if (change.Delta < 0 && index == change.Index) {
            return -1;
        } else if (change.Delta < 0 && index > change.Index) {
            --index;
        }
    }
    return index < Count() ? index : -1;
}

void TQVSubtitles::Reserve(int count)
{
    const bool grows = count > FItems.capacity();
    FItems.reserve(count);
    // A large document's items are each written once as it opens: on huge pages that costs a few
    // page faults instead of one per 4 KiB.
    if (grows)
        AdviseHugePages(FItems.data() + FItems.size(), size_t(FItems.capacity() - FItems.size()) * sizeof(TSubtitleItem));
}

int TQVSubtitles::Add(const TSubtitleItem& item)
{
    FItems.append(item);
    if (!FOrigins.empty())
        FOrigins.push_back(TakeDeletedOrigin(item));
    Tell({TRowsChange::rcInserted, Count() - 1, 1});
    return Count() - 1;
}

TQVSubtitles::TRowOrigin TQVSubtitles::TakeDeletedOrigin(const TSubtitleItem& item)
{
    for (auto it = FDeleted.rbegin(); it != FDeleted.rend(); ++it)
        if (it->first == item) {
            const TRowOrigin origin = it->second;
            FDeleted.erase(std::next(it).base());
            return origin;
        }
    return {};
}

int TQVSubtitles::Add(TSubtitleItem&& item)
{
    FItems.append(std::move(item));
    if (!FOrigins.empty())
        FOrigins.push_back({});
    Tell({TRowsChange::rcInserted, Count() - 1, 1});
    return Count() - 1;
}

void TQVSubtitles::SetLoadedOrigins(int column, int rows)
{
    if (column != 0 && column != 1)
        return;
    FOrigins.resize(size_t(Count()));
    const size_t loaded = rows < 0 ? FOrigins.size() : std::min(size_t(rows), FOrigins.size());
    for (size_t i = 0; i < FOrigins.size(); ++i)
        FOrigins[i].Cue[column] = i < loaded ? int32_t(i) : -1;
    FHasOrigins[column] = true;
}

void TQVSubtitles::Insert(int index, const TSubtitleItem& item)
{
    if (index < 0 || index > Count())
        index = Count();
    FItems.insert(index, item);
    if (!FOrigins.empty())
        FOrigins.insert(FOrigins.begin() + index, TakeDeletedOrigin(FItems[index]));
    if (index < Count() - 1)
        Shifted(index, 1);
    Tell({TRowsChange::rcInserted, index, 1});
}

void TQVSubtitles::Delete(int index)
{
    if (index >= 0 && index < Count()) {
        if (index < static_cast<int>(FOrigins.size())) {
            const TRowOrigin origin = FOrigins[size_t(index)];
            if (origin.Cue[0] >= 0 || origin.Cue[1] >= 0) {
                constexpr size_t MaxDeleted = 256;
                FDeleted.emplace_back(FItems[index], origin);
                if (FDeleted.size() > MaxDeleted)
                    FDeleted.pop_front();
            }
            FOrigins.erase(FOrigins.begin() + index);
        }
        FItems.removeAt(index);
        Shifted(index, -1);
        if (!FListeners.empty()) {
            const QList<int> rows{index};
            const QList<QList<TSubtitleItem>> runs(1);
            Tell({TRowsChange::rcReplaced, 0, 0, &rows, &runs});
        }
    }
}

void TQVSubtitles::ReplaceRows(const QList<int>& rows, const QList<QList<TSubtitleItem>>& runs)
{
    auto bulk = std::make_shared<TBulkMap>();
    bulk->Rows.assign(rows.begin(), rows.end());
    bulk->Before.reserve(size_t(rows.size()) + 1);
    int before = 0;
    bool grows = false;
    for (const QList<TSubtitleItem>& run : runs) {
        bulk->Before.push_back(before);
        before += int(run.size());
        grows = grows || run.size() > 1;
    }
    bulk->Before.push_back(before);
    const bool origins = !FOrigins.empty();
    // The rows that stay are moved, never copied: a copy would touch every text of a large document.
    if (!grows) {
        // No row becomes several: the list closes up in place.
        qsizetype to = 0;
        qsizetype k = 0;
        for (qsizetype i = 0; i < FItems.size(); ++i) {
            if (k < rows.size() && rows[k] == i) {
                const QList<TSubtitleItem>& run = runs[k++];
                if (run.isEmpty())
                    continue;
                FItems[to] = run.first();
            } else if (to != i) {
                FItems[to] = std::move(FItems[i]);
            }
            if (origins)
                FOrigins[size_t(to)] = FOrigins[size_t(i)];
            ++to;
        }
        FItems.resize(to);
        if (origins)
            FOrigins.resize(size_t(to));
    } else {
        QList<TSubtitleItem> result;
        result.reserve(FItems.size() - rows.size() + before);
        std::vector<TRowOrigin> resultOrigins;
        if (origins)
            resultOrigins.reserve(size_t(result.capacity()));
        qsizetype next = 0;
        for (qsizetype k = 0; k < rows.size(); ++k) {
            for (qsizetype i = next; i < rows[k]; ++i)
                result.append(std::move(FItems[i]));
            result.append(runs[k]);
            if (origins) {
                resultOrigins.insert(resultOrigins.end(), FOrigins.begin() + next, FOrigins.begin() + rows[k]);
                if (!runs[k].isEmpty()) {
                    resultOrigins.push_back(FOrigins[size_t(rows[k])]);
                    resultOrigins.resize(resultOrigins.size() + size_t(runs[k].size()) - 1);
                }
            }
            next = rows[k] + 1;
        }
        for (qsizetype i = next; i < FItems.size(); ++i)
            result.append(std::move(FItems[i]));
        if (origins)
            resultOrigins.insert(resultOrigins.end(), FOrigins.begin() + next, FOrigins.end());
        FItems = std::move(result);
        if (origins)
            FOrigins = std::move(resultOrigins);
    }
    Shifted(0, 0, std::move(bulk));
    Tell({TRowsChange::rcReplaced, 0, 0, &rows, &runs});
}

void TQVSubtitles::InsertRows(int index, const QList<TSubtitleItem>& items)
{
    if (items.isEmpty())
        return;
    if (index < 0 || index >= Count())
        index = Count();
    FItems.insert(index, items.size(), TSubtitleItem{});
    std::copy(items.begin(), items.end(), FItems.begin() + index);
    if (!FOrigins.empty())
        FOrigins.insert(FOrigins.begin() + index, size_t(items.size()), TRowOrigin{});
    if (index < Count() - items.size())
        Shifted(index, int(items.size()));
    Tell({TRowsChange::rcInserted, index, int(items.size())});
}

void TQVSubtitles::Sort(const TCompare& less)
{
    if (Count() < 2)
        return;
    std::vector<int> order(static_cast<size_t>(Count()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(FItems[a], FItems[b]); });
    Reorder(order);
}

void TQVSubtitles::SortByTimes()
{
    if (Count() < 2)
        return;
    // The times and the row side by side in one small array: comparing them never reaches into the items,
    // which a large document holds far apart in memory. The row breaks ties, so the order is stable.
    struct TKey {
        uint64_t Times;
        int Row;
    };
    const TSubtitleItem* items = FItems.constData();
    std::vector<TKey> keys(static_cast<size_t>(Count()));
    bool sorted = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = {uint64_t(items[i].InitialTime) << 32 | items[i].FinalTime, int(i)};
        sorted = sorted && (i == 0 || keys[i - 1].Times <= keys[i].Times);
    }
    if (sorted)
        return; // nothing moves
    std::sort(keys.begin(), keys.end(),
              [](const TKey& a, const TKey& b) { return a.Times != b.Times ? a.Times < b.Times : a.Row < b.Row; });
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].Row;
    Reorder(order);
}

void TQVSubtitles::Reorder(const std::vector<int>& order)
{
    // Moved in place, cycle by cycle, so no second list of a large document is made; the origins go
    // where their items go, and each row's new place is remembered.
    const size_t n = order.size();
    TSubtitleItem* items = FItems.data();
    std::vector<char> placed(n, 0);
    // Items a few steps further along the cycle are fetched ahead: the moves hop across the whole list,
    // and waiting for each item in turn would cost more than the moves themselves.
    constexpr int Ahead = 8;
    const auto fetch = [items](size_t row) {
        const char* p = reinterpret_cast<const char*>(items + row);
        for (size_t line = 0; line < sizeof(TSubtitleItem); line += 64)
            __builtin_prefetch(p + line);
    };
    for (size_t start = 0; start < n; ++start) {
        if (placed[start])
            continue;
        placed[start] = 1;
        if (size_t(order[start]) == start)
            continue;
        size_t ahead = size_t(order[start]);
        for (int d = 0; d < Ahead && ahead != start; ++d)
            ahead = size_t(order[ahead]);
        TSubtitleItem held = std::move(items[start]);
        for (size_t to = start;;) {
            if (ahead != start) {
                fetch(ahead);
                ahead = size_t(order[ahead]);
            }
            placed[to] = 1;
            const size_t from = size_t(order[to]);
            if (from == start) {
                items[to] = std::move(held);
                break;
            }
            items[to] = std::move(items[from]);
            to = from;
        }
    }
    std::vector<TRowOrigin> origins(FOrigins.empty() ? 0 : n);
    auto bulk = std::make_shared<TBulkMap>();
    bulk->Moved.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!origins.empty())
            origins[i] = FOrigins[size_t(order[i])];
        bulk->Moved[size_t(order[i])] = int(i);
    }
    FOrigins = std::move(origins);
    Shifted(0, 0, std::move(bulk));
    Tell({});
}

QString TQVSubtitles::ToText() const
{
    QString text;
    const QString lf = QStringLiteral("\n");
    for (int i = 0; i < Count(); ++i) {
        const TSubtitleItem& item = FItems[i];
        text += QString::number(i + 1) + lf;
        text += TimeToString(item.InitialTime, QStringLiteral("hh:mm:ss,zzz"), 25) + QStringLiteral(" --> ")
            + TimeToString(item.FinalTime, QStringLiteral("hh:mm:ss,zzz"), 25) + lf;
        text += WithCrLf(KNTagsToHTML(item.Text), u'|') + lf;
        text += lf;
    }
    return text;
}

QString KNTagsToHTML(const QString& text)
{
    if (!text.contains(u'{'))
        return text; // every tag starts with a brace
    static const QRegularExpression colorOpen(QStringLiteral("\\{C:(.*?|var)\\}"));
    static const QRegularExpression colorClose(QStringLiteral("\\{/C\\}"));
    QString result = text;
    result.replace(colorOpen, QStringLiteral("<font color=\\1>"));
    result.replace(colorClose, QStringLiteral("</font>"));
    static const struct {
        const char16_t* tag;
        const char16_t* html;
    } pairs[] = {
        {u"{B}", u"<b>"}, {u"{I}", u"<i>"}, {u"{U}", u"<u>"}, {u"{S}", u"<s>"},
        {u"{/B}", u"</b>"}, {u"{/I}", u"</i>"}, {u"{/U}", u"</u>"}, {u"{/S}", u"</s>"},
    };
    for (const auto& p : pairs)
        result.replace(QString::fromUtf16(p.tag), QString::fromUtf16(p.html), Qt::CaseSensitive);
    return result;
}

#include "core/subtitleattime.h"

#include <algorithm>
#include <queue>
#include <utility>
#include <vector>

namespace {

uint64_t TimesRevision = 0;

// Time is cut at every show time and every hide time + 1; each piece holds the same rows throughout, so
// one answer per piece: the first row holding it. Pieces with the same answer are merged.
class TTimeIndex {
public:
    int RowAt(const TQVSubtitles& list, uint32_t time)
    {
        if (&list != FList || list.Layout() != FLayout || list.Count() != static_cast<int>(FTimes.size())) {
            Build(list);
        } else if (FRevision != TimesRevision) {
            if (!SameTimes(list))
                Build(list);
            FRevision = TimesRevision;
        }
        const auto next = std::upper_bound(FStarts.begin(), FStarts.end(), uint64_t(time));
        return next == FStarts.begin() ? -1 : FRows[size_t(next - FStarts.begin() - 1)];
    }

private:
    bool SameTimes(const TQVSubtitles& list) const
    {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i].InitialTime != FTimes[size_t(i)].first || list[i].FinalTime != FTimes[size_t(i)].second)
                return false;
        return true;
    }

    void Build(const TQVSubtitles& list)
    {
        FList = &list;
        FLayout = list.Layout();
        FRevision = TimesRevision;
        const int count = list.Count();
        FTimes.resize(size_t(count));
        // A row opens at its show time and closes after its hide time (~row); a row that ends before it
        // starts holds no time.
        struct TEdge {
            uint64_t Time;
            int32_t Row;
        };
        std::vector<TEdge> edges;
        edges.reserve(size_t(count) * 2);
        for (int i = 0; i < count; ++i) {
            const TSubtitleItem& item = list[i];
            FTimes[size_t(i)] = {item.InitialTime, item.FinalTime};
            if (item.InitialTime <= item.FinalTime) {
                edges.push_back({item.InitialTime, i});
                edges.push_back({uint64_t(item.FinalTime) + 1, ~i});
            }
        }
        std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Time < b.Time; });
        FStarts.clear();
        FRows.clear();
        std::vector<bool> open(size_t(count), false);
        // The open rows by index; closed ones leave when they come to the top.
        std::priority_queue<int, std::vector<int>, std::greater<>> first;
        for (size_t k = 0; k < edges.size();) {
            const uint64_t time = edges[k].Time;
            for (; k < edges.size() && edges[k].Time == time; ++k) {
                const int32_t row = edges[k].Row;
                if (row >= 0) {
                    open[size_t(row)] = true;
                    first.push(row);
                } else {
                    open[size_t(~row)] = false;
                }
            }
            while (!first.empty() && !open[size_t(first.top())])
                first.pop();
            const int row = first.empty() ? -1 : first.top();
            if (FRows.empty() || FRows.back() != row) {
                FStarts.push_back(time);
                FRows.push_back(row);
            }
        }
    }

    const TQVSubtitles* FList = nullptr;
    uint64_t FLayout = 0;
    uint64_t FRevision = 0;
    std::vector<std::pair<uint32_t, uint32_t>> FTimes; // as indexed, row by row
    std::vector<uint64_t> FStarts;                     // ascending
    std::vector<int32_t> FRows;                        // FRows[k] holds FStarts[k] up to FStarts[k + 1]
};

TTimeIndex& Index()
{
    static TTimeIndex index; // the user-interface thread alone looks up
    return index;
}

} // namespace

int SubtitleIndexAtTime(const TQVSubtitles& list, uint32_t time)
{
    return Index().RowAt(list, time);
}

void SubtitleTimesChanged()
{
    ++TimesRevision;
}

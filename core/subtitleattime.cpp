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
        // Playback asks for the same piece or the next one, tick after tick.
        for (size_t k = FLast; k < FStarts.size() && k <= FLast + 1; ++k)
            if (FStarts[k] <= time && (k + 1 == FStarts.size() || time < FStarts[k + 1])) {
                FLast = k;
                return FRows[k];
            }
        const auto next = std::upper_bound(FStarts.begin(), FStarts.end(), uint64_t(time));
        if (next == FStarts.begin())
            return -1;
        FLast = size_t(next - FStarts.begin() - 1);
        return FRows[FLast];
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
        // A row opens at its show time and closes after its hide time; a row that ends before it starts
        // holds no time. Each edge is the time above the row (31 bits), so sorting orders by time.
        std::vector<uint64_t> opens, closes;
        opens.reserve(size_t(count));
        closes.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const TSubtitleItem& item = list[i];
            FTimes[size_t(i)] = {item.InitialTime, item.FinalTime};
            if (item.InitialTime <= item.FinalTime) {
                opens.push_back(uint64_t(item.InitialTime) << 31 | uint64_t(i));
                closes.push_back((uint64_t(item.FinalTime) + 1) << 31 | uint64_t(i));
            }
        }
        // A document in time order needs no sort of its show times.
        if (!std::is_sorted(opens.begin(), opens.end()))
            std::sort(opens.begin(), opens.end());
        std::sort(closes.begin(), closes.end());
        FStarts.clear();
        FRows.clear();
        FStarts.reserve(opens.size() + closes.size());
        FRows.reserve(opens.size() + closes.size());
        FLast = 0;
        std::vector<bool> open(size_t(count), false);
        // The open rows by index; closed ones leave when they come to the top.
        std::priority_queue<int, std::vector<int>, std::greater<>> first;
        constexpr uint64_t rowMask = (uint64_t(1) << 31) - 1;
        size_t o = 0, c = 0;
        while (o < opens.size() || c < closes.size()) {
            const uint64_t time = std::min(o < opens.size() ? opens[o] >> 31 : UINT64_MAX,
                                           c < closes.size() ? closes[c] >> 31 : UINT64_MAX);
            for (; o < opens.size() && opens[o] >> 31 == time; ++o) {
                const int row = int(opens[o] & rowMask);
                open[size_t(row)] = true;
                first.push(row);
            }
            for (; c < closes.size() && closes[c] >> 31 == time; ++c)
                open[size_t(closes[c] & rowMask)] = false;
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
    size_t FLast = 0;                                  // the piece of the last lookup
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

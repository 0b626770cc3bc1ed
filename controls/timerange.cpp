/*
 * Keeps time ranges in row order in FList, which owns them, alongside FOrder, a time index of the
 * same ranges sorted by initial time, final time and row. A range's SetTimes calls
 * RangeTimesChanging and RangeTimesChanged on its owner, which take it out of FOrder under its old
 * times and put it back under the new ones. FMaxFinal is a lazily rebuilt running maximum of final
 * times along FOrder, and GetRangeIdxAt uses it to stop its downward walk early. Bulk edits
 * renumber the rows and rebuild FOrder with FullSort. FSearchIdx, FSearchStartAt and
 * FSearchExpandBy carry a window search from FindFirstRangeAt into later FindNextRange calls.
 */
#include "controls/timerange.h"

#include <algorithm>

void TQVTimeRange::Assign(const TQVTimeRange& Range)
{
    // Only the times are copied, and they go through SetTimes so that the owner's index follows.
    SetTimes(Range.InitialTime, Range.FinalTime);
}

bool TQVTimeRange::SetTimes(int AInitialTime, int AFinalTime)
{
    // Equal times return false without notifying the owner.
    if (AInitialTime == InitialTime && AFinalTime == FinalTime)
        return false;
    // The range must leave the index while it still has its old times, because the lookup in
    // RangeTimesChanging searches by those times.
    if (FOwner)
        FOwner->RangeTimesChanging(this);
    InitialTime = AInitialTime;
    FinalTime = AFinalTime;
    if (FOwner)
        FOwner->RangeTimesChanged(this);
    return true;
}

QString TQVTimeRange::ToString() const
{
    // For example, "[10,20]".
    return QStringLiteral("[%1,%2]").arg(InitialTime).arg(FinalTime);
}

int CompareRanges(const TQVTimeRange& Item1, const TQVTimeRange& Item2)
{
    // The sign is positive when Item1 comes first: (10,20) against (15,0) gives 1.
    if (Item2.InitialTime > Item1.InitialTime)
        return 1;
    if (Item2.InitialTime < Item1.InitialTime)
        return -1;
    if (Item2.FinalTime > Item1.FinalTime)
        return 1;
    if (Item2.FinalTime < Item1.FinalTime)
        return -1;
    return 0;
}

int CompareRangesFullSort(const TQVTimeRange& Item1, const TQVTimeRange& Item2)
{
    // The negation makes the sign negative when Item1 comes first, the ascending convention of
    // common sort comparators.
    return -CompareRanges(Item1, Item2);
}

namespace {
// Strict order of the time index; the row breaks ties so every range has exactly one place.
bool OrderLess(const TQVTimeRange* A, const TQVTimeRange* B)
{
    if (A->InitialTime != B->InitialTime)
        return A->InitialTime < B->InitialTime;
    if (A->FinalTime != B->FinalTime)
        return A->FinalTime < B->FinalTime;
    return A->Index() < B->Index();
}
} // namespace

TQVTimeRangeList::~TQVTimeRangeList()
{
    // Freeing FList deletes every owned range, and FOrder is cleared first so it holds no pointers
    // to freed ranges.
    Clear();
}

TQVTimeRange* TQVTimeRangeList::Ranges(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FList[static_cast<size_t>(Index)].get();
}

void TQVTimeRangeList::Renumber(int From)
{
    // Rows before From keep their numbers, and every row from From on gets its position again.
    for (int i = std::max(From, 0); i < Count(); ++i)
        FList[static_cast<size_t>(i)]->FIndex = i;
}

int TQVTimeRangeList::OrderPosOf(const TQVTimeRange* Range) const
{
    // The search relies on FOrder being sorted and on the range's current times and row, since
    // OrderLess breaks ties by row.
    auto it = std::lower_bound(FOrder.begin(), FOrder.end(), Range, OrderLess);
    return static_cast<int>(it - FOrder.begin());
}

void TQVTimeRangeList::OrderInsert(TQVTimeRange* Range)
{
    FOrder.insert(FOrder.begin() + OrderPosOf(Range), Range);
    // The running maximum no longer matches positions shifted by the insert.
    FMaxFinalValid = false;
}

void TQVTimeRangeList::Adopt(int Index, TQVTimeRange* Range)
{
    if (!Range)
        return;
    // An out-of-range index appends.
    if (Index < 0 || Index > Count())
        Index = Count();
    Range->FOwner = this;
    FList.insert(FList.begin() + Index, std::unique_ptr<TQVTimeRange>(Range));
    // Rows are renumbered before the range enters the index, because OrderLess breaks ties with
    // the new row numbers.
    Renumber(Index);
    OrderInsert(Range);
}

void TQVTimeRangeList::RangeTimesChanging(TQVTimeRange* Range)
{
    // Usually the binary search finds the range. The linear erase covers a range whose fields were
    // assigned without SetTimes.
    const int pos = OrderPosOf(Range);
    if (pos < static_cast<int>(FOrder.size()) && FOrder[static_cast<size_t>(pos)] == Range)
        FOrder.erase(FOrder.begin() + pos);
    else
        std::erase(FOrder, Range); // the fields were written directly since the last sort
}

void TQVTimeRangeList::RangeTimesChanged(TQVTimeRange* Range)
{
    OrderInsert(Range);
}

int TQVTimeRangeList::OrderPosOfProbe(const TQVTimeRange& Probe) const
{
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // Only times are compared, not rows, so this returns the position of any equal range, or
        // else the insertion point. c > 0 means FOrder[mid] comes before the probe, so the search
        // moves right.
        const int c = CompareRanges(*FOrder[static_cast<size_t>(mid)], Probe);
        if (c > 0)
            lo = mid + 1;
        else if (c < 0)
            hi = mid - 1;
        else
            return mid;
    }
    return lo;
}

int TQVTimeRangeList::FindInsertPos(const TQVTimeRange& Range) const
{
    // The row before which the range's time successor stands; with rows in time order this is the
    // sorted insertion index.
    const int pos = OrderPosOfProbe(Range);
    // When nothing in time order follows, the range goes after the last row.
    return pos < Count() ? FOrder[static_cast<size_t>(pos)]->FIndex : Count();
}

int TQVTimeRangeList::FindInsertPos(int InitialTime, int FinalTime) const
{
    TQVTimeRange probe;
    probe.InitialTime = InitialTime;
    // A final time of −1 is taken as one unit after the initial time.
    probe.FinalTime = FinalTime == -1 ? InitialTime + 1 : FinalTime;
    return FindInsertPos(probe);
}

int TQVTimeRangeList::Add(TQVTimeRange* Range)
{
    if (!Range)
        return -1;
    const int index = FindInsertPos(*Range);
    // The range is adopted at the row its time successor occupies, and that row is returned.
    Adopt(index, Range);
    return index;
}

void TQVTimeRangeList::Add(int Index, TQVTimeRange* Range)
{
    Adopt(Index, Range);
}

TQVTimeRange* TQVTimeRangeList::AddAndReturnSibling(TQVTimeRange* Range)
{
    if (!Range)
        return nullptr;
    const int index = FindInsertPos(*Range);
    // The row that will follow the new range, read before the insert shifts it to index + 1. It is
    // null when the range is appended.
    TQVTimeRange* sibling = Ranges(index);
    Adopt(index, Range);
    return sibling;
}

void TQVTimeRangeList::AddAtEnd(TQVTimeRange* Range)
{
    Adopt(Count(), Range);
}

void TQVTimeRangeList::FullSort()
{
    // FOrder is rebuilt from FList's rows; needed whenever rows move, since rows break ties in
    // OrderLess.
    FOrder.clear();
    FOrder.reserve(FList.size());
    for (auto& r : FList)
        FOrder.push_back(r.get());
    std::sort(FOrder.begin(), FOrder.end(), OrderLess);
    FMaxFinalValid = false;
}

void TQVTimeRangeList::EnsureMaxFinal() const
{
    if (FMaxFinalValid)
        return;
    FMaxFinal.resize(FOrder.size());
    int m = INT32_MIN;
    for (size_t k = 0; k < FOrder.size(); ++k) {
        // FMaxFinal[k] is the largest final time among FOrder[0..k]. Finals 5, 3, 9 give 5, 5, 9.
        m = std::max(m, FOrder[k]->FinalTime);
        FMaxFinal[k] = m;
    }
    FMaxFinalValid = true;
}

int TQVTimeRangeList::OrderedMaxFinal(int Pos) const
{
    // Out of range gives INT32_MIN, which is below every final time.
    if (Pos < 0 || Pos >= Count())
        return INT32_MIN;
    EnsureMaxFinal();
    return FMaxFinal[static_cast<size_t>(Pos)];
}

TQVTimeRange* TQVTimeRangeList::Ordered(int Pos) const
{
    if (Pos < 0 || Pos >= Count())
        return nullptr;
    return FOrder[static_cast<size_t>(Pos)];
}

int TQVTimeRangeList::OrderedUpperBound(int Time) const
{
    // Returns how many ranges start at or before Time.
    auto it = std::upper_bound(FOrder.begin(), FOrder.end(), Time,
                               [](int t, const TQVTimeRange* r) { return t < r->InitialTime; });
    return static_cast<int>(it - FOrder.begin());
}

int TQVTimeRangeList::GetRangeIdxAt(int PosMS) const
{
    if (FList.empty())
        return -1;
    TQVTimeRange probe;
    probe.InitialTime = PosMS;
    probe.FinalTime = PosMS + 1;
    // The probe lands just past the ranges that sort before (PosMS, PosMS+1), which is the last
    // place a covering range can sit in time order.
    int k = std::clamp(OrderPosOfProbe(probe), 0, Count() - 1);
    EnsureMaxFinal();
    // Walk down only while some range at or below k can still reach PosMS.
    for (; k >= 0 && FMaxFinal[static_cast<size_t>(k)] >= PosMS; --k) {
        const TQVTimeRange* r = FOrder[static_cast<size_t>(k)];
        // Both ends are inclusive, so a range ending exactly at PosMS still counts.
        if (r->InitialTime <= PosMS && r->FinalTime >= PosMS)
            return r->FIndex;
    }
    return -1;
}

void TQVTimeRangeList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    TQVTimeRange* r = FList[static_cast<size_t>(Index)].get();
    // The range leaves the index before erasing from FList frees it, so FOrder never holds a freed
    // pointer.
    RangeTimesChanging(r);
    FList.erase(FList.begin() + Index);
    Renumber(Index);
    FMaxFinalValid = false;
}

// Row Indexes[k] is replaced by the ranges of Runs[k]; an empty run just deletes the row. Indexes
// must ascend. An index that repeats, goes backwards or is past the end is skipped, and its run is
// left in Runs, not adopted.
void TQVTimeRangeList::Replace(const std::vector<int>& Indexes, std::vector<std::vector<TQVTimeRange*>>&& Runs)
{
    size_t added = 0;
    for (const auto& run : Runs)
        added += run.size();
    std::vector<std::unique_ptr<TQVTimeRange>> list;
    // Room for the kept rows plus every new range.
    list.reserve(FList.size() - std::min(FList.size(), Indexes.size()) + added);
    size_t next = 0;
    for (size_t k = 0; k < Indexes.size() && k < Runs.size(); ++k) {
        const size_t at = static_cast<size_t>(Indexes[k]);
        if (at < next || at >= FList.size())
            continue;
        for (size_t i = next; i < at; ++i)
            list.push_back(std::move(FList[i]));
        for (TQVTimeRange* r : Runs[k]) {
            r->FOwner = this;
            list.emplace_back(r);
        }
        // Clearing an adopted run leaves no second owner of its pointers in Runs.
        Runs[k].clear();
        next = at + 1; // the replaced range is freed with the old list
    }
    for (size_t i = next; i < FList.size(); ++i)
        list.push_back(std::move(FList[i]));
    FList = std::move(list);
    Renumber(0);
    // The whole index is rebuilt, since rows and ranges both changed.
    FullSort();
}

void TQVTimeRangeList::Insert(int Index, std::vector<TQVTimeRange*>&& NewRanges)
{
    if (Index < 0 || Index > Count())
        Index = Count();
    std::vector<std::unique_ptr<TQVTimeRange>> adopted;
    adopted.reserve(NewRanges.size());
    // The new ranges keep the given order at Index, whatever their times.
    for (TQVTimeRange* r : NewRanges) {
        r->FOwner = this;
        adopted.emplace_back(r);
    }
    NewRanges.clear();
    FList.insert(FList.begin() + Index, std::make_move_iterator(adopted.begin()), std::make_move_iterator(adopted.end()));
    Renumber(Index);
    FullSort();
}

int TQVTimeRangeList::IndexOf(const TQVTimeRange* Range) const
{
    // O(1) through the stored row. A range owned by another list gives −1.
    return Range && Range->FOwner == this ? Range->FIndex : -1;
}

void TQVTimeRangeList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex)
        return;
    auto item = std::move(FList[static_cast<size_t>(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(item));
    // Only the rows between the two positions move, so renumbering starts at the lower one.
    Renumber(std::min(CurIndex, NewIndex));
    FullSort(); // ties are ordered by row, which just changed
}

void TQVTimeRangeList::Clear()
{
    // FOrder and FMaxFinal are cleared before FList frees the ranges they point to.
    FOrder.clear();
    FList.clear();
    FMaxFinal.clear();
    FMaxFinalValid = false;
}

TQVTimeRange* TQVTimeRangeList::FindFirstRangeAt(int PosMS, int ExpandBy)
{
    if (FList.empty())
        return nullptr;
    // The position and margin are stored so FindNextRange can continue the same window search.
    FSearchStartAt = PosMS;
    FSearchExpandBy = ExpandBy;
    TQVTimeRange probe;
    probe.InitialTime = PosMS - ExpandBy;
    probe.FinalTime = probe.InitialTime + 1;
    FSearchIdx = std::clamp(OrderPosOfProbe(probe), 0, Count() - 1);
    while (FSearchIdx > 0 && FOrder[static_cast<size_t>(FSearchIdx)]->FinalTime > PosMS + ExpandBy)
        --FSearchIdx;
    return FindNextRange();
}

TQVTimeRange* TQVTimeRangeList::FindNextRange()
{
    while (FSearchIdx >= 0 && FSearchIdx < Count()) {
        TQVTimeRange* r = FOrder[static_cast<size_t>(FSearchIdx)];
        ++FSearchIdx;
        // FOrder ascends by initial time, so once one range starts past the window every later one
        // does too.
        if (r->InitialTime - FSearchExpandBy > FSearchStartAt)
            return nullptr;
        // Both bounds are widened by the margin. With PosMS 1000 and ExpandBy 50, the range (1040,
        // 1200) gives 990 ≤ 1000 ≤ 1250 and is returned.
        if (r->InitialTime - FSearchExpandBy <= FSearchStartAt && FSearchStartAt <= r->FinalTime + FSearchExpandBy)
            return r;
    }
    return nullptr;
}

#pragma once
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TQVTimeRangeList;

// A span of milliseconds. Times may be read freely; a change made through SetTimes or Assign keeps the
// owning list's time order in step, a direct write of the fields needs the owner's FullSort afterwards.
class TQVTimeRange
{
public:
    int InitialTime = 0;
    int FinalTime = 0;

    void Assign(const TQVTimeRange& Range);
    bool SetTimes(int AInitialTime, int AFinalTime);
    QString ToString() const;
    int GetDuration() const { return FinalTime - InitialTime; }
    int GetMiddle() const { return InitialTime + GetDuration() / 2; }
    // Row index in the owning list, -1 when the range belongs to no list.
    int Index() const { return FIndex; }
    TQVTimeRangeList* Owner() const { return FOwner; }

private:
    friend class TQVTimeRangeList;
    TQVTimeRangeList* FOwner = nullptr;
    int FIndex = -1;
};

// +1 when Item2 sorts after Item1, -1 before, 0 equal (start, then end).
int CompareRanges(const TQVTimeRange& Item1, const TQVTimeRange& Item2);
int CompareRangesFullSort(const TQVTimeRange& Item1, const TQVTimeRange& Item2);

// The ranges in row order (range i stands for row i) plus a time-ordered index for searches and drawing.
// Rows never move because of their times: FullSort only rebuilds the time index.
class TQVTimeRangeList
{
public:
    TQVTimeRangeList() = default;
    ~TQVTimeRangeList();
    TQVTimeRangeList(const TQVTimeRangeList&) = delete;
    TQVTimeRangeList& operator=(const TQVTimeRangeList&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    bool Editable() const { return FEditable; }
    void SetEditable(bool Value) { FEditable = Value; }
    // nullptr for an index outside 0..Count-1.
    TQVTimeRange* Ranges(int Index) const;
    TQVTimeRange* operator[](int Index) const { return Ranges(Index); }

    int Add(TQVTimeRange* Range);
    void Add(int Index, TQVTimeRange* Range);
    TQVTimeRange* AddAndReturnSibling(TQVTimeRange* Range);
    void AddAtEnd(TQVTimeRange* Range);
    void FullSort();
    int FindInsertPos(const TQVTimeRange& Range) const;
    int FindInsertPos(int InitialTime, int FinalTime) const;
    int GetRangeIdxAt(int PosMS) const;
    void Delete(int Index);
    // Many rows at once, in one pass and one sort of the time index: the ranges at the ascending,
    // distinct indexes are each replaced by a run of new ranges, which the list takes over (an empty
    // run removes the range).
    void Replace(const std::vector<int>& Indexes, std::vector<std::vector<TQVTimeRange*>>&& Runs);
    // The ranges inserted before the index (appended when outside 0..Count), taken over by the list.
    void Insert(int Index, std::vector<TQVTimeRange*>&& NewRanges);
    int IndexOf(const TQVTimeRange* Range) const;
    void Move(int CurIndex, int NewIndex);
    void Clear();
    TQVTimeRange* FindFirstRangeAt(int PosMS, int ExpandBy);
    TQVTimeRange* FindNextRange();

    // Time-ordered view: position k of the index (0..Count-1), and the first position whose range
    // starts after Time. Used to draw only what a page shows.
    TQVTimeRange* Ordered(int Pos) const;
    int OrderedUpperBound(int Time) const;
    // Largest end among the ordered positions 0..Pos.
    int OrderedMaxFinal(int Pos) const;

private:
    friend class TQVTimeRange;
    void RangeTimesChanging(TQVTimeRange* Range);
    void RangeTimesChanged(TQVTimeRange* Range);
    void Adopt(int Index, TQVTimeRange* Range);
    void Renumber(int From);
    int OrderPosOfProbe(const TQVTimeRange& Probe) const;
    int OrderPosOf(const TQVTimeRange* Range) const;
    void OrderInsert(TQVTimeRange* Range);
    void EnsureMaxFinal() const;

    std::vector<std::unique_ptr<TQVTimeRange>> FList;
    std::vector<TQVTimeRange*> FOrder;
    mutable std::vector<int> FMaxFinal;
    mutable bool FMaxFinalValid = false;
    int FSearchStartAt = 0;
    int FSearchIdx = 0;
    int FSearchExpandBy = 0;
    bool FEditable = true;
};

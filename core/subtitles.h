#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Check results an item can carry; the ordinals are the bit numbers of TSubtitleErrorTypeSet.
enum TSubtitleErrorType : uint8_t {
    etUnnecessarySpaces,
    etUnnecessaryDots,
    etFixTags,
    etOverlapping,
    etBadValues,
    etEmpty,
    etBreakLongLines,
    etTimeTooShort,
    etTimeTooLong,
    etProhibitedChars,
    etOCR,
    etHearingImpaired,
    etRepeatedSubtitle,
    etRepeatedChars,
};
inline constexpr int SubtitleErrorTypeCount = 14;

// A set of TSubtitleErrorType in 16 bits: bit n is the value of ordinal n, bits 14 and 15 stay 0.
class TSubtitleErrorTypeSet {
public:
    constexpr TSubtitleErrorTypeSet() = default;
    constexpr TSubtitleErrorTypeSet(std::initializer_list<TSubtitleErrorType> values)
    {
        for (TSubtitleErrorType v : values)
            Include(v);
    }
    static constexpr TSubtitleErrorTypeSet FromBits(uint16_t bits)
    {
        TSubtitleErrorTypeSet s;
        s.FBits = bits & Mask;
        return s;
    }

    constexpr void Include(TSubtitleErrorType value) { FBits |= Bit(value); }
    constexpr void Exclude(TSubtitleErrorType value) { FBits &= ~Bit(value); }
    constexpr bool Contains(TSubtitleErrorType value) const { return (FBits & Bit(value)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Clear() { FBits = 0; }
    constexpr uint16_t Bits() const { return FBits; }
    constexpr bool operator==(const TSubtitleErrorTypeSet&) const = default;

private:
    static constexpr uint16_t Mask = (1u << SubtitleErrorTypeCount) - 1;
    static constexpr uint16_t Bit(TSubtitleErrorType value)
    {
        return static_cast<unsigned>(value) < SubtitleErrorTypeCount ? static_cast<uint16_t>(1u << value) : 0;
    }
    uint16_t FBits = 0;
};

// Position values as the subtitle format gives them (X, Y, W, H in the editor).
struct TSubtitleRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TSubtitleRect&) const = default;
};

// One subtitle, a plain value; line breaks inside Text and Translation are "|".
struct TSubtitleItem {
    uint32_t InitialTime = 0;
    uint32_t FinalTime = 0;
    QString Text;
    QString Translation;
    bool Marked = false;
    TSubtitleErrorTypeSet ErrorType;
    int32_t Align = 0; // 0 none, 1 left, 2 centre, 3 right
    TSubtitleRect R;
    QString Style;
    QString Actor;
    QString User;
    bool operator==(const TSubtitleItem&) const = default;
};

class TQVSubtitles;

// One change of a list's rows, as the list tells it to whoever keeps records by row.
struct TRowsChange {
    enum TKind { rcInserted, rcReplaced, rcReset };
    TKind Kind = rcReset;
    int Index = 0; // rcInserted: the first new row
    int Count = 0; // rcInserted: how many rows
    // rcReplaced: the old rows (ascending, distinct) and the run of items that took each one's place,
    // an empty run for a removed row.
    const QList<int>* Rows = nullptr;
    const QList<QList<TSubtitleItem>>* Runs = nullptr;
};
// Told after the rows changed; rcReset: every row may be another (sorted, cleared, replaced).
using TRowsListener = std::function<void(const TQVSubtitles& list, const TRowsChange& change)>;

// The document: an ordered list of items owned by value; an item's index is its grid row.
class TQVSubtitles {
public:
    using TCompare = std::function<bool(const TSubtitleItem&, const TSubtitleItem&)>;

    TQVSubtitles() = default;
    // A list made or replaced from another gets a layout of its own; the listeners stay with the list.
    TQVSubtitles(const TQVSubtitles& other)
        : FItems(other.FItems), FOrigins(other.FOrigins), FHasOrigins{other.FHasOrigins[0], other.FHasOrigins[1]}
    {
    }
    TQVSubtitles(TQVSubtitles&& other) noexcept
        : FItems(std::move(other.FItems)), FOrigins(std::move(other.FOrigins)),
          FHasOrigins{other.FHasOrigins[0], other.FHasOrigins[1]}
    {
    }
    TQVSubtitles& operator=(const TQVSubtitles& other);
    TQVSubtitles& operator=(TQVSubtitles&& other) noexcept;

    // Changes whenever rows are inserted, deleted, reordered or replaced, never when an item is edited
    // in place or appended.
    uint64_t Layout() const { return FLayout; }
    // The index that now names the row which had the index at the given layout, or -1 when that row
    // is gone or replaced, the list was replaced or cleared since, or the layout is too old to follow.
    // Rows are followed through inserts, deletes and sorts.
    int MapIndex(int index, uint64_t layout) const;

    // Every change of the rows is told to each listener, once per change, in the order they were added.
    // A listener adds or removes none while it is told. The token removes the listener again; a token
    // removed already or given by another list removes nothing.
    int AddRowsListener(TRowsListener listener);
    void RemoveRowsListener(int token);

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    const TSubtitleItem& operator[](int index) const { return FItems[index]; }
    TSubtitleItem& operator[](int index) { return FItems[index]; }
    TSubtitleItem Item(int index) const { return FItems.at(index); }
    void SetItem(int index, const TSubtitleItem& item) { FItems[index] = item; }

    // Room for this many items, so filling a large document does not copy it as it grows.
    void Reserve(int count);
    // Appends and returns the new index.
    int Add(const TSubtitleItem& item);
    int Add(TSubtitleItem&& item);
    void Insert(int index, const TSubtitleItem& item);
    void Delete(int index);
    // Many rows at once, in one pass over the list: the rows at the ascending, distinct indexes are
    // each replaced by a run of items (an empty run removes the row). The first item of a run keeps
    // the replaced row's origin (a divided row's first piece, a combined row); the others are new.
    void ReplaceRows(const QList<int>& rows, const QList<QList<TSubtitleItem>>& runs);
    // The items inserted before the index (appended when outside 0..count), as new rows.
    void InsertRows(int index, const QList<TSubtitleItem>& items);
    void Clear();
    // Stable, so rows with equal keys keep their order.
    void Sort(const TCompare& less);
    // By show time, then hide time; stable.
    void SortByTimes();

    // Which cue of the file of a column (0 text, 1 translation) a row came from, -1 for a row made
    // since (or when the column's file was not loaded): a save in that file's own format writes back
    // what the user left alone. Rows follow their items through inserts, deletes and sorts; an item
    // copied elsewhere is new.
    int32_t Origin(int index, int column = 0) const
    {
        return index >= 0 && index < static_cast<int>(FOrigins.size()) && (column == 0 || column == 1)
            ? FOrigins[size_t(index)].Cue[column] : -1;
    }
    // Row i came from cue i of the column's file, for the first `rows` rows (every row when negative);
    // the rows after them came from none of its cues.
    void SetLoadedOrigins(int column = 0, int rows = -1);
    bool HasOrigins(int column = 0) const { return (column == 0 || column == 1) && FHasOrigins[column]; }

    // Numbered text blocks (number, times, text with tags as HTML), each line ended by LF.
    QString ToText() const;

    QList<TSubtitleItem>::iterator begin() { return FItems.begin(); }
    QList<TSubtitleItem>::iterator end() { return FItems.end(); }
    QList<TSubtitleItem>::const_iterator begin() const { return FItems.begin(); }
    QList<TSubtitleItem>::const_iterator end() const { return FItems.end(); }

private:
    static uint64_t NewLayout();
    // How old indexes map to new ones after a bulk change: either replaced rows with the count of
    // rows in front of each after the change, or a new index for every old one (a sort).
    struct TBulkMap {
        std::vector<int> Rows;   // replaced rows, ascending
        std::vector<int> Before; // Before[k]: rows the runs 0..k-1 put in place of Rows[0..k-1]
        std::vector<int> Moved;  // a sort: Moved[old] = new
    };
    // Rows inserted (+1) or deleted (-1) at an index, remembered for the latest changes only.
    void Shifted(int index, int delta, std::shared_ptr<const TBulkMap> bulk = {});
    void Reordered();
    // Row order[i] becomes row i.
    void Reorder(const std::vector<int>& order);
    void Tell(const TRowsChange& change) const
    {
        for (const auto& entry : FListeners)
            entry.second(*this, change);
    }

    struct TLayoutChange {
        uint64_t Layout; // the layout this change made
        int Index;
        int Delta;
        std::shared_ptr<const TBulkMap> Bulk; // a bulk change: Index and Delta unused
    };
    QList<TSubtitleItem> FItems;
    // Parallel to FItems while a column's rows come from a file, empty otherwise.
    struct TRowOrigin {
        int32_t Cue[2] = {-1, -1};
    };
    std::vector<TRowOrigin> FOrigins;
    bool FHasOrigins[2] = {false, false};
    // Rows deleted lately with their origins: the same item put back (an undone delete, a cut
    // row pasted) is the same cue again.
    std::deque<std::pair<TSubtitleItem, TRowOrigin>> FDeleted;
    TRowOrigin TakeDeletedOrigin(const TSubtitleItem& item);
    uint64_t FLayout = NewLayout();
    uint64_t FFirstLayout = FLayout; // layouts before this one cannot be followed
    std::deque<TLayoutChange> FChanges;
    size_t FBulkSize = 0; // indexes held by the bulk maps of FChanges
    static size_t BulkSize(const TBulkMap* bulk)
    {
        return bulk ? bulk->Rows.size() + bulk->Before.size() + bulk->Moved.size() : 0;
    }
    std::vector<std::pair<int, TRowsListener>> FListeners;
};

// The system's formatting tags as HTML tags; nothing else is escaped.
QString KNTagsToHTML(const QString& text);

struct TSubtitleFileInfo {
    QString FileName; // empty for an untitled or imported document
    int32_t Format = 0; // the engine's format index, 0 when none was reported
    bool Changed = false;
};

struct TSubtitleFiles {
    TSubtitleFileInfo Original;    // the file of the Text column
    TSubtitleFileInfo Translation; // the file of the Translation column
    QString Project;
};

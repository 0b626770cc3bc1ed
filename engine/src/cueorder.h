#pragma once
// The order of an engine document's cues, as indexes into their storage. It keeps a gap where it
// was last changed, so inserts and deletes cost the distance from the previous change rather than
// the length of the list: a caller going through the list once (deleting from the end, inserting
// from the start) does linear work however many cues it adds or removes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TCueOrder {
public:
    size_t size() const { return FItems.size() - FGap; }
    uint32_t operator[](size_t i) const { return FItems[i < FAt ? i : i + FGap]; }

    // 0, 1, ... count-1.
    void Identity(size_t count)
    {
        FItems.resize(count);
        for (size_t i = 0; i < count; ++i)
            FItems[i] = uint32_t(i);
        FAt = count;
        FGap = 0;
    }
    void clear()
    {
        FItems.clear();
        FAt = FGap = 0;
    }
    void insert(size_t index, uint32_t value)
    {
        if (FGap == 0) {
            // A gap at the end, of room for an eighth more.
            FAt = FItems.size();
            FGap = std::max<size_t>(16, FItems.size() / 8);
            FItems.resize(FItems.size() + FGap);
        }
        MoveGap(index);
        FItems[FAt++] = value;
        --FGap;
    }
    void erase(size_t index)
    {
        MoveGap(index);
        ++FGap;
    }
    void push_back(uint32_t value) { insert(size(), value); }
    // The entry at `from` taken out and put back so that it stands at `to`.
    void move(size_t from, size_t to)
    {
        const uint32_t value = (*this)[from];
        erase(from);
        insert(to, value);
    }

private:
    // Makes the gap start at `index`.
    void MoveGap(size_t index)
    {
        if (FGap == 0)
            ; // no gap to carry: the entries stay where they are
        else if (index < FAt)
            std::copy_backward(FItems.begin() + std::ptrdiff_t(index), FItems.begin() + std::ptrdiff_t(FAt),
                FItems.begin() + std::ptrdiff_t(FAt + FGap));
        else if (index > FAt)
            std::copy(FItems.begin() + std::ptrdiff_t(FAt + FGap), FItems.begin() + std::ptrdiff_t(index + FGap),
                FItems.begin() + std::ptrdiff_t(FAt));
        FAt = index;
    }

    std::vector<uint32_t> FItems; // the entries, with FGap unused slots from FAt
    size_t FAt = 0;
    size_t FGap = 0;
};

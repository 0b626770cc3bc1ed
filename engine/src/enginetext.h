#pragma once
// Texts of the engine's cues. A text either borrows a range of storage the document keeps until it
// closes (the decoded file, a reader's text pool) or owns a block of its own (texts the caller
// sets). A large file then loads without an allocation per cue and closes without a free per cue.

#include "fileio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// 12 bytes, 4-byte aligned: a cue holds three of them.
class __attribute__((packed, aligned(4))) TEngineText {
public:
    static constexpr size_t kMaxSize = (size_t(1) << 31) - 1;

    TEngineText() noexcept = default;
    TEngineText(const TEngineText& other);
    TEngineText(TEngineText&& other) noexcept : FData(other.FData), FSize(other.FSize), FOwned(other.FOwned)
    {
        other.FData = nullptr;
        other.FSize = 0;
        other.FOwned = false;
    }
    ~TEngineText() { Release(); }
    TEngineText& operator=(const TEngineText& other);
    // Inline: the engine's cue lists move their texts whenever a cue is inserted or deleted.
    TEngineText& operator=(TEngineText&& other) noexcept
    {
        if (this != &other) {
            Release();
            FData = other.FData;
            FSize = other.FSize;
            FOwned = other.FOwned;
            other.FData = nullptr;
            other.FSize = 0;
            other.FOwned = false;
        }
        return *this;
    }
    // An owned copy.
    TEngineText& operator=(std::u16string_view s);

    // A text that points into storage outliving it (a TTextPool the document keeps). Inline: a
    // reader borrows two texts a cue.
    static TEngineText Borrow(std::u16string_view s) noexcept
    {
        TEngineText t;
        t.FData = s.empty() ? nullptr : s.data();
        t.FSize = uint32_t(s.size() < kMaxSize ? s.size() : kMaxSize);
        return t;
    }

    std::u16string_view View() const noexcept { return std::u16string_view(FData ? FData : u"", FSize); }
    operator std::u16string_view() const noexcept { return View(); }
    const char16_t* data() const noexcept { return View().data(); }
    size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    char16_t operator[](size_t i) const noexcept { return FData[i]; }
    char16_t back() const noexcept { return FData[FSize - 1]; }
    const char16_t* begin() const noexcept { return data(); }
    const char16_t* end() const noexcept { return data() + FSize; }
    size_t find(char16_t c, size_t from = 0) const noexcept { return View().find(c, from); }
    bool operator==(std::u16string_view s) const noexcept { return View() == s; }

private:
    void Release() noexcept
    {
        if (FOwned)
            delete[] FData;
        FData = nullptr;
        FSize = 0;
        FOwned = false;
    }

    const char16_t* FData = nullptr;
    uint32_t FSize : 31 = 0;
    uint32_t FOwned : 1 = false;
};

// Storage borrowed texts point into: copies kept in growing chunks (huge pages once large), and
// whole blocks handed over such as a decoded file. Nothing moves until the pool is destroyed.
class TTextPool {
public:
    TTextPool() = default;
    TTextPool(TTextPool&&) noexcept;
    TTextPool& operator=(TTextPool&&) noexcept;
    ~TTextPool();

    // A borrowed copy of s.
    TEngineText Keep(std::u16string_view s);
    void Adopt(std::unique_ptr<cc::TBigBuffer> block);
    // The kept string: texts may borrow from it (not from the moved-from one).
    std::u16string& Adopt(std::u16string&& block);
    // Takes over every block of another pool.
    void Append(TTextPool&& other);

private:
    std::vector<std::unique_ptr<cc::TBigBuffer>> FBig;
    std::vector<std::unique_ptr<char16_t[]>> FSmall;
    std::vector<std::unique_ptr<std::u16string>> FStrings;
    char16_t* FFree = nullptr;
    size_t FLeft = 0;
    size_t FNextChunk = 0;
};

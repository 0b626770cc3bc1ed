/*
 * Copying and pooled storage for engine texts. An owned text is deep-copied, while a borrowed one
 * copies only its pointer and size. TTextPool::Keep copies strings into chunks that double in
 * size, switching to TBigBuffer blocks once large, and returns borrowed texts. Adopt and Append
 * take over whole blocks, so borrowed pointers stay valid until the pool is destroyed.
 */
#include "enginetext.h"

#include "fileio.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Sizes must fit the 31-bit size field; anything larger throws length_error before any allocation.
uint32_t CheckedSize(size_t size)
{
    if (size > TEngineText::kMaxSize)
        throw std::length_error("text too long");
    return uint32_t(size);
}

} // namespace

TEngineText::TEngineText(const TEngineText& other)
{
    if (other.FOwned)
        *this = other.View();
    else {
        FData = other.FData;
        FSize = other.FSize;
    }
}

TEngineText& TEngineText::operator=(const TEngineText& other)
{
    if (this != &other) {
        // Copy, then move-assign: if the copy throws, this text is left as it was.
        TEngineText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TEngineText& TEngineText::operator=(std::u16string_view s)
{
    const uint32_t size = CheckedSize(s.size());
    char16_t* block = nullptr;
    // Copied before the old block goes: s may lie inside it.
    if (size) {
        block = new char16_t[size];
        std::memcpy(block, s.data(), size * sizeof(char16_t));
    }
    Release();
    FData = block;
    FSize = size;
    // An empty string gives a null, unowned text, the same as the default state.
    FOwned = block != nullptr;
    return *this;
}

TTextPool::TTextPool(TTextPool&&) noexcept = default;
TTextPool& TTextPool::operator=(TTextPool&&) noexcept = default;
TTextPool::~TTextPool() = default;

TEngineText TTextPool::Keep(std::u16string_view s)
{
    // Checked first so an oversized view throws before any chunk is allocated.
    CheckedSize(s.size());
    if (s.empty())
        return {};
    if (s.size() > FLeft) {
        // Chunks double from a few pages up to whole huge pages, so a small document stays small and
        // a large one takes few page faults.
        constexpr size_t kFirst = 4096, kHuge = (size_t(2) << 20) / sizeof(char16_t);
        // The first chunk is 0*2, clamped up to 4096 units; later ones are 8192, 16384 and so on,
        // up to kHuge, which is 1048576 units (2 MiB).
        FNextChunk = std::clamp(FNextChunk * 2, kFirst, kHuge);
        // A string longer than the chunk gets a chunk of its own size; what was left of the old
        // chunk is abandoned.
        const size_t units = std::max(FNextChunk, s.size());
        if (units >= kHuge) {
            auto block = std::make_unique<cc::TBigBuffer>();
            if (!block->Allocate(units * sizeof(char16_t)))
                throw std::bad_alloc();
            FFree = reinterpret_cast<char16_t*>(block->Data());
            FLeft = block->Capacity() / sizeof(char16_t);
            FBig.push_back(std::move(block));
        } else {
            FSmall.push_back(std::unique_ptr<char16_t[]>(new char16_t[units]));
            FFree = FSmall.back().get();
            FLeft = units;
        }
    }
    std::memcpy(FFree, s.data(), s.size() * sizeof(char16_t));
    const std::u16string_view kept(FFree, s.size());
    FFree += s.size();
    FLeft -= s.size();
    return TEngineText::Borrow(kept);
}

void TTextPool::Adopt(std::unique_ptr<cc::TBigBuffer> block)
{
    if (block)
        FBig.push_back(std::move(block));
}

std::u16string& TTextPool::Adopt(std::u16string&& block)
{
    FStrings.push_back(std::make_unique<std::u16string>(std::move(block)));
    return *FStrings.back();
}

void TTextPool::Append(TTextPool&& other)
{
    for (auto& b : other.FBig)
        FBig.push_back(std::move(b));
    for (auto& b : other.FSmall)
        FSmall.push_back(std::move(b));
    for (auto& b : other.FStrings)
        FStrings.push_back(std::move(b));
    // Clearing other and zeroing its free space keeps a later Keep on it from writing into chunks
    // it no longer holds.
    other.FBig.clear();
    other.FSmall.clear();
    other.FStrings.clear();
    other.FFree = nullptr;
    other.FLeft = 0;
}

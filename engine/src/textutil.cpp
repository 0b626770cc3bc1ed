#include "textutil.h"

#include "loadwatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cc {

namespace {

// Length of the leading run of ASCII code units (a whole block of them at a time).
size_t AsciiRun16(const char16_t* s, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        i += 8;
    }
#endif
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

#if defined(__SSE2__)
// Scans from i in blocks of 8 units; hits(at) gives the byte mask of matches in the block at `at`
// (two bits a unit). The last block overlaps the one before instead of going a unit at a time, its
// hits before i dropped. True with i at the first match (n for none); false when the text is shorter
// than a block, for the caller to go unit by unit.
template <typename F>
bool ScanBlocks(size_t& i, size_t n, const F& hits)
{
    for (; i + 8 <= n; i += 8)
        if (const unsigned mask = hits(i)) {
            i += size_t(__builtin_ctz(mask)) / 2;
            return true;
        }
    if (i < n && n >= 8) {
        const unsigned mask = hits(n - 8) & ~((1u << (2 * (i - (n - 8)))) - 1);
        i = mask ? n - 8 + size_t(__builtin_ctz(mask)) / 2 : n;
        return true;
    }
    return false;
}
#endif

// Position of the first CR or LF at or after `i`, or `n`.
size_t FindLineBreak(const char16_t* s, size_t i, size_t n)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(u'\r')), lf = _mm_set1_epi16(short(u'\n'));
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf))));
    };
    if (ScanBlocks(i, n, hits))
        return i;
#endif
    while (i < n && s[i] != u'\n' && s[i] != u'\r')
        ++i;
    return i;
}

} // namespace

bool TLineReader::Report()
{
    FUntilReport = kLinesPerReport;
    if (LoadGoesOnAt(FText.data() + FPos))
        return true;
    FPos = FText.size();
    return false;
}

bool TLineReader::Next(u16v& line)
{
    if (FPos >= FText.size() || (--FUntilReport == 0 && !Report()))
        return false;
    const size_t n = FText.size();
    size_t i = FindLineBreak(FText.data(), FPos, n);
    line = FText.substr(FPos, i - FPos);
    if (i < n && FText[i] == u'\r') {
        ++i;
        if (i < n && FText[i] == u'\n')
            ++i;
    } else if (i < n) {
        ++i;
    }
    FPos = i;
    return true;
}

size_t FindChar(u16v s, char16_t c, size_t from)
{
    const size_t n = s.size();
    if (from >= n)
        return u16v::npos;
    size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(c));
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, wanted)));
    };
    if (ScanBlocks(i, n, hits))
        return i < n ? i : u16v::npos;
#endif
    for (; i < n; ++i)
        if (s[i] == c)
            return i;
    return u16v::npos;
}

size_t FindText(u16v s, u16v needle, size_t from)
{
    if (needle.empty())
        return from <= s.size() ? from : u16v::npos;
    if (needle.size() > s.size())
        return u16v::npos;
    const u16v head = s.substr(0, s.size() - needle.size() + 1);
    for (size_t i = FindChar(head, needle[0], from); i != u16v::npos; i = FindChar(head, needle[0], i + 1))
        if (s.substr(i, needle.size()) == needle)
            return i;
    return u16v::npos;
}

size_t FindAnyOf3(u16v s, char16_t a, char16_t b, char16_t c, size_t from)
{
    const size_t n = s.size();
    size_t i = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b)), vc = _mm_set1_epi16(short(c));
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)), _mm_cmpeq_epi16(v, vc));
        return unsigned(_mm_movemask_epi8(hit));
    };
    if (ScanBlocks(i, n, hits))
        return i;
#endif
    for (; i < n; ++i)
        if (s[i] == a || s[i] == b || s[i] == c)
            return i;
    return n;
}

size_t FindAnyOf4(u16v s, char16_t a, char16_t b, char16_t c, char16_t d, size_t from)
{
    const size_t n = s.size();
    size_t i = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b)), vc = _mm_set1_epi16(short(c)),
                  vd = _mm_set1_epi16(short(d));
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
            _mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd)));
        return unsigned(_mm_movemask_epi8(hit));
    };
    if (ScanBlocks(i, n, hits))
        return i;
#endif
    for (; i < n; ++i)
        if (s[i] == a || s[i] == b || s[i] == c || s[i] == d)
            return i;
    return n;
}

std::vector<u16v> SplitLines(u16v text)
{
    std::vector<u16v> lines;
    TLineReader reader(text);
    u16v line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

bool StartsWith(u16v s, u16v prefix) { return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix; }

bool EqualsNoCase(u16v a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

bool EqualsNoCase(u16v a, u16v b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

size_t FindNoCase(u16v s, std::string_view p, size_t from)
{
    if (p.empty())
        return from <= s.size() ? from : u16v::npos;
    if (p.size() > s.size())
        return u16v::npos;
    // Candidates are where the first character stands in either case, found a block at a time.
    const char16_t lower = LowerAscii(char16_t(static_cast<unsigned char>(p[0])));
    const char16_t upper = lower >= u'a' && lower <= u'z' ? char16_t(lower - 32) : lower;
    const u16v starts = s.substr(0, s.size() - p.size() + 1);
    // The second character rules out most candidates (every tag of a markup text starts alike).
    const char16_t second = p.size() > 1 ? LowerAscii(char16_t(static_cast<unsigned char>(p[1]))) : 0;
    if (lower == upper) {
        // A first character without case ('<' of a tag): one character to look for.
        for (size_t i = FindChar(starts, lower, from); i != u16v::npos; i = FindChar(starts, lower, i + 1))
            if ((p.size() < 2 || LowerAscii(s[i + 1]) == second) && StartsWithNoCase(s.substr(i), p))
                return i;
        return u16v::npos;
    }
    for (size_t i = FindAnyOf3(starts, lower, upper, upper, from); i < starts.size();
         i = FindAnyOf3(starts, lower, upper, upper, i + 1))
        if ((p.size() < 2 || LowerAscii(s[i + 1]) == second) && StartsWithNoCase(s.substr(i), p))
            return i;
    return u16v::npos;
}

void AppendAscii(u16& out, std::string_view ascii)
{
    for (char c : ascii)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
}

u16 FromAscii(std::string_view ascii)
{
    u16 out;
    AppendAscii(out, ascii);
    return out;
}

u16 Utf8ToUtf16(std::string_view s)
{
    u16 out;
    out.resize(s.size());
    out.resize(Utf8ToUtf16(s, out.data()));
    return out;
}

namespace {

// Utf8ToUtf16, or with `strict` its check as well: it stops at the first byte of no valid
// sequence and returns kNotStrictUtf8 (the units stored until then are of no use).
constexpr size_t kNotStrictUtf8 = size_t(-1);

template <bool strict>
size_t DecodeUtf8(std::string_view s, char16_t* dst)
{
    size_t i = 0;
    const size_t n = s.size();
    size_t o = 0;
    const auto put = [&](char16_t c) { dst[o++] = c; };
    while (i < n) {
#if defined(__SSE2__)
        // ASCII checked and widened in the same step, 16 bytes at a time. In place, the 32 bytes stored
        // end at or before the next block still to be read.
        while (i + 16 <= n && static_cast<unsigned char>(s[i]) < 0x80) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
            if (const unsigned wide = unsigned(_mm_movemask_epi8(v))) {
                // The ASCII bytes before the first other one, a unit at a time: a whole block stored
                // here could reach bytes not read yet.
                for (const size_t end = i + size_t(__builtin_ctz(wide)); i < end; ++i)
                    put(char16_t(s[i]));
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
            i += 16;
            o += 16;
        }
        if (i >= n)
            break;
#endif
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            put(char16_t(c));
            ++i;
            continue;
        }
        int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        if (c >= 0xF5)
            extra = -1;
        uint32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra > 0 && i + size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok && ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                      (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) {
            if constexpr (strict)
                return kNotStrictUtf8;
            // Kept as a lone low surrogate that EncodeUtf8 writes back as this very byte.
            put(char16_t(kBrokenByteBase + c));
            ++i;
            continue;
        }
        // A 4-byte sequence gives 2 code units: never more units than bytes.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(char16_t(0xD800 + (cp >> 10)));
            put(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            put(char16_t(cp));
        }
        i += size_t(extra) + 1;
    }
    return o;
}

} // namespace

size_t Utf8ToUtf16(std::string_view s, char16_t* dst) { return DecodeUtf8<false>(s, dst); }

bool StrictUtf8ToUtf16(std::string_view s, char16_t* dst, size_t& units)
{
    units = DecodeUtf8<true>(s, dst);
    return units != kNotStrictUtf8;
}

std::string Utf16ToUtf8(u16v s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

void AppendUtf8(std::string& out, u16v s)
{
    // A piece gets room for its worst case (3 bytes a unit); a long text is measured first so it
    // never takes three times its size.
    constexpr size_t kPiece = size_t(1) << 16;
    const bool measure = s.size() > kPiece;
    size_t need = measure ? 0 : s.size() * 3;
    for (size_t i = 0; measure && i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            const size_t run = AsciiRun16(s.data() + i, s.size() - i);
            need += run;
            i += run - 1;
        } else if (c < 0x800)
            need += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            need += 4;
            ++i;
        } else
            need += 3;
    }
    const size_t start = out.size();
    out.resize(start + need);
    out.resize(start + EncodeUtf8(s, out.data() + start));
}

size_t EncodeUtf8(u16v s, char* dst)
{
    char* d = dst;
    for (size_t i = 0; i < s.size(); ++i) {
#if defined(__SSE2__)
        // ASCII checked and narrowed in the same step, 16 units at a time.
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        while (i + 16 <= s.size() && s[i] < 0x80) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
            // Only the units before the first one that is not ASCII count (two mask bits a unit).
            const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, high), _mm_setzero_si128()))) |
                (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(b, high), _mm_setzero_si128()))) << 16);
            const size_t run = ascii == 0xFFFFFFFFu ? 16 : size_t(__builtin_ctz(~ascii)) / 2;
            i += run;
            d += run;
            if (run < 16)
                break;
        }
        if (i >= s.size())
            break;
#endif
        uint32_t cp = s[i];
        if (cp < 0x80) {
            *d++ = char(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= kBrokenByteBase + 0x80 && cp <= kBrokenByteBase + 0xFF) {
            *d++ = char(cp - kBrokenByteBase);
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x800) {
            *d++ = char(0xC0 | (cp >> 6));
            *d++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *d++ = char(0xE0 | (cp >> 12));
            *d++ = char(0x80 | ((cp >> 6) & 0x3F));
            *d++ = char(0x80 | (cp & 0x3F));
        } else {
            *d++ = char(0xF0 | (cp >> 18));
            *d++ = char(0x80 | ((cp >> 12) & 0x3F));
            *d++ = char(0x80 | ((cp >> 6) & 0x3F));
            *d++ = char(0x80 | (cp & 0x3F));
        }
    }
    return size_t(d - dst);
}

u16 ReplaceAll(u16v s, u16v from, u16v to)
{
    u16 out;
    if (from.empty())
        return u16(s);
    out.reserve(s.size());
    size_t pos = 0;
    while (true) {
        const size_t hit = s.find(from, pos);
        if (hit == u16v::npos) {
            out.append(s.substr(pos));
            return out;
        }
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

u16 JoinLines(u16v text, u16v sep)
{
    u16 out;
    out.reserve(text.size());
    AppendJoinedLines(out, text, sep);
    return out;
}

void AppendJoinedLines(u16& out, u16v text, u16v sep)
{
    TLineReader reader(text);
    u16v line;
    bool first = true;
    while (reader.Next(line)) {
        if (!first)
            out.append(sep);
        out.append(line);
        first = false;
    }
}

u16 SplitToCrLf(u16v text, u16v sep) { return ReplaceAll(text, sep, kCrLf); }

u16 JoinCrLf(const std::vector<u16v>& lines)
{
    size_t n = lines.size();
    while (n > 0 && Trim(lines[n - 1]).empty())
        --n;
    size_t size = 0;
    for (size_t i = 0; i < n; ++i)
        size += lines[i].size() + 2;
    u16 out;
    out.reserve(size);
    for (size_t i = 0; i < n; ++i) {
        if (i)
            out.append(kCrLf);
        out.append(lines[i]);
    }
    return out;
}

} // namespace cc

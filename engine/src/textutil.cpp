#include "textutil.h"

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

// Narrows `n` ASCII code units to bytes.
void NarrowAscii(const char16_t* s, size_t n, char* d)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n; ++i)
        d[i] = char(s[i]);
}

// Length of the leading run of ASCII bytes.
size_t AsciiRun8(const char* s, size_t n)
{
    size_t i = 0;
    while (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

// Widens `n` ASCII bytes to code units.
void WidenAscii(const char* s, size_t n, char16_t* d)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    }
#endif
    for (; i < n; ++i)
        d[i] = char16_t(static_cast<unsigned char>(s[i]));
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

bool TLineReader::Next(u16v& line)
{
    if (FPos >= FText.size())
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

std::vector<u16v> SplitLines(u16v text)
{
    std::vector<u16v> lines;
    TLineReader reader(text);
    u16v line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

u16v TrimLeft(u16v s)
{
    size_t i = 0;
    while (i < s.size() && (IsSpace(s[i])))
        ++i;
    return s.substr(i);
}

u16v TrimRight(u16v s)
{
    size_t n = s.size();
    while (n > 0 && IsSpace(s[n - 1]))
        --n;
    return s.substr(0, n);
}

u16v Trim(u16v s) { return TrimRight(TrimLeft(s)); }

bool StartsWith(u16v s, u16v prefix) { return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix; }

bool StartsWithNoCase(u16v s, std::string_view p)
{
    if (s.size() < p.size())
        return false;
    for (size_t i = 0; i < p.size(); ++i)
        if (LowerAscii(s[i]) != LowerAscii(char16_t(static_cast<unsigned char>(p[i]))))
            return false;
    return true;
}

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
    for (size_t i = FindAnyOf3(starts, lower, upper, upper, from); i < starts.size();
         i = FindAnyOf3(starts, lower, upper, upper, i + 1))
        if ((p.size() < 2 || LowerAscii(s[i + 1]) == second) && StartsWithNoCase(s.substr(i), p))
            return i;
    return u16v::npos;
}

bool ParseInt(u16v s, int64_t& value)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+'))
        negative = s[pos++] == u'-';
    int64_t v = 0;
    if (ReadDigits(s, pos, v, 18) == 0 || pos != s.size())
        return false;
    value = negative ? -v : v;
    return true;
}

int ReadDigits(u16v s, size_t& pos, int64_t& value, int maxDigits)
{
    int count = 0;
    int64_t v = 0;
    while (pos < s.size() && IsDigit(s[pos]) && count < maxDigits) {
        v = v * 10 + (s[pos] - u'0');
        ++pos;
        ++count;
    }
    if (count > 0)
        value = v;
    return count;
}

int ReadSignedDigits(u16v s, size_t& pos, int64_t& value, int maxDigits)
{
    const bool negative = pos < s.size() && s[pos] == u'-';
    size_t at = pos + (negative ? 1 : 0);
    int64_t v = 0;
    const int count = ReadDigits(s, at, v, maxDigits);
    if (count == 0)
        return 0;
    pos = at;
    value = negative ? -v : v;
    return count;
}

bool ParseDecimalMilli(u16v s, int64_t& milli)
{
    s = Trim(s);
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+'))
        negative = s[pos++] == u'-';
    int64_t whole = 0;
    const int wholeDigits = ReadDigits(s, pos, whole, 12);
    int64_t frac = 0;
    int fracDigits = 0;
    if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
        ++pos;
        int64_t f = 0;
        int digits = 0;
        while (pos < s.size() && IsDigit(s[pos])) {
            if (digits < 3) {
                f = f * 10 + (s[pos] - u'0');
                ++digits;
            }
            ++pos;
            ++fracDigits;
        }
        while (digits < 3) {
            f *= 10;
            ++digits;
        }
        frac = f;
    }
    if (pos != s.size() || (wholeDigits == 0 && fracDigits == 0))
        return false;
    milli = whole * 1000 + frac;
    if (negative)
        milli = -milli;
    return true;
}

bool ParseClock(u16v s, TClock& clock)
{
    clock = TClock();
    size_t pos = 0;
    if (!s.empty() && s[0] == u'-') {
        clock.negative = true;
        ++pos;
    }
    while (true) {
        if (clock.count >= 6)
            return false;
        int64_t v = 0;
        const int digits = ReadDigits(s, pos, v, 9);
        if (digits == 0)
            return false;
        clock.value[clock.count] = v;
        clock.digits[clock.count] = digits;
        ++clock.count;
        if (pos == s.size())
            return true;
        const char16_t c = s[pos];
        if (c != u':' && c != u'.' && c != u',' && c != u';')
            return false;
        if (clock.count > 5)
            return false;
        clock.sep[clock.count - 1] = c;
        ++pos;
    }
}

bool ClockToMs(const TClock& clock, TFraction fraction, float fps, int64_t& ms)
{
    int whole = clock.count;
    int64_t fracMs = 0;
    if (fraction == TFraction::Optional)
        fraction = clock.count >= 2 && clock.count <= 3 && clock.sep[clock.count - 2] == u':' ? TFraction::None : TFraction::Decimal;
    if (fraction != TFraction::None) {
        if (whole < 2)
            return false;
        --whole;
        const int64_t f = clock.value[whole];
        const int digits = clock.digits[whole];
        if (fraction == TFraction::Decimal) {
            int64_t v = f;
            int d = digits;
            while (d < 3) {
                v *= 10;
                ++d;
            }
            while (d > 3) {
                v /= 10;
                --d;
            }
            fracMs = v;
        } else {
            fracMs = FramesToMs(f, fps);
        }
    }
    if (whole < 1 || whole > 3)
        return false;
    int64_t seconds = 0;
    for (int i = 0; i < whole; ++i)
        seconds = seconds * 60 + clock.value[i];
    ms = seconds * 1000 + fracMs;
    if (clock.negative)
        ms = -ms;
    return ms <= kMaxTime;
}

bool ParseTime(u16v s, TFraction fraction, float fps, int minGroups, int maxGroups, int64_t& ms)
{
    TClock clock;
    if (!ParseClock(s, clock) || clock.count < minGroups || clock.count > maxGroups)
        return false;
    return ClockToMs(clock, fraction, fps, ms);
}

int64_t RoundDiv(int64_t a, int64_t b)
{
    const bool negative = a < 0;
    if (negative)
        a = -a;
    int64_t q = a / b;
    const int64_t r = a % b;
    if (r * 2 > b || (r * 2 == b && (q & 1)))
        ++q;
    return negative ? -q : q;
}

int64_t FramesToMs(int64_t frames, float fps)
{
    const double v = std::nearbyint(double(frames) * 1000.0 / double(fps));
    return v > double(kMaxTime) ? kMaxTime : (v < -double(kMaxTime) ? -kMaxTime : int64_t(v));
}

int64_t MsToFrames(int64_t ms, float fps)
{
    const double v = std::nearbyint(double(ms) * double(fps) / 1000.0);
    return v > 1e15 ? int64_t(1e15) : (v < -1e15 ? int64_t(-1e15) : int64_t(v));
}

int32_t ClampTime(int64_t ms) { return ms < 0 ? 0 : (ms > kMaxTime ? int32_t(kMaxTime) : int32_t(ms)); }

void AppendInt(u16& out, int64_t value, int width)
{
    char16_t buf[48];
    int n = 0;
    const bool negative = value < 0;
    uint64_t v = negative ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    char16_t digits[24];
    int d = 0;
    do {
        digits[d++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        buf[n++] = u'-';
    for (int i = d; i < width && n < 24; ++i)
        buf[n++] = u'0';
    while (d > 0)
        buf[n++] = digits[--d];
    out.append(buf, size_t(n));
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

TTimeLayout::TTimeLayout(std::string_view pattern)
{
    for (char c : pattern) {
        if (c == 'h')
            hasH = true;
        else if (c == 'm')
            hasM = true;
        else if (c == 'z')
            unitsPerSecond = 1000;
        else if (c == 'c' && unitsPerSecond < 100)
            unitsPerSecond = 100;
        else if (c == 'd' && unitsPerSecond < 10)
            unitsPerSecond = 10;
        else if (c == 'f')
            frames = true;
    }
    // Every run gives at least one unit, so runs past the 64th would add nothing.
    for (size_t i = 0; i < pattern.size() && runCount < std::size(runs);) {
        const char c = pattern[i];
        size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        runs[runCount++] = TRun{c, uint8_t(std::min<size_t>(n, 255))};
        i += n;
    }
    // The fields' widths as AppendTime pads them: fractions have their own, the rest the run's count.
    quick = !frames && runCount < std::size(runs);
    for (uint8_t r = 0; r < runCount && quick; ++r) {
        const TRun run = runs[r];
        int width = run.count;
        switch (run.c) {
        case 'z': width = 3; break;
        case 'c': width = 2; break;
        case 'd': width = 1; break;
        case 'h':
        case 'm':
        case 's': break;
        default:
            for (int k = 0; k < run.count && fixedSize < std::size(fixedText); ++k)
                fixedText[fixedSize++] = char16_t(static_cast<unsigned char>(run.c));
            quick = fixedSize < std::size(fixedText);
            continue;
        }
        if (fieldCount >= std::size(fields) || size_t(fixedSize + width) >= std::size(fixedText)) {
            quick = false;
            break;
        }
        fields[fieldCount++] = TField{run.c, fixedSize, uint8_t(width)};
        for (int k = 0; k < width; ++k)
            fixedText[fixedSize++] = u'0';
    }
}

void AppendTime(u16& out, int64_t ms, std::string_view pattern, float fps)
{
    // Writers pass one or two patterns for every cue: each is taken apart once, not per call.
    struct TCached {
        std::string pattern;
        std::optional<TTimeLayout> layout;
    };
    thread_local TCached cache[2];
    thread_local size_t next = 0;
    for (const TCached& c : cache)
        if (c.layout && c.pattern == pattern) {
            AppendTime(out, ms, *c.layout, fps);
            return;
        }
    TCached& c = cache[next];
    next = (next + 1) % std::size(cache);
    c.pattern.assign(pattern);
    c.layout.emplace(pattern);
    AppendTime(out, ms, *c.layout, fps);
}

namespace {

// RoundDiv by a constant, on the 32-bit values every engine time fits in.
template <uint32_t D>
uint32_t RoundDivBy(uint32_t a)
{
    uint32_t q = a / D;
    const uint32_t r = a % D;
    if (r * 2 > D || (r * 2 == D && (q & 1)))
        ++q;
    return q;
}

// Seconds into the layout's hours, minutes and seconds: the largest field present takes the rest.
template <typename T>
void SplitClock(T seconds, const TTimeLayout& layout, T& h, T& m, T& s)
{
    s = seconds;
    if (layout.hasH) {
        h = seconds / 3600;
        m = seconds / 60 % 60;
        s = seconds % 60;
    } else if (layout.hasM) {
        m = seconds / 60;
        s = seconds % 60;
    }
}

// The layout's fields filled in between its literal text, each zero-padded to its width as the
// general path pads them; false (nothing appended) past 64 code units, where that path truncates.
bool AppendFieldTime(u16& out, uint32_t ms, const TTimeLayout& layout)
{
    uint32_t units = 0;
    switch (layout.unitsPerSecond) {
    case 1000: units = ms; break;
    case 100: units = RoundDivBy<10>(ms); break;
    case 10: units = RoundDivBy<100>(ms); break;
    case 1: units = RoundDivBy<1000>(ms); break;
    default: return false;
    }
    const uint32_t ups = uint32_t(layout.unitsPerSecond);
    const uint32_t seconds = units / ups, frac = units % ups;
    uint32_t h = 0, m = 0, s = 0;
    SplitClock(seconds, layout, h, m, s);
    uint32_t values[std::size(layout.fields)];
    uint8_t widths[std::size(layout.fields)];
    size_t total = layout.fixedSize;
    for (uint8_t f = 0; f < layout.fieldCount; ++f) {
        const TTimeLayout::TField field = layout.fields[f];
        uint32_t v = 0;
        switch (field.c) {
        case 'h': v = h; break;
        case 'm': v = m; break;
        case 's': v = s; break;
        case 'c': v = ups == 100 ? frac : frac / 10; break;
        default: v = frac; break;
        }
        uint8_t digits = 1;
        for (uint32_t t = v; t >= 10; t /= 10)
            ++digits;
        values[f] = v;
        widths[f] = std::max(digits, field.width);
        total += widths[f] - field.width;
    }
    if (total > 64)
        return false;
    // Written straight into the text: digits stored one by one and then copied as a block would
    // stall the copy's loads on those stores. When every value fits its field, the literal text
    // goes in whole and only the digits follow.
    const size_t start = out.size();
    if (total == layout.fixedSize) {
        out.append(layout.fixedText, layout.fixedSize);
        char16_t* const d = out.data() + start;
        for (uint8_t f = 0; f < layout.fieldCount; ++f) {
            uint32_t v = values[f];
            for (char16_t* p = d + layout.fields[f].pos + widths[f]; v; v /= 10)
                *--p = char16_t(u'0' + v % 10);
        }
        return true;
    }
    out.resize(start + total);
    char16_t* d = out.data() + start;
    size_t literal = 0;
    for (uint8_t f = 0; f < layout.fieldCount; ++f) {
        const TTimeLayout::TField field = layout.fields[f];
        for (; literal < field.pos; ++literal)
            *d++ = layout.fixedText[literal];
        literal += field.width;
        uint32_t v = values[f];
        for (char16_t* p = d + widths[f]; p > d; v /= 10)
            *--p = char16_t(u'0' + v % 10);
        d += widths[f];
    }
    for (; literal < layout.fixedSize; ++literal)
        *d++ = layout.fixedText[literal];
    return true;
}

} // namespace

void AppendTime(u16& out, int64_t ms, const TTimeLayout& layout, float fps)
{
    if (ms < 0)
        ms = 0;
    if (layout.quick && ms <= INT32_MAX && AppendFieldTime(out, uint32_t(ms), layout))
        return;
    const int64_t unitsPerSecond = layout.unitsPerSecond;
    int64_t seconds, frac;
    if (layout.frames) {
        seconds = ms / 1000;
        const int64_t maxFrame = std::max<int64_t>(1, int64_t(std::ceil(double(fps))));
        frac = MsToFrames(ms % 1000, fps);
        if (frac >= maxFrame) {
            frac = 0;
            ++seconds;
        }
    } else {
        const int64_t units = RoundDiv(ms, 1000 / unitsPerSecond);
        seconds = units / unitsPerSecond;
        frac = units % unitsPerSecond;
    }
    int64_t h = 0, m = 0, s = 0;
    SplitClock(seconds, layout, h, m, s);
    // Built on the stack: this runs twice per cue of every save.
    char16_t local[64];
    size_t used = 0;
    // Zero-padded to `width`; what passes the end of `local` is dropped.
    const auto put = [&](int64_t value, int width) {
        uint64_t v = uint64_t(value < 0 ? 0 : value);
        // The usual two-digit field.
        if (width == 2 && v < 100 && used + 2 <= std::size(local)) {
            local[used++] = char16_t(u'0' + v / 10);
            local[used++] = char16_t(u'0' + v % 10);
            return;
        }
        int count = 1;
        for (uint64_t t = v; t >= 10; t /= 10)
            ++count;
        const size_t total = size_t(std::max(count, width));
        const size_t room = std::size(local) - used;
        char16_t* const first = local + used;
        char16_t* p = first + std::min(total, room);
        // Skip the low digits that do not fit.
        for (size_t k = room; k < total && v; ++k)
            v /= 10;
        used += std::min(total, room);
        while (p > first && v) {
            *--p = char16_t(u'0' + v % 10);
            v /= 10;
        }
        while (p > first)
            *--p = u'0';
    };
    for (uint8_t r = 0; r < layout.runCount; ++r) {
        const TTimeLayout::TRun run = layout.runs[r];
        switch (run.c) {
        case 'h': put(h, run.count); break;
        case 'm': put(m, run.count); break;
        case 's': put(s, run.count); break;
        case 'z': put(frac, 3); break;
        case 'c': put(unitsPerSecond == 100 ? frac : frac / 10, 2); break;
        case 'd': put(frac, 1); break;
        case 'f': put(frac, run.count); break;
        default:
            for (size_t k = 0; k < run.count && used < std::size(local); ++k)
                local[used++] = char16_t(static_cast<unsigned char>(run.c));
        }
    }
    out.append(local, used);
}

u16 FormatTime(int64_t ms, std::string_view pattern, float fps)
{
    u16 out;
    AppendTime(out, ms, pattern, fps);
    return out;
}

u16 Utf8ToUtf16(std::string_view s)
{
    u16 out;
    out.resize(s.size());
    out.resize(Utf8ToUtf16(s, out.data()));
    return out;
}

size_t Utf8ToUtf16(std::string_view s, char16_t* dst)
{
    size_t i = 0;
    const size_t n = s.size();
    size_t o = 0;
    const auto put = [&](char16_t c) { dst[o++] = c; };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            const size_t run = AsciiRun8(s.data() + i, n - i);
            WidenAscii(s.data() + i, run, dst + o);
            i += run;
            o += run;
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
            put(0xFFFD);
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
        uint32_t cp = s[i];
        if (cp < 0x80) {
            const size_t run = AsciiRun16(s.data() + i, s.size() - i);
            NarrowAscii(s.data() + i, run, d);
            d += run;
            i += run - 1;
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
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
    TLineReader reader(text);
    u16v line;
    bool first = true;
    while (reader.Next(line)) {
        if (!first)
            out.append(sep);
        out.append(line);
        first = false;
    }
    return out;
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

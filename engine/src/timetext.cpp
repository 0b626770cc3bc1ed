/*
 * Reads numbers and clock times from UTF-16 text and writes times by patterns. ParseClock splits a
 * text into up to six digit groups with the separators between them, and ClockToMs turns those
 * groups into milliseconds, reading the last group as a decimal fraction or as frames; ParseTime
 * chains the two with a group count check. For writing, a pattern string is taken apart once into
 * a TTimeLayout, which the string overload of AppendTime keeps in a small per-thread cache. The
 * layout overload then takes the fastest path the layout allows: AppendClock for the common
 * h:mm:ss,zzz shape, AppendFieldTime for other frameless patterns that fit in 64 units, and
 * otherwise a general run-by-run fill on the stack. Writing clamps negative times to zero and
 * rounds to the pattern's finest unit, halves to even.
 */
#include "timetext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace cc {

bool ParseInt(u16v s, int64_t& value)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+'))
        negative = s[pos++] == u'-';
    int64_t v = 0;
    // At most 18 digits keeps v within int64 (below 10^18); a 19th digit stops ReadDigits early,
    // so pos != s.size() rejects the text, as it does a lone sign or an empty view.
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
    // value is left as it was when no digit is read, so a caller's default survives.
    if (count > 0)
        value = v;
    return count;
}

int ReadSignedDigits(u16v s, size_t& pos, int64_t& value, int maxDigits)
{
    // A '-' with no digit after it reads nothing and leaves pos on the '-'; a '+' is not taken
    // here.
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
    // Twelve whole digits keep whole * 1000 well within int64.
    const int wholeDigits = ReadDigits(s, pos, whole, 12);
    int64_t frac = 0;
    int fracDigits = 0;
    if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
        ++pos;
        int64_t f = 0;
        int digits = 0;
        // Digits past the third are consumed but dropped, truncating: "0.1239" gives 123.
        while (pos < s.size() && IsDigit(s[pos])) {
            if (digits < 3) {
                f = f * 10 + (s[pos] - u'0');
                ++digits;
            }
            ++pos;
            ++fracDigits;
        }
        // Short fractions are scaled up to thousandths: ",25" gives 250.
        while (digits < 3) {
            f *= 10;
            ++digits;
        }
        frac = f;
    }
    // A digit is needed on at least one side of the point: "." and "-" fail, ".5" gives 500 and
    // "3." gives 3000.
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
        // The text must end right after a group: a trailing separator as in "1:" sends the loop
        // round again, where ReadDigits finds nothing and the parse fails.
        if (pos == s.size())
            return true;
        const char16_t c = s[pos];
        if (c != u':' && c != u'.' && c != u',' && c != u';')
            return false;
        if (clock.count > 5)
            return false;
        // sep[i] lies between value[i] and value[i + 1], so five separators serve six groups.
        clock.sep[clock.count - 1] = c;
        ++pos;
    }
}

bool ClockToMs(const TClock& clock, TFraction fraction, float fps, int64_t& ms)
{
    int whole = clock.count;
    int64_t fracMs = 0;
    // Example: "00:01:39" has three groups with ':' before the last, so None, and gives 99 s;
    // "01:39.5" has '.' there, so Decimal, and gives 99500 ms. A single group under Optional
    // becomes Decimal and is then refused below.
    if (fraction == TFraction::Optional)
        fraction = clock.count >= 2 && clock.count <= 3 && clock.sep[clock.count - 2] == u':' ? TFraction::None : TFraction::Decimal;
    if (fraction != TFraction::None) {
        if (whole < 2)
            return false;
        // The fraction group is taken off the count before the clock groups are checked.
        --whole;
        const int64_t f = clock.value[whole];
        const int digits = clock.digits[whole];
        if (fraction == TFraction::Decimal) {
            int64_t v = f;
            int d = digits;
            // The fraction's digits are scaled to exactly three: "5" gives 500, "12345" gives 123
            // (truncated).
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
    // One to three groups must remain, read as s, m:s or h:m:s; e.g. "1:02:03.5" under Decimal
    // gives 3723 s and 500 ms, 3723500.
    if (whole < 1 || whole > 3)
        return false;
    int64_t seconds = 0;
    for (int i = 0; i < whole; ++i)
        seconds = seconds * 60 + clock.value[i];
    // A time past the largest a cue holds is that largest time: the cue is shown, not lost.
    ms = std::min(seconds * 1000 + fracMs, kMaxTime);
    // The sign is applied after the cap, so a negative result is never below -kMaxTime.
    if (clock.negative)
        ms = -ms;
    return true;
}

bool ParseTime(u16v s, TFraction fraction, float fps, int minGroups, int maxGroups, int64_t& ms)
{
    TClock clock;
    // minGroups and maxGroups count every group, the fraction group included.
    if (!ParseClock(s, clock) || clock.count < minGroups || clock.count > maxGroups)
        return false;
    return ClockToMs(clock, fraction, fps, ms);
}

int64_t RoundDiv(int64_t a, int64_t b)
{
    // Rounds the magnitude and restores the sign, so ties go to even on both sides: 25/10 gives 2,
    // 35/10 gives 4, -25/10 gives -2.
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
    // Example: 12 frames at 25 fps is 480 ms. nearbyint follows the current rounding mode (to
    // nearest, halves to even, by default), and the result is capped at ±kMaxTime.
    const double v = std::nearbyint(double(frames) * 1000.0 / double(fps));
    return v > double(kMaxTime) ? kMaxTime : (v < -double(kMaxTime) ? -kMaxTime : int64_t(v));
}

int64_t MsToFrames(int64_t ms, float fps)
{
    const double v = std::nearbyint(double(ms) * double(fps) / 1000.0);
    // Capped at ±1e15 before the conversion to int64.
    return v > 1e15 ? int64_t(1e15) : (v < -1e15 ? int64_t(-1e15) : int64_t(v));
}

// Into 0 .. INT32_MAX: negative times become 0.
int32_t ClampTime(int64_t ms) { return ms < 0 ? 0 : (ms > kMaxTime ? int32_t(kMaxTime) : int32_t(ms)); }

void AppendInt(u16& out, int64_t value, int width)
{
    char16_t buf[48];
    int n = 0;
    const bool negative = value < 0;
    // -(value + 1) + 1 forms the magnitude without overflowing on INT64_MIN.
    uint64_t v = negative ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    char16_t digits[24];
    int d = 0;
    do {
        digits[d++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        buf[n++] = u'-';
    // width counts digits only, not the '-': -5 at width 3 gives "-005". Padding stops at 24
    // units, so the sign, padding and up to 20 digits stay inside buf.
    for (int i = d; i < width && n < 24; ++i)
        buf[n++] = u'0';
    while (d > 0)
        buf[n++] = digits[--d];
    out.append(buf, size_t(n));
}

TTimeLayout::TTimeLayout(std::string_view pattern)
{
    // The finest fraction letter sets unitsPerSecond: "ss.cc" gives 100, and a 'z' anywhere gives
    // 1000 whatever the order, since 'c' and 'd' only raise it.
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
        // Each run of one repeated character becomes one TRun: "hh:mm" gives h×2, ':'×1, m×2.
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
            // Literal characters go into fixedText as they are; if they fill it, quick is cleared.
            for (int k = 0; k < run.count && fixedSize < std::size(fixedText); ++k)
                fixedText[fixedSize++] = char16_t(static_cast<unsigned char>(run.c));
            quick = fixedSize < std::size(fixedText);
            continue;
        }
        // Keeping fixedSize + width below 64 also keeps every pos within uint8_t; when a field
        // does not fit, quick stays false and the general path is used.
        if (fieldCount >= std::size(fields) || size_t(fixedSize + width) >= std::size(fixedText)) {
            quick = false;
            break;
        }
        fields[fieldCount++] = TField{run.c, fixedSize, uint8_t(width)};
        for (int k = 0; k < width; ++k)
            fixedText[fixedSize++] = u'0';
    }
    const auto is = [&](uint8_t r, char c, uint8_t count) { return runs[r].c == c && runs[r].count == count; };
    // Example: "hh:mm:ss,zzz" is seven runs h2 :1 m2 :1 s2 ,1 z3 and qualifies, as does
    // "h:mm:ss.cc"; "mm:ss,zzz" does not.
    clock = quick && runCount == 7 && runs[0].c == 'h' && runs[0].count <= 2 && is(1, ':', 1) && is(2, 'm', 2) &&
        is(3, ':', 1) && is(4, 's', 2) && runs[5].count == 1 && std::string_view("hmszcdf").find(runs[5].c) ==
        std::string_view::npos && (is(6, 'z', 3) || is(6, 'c', 2));
    if (clock) {
        clockHourWidth = runs[0].count;
        clockSeparator = char16_t(static_cast<unsigned char>(runs[5].c));
        clockFractionDigits = runs[6].c == 'z' ? 3 : 2;
    }
}

void AppendTime(u16& out, int64_t ms, std::string_view pattern, float fps)
{
    // Writers pass one or two patterns for every cue: each is taken apart once, not per call.
    struct TCached {
        std::string pattern;
        std::optional<TTimeLayout> layout;
    };
    // Two slots filled in turn: a writer alternating two patterns keeps both, and a third pattern
    // replaces the slot filled earlier.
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
    // r is below D, so r * 2 cannot overflow for these small D.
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
        // Example: 3725 s gives 1:02:05 with h, 62:05 with m but no h, and 3725 seconds with
        // neither.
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
    // Example: "mm:ss.cc" with 61237 ms rounds to 6124 units, so seconds 61 and frac 24, written
    // "01:01.24".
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
        // With unitsPerSecond 1000 a 'c' field shows the first two of the three fraction digits,
        // truncated.
        case 'c': v = ups == 100 ? frac : frac / 10; break;
        default: v = frac; break;
        }
        uint8_t digits = 1;
        for (uint32_t t = v; t >= 10; t /= 10)
            ++digits;
        values[f] = v;
        // A value wider than its field widens it and the output with it; total tracks the growth,
        // e.g. 100 hours in "h:mm" adds two units.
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
            // Digits go in right-aligned from the field's end; the places before them keep the
            // template's '0', which alone also writes a value of 0.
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
        // Copies the literal text up to this field, then skips the field's zero placeholder in
        // fixedText, as the digits are written at the widened width instead.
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

// The layout's clock (layout.clock) for 0 <= ms <= INT32_MAX, as AppendFieldTime writes it.
void AppendClock(u16& out, uint32_t ms, const TTimeLayout& layout)
{
    const bool milli = layout.clockFractionDigits == 3;
    const uint32_t units = milli ? ms : RoundDivBy<10>(ms);
    const uint32_t perSecond = milli ? 1000 : 100;
    const uint32_t seconds = units / perSecond, frac = units % perSecond;
    const uint32_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    char16_t buf[24];
    // Hours are written backwards into the first eight units, leaving the fixed-width rest to
    // follow; INT32_MAX ms is 596 hours, three digits.
    char16_t* p = buf + 8;
    uint32_t v = h;
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (layout.clockHourWidth == 2 && h < 10)
        *--p = u'0';
    char16_t* d = buf + 8;
    *d++ = u':';
    *d++ = char16_t(u'0' + m / 10);
    *d++ = char16_t(u'0' + m % 10);
    *d++ = u':';
    *d++ = char16_t(u'0' + s / 10);
    *d++ = char16_t(u'0' + s % 10);
    *d++ = layout.clockSeparator;
    if (milli) {
        *d++ = char16_t(u'0' + frac / 100);
        *d++ = char16_t(u'0' + frac / 10 % 10);
    } else {
        *d++ = char16_t(u'0' + frac / 10);
    }
    *d++ = char16_t(u'0' + frac % 10);
    // The text starts at p, the first hour digit, whatever the hour's width.
    out.append(p, size_t(d - p));
}

} // namespace

void AppendTime(u16& out, int64_t ms, const TTimeLayout& layout, float fps)
{
    // Negative times are written as zero.
    if (ms < 0)
        ms = 0;
    // Times above INT32_MAX skip both quick paths, whose arithmetic is 32-bit.
    if (layout.clock && ms <= INT32_MAX) {
        AppendClock(out, uint32_t(ms), layout);
        return;
    }
    if (layout.quick && ms <= INT32_MAX && AppendFieldTime(out, uint32_t(ms), layout))
        return;
    const int64_t unitsPerSecond = layout.unitsPerSecond;
    int64_t seconds, frac;
    if (layout.frames) {
        seconds = ms / 1000;
        const int64_t maxFrame = std::max<int64_t>(1, int64_t(std::ceil(double(fps))));
        frac = MsToFrames(ms % 1000, fps);
        // Rounding can reach a whole second's frames: at 25 fps, 1990 ms gives 990 ms × 25 / 1000
        // = 24.75, rounded to 25, written as frame 0 of second 2.
        if (frac >= maxFrame) {
            frac = 0;
            ++seconds;
        }
    } else {
        // Rounds to the finest unit, halves to even: with unitsPerSecond 1 (no fraction letter),
        // 1500 ms and 2500 ms both give 2 s.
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
        // A negative value is written as 0.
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
            // Literal characters past the 64th unit are dropped.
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

} // namespace cc

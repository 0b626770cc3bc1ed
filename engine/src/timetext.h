#pragma once
// Numbers and times as the format readers and writers read and write them: clocks, frames,
// fractions and time patterns, on UTF-16 views.

#include "textutil.h"

namespace cc {

// Whole view as an integer with an optional sign; false on anything else or beyond 18 digits.
bool ParseInt(u16v s, int64_t& value);
// Digits at pos (at most maxDigits), advancing pos; returns the number of digits read.
int ReadDigits(u16v s, size_t& pos, int64_t& value, int maxDigits = 9);
// The same with an optional leading '-' (times before the video's start, loaded clamped at 0).
int ReadSignedDigits(u16v s, size_t& pos, int64_t& value, int maxDigits = 9);
// A decimal number such as "12", "-3.5" or "0,25" in thousandths (1.5 -> 1500).
bool ParseDecimalMilli(u16v s, int64_t& milli);

// Groups of digits separated by single characters out of ":.,;" with nothing else around.
struct TClock {
    int64_t value[6] = {};
    int digits[6] = {};
    char16_t sep[5] = {};
    int count = 0;
    // A leading '-': tools write cues before the video's start so; they load clamped at 0.
    bool negative = false;
};
bool ParseClock(u16v s, TClock& clock);

enum class TFraction { None, Decimal, Frames, Optional };
// Milliseconds of a parsed clock: groups [h:]m:s or h:m:s then, unless fraction is None, a last
// group read as a decimal fraction or a frame count at fps. Optional reads a decimal fraction
// after '.' or ',' and none after ':' in a clock of up to three groups ("00:01:39" is 99 s). A negative clock gives negative ms;
// a time past kMaxTime gives kMaxTime.
bool ClockToMs(const TClock& clock, TFraction fraction, float fps, int64_t& ms);
// ParseClock + ClockToMs with a group count check (groups including the fraction).
bool ParseTime(u16v s, TFraction fraction, float fps, int minGroups, int maxGroups, int64_t& ms);

// Appends a time by a pattern: h hours (count = minimum width, never wraps), m minutes, s seconds,
// z milliseconds, c centiseconds, d deciseconds, f frames at fps; anything else is literal. The
// time is rounded to the pattern's finest unit, halves to even. Without h the minutes (or, without
// m, the seconds) carry the whole time.
void AppendTime(u16& out, int64_t ms, std::string_view pattern, float fps = 25);

// A time pattern taken apart once, for writers that format every cue with the same one.
struct TTimeLayout {
    explicit TTimeLayout(std::string_view pattern);
    struct TRun {
        char c;
        uint8_t count; // capped: past 84 a field's 64 shown units are all padding
    };
    TRun runs[64];
    uint8_t runCount = 0;
    bool hasH = false, hasM = false, frames = false;
    int64_t unitsPerSecond = 1;
    // Patterns without frames taken apart once more, for a quick fill: the literal text with a
    // place of each field's minimum width, and the fields (at most 16).
    struct TField {
        char c;
        uint8_t pos;
        uint8_t width;
    };
    char16_t fixedText[64] = {};
    TField fields[16] = {};
    uint8_t fixedSize = 0, fieldCount = 0;
    bool quick = false;
    // The clock most formats write, "h:mm:ss" or "hh:mm:ss" and a separator before milliseconds or
    // centiseconds ("hh:mm:ss,zzz", "h:mm:ss.cc"): filled by a path of its own, the commonest.
    bool clock = false;
    uint8_t clockHourWidth = 0, clockFractionDigits = 0;
    char16_t clockSeparator = 0;
};
void AppendTime(u16& out, int64_t ms, const TTimeLayout& layout, float fps = 25);
u16 FormatTime(int64_t ms, std::string_view pattern, float fps = 25);

void AppendInt(u16& out, int64_t value, int width = 0);

// Rounds a / b to the nearest integer, halves to even (b > 0).
int64_t RoundDiv(int64_t a, int64_t b);
int64_t FramesToMs(int64_t frames, float fps);
int64_t MsToFrames(int64_t ms, float fps);
int32_t ClampTime(int64_t ms);

} // namespace cc

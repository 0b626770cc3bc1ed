#pragma once
// Small text and time helpers shared by the format readers and writers. Everything works on
// UTF-16 views and never reads past them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cc {

using u16 = std::u16string;
using u16v = std::u16string_view;

inline constexpr u16v kCrLf = u"\r\n";
inline constexpr int64_t kMaxTime = INT32_MAX;

// Splits a text into lines at CR LF, LF or a lone CR.
class TLineReader {
public:
    explicit TLineReader(u16v text) : FText(text) {}
    bool Next(u16v& line);
    bool AtEnd() const { return FPos >= FText.size(); }

private:
    u16v FText;
    size_t FPos = 0;
};

std::vector<u16v> SplitLines(u16v text);

// As u16v::find, scanning a block of code units at a time: for long texts.
size_t FindChar(u16v s, char16_t c, size_t from = 0);
size_t FindText(u16v s, u16v needle, size_t from = 0);
// Position of the first of three characters at or after `from`, or s.size(): for writers copying
// the runs between the characters they must change.
size_t FindAnyOf3(u16v s, char16_t a, char16_t b, char16_t c, size_t from = 0);

// Finds the next occurrence of one character for positions that only grow, remembering the last
// answer: scanning markup for each '<' (or '{') then stays linear however the text is made.
class TNextChar {
public:
    TNextChar(u16v text, char16_t c) : FText(text), FChar(c) {}
    size_t From(size_t pos)
    {
        if (!FValid || pos < FFrom || (FFound != u16v::npos && FFound < pos)) {
            FFound = FindChar(FText, FChar, pos);
            FFrom = pos;
            FValid = true;
        }
        return FFound;
    }

private:
    u16v FText;
    char16_t FChar;
    size_t FFrom = 0;
    size_t FFound = u16v::npos;
    bool FValid = false;
};

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0xFEFF; }
inline char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

u16v Trim(u16v s);
u16v TrimLeft(u16v s);
u16v TrimRight(u16v s);
bool StartsWith(u16v s, u16v prefix);
bool StartsWithNoCase(u16v s, std::string_view asciiPrefix);
bool EqualsNoCase(u16v a, std::string_view ascii);
bool EqualsNoCase(u16v a, u16v b);
size_t FindNoCase(u16v s, std::string_view ascii, size_t from = 0);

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
// after '.' or ',' and none after ':' in a clock of up to three groups ("00:01:39" is 99 s). A negative clock gives negative ms.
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
};
void AppendTime(u16& out, int64_t ms, const TTimeLayout& layout, float fps = 25);
u16 FormatTime(int64_t ms, std::string_view pattern, float fps = 25);

void AppendInt(u16& out, int64_t value, int width = 0);
void AppendAscii(u16& out, std::string_view ascii);
u16 FromAscii(std::string_view ascii);
// Lenient UTF-8 to UTF-16 and back (invalid bytes become U+FFFD).
u16 Utf8ToUtf16(std::string_view s);
// Into a caller's block of at least s.size() code units; returns the units written. The block may
// start s.size() bytes or more below s in the same storage (decoding in place): each piece is read
// before its units are stored, and the stores stay behind what is still to be read.
size_t Utf8ToUtf16(std::string_view s, char16_t* dst);
std::string Utf16ToUtf8(u16v s);
void AppendUtf8(std::string& out, u16v s);
// Into a caller's block of at least 3 * s.size() bytes; returns the bytes written.
size_t EncodeUtf8(u16v s, char* dst);

// Rounds a / b to the nearest integer, halves to even (b > 0).
int64_t RoundDiv(int64_t a, int64_t b);
int64_t FramesToMs(int64_t frames, float fps);
int64_t MsToFrames(int64_t ms, float fps);
int32_t ClampTime(int64_t ms);

u16 ReplaceAll(u16v s, u16v from, u16v to);
// The text's lines (split at CR LF / LF / CR) joined by sep, and back.
u16 JoinLines(u16v text, u16v sep);
u16 SplitToCrLf(u16v text, u16v sep);
// Lines joined by CR LF, trailing empty lines dropped.
u16 JoinCrLf(const std::vector<u16v>& lines);

} // namespace cc

#pragma once
// Small text helpers shared by the format readers and writers (times and numbers: timetext.h).
// Everything works on UTF-16 views and never reads past them.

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
    // False at the end of the text, or when a watched load is stopped.
    bool Next(u16v& line);
    bool AtEnd() const { return FPos >= FText.size(); }

private:
    // Every so many lines a watched load hears how far the reader has come (loadwatch.h).
    static constexpr uint32_t kLinesPerReport = 8192;
    bool Report();

    u16v FText;
    size_t FPos = 0;
    uint32_t FUntilReport = kLinesPerReport;
};

std::vector<u16v> SplitLines(u16v text);

// As u16v::find, scanning a block of code units at a time: for long texts.
size_t FindChar(u16v s, char16_t c, size_t from = 0);
size_t FindText(u16v s, u16v needle, size_t from = 0);
// Position of the first of three characters at or after `from`, or s.size(): for writers copying
// the runs between the characters they must change.
size_t FindAnyOf3(u16v s, char16_t a, char16_t b, char16_t c, size_t from = 0);
// The same for four characters.
size_t FindAnyOf4(u16v s, char16_t a, char16_t b, char16_t c, char16_t d, size_t from = 0);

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

// Inline: readers call these for every tag and line.
inline u16v TrimLeft(u16v s)
{
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    return s.substr(i);
}
inline u16v TrimRight(u16v s)
{
    size_t n = s.size();
    while (n > 0 && IsSpace(s[n - 1]))
        --n;
    return s.substr(0, n);
}
inline u16v Trim(u16v s) { return TrimRight(TrimLeft(s)); }
bool StartsWith(u16v s, u16v prefix);
inline bool StartsWithNoCase(u16v s, std::string_view asciiPrefix)
{
    if (s.size() < asciiPrefix.size())
        return false;
    for (size_t i = 0; i < asciiPrefix.size(); ++i)
        if (LowerAscii(s[i]) != LowerAscii(char16_t(static_cast<unsigned char>(asciiPrefix[i]))))
            return false;
    return true;
}
bool EqualsNoCase(u16v a, std::string_view ascii);
bool EqualsNoCase(u16v a, u16v b);
size_t FindNoCase(u16v s, std::string_view ascii, size_t from = 0);

void AppendAscii(u16& out, std::string_view ascii);
u16 FromAscii(std::string_view ascii);
// Lenient UTF-8 to UTF-16 and back: a byte of no valid sequence becomes the lone low surrogate
// kBrokenByteBase + byte, which UTF-8 encoding writes back as that byte, so text read from a file with
// broken sequences is written back as the file had it.
constexpr char16_t kBrokenByteBase = 0xDC00;
u16 Utf8ToUtf16(std::string_view s);
// Into a caller's block of at least s.size() code units; returns the units written. The block may
// start s.size() bytes or more below s in the same storage (decoding in place): each piece is read
// before its units are stored, and the stores stay behind what is still to be read.
size_t Utf8ToUtf16(std::string_view s, char16_t* dst);
// The same for strict UTF-8 only (as IsStrictUtf8 takes it), checked as it is decoded: false at the
// first byte of no valid sequence, what was stored until then of no use.
bool StrictUtf8ToUtf16(std::string_view s, char16_t* dst, size_t& units);
std::string Utf16ToUtf8(u16v s);
void AppendUtf8(std::string& out, u16v s);
// Into a caller's block of at least 3 * s.size() bytes; returns the bytes written.
size_t EncodeUtf8(u16v s, char* dst);

u16 ReplaceAll(u16v s, u16v from, u16v to);
// The text's lines (split at CR LF / LF / CR) joined by sep, and back.
u16 JoinLines(u16v text, u16v sep);
void AppendJoinedLines(u16& out, u16v text, u16v sep);
u16 SplitToCrLf(u16v text, u16v sep);
// Lines joined by CR LF, trailing empty lines dropped.
u16 JoinCrLf(const std::vector<u16v>& lines);

} // namespace cc

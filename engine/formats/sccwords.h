#pragma once
// A Scenarist SCC file as the keeping save sees it: its lines with time codes, the code words on them
// and the frames they are sent on, what each word does, and the captions the words make.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cea608.h"

namespace cc::sccwords {

inline constexpr uint32_t kMade = 0xFFFFFFFF;   // a word the save makes
inline constexpr uint16_t kDamaged = 0xFFFF;    // a word that is no pair of hexadecimal bytes
inline constexpr uint16_t kEraseDisplayed = 0x142C, kEndOfCaption = 0x142F;

// A code word: its pair with parity bits cleared, the frame it is sent on, the line it stands on and
// its place among the file's words (kMade for one the save makes).
struct TWord {
    uint16_t value;
    int64_t frame;
    uint32_t line;
    uint32_t source;
};

// A line with a time code: [begin, end) without its line end; the time code ends at codeEnd, the
// words start at wordsBegin; the line end and the lines without words after it run to tailEnd.
struct TLine {
    size_t begin, codeEnd, wordsBegin, end, tailEnd;
    uint32_t firstWord, wordCount;
    bool drop;
};

struct TSccFile {
    std::string_view bytes;
    size_t prefixEnd = 0;
    std::vector<TLine> lines;
    std::vector<TWord> words;
    std::vector<std::pair<size_t, size_t>> wordText; // each file word's bytes
    bool upper = false, parity = true, doubledChars = false, doubledControls = false;
};

// The caption's characters as the decoder found them: texts (tags and CR LF line ends) with the
// word each unit came from.
struct TDecoded {
    std::vector<TCaptionRef> cues;
    std::u16string texts;
    std::vector<uint32_t> sources;
    std::vector<uint32_t> pastEdge; // the words whose characters went past a row's last column
    uint32_t endMs = 0;
    std::u16string_view Text(size_t i) const { return std::u16string_view(texts).substr(cues[i].offset, cues[i].length); }
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
inline int Hex(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
}

inline uint8_t High(uint16_t value) { return uint8_t(value >> 8); }
inline uint8_t Low(uint16_t value) { return uint8_t(value); }

// The lines and words as the reader takes them: every blank-separated word of a line with a time
// code takes a frame.
bool Parse(std::string_view bytes, TSccFile& file);

bool IsCharCode(uint16_t value);

// A word of text: basic characters or a special or extended character of channel one.
bool IsTextWord(uint16_t value);

// A mid-row code of channel one: a style change that puts a blank in the row.
inline bool IsMidRowCode(uint16_t value) { return High(value) == 0x11 && Low(value) >= 0x20 && Low(value) <= 0x2F; }

// Words that load a pop-on caption into the hidden memory, which writing it anew replaces.
bool IsLoadWord(uint16_t value);

// Words that end loading: the display and mode commands, and what another channel or field is sent.
bool EndsLoad(uint16_t value);

// The characters a run of text words puts in a row, one after another.
std::u16string RunChars(std::span<const TWord> run);

// Characters as words of text: basic ones two a word, the others as their codes (twice where the
// file sends them so), an extended one after the basic character older decoders show.
std::vector<uint16_t> CharWords(std::u16string_view chars, bool doubled);

// The file's words fed with each word's place as its time: cue starts and ends are word places.
void DecodePlaces(const TSccFile& file, TDecoded& out);

bool DecodeTimes(std::string_view bytes, TDecoded& out);

// What a fresh load of the text shows: the text an edited caption is to have when read back.
std::u16string ShownText(const std::vector<uint16_t>& load);

} // namespace cc::sccwords

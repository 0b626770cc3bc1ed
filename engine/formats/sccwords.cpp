#include "sccwords.h"

#include "formatglue.h"
#include "nearestchar.h"
#include "scc.h"

namespace cc::sccwords {

// The lines and words as the reader takes them: every blank-separated word of a line with a time
// code takes a frame.
bool Parse(std::string_view bytes, TSccFile& file)
{
    file.bytes = bytes;
    size_t pos = 0;
    size_t withParity = 0, withoutParity = 0, upper = 0, lower = 0;
    bool prefix = true;
    while (pos < bytes.size()) {
        const size_t begin = pos;
        size_t i = pos;
        while (i < bytes.size() && !IsBlank(bytes[i]) && !IsLineEnd(bytes[i]))
            ++i;
        int64_t frame = 0;
        if (i == bytes.size() || IsLineEnd(bytes[i]) || !SccParseTimeCode(bytes.substr(begin, i - begin), frame)) {
            while (i < bytes.size() && !IsLineEnd(bytes[i]))
                ++i;
            pos = std::min(i + 1, bytes.size());
            if (prefix)
                file.prefixEnd = pos;
            else
                file.lines.back().tailEnd = pos;
            continue;
        }
        prefix = false;
        TLine line{begin, i, i, i, i, uint32_t(file.words.size()), 0, i >= begin + 3 && (bytes[i - 3] == ';' || bytes[i - 3] == ',')};
        while (i < bytes.size() && IsBlank(bytes[i]))
            ++i;
        line.wordsBegin = i;
        while (i < bytes.size() && !IsLineEnd(bytes[i])) {
            const size_t at = i;
            while (i < bytes.size() && !IsBlank(bytes[i]) && !IsLineEnd(bytes[i]))
                ++i;
            uint16_t value = kDamaged;
            if (i - at == 4) {
                const int a = Hex(bytes[at]), b = Hex(bytes[at + 1]), c = Hex(bytes[at + 2]), d = Hex(bytes[at + 3]);
                if ((a | b | c | d) >= 0) {
                    const uint8_t hi = uint8_t(a * 16 + b), lo = uint8_t(c * 16 + d);
                    value = uint16_t((hi & 0x7F) << 8 | (lo & 0x7F));
                    for (const uint8_t byte : {hi, lo})
                        ++(Cea608Parity(byte) == byte ? withParity : withoutParity);
                    for (size_t k = at; k < i; ++k) {
                        upper += bytes[k] >= 'A' && bytes[k] <= 'F' ? 1 : 0;
                        lower += bytes[k] >= 'a' && bytes[k] <= 'f' ? 1 : 0;
                    }
                }
            }
            file.words.push_back(TWord{value, frame++, uint32_t(file.lines.size()), uint32_t(file.words.size())});
            file.wordText.emplace_back(at, i - at);
            line.end = i;
            while (i < bytes.size() && IsBlank(bytes[i]))
                ++i;
        }
        line.wordCount = uint32_t(file.words.size()) - line.firstWord;
        line.end = std::max(line.end, line.wordsBegin);
        pos = std::min(i + 1, bytes.size());
        line.tailEnd = pos;
        file.lines.push_back(line);
    }
    file.upper = upper > lower;
    file.parity = withParity >= withoutParity;
    // Control codes sent twice; special and extended characters too.
    for (size_t w = 0; w + 1 < file.words.size(); ++w) {
        const uint16_t value = file.words[w].value;
        if (value == kDamaged || file.words[w + 1].value != value || (value >> 8) < 0x10 || (value >> 8) >= 0x20)
            continue;
        file.doubledControls = true;
        file.doubledChars = file.doubledChars || Cea608CodeChar(uint8_t(value >> 8), uint8_t(value));
    }
    return !file.lines.empty();
}

bool IsCharCode(uint16_t value) { return value != kDamaged && Cea608CodeChar(High(value), Low(value)) != 0; }
// A word of text: basic characters or a special or extended character of channel one.
bool IsTextWord(uint16_t value) { return value != kDamaged && (High(value) >= 0x20 || IsCharCode(value)); }

// Words that load a pop-on caption into the hidden memory, which writing it anew replaces.
bool IsLoadWord(uint16_t value)
{
    if (value == kDamaged || value == 0)
        return false;
    const uint8_t first = High(value), second = Low(value);
    if (first >= 0x20)
        return true;
    if (first >= 0x10 && first <= 0x17 && second >= 0x40)
        return true; // preamble address
    if (first == 0x11 && second >= 0x20 && second <= 0x3F)
        return true; // mid-row code, special character
    if ((first == 0x12 || first == 0x13) && second >= 0x20 && second <= 0x3F)
        return true;
    if (first == 0x17 && second >= 0x21 && second <= 0x23)
        return true; // tab offset
    return first == 0x14 && (second == 0x20 || second == 0x21 || second == 0x24 || second == 0x2E);
}

// Words that end loading: the display and mode commands, and what another channel or field is sent.
bool EndsLoad(uint16_t value)
{
    if (value == kDamaged)
        return false;
    const uint8_t first = High(value), second = Low(value);
    return (first & 0x70) == 0x10 && first != 0x10 && !IsLoadWord(value) && !(first == 0x14 && second == 0x2C);
}

// The characters a run of text words puts in a row, one after another.
std::u16string RunChars(std::span<const TWord> run)
{
    std::u16string chars;
    // A code that repeats the one a decoder just took is dropped as its second sending; the one
    // after that is taken again.
    bool repeatDropped = false;
    for (size_t w = 0; w < run.size(); ++w) {
        const uint16_t value = run[w].value;
        if (IsCharCode(value)) {
            if (w > 0 && run[w - 1].value == value && !repeatDropped) {
                repeatDropped = true;
                continue; // sent twice
            }
            repeatDropped = false;
            if (High(value) != 0x11 && !chars.empty())
                chars.pop_back(); // an extended character takes the place of the one before it
            chars.push_back(Cea608CodeChar(High(value), Low(value)));
            continue;
        }
        repeatDropped = false;
        chars.push_back(Cea608BasicChar(High(value)));
        if (Low(value) >= 0x20)
            chars.push_back(Cea608BasicChar(Low(value)));
    }
    return chars;
}

// Characters as words of text: basic ones two a word, the others as their codes (twice where the
// file sends them so), an extended one after the basic character older decoders show.
std::vector<uint16_t> CharWords(std::u16string_view chars, bool doubled)
{
    std::vector<uint16_t> words;
    int pending = -1;
    const auto flush = [&] {
        if (pending >= 0)
            words.push_back(uint16_t(pending << 8));
        pending = -1;
    };
    const auto basic = [&](uint8_t byte) {
        if (pending < 0) {
            pending = byte;
        } else {
            words.push_back(uint16_t(pending << 8 | byte));
            pending = -1;
        }
    };
    for (const char16_t ch : chars) {
        uint8_t code[3];
        size_t size = Cea608EncodeChar(ch, code);
        if (size == 0) {
            code[0] = '?';
            size = 1;
            NoteUnwritable();
        }
        if (size == 1) {
            basic(code[0]);
            continue;
        }
        if (size == 3)
            basic(code[0]);
        flush();
        const uint16_t value = uint16_t(code[size - 2] << 8 | code[size - 1]);
        // Sent once, the same character twice in a row goes with a copy between for decoders to drop.
        const bool repeated = !doubled && !words.empty() && words.back() == value;
        words.insert(words.end(), doubled || repeated ? 2 : 1, value);
    }
    flush();
    return words;
}


// The file's words fed with each word's place as its time: cue starts and ends are word places.
void DecodePlaces(const TSccFile& file, TDecoded& out)
{
    TCea608Decoder decoder(true);
    decoder.TrackSources();
    for (const TWord& word : file.words) {
        decoder.SetSource(word.source);
        if (word.value != kDamaged)
            decoder.FeedWith(High(word.value), Low(word.value), [&] { return word.source; });
    }
    decoder.Finish(uint32_t(file.words.size()), out.cues, out.texts);
    out.sources = decoder.TakeSources();
    out.pastEdge = decoder.TakePastEdge();
}

bool DecodeTimes(std::string_view bytes, TDecoded& out)
{
    TCea608Decoder decoder(true);
    if (!SccDecode(bytes, decoder, out.endMs))
        return false;
    decoder.Finish(out.endMs, out.cues, out.texts);
    return true;
}

// What a fresh load of the text shows: the text an edited caption is to have when read back.
std::u16string ShownText(const std::vector<uint16_t>& load)
{
    TCea608Decoder decoder(true);
    for (const uint16_t word : load)
        decoder.Feed(High(word), Low(word), 0);
    decoder.Feed(0x14, 0x2F, 0);
    std::vector<TCaptionRef> cues;
    std::u16string texts;
    decoder.Finish(1, cues, texts);
    return cues.empty() ? std::u16string() : texts.substr(cues[0].offset, cues[0].length);
}

} // namespace cc::sccwords

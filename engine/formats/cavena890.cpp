#include "cavena890.h"

#include "enginelog.h"
#include "nearestchar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ebucharset.h"
#include "formatglue.h"
#include "systemtags.h"
#include "tagwalk.h"

namespace cc {

namespace {

constexpr size_t kHeaderSize = sizeof(T890_Info);
constexpr size_t kBlockSize = 128;
constexpr size_t kLineSize = 51;
constexpr size_t kLine1 = 16;
constexpr size_t kLine2 = 68;
constexpr uint8_t kItalicOn = 0x88;
constexpr uint8_t kItalicOff = 0x98;
constexpr int64_t kMaxFrames = 0xFFFFFF;

// The header the program starts with, for a save that passes none.
T890_Info DefaultHeader()
{
    T890_Info h;
    std::memset(&h, 0, sizeof h);
    auto put = [](char* field, size_t size, const char* text) { std::memcpy(field, text, std::min(size, std::strlen(text))); };
    put(h.TapeNumber, sizeof h.TapeNumber, "Tape Number");
    put(h.TranslatedTitle, sizeof h.TranslatedTitle, "Translated title");
    put(h.Translator, sizeof h.Translator, "Translator");
    put(h.TranslatedEpisode, sizeof h.TranslatedEpisode, "Translated Episode");
    put(h.Comments, sizeof h.Comments, "Comments");
    put(h.PrimaryFont, sizeof h.PrimaryFont, "HLV23N1");
    put(h.OriginalTitle, sizeof h.OriginalTitle, "Original Title");
    put(h.SecondaryFont, sizeof h.SecondaryFont, "HLV23N1");
    put(h.StartTimecode, sizeof h.StartTimecode, "00:00:00:00");
    put(h.Producer, sizeof h.Producer, "Producer");
    put(h.EpisodeTitle, sizeof h.EpisodeTitle, "Episode Title");
    return h;
}

void PutFrames(char* block, size_t offset, int64_t frames)
{
    frames = std::clamp<int64_t>(frames, 0, kMaxFrames);
    block[offset] = static_cast<char>((frames >> 16) & 0xFF);
    block[offset + 1] = static_cast<char>((frames >> 8) & 0xFF);
    block[offset + 2] = static_cast<char>(frames & 0xFF);
}

int64_t GetFrames(const uint8_t* p)
{
    return (int64_t(p[0]) << 16) | (int64_t(p[1]) << 8) | p[2];
}

// One line's bytes, uncut; italics carry over lines as their own codes. `unwritable` counts the
// characters written as '?'.
std::string EncodeLine(const std::u16string& line, bool& italic, size_t& unwritable)
{
    std::string out;
    if (italic)
        out.push_back(static_cast<char>(kItalicOn));
    std::u16string_view text = line;
    std::u16string nearest;
    if (!AllAscii(text)) {
        std::string scratch;
        const auto writable = [&](char16_t ch) {
            scratch.clear();
            return EbuEncodeChar(ectLatin, ch, scratch);
        };
        nearest = WithNearestChars(text, writable);
        text = nearest;
    }
    WalkSystemTags(
        text,
        [&](std::u16string_view run) {
            for (char16_t ch : run) {
                if (ch >= 0x20 && ch < 0x7F)
                    out.push_back(static_cast<char>(ch));
                else if (ch >= 0xDC00 && ch <= 0xDFFF)
                    continue;
                else if (!EbuEncodeChar(ectLatin, ch, out)) {
                    out.push_back('?');
                    ++unwritable;
                }
            }
        },
        [&](const TTagPiece& piece) {
            if (piece.kind == tkItalic) {
                italic = !piece.close;
                out.push_back(static_cast<char>(italic ? kItalicOn : kItalicOff));
            }
        });
    return out;
}

// Cuts a line to the field; never between an accent and its letter.
void CutLine(std::string& line)
{
    if (line.size() <= kLineSize)
        return;
    size_t size = kLineSize;
    if (EbuIsDiacritic(ectLatin, static_cast<uint8_t>(line[size - 1])))
        --size;
    line.resize(size);
}

size_t EncodedSize(const std::u16string& line, bool& italic)
{
    size_t unwritable = 0;
    return EncodeLine(line, italic, unwritable).size();
}

bool LinesFit(const std::vector<std::u16string>& lines)
{
    bool italic = false;
    for (const std::u16string& line : lines)
        if (EncodedSize(line, italic) > kLineSize)
            return false;
    return lines.size() <= 2;
}

// The format shows two lines of 51 bytes. Lines that fit stay as the user broke them (further
// lines joining the second); otherwise the words are wrapped anew onto two lines. False when even that does not hold the text.
bool WrapLines(std::vector<std::u16string>& lines)
{
    std::vector<std::u16string> joined = lines;
    while (joined.size() > 2) {
        joined[joined.size() - 2] += u' ' + joined.back();
        joined.pop_back();
    }
    if (LinesFit(joined)) {
        lines = std::move(joined);
        return true;
    }
    std::vector<std::u16string> words;
    for (const std::u16string& line : lines) {
        size_t start = 0;
        while (start <= line.size()) {
            size_t space = line.find(u' ', start);
            if (space == std::u16string::npos)
                space = line.size();
            if (space > start)
                words.push_back(line.substr(start, space - start));
            start = space + 1;
        }
    }
    std::vector<std::u16string> wrapped(1);
    bool italic = false; // at the start of the line being filled
    for (const std::u16string& word : words) {
        std::u16string longer = wrapped.back().empty() ? word : wrapped.back() + u' ' + word;
        bool measured = italic;
        if (wrapped.back().empty() || wrapped.size() == 2 || EncodedSize(longer, measured) <= kLineSize) {
            wrapped.back() = std::move(longer);
        } else {
            EncodedSize(wrapped.back(), italic);
            wrapped.push_back(word);
        }
    }
    lines = std::move(wrapped);
    return LinesFit(lines);
}

void DecodeLine(const uint8_t* p, TTagState& wanted, TTagState& shown, std::u16string& text)
{
    std::u16string line;
    size_t pendingSpaces = 0;
    for (size_t i = 0; i < kLineSize && p[i]; ++i) {
        const uint8_t b = p[i];
        char16_t ch = 0;
        if (b == kItalicOn || b == kItalicOff) {
            wanted.italic = b == kItalicOn;
            continue;
        }
        if (EbuIsDiacritic(ectLatin, b) && i + 1 < kLineSize && p[i + 1] >= 0x20 && p[i + 1] < 0x7F) {
            bool keepBase = false;
            ch = EbuCombine(b, p[i + 1], &keepBase);
            if (!keepBase)
                ++i;
        } else {
            ch = EbuDecodeChar(ectLatin, b);
        }
        if (!ch)
            continue;
        if (ch == u' ') {
            pendingSpaces += line.empty() ? 0 : 1;
            continue;
        }
        if (pendingSpaces)
            CloseUnwanted(line, shown, wanted);
        line.append(pendingSpaces, u' ');
        pendingSpaces = 0;
        SyncTags(line, shown, wanted);
        line += ch;
    }
    if (line.empty())
        return;
    CloseUnwanted(line, shown, wanted);
    if (!text.empty())
        text += u'\n';
    text += line;
}

} // namespace

bool ReadCavena890(const TReadInput& in, TReadResult& out)
{
    const auto* data = reinterpret_cast<const uint8_t*>(in.bytes.data());
    const size_t size = in.bytes.size();
    if (size < kHeaderSize + kBlockSize)
        return false;
    for (size_t offset = kHeaderSize; offset + kBlockSize <= size; offset += kBlockSize) {
        const uint8_t* block = data + offset;
        TTagState wanted, shown;
        std::u16string text;
        DecodeLine(block + kLine1, wanted, shown, text);
        DecodeLine(block + kLine2, wanted, shown, text);
        SyncTags(text, shown, TTagState{});
        if (text.empty())
            continue; // unused or damaged block
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(FramesToMs(GetFrames(block + 3), in.fps));
        sub.finalTime = ClampTime(FramesToMs(GetFrames(block + 6), in.fps));
        sub.text = ToEngineText(text, in.tags);
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteCavena890(const TWriteInput& in, TWriteOutput& out)
{
    const T890_Info header = in.header ? *static_cast<const T890_Info*>(in.header) : DefaultHeader();
    out.binary = true;
    out.bytes.assign(reinterpret_cast<const char*>(&header), kHeaderSize);
    // A piece at a time when the file takes them.
    const size_t room = kHeaderSize + in.subtitles.size() * kBlockSize;
    out.bytes.reserve(out.spillBytes ? std::min<size_t>(room, size_t(1) << 19) : room);
    size_t number = 1;
    for (const TEngineSubtitle& sub : in.subtitles) {
        // The block is made where it goes in the file.
        out.bytes.append(kBlockSize, '\0');
        char* const block = out.bytes.data() + out.bytes.size() - kBlockSize;
        block[0] = static_cast<char>((number >> 8) & 0xFF);
        block[1] = static_cast<char>(number & 0xFF);
        ++number;
        PutFrames(block, 3, MsToFrames(sub.initialTime, in.fps));
        PutFrames(block, 6, MsToFrames(sub.finalTime, in.fps));
        const std::u16string text = EngineTextToLf(sub.text, in.tags);
        std::vector<std::u16string> lines;
        size_t start = 0;
        while (true) {
            const size_t nl = text.find(u'\n', start);
            lines.push_back(text.substr(start, nl == std::u16string::npos ? nl : nl - start));
            if (nl == std::u16string::npos)
                break;
            start = nl + 1;
        }
        // Encoded as the user broke the lines; wrapped anew only when that does not fit.
        const auto encode = [&](std::string& first, std::string& second, size_t& unwritable) {
            bool italic = false;
            unwritable = 0;
            first = lines.size() >= 2 ? EncodeLine(lines[0], italic, unwritable) : std::string();
            second = EncodeLine(lines.back(), italic, unwritable);
            return lines.size() <= 2 && first.size() <= kLineSize && second.size() <= kLineSize;
        };
        std::string first, second;
        size_t unwritable = 0;
        if (!encode(first, second, unwritable)) {
            if (!WrapLines(lines)) {
                EngineLog("subtitle " + std::to_string(number - 1) + " is longer than the two lines of " +
                    std::to_string(kLineSize) + " characters Cavena 890 holds: its end was cut");
                NoteCut();
            }
            encode(first, second, unwritable);
        }
        for (size_t k = 0; k < unwritable; ++k)
            NoteUnwritable();
        CutLine(first);
        CutLine(second);
        block[9] = static_cast<char>(lines.size());
        std::memcpy(&block[kLine1], first.data(), first.size());
        std::memcpy(&block[kLine2], second.data(), second.size());
        if (!out.SpillBytes())
            return false;
    }
    return true;
}

int ProbeCavena890(const TProbeInput& in)
{
    // The format has no signature: the extension and the usual font names in the header speak for it.
    const bool fonts = in.bytes.size() >= 250
        && (in.bytes.substr(187, 3) == "HLV" || in.bytes.substr(246, 3) == "HLV");
    if (in.extension == ".890")
        return fonts ? 60 : 40;
    return fonts ? 20 : 0;
}

} // namespace cc

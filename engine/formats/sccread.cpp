// Reading Scenarist SCC files: each line's pairs fed to the CEA-608 decoder at their frames.
#include "scc.h"

#include <algorithm>
#include <cmath>

#include "fileio.h"
#include "formatglue.h"

namespace cc {

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

} // namespace

uint32_t SccFrameToMs(int64_t frame)
{
    // Exact in integers (and without a libm call for every pair read): frame * 1001 / 30 rounded
    // half to even, as nearbyint rounds.
    if (frame >= 0 && frame < (int64_t(1) << 40)) {
        const int64_t n = frame * 1001, q = n / 30, r = n % 30;
        const int64_t ms = q + ((r > 15 || (r == 15 && (q & 1))) ? 1 : 0);
        return ms > 4294967295 ? 4294967295u : static_cast<uint32_t>(ms);
    }
    const double ms = std::nearbyint(static_cast<double>(frame) * 1001.0 / 30.0);
    return ms < 0 ? 0 : ms > 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ms);
}

bool SccParseTimeCode(std::string_view text, int64_t& frame)
{
    int64_t parts[4] = {0, 0, 0, 0};
    bool drop = false;
    size_t pos = 0;
    const auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    const auto separator = [&](size_t i) { return text[i] == ':' || text[i] == ';' || text[i] == '.' || text[i] == ','; };
    const bool usual = text.size() == 11 && digit(0) && digit(1) && separator(2) && digit(3) && digit(4)
        && separator(5) && digit(6) && digit(7) && separator(8) && digit(9) && digit(10);
    if (usual) {
        // The usual "hh:mm:ss;ff": read in place.
        for (int i = 0; i < 4; ++i)
            parts[i] = (text[size_t(3 * i)] - '0') * 10 + (text[size_t(3 * i + 1)] - '0');
        drop = text[8] == ';' || text[8] == ',';
        pos = 11;
    }
    for (int i = 0; i < 4 && !usual; ++i) {
        const size_t startDigits = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - startDigits < 6)
            parts[i] = parts[i] * 10 + (text[pos++] - '0');
        if (pos == startDigits)
            return false;
        if (i < 3) {
            if (pos >= text.size())
                return false;
            const char sep = text[pos++];
            if (sep != ':' && sep != ';' && sep != '.' && sep != ',')
                return false;
            if (i == 2)
                drop = sep == ';' || sep == ',';
        }
    }
    if (pos != text.size() || parts[1] > 59 || parts[2] > 59)
        return false;
    // Frame 30 and above (tools that count 0..30, or at another rate) is read at the last frame.
    parts[3] = std::min<int64_t>(parts[3], 29);
    frame = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 30 + parts[3];
    if (drop) {
        const int64_t minutes = parts[0] * 60 + parts[1];
        frame -= 2 * (minutes - minutes / 10);
    }
    return frame >= 0;
}

bool SccProbe(std::string_view text)
{
    if (text.size() >= 3 && static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB
        && static_cast<uint8_t>(text[2]) == 0xBF)
        text.remove_prefix(3);
    return text.substr(0, sizeof kSccHeader - 1) == kSccHeader;
}

namespace {

// Per byte: its hexadecimal value (0..15), or kOther, kSeparator (space, tab) or kLineEnd (CR, LF).
constexpr int8_t kOther = -1, kSeparator = -2, kLineEnd = -3;
struct TByteClasses {
    int8_t of[256];
    TByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            of[c] = IsHex(ch) ? static_cast<int8_t>(HexValue(ch))
                : (ch == ' ' || ch == '\t') ? kSeparator
                : (ch == '\r' || ch == '\n') ? kLineEnd
                : kOther;
        }
    }
};

} // namespace

// Feeds every pair of an SCC text to the decoder; endMs is the time after the last pair.
bool SccDecode(std::string_view text, TCea608Decoder& decoder, uint32_t& endMs)
{
    if (!SccProbe(text))
        return false;
    static const TByteClasses kClass;
    const auto classOf = [&](size_t i) { return kClass.of[static_cast<uint8_t>(text[i])]; };
    int64_t lastFrame = 0;
    const size_t size = text.size();
    size_t pos = 0;
    while (pos < size) {
        // A line: its time code up to the first blank, then its words.
        const size_t lineBegin = pos;
        size_t tab = pos;
        while (tab < size && classOf(tab) >= kOther)
            ++tab;
        int64_t frame = 0;
        if (tab == size || classOf(tab) == kLineEnd
            || !SccParseTimeCode(text.substr(lineBegin, tab - lineBegin), frame)) {
            // The header, blank lines and damaged lines carry no pairs.
            while (tab < size && classOf(tab) != kLineEnd)
                ++tab;
            pos = tab + 1;
            continue;
        }
        // frame * 1001 / 30 kept as quotient and remainder, stepped one frame at a time; far
        // frames go through SccFrameToMs.
        const bool stepped = frame < (int64_t(1) << 39);
        int64_t q = frame * 1001 / 30, r = frame * 1001 % 30;
        size_t i = tab;
        // Rounded half to even, as SccFrameToMs.
        const auto ms = [&] {
            return stepped ? static_cast<uint32_t>(q + ((r > 15 || (r == 15 && (q & 1))) ? 1 : 0))
                           : SccFrameToMs(frame);
        };
        const auto nextFrame = [&] {
            lastFrame = frame;
            ++frame; // one pair per frame
            q += 33;
            r += 11;
            if (r >= 30) {
                r -= 30;
                ++q;
            }
        };
        while (true) {
            while (i < size && classOf(i) == kSeparator)
                ++i;
            // The usual run: four hexadecimal digits and a single blank, pair after pair.
            while (i + 5 < size) {
                const int8_t a = classOf(i), b = classOf(i + 1), c = classOf(i + 2), d = classOf(i + 3);
                if ((a | b | c | d) < 0 || classOf(i + 4) != kSeparator || classOf(i + 5) < kOther)
                    break;
                decoder.FeedWith(static_cast<uint8_t>(a * 16 + b), static_cast<uint8_t>(c * 16 + d), ms);
                nextFrame();
                i += 5;
            }
            if (i == size || classOf(i) == kLineEnd)
                break;
            int8_t digits[4] = {kOther, kOther, kOther, kOther};
            size_t length = 0;
            if (i + 4 < size && classOf(i + 4) <= kSeparator) {
                // The usual word: four characters and a blank or the line's end.
                for (int k = 0; k < 4; ++k)
                    digits[k] = classOf(i + size_t(k));
                length = 4;
                i += 4;
                if ((digits[0] | digits[1] | digits[2] | digits[3]) < 0) {
                    // A blank among the four: the word is shorter; read it again one byte at a time.
                    i -= 4;
                    length = 0;
                }
            }
            if (length == 0) {
                for (int8_t c; i < size && (c = classOf(i)) != kSeparator && c != kLineEnd; ++i, ++length)
                    if (length < 4)
                        digits[length] = c;
            }
            // A damaged word still took its frame; only its content is lost.
            if (length == 4 && (digits[0] | digits[1] | digits[2] | digits[3]) >= 0)
                decoder.FeedWith(static_cast<uint8_t>(digits[0] * 16 + digits[1]),
                    static_cast<uint8_t>(digits[2] * 16 + digits[3]), ms);
            nextFrame();
        }
        pos = i + 1;
    }
    endMs = SccFrameToMs(lastFrame + 1);
    return true;
}

bool SccRead(std::string_view text, std::vector<TCaptionCue>& cues)
{
    TCea608Decoder decoder;
    uint32_t endMs = 0;
    if (!SccDecode(text, decoder, endMs))
        return false;
    cues = decoder.Finish(endMs);
    return true;
}

// SCC is plain ASCII: the bytes are read as they are, whatever encoding was asked for.
bool ReadScc(const TReadInput& in, TReadResult& out)
{
    // Rows are joined by CR LF as the engine keeps them (what ToEngineText makes of a caption's
    // LF-joined rows): with tags kept, the texts need no other change and stay in one block.
    TCea608Decoder decoder(true);
    // A pair of hexadecimal digits and a blank (five bytes) makes at most two characters; a
    // caption takes some thirty pairs or more with its codes and time codes.
    if (SccProbe(in.bytes))
        decoder.Reserve(in.bytes.size() / 2, in.bytes.size() / 160);
    uint32_t endMs = 0;
    if (!SccDecode(in.bytes, decoder, endMs))
        return false;
    std::vector<TCaptionRef> cues;
    std::u16string texts;
    decoder.Finish(endMs, cues, texts);
    const std::u16string& kept = in.tags ? out.texts.Adopt(std::move(texts)) : texts;
    out.subtitles.reserve(cues.size());
    AdviseHugePages(out.subtitles.data(), out.subtitles.capacity() * sizeof(TEngineSubtitle));
    for (const TCaptionRef& cue : cues) {
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(cue.start);
        sub.finalTime = ClampTime(cue.end);
        const std::u16string_view text(kept.data() + cue.offset, cue.length);
        sub.text = in.tags ? TEngineText::Borrow(text) : out.texts.Keep(ToEngineText(text, false));
        // Its place in the file, so a save sees the captions are still the file's, in its order.
        const uint32_t place = uint32_t(out.subtitles.size());
        const char16_t units[2] = {char16_t(place & 0xFFFF), char16_t(place >> 16)};
        sub.formatData = out.texts.Keep(std::u16string_view(units, 2));
        out.subtitles.push_back(std::move(sub));
    }
    // The file itself, two bytes a unit after the caption count (two units) and whether its size
    // is odd: a save in this format with no caption changed writes it back as it was (captions are
    // timed by where their codes fall, which a file written anew moves).
    out.formatHeader.reserve(3 + (in.bytes.size() + 1) / 2);
    out.formatHeader.push_back(static_cast<char16_t>(out.subtitles.size() & 0xFFFF));
    out.formatHeader.push_back(static_cast<char16_t>(out.subtitles.size() >> 16));
    out.formatHeader.push_back(static_cast<char16_t>(in.bytes.size() % 2));
    for (size_t i = 0; i < in.bytes.size(); i += 2)
        out.formatHeader.push_back(static_cast<char16_t>(static_cast<uint8_t>(in.bytes[i]) |
            (i + 1 < in.bytes.size() ? static_cast<uint8_t>(in.bytes[i + 1]) << 8 : 0)));
    return !out.subtitles.empty();
}

int ProbeScc(const TProbeInput& in)
{
    return SccProbe(in.bytes) ? 100 : 0;
}

} // namespace cc

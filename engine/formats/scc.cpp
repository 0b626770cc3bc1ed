#include "scc.h"

#include "nearestchar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "fileio.h"
#include "formatglue.h"
#include "systemtags.h"
#include "tagwalk.h"

namespace cc {

namespace {

constexpr char kHeader[] = "Scenarist_SCC V1.0";
constexpr int kColumns = 32;

struct TPair {
    uint8_t first, second;
};

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Pairs made for one line of the file; the room is kept from line to line.
class TPairList {
public:
    void Clear() { m_size = 0; }
    void Add(TPair pair)
    {
        if (m_size == m_items.size())
            m_items.resize(std::max<size_t>(64, 2 * m_size));
        m_items[m_size++] = pair;
    }
    std::span<const TPair> View() const { return {m_items.data(), m_size}; }

private:
    std::vector<TPair> m_items;
    size_t m_size = 0;
};

void AddControl(TPairList& pairs, uint8_t first, uint8_t second)
{
    pairs.Add({first, second});
    pairs.Add({first, second});
}

// Preamble address code of a row (1..15), column 0, with italics/underline.
TPair Preamble(int row, int indent, bool italic, bool underline)
{
    static const uint8_t kFirst[16] = {0, 0x11, 0x11, 0x12, 0x12, 0x15, 0x15, 0x16, 0x16, 0x17, 0x17, 0x10, 0x13, 0x13, 0x14, 0x14};
    static const bool kUpper[16] = {false, false, true, false, true, false, true, false, true, false, true, false, false, true, false, true};
    uint8_t second = kUpper[row] ? 0x60 : 0x40;
    if (italic)
        second |= 0x0E;
    else if (indent > 0)
        second |= static_cast<uint8_t>(0x10 + (indent / 4) * 2);
    if (underline)
        second |= 0x01;
    return {kFirst[row], second};
}

// Mid-row attribute for a styling: italics, or the nearest 608 colour, with underline.
uint8_t MidRow(const TTagState& state)
{
    uint8_t code = 0x20;
    if (state.italic) {
        code = 0x2E;
    } else if (state.color >= 0) {
        static const uint32_t kColors[7] = {0xFFFFFF, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF0000, 0xFFFF00, 0xFF00FF};
        long best = -1;
        for (int i = 0; i < 7; ++i) {
            long d = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const long c = static_cast<long>((state.color >> shift) & 0xFF) - static_cast<long>((kColors[i] >> shift) & 0xFF);
                d += c * c;
            }
            if (best < 0 || d < best) {
                best = d;
                code = static_cast<uint8_t>(0x20 + i * 2);
            }
        }
    }
    if (state.underline)
        code |= 0x01;
    return code;
}

// A character and its styling: an index into the caption's list of stylings.
struct TStyledChar {
    char16_t ch;
    uint32_t style;
};

using TStyledRow = std::vector<TStyledChar>;

// What a caption's text becomes before its pairs are made; the rows keep their room from caption
// to caption.
struct TCaptionRows {
    std::vector<TTagState> styles;
    std::vector<TStyledRow> rows;
    std::vector<TStyledRow> wrapped;
    std::u16string nearest;
};

bool Writable(char16_t ch)
{
    uint8_t code[3];
    return Cea608EncodeChar(ch, code) != 0;
}

// Splits a text into rows of at most 32 cells, breaking at spaces where it can.
std::span<const TStyledRow> Rows(std::u16string_view text, TCaptionRows& work)
{
    std::vector<TStyledRow>& rows = work.rows;
    if (rows.empty())
        rows.emplace_back();
    rows[0].clear();
    size_t count = 1;
    TTagState state;
    work.styles.assign(1, state);
    uint32_t style = 0;
    if (!AllAscii(text)) {
        work.nearest = WithNearestChars(text, Writable);
        text = work.nearest;
    }
    WalkSystemTags(
        text,
        [&](std::u16string_view run) {
            for (const char16_t ch : run) {
                if (ch == u'\r')
                    continue;
                if (ch == u'\n') {
                    if (count == rows.size())
                        rows.emplace_back();
                    rows[count++].clear();
                    continue;
                }
                rows[count - 1].push_back({ch, style});
            }
        },
        [&](const TTagPiece& tag) {
            ApplyTag(state, tag);
            style = static_cast<uint32_t>(work.styles.size());
            work.styles.push_back(state);
        });
    const std::span<TStyledRow> used(rows.data(), count);
    const bool fits = count <= 15 &&
        std::all_of(used.begin(), used.end(), [](const auto& row) { return row.size() <= kColumns; });
    if (fits)
        return used;
    std::vector<TStyledRow>& wrapped = work.wrapped;
    wrapped.clear();
    for (TStyledRow row : used) {
        while (row.size() > kColumns) {
            size_t cut = kColumns;
            for (size_t i = kColumns; i > kColumns / 2; --i) {
                if (row[i].ch == u' ') {
                    cut = i;
                    break;
                }
            }
            wrapped.emplace_back(row.begin(), row.begin() + static_cast<long>(cut));
            row.erase(row.begin(), row.begin() + static_cast<long>(cut + (row[cut].ch == u' ' ? 1 : 0)));
        }
        wrapped.push_back(std::move(row));
    }
    if (wrapped.size() > 15)
        wrapped.erase(wrapped.begin(), wrapped.end() - 15);
    return wrapped;
}

// The pairs that load one caption into non-displayed memory, rows at the bottom, centred, into
// pairs (emptied first; its room is reused from caption to caption).
void LoadPairs(std::u16string_view text, TPairList& pairs, TCaptionRows& work)
{
    pairs.Clear();
    AddControl(pairs, 0x14, 0x20); // resume caption loading
    AddControl(pairs, 0x14, 0x2E); // erase non-displayed memory
    const auto rows = Rows(text, work);
    int row = 16 - static_cast<int>(rows.size());
    uint8_t pending[kColumns + 2];
    size_t pendingSize = 0;
    const auto flushText = [&] {
        for (size_t i = 0; i < pendingSize; i += 2)
            pairs.Add({pending[i], i + 1 < pendingSize ? pending[i + 1] : uint8_t(0)});
        pendingSize = 0;
    };
    for (const auto& cells : rows) {
        const int column = (kColumns - static_cast<int>(cells.size())) / 2;
        TTagState state = cells.empty() ? TTagState{} : work.styles[cells.front().style];
        const TPair pac = Preamble(row, column, state.italic, state.underline);
        AddControl(pairs, pac.first, pac.second);
        if (!state.italic && column % 4)
            AddControl(pairs, 0x17, static_cast<uint8_t>(0x20 + column % 4));
        if (state.color >= 0 && !state.italic)
            AddControl(pairs, 0x11, MidRow(state));
        pendingSize = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const TStyledChar& c = cells[i];
            if (!(work.styles[c.style] == state)) {
                state = work.styles[c.style];
                // The mid-row code shows as a space: it takes the place of one beside it.
                const bool spaceBefore = pendingSize != 0 && pending[pendingSize - 1] == ' ';
                if (spaceBefore)
                    --pendingSize;
                flushText();
                AddControl(pairs, 0x11, MidRow(state));
                if (!spaceBefore && c.ch == u' ')
                    continue;
            }
            // Most characters are the basic set's own: no table search for them.
            if (c.ch >= 0x20 && c.ch < 0x7B && c.ch != 0x2A && (c.ch < 0x5C || c.ch > 0x60 || c.ch == 0x5D)) {
                pending[pendingSize++] = static_cast<uint8_t>(c.ch);
                continue;
            }
            uint8_t code[3];
            size_t size = Cea608EncodeChar(c.ch, code);
            if (size == 0) {
                code[0] = '?';
                size = 1;
                NoteUnwritable();
            }
            if (code[0] >= 0x20)
                pending[pendingSize++] = code[0];
            if (size > 1 && code[size - 2] < 0x20) {
                flushText();
                pairs.Add({code[size - 2], code[size - 1]});
            }
        }
        flushText();
        ++row;
    }
}

// Each byte's two hexadecimal digits with its parity bit set, made once.
struct THexPairs {
    char digits[128][2];
    THexPairs()
    {
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned b = 0; b < 128; ++b) {
            const uint8_t p = Cea608Parity(static_cast<uint8_t>(b));
            digits[b][0] = kHex[p >> 4];
            digits[b][1] = kHex[p & 15];
        }
    }
};

void WriteLine(std::string& out, int64_t frame, std::span<const TPair> pairs)
{
    static const THexPairs kHex;
    // Time codes of the first 100 hours written in place; later ones (wider hours) as SccTimeCode
    // makes them.
    std::string wide;
    if (frame >= 100 * 107892)
        wide = SccTimeCode(frame, true);
    const size_t codeSize = wide.empty() ? 11 : wide.size();
    const size_t at = out.size();
    out.resize(at + codeSize + 1 + 5 * pairs.size() + 4 - (pairs.empty() ? 0 : 1));
    char* p = out.data() + at;
    if (wide.empty()) {
        int64_t label = frame;
        const int64_t tens = label / 17982, rest = label % 17982;
        label += 18 * tens + (rest > 2 ? 2 * ((rest - 2) / 1798) : 0);
        const auto two = [&](int64_t v) {
            *p++ = static_cast<char>('0' + v / 10 % 10);
            *p++ = static_cast<char>('0' + v % 10);
        };
        two(label / 108000);
        *p++ = ':';
        two(label / 1800 % 60);
        *p++ = ':';
        two(label / 30 % 60);
        *p++ = ';';
        two(label % 30);
    } else {
        p = std::copy(wide.begin(), wide.end(), p);
    }
    *p++ = '\t';
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i)
            *p++ = ' ';
        const char* a = kHex.digits[pairs[i].first & 0x7F];
        const char* b = kHex.digits[pairs[i].second & 0x7F];
        p[0] = a[0];
        p[1] = a[1];
        p[2] = b[0];
        p[3] = b[1];
        p += 4;
    }
    std::copy_n("\r\n\r\n", 4, p);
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

int64_t SccMsToFrame(uint32_t ms)
{
    return std::llrint(static_cast<double>(ms) * 30.0 / 1001.0);
}

std::string SccTimeCode(int64_t frame, bool dropFrame)
{
    if (dropFrame) {
        // Frame labels 0 and 1 of every minute not divisible by ten are skipped.
        const int64_t tens = frame / 17982, rest = frame % 17982;
        frame += 18 * tens + (rest > 2 ? 2 * ((rest - 2) / 1798) : 0);
    }
    std::string code;
    const auto two = [&](int64_t v) {
        code += char('0' + v / 10 % 10);
        code += char('0' + v % 10);
    };
    const int64_t hours = frame / 108000;
    if (hours >= 100)
        code = std::to_string(hours);
    else
        two(hours);
    code += ':';
    two(frame / 1800 % 60);
    code += ':';
    two(frame / 30 % 60);
    code += dropFrame ? ';' : ':';
    two(frame % 30);
    return code;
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
    return text.substr(0, sizeof kHeader - 1) == kHeader;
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
        while (true) {
            while (i < size && classOf(i) == kSeparator)
                ++i;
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
            if (length == 4 && (digits[0] | digits[1] | digits[2] | digits[3]) >= 0) {
                // Rounded half to even, as SccFrameToMs.
                const auto ms = [&] {
                    return stepped ? static_cast<uint32_t>(q + ((r > 15 || (r == 15 && (q & 1))) ? 1 : 0))
                                   : SccFrameToMs(frame);
                };
                decoder.FeedWith(static_cast<uint8_t>(digits[0] * 16 + digits[1]),
                    static_cast<uint8_t>(digits[2] * 16 + digits[3]), ms);
            }
            lastFrame = frame;
            ++frame; // one pair per frame
            q += 33;
            r += 11;
            if (r >= 30) {
                r -= 30;
                ++q;
            }
        }
        pos = i + 1;
    }
    endMs = SccFrameToMs(lastFrame + 1);
    return true;
}

} // namespace

bool SccRead(std::string_view text, std::vector<TCaptionCue>& cues)
{
    TCea608Decoder decoder;
    uint32_t endMs = 0;
    if (!SccDecode(text, decoder, endMs))
        return false;
    cues = decoder.Finish(endMs);
    return true;
}

namespace {

// A caption to write: its text is the cue's own where that needs no change.
struct TCueToWrite {
    uint32_t start;
    uint32_t end;
    std::u16string_view text;
};

bool WriteCues(std::span<const TCueToWrite> cues, TWriteOutput& output)
{
    output.binary = true; // plain ASCII, never a byte-order mark
    std::string& out = output.bytes;
    out = std::string(kHeader) + "\r\n\r\n";
    // Five bytes a pair, about one pair per character and a dozen control pairs and three time codes
    // per caption; a piece at a time when the file takes them.
    size_t room = out.size();
    for (const TCueToWrite& cue : cues)
        room += 5 * cue.text.size() / 2 + 130;
    out.reserve(output.spillBytes ? std::min<size_t>(room, size_t(1) << 19) : room);
    int64_t cursor = 0;       // first frame not yet taken by a written line
    int64_t pendingClear = -1; // frame of the erase that ends the caption on screen
    TPairList clear, flip;
    AddControl(clear, 0x14, 0x2C);
    AddControl(flip, 0x14, 0x2F);
    auto writeClear = [&](int64_t at) {
        at = std::max(at, cursor);
        WriteLine(out, at, clear.View());
        cursor = at + 2;
    };
    auto writePairs = [&](int64_t at, std::span<const TPair> pairs) {
        if (pairs.empty())
            return;
        WriteLine(out, at, pairs);
        cursor = at + static_cast<int64_t>(pairs.size());
    };
    TPairList loadPairs;
    TCaptionRows rows;
    for (const TCueToWrite& cue : cues) {
        LoadPairs(cue.text, loadPairs, rows);
        const std::span<const TPair> load = loadPairs.View();
        const int64_t loadLength = static_cast<int64_t>(load.size());
        const int64_t start = SccMsToFrame(cue.start);
        if (pendingClear >= 0 && start > pendingClear) {
            // The caption on screen goes before this one comes. The load goes to hidden memory
            // while it shows, so it is sent as late as lets the flip come on time, with the erase
            // sent between its pairs when they would run over the erase's frame.
            const int64_t at = std::max(cursor, start - loadLength - 3);
            int64_t split = std::clamp<int64_t>(pendingClear - at, 0, loadLength);
            // A control code is sent twice in a row: never split the two.
            if (split > 0 && split < loadLength && load[size_t(split)].first < 0x20 &&
                load[size_t(split)].first == load[size_t(split - 1)].first &&
                load[size_t(split)].second == load[size_t(split - 1)].second)
                --split;
            writePairs(at, load.first(size_t(split)));
            writeClear(pendingClear);
            writePairs(cursor, load.subspan(size_t(split)));
        } else {
            // When the next caption starts before the last one ends, its flip replaces it: no erase.
            writePairs(std::max(cursor, start - loadLength - 1), load);
        }
        const int64_t flipAt = std::max(start, cursor);
        WriteLine(out, flipAt, flip.View());
        cursor = flipAt + 2;
        pendingClear = std::max(SccMsToFrame(cue.end), cursor);
        if (!output.SpillBytes())
            return false;
    }
    if (pendingClear >= 0)
        writeClear(pendingClear);
    return true;
}

} // namespace

bool SccWrite(const std::vector<TCaptionCue>& cues, TWriteOutput& output)
{
    std::vector<TCueToWrite> views;
    views.reserve(cues.size());
    for (const TCaptionCue& cue : cues)
        views.push_back(TCueToWrite{cue.start, cue.end, cue.text});
    return WriteCues(views, output);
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
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteScc(const TWriteInput& in, TWriteOutput& out)
{
    std::vector<TCueToWrite> cues;
    cues.reserve(in.subtitles.size());
    std::vector<std::u16string> converted; // never grows past its room: the views stay valid
    converted.reserve(in.subtitles.size());
    for (const TEngineSubtitle& sub : in.subtitles) {
        std::u16string_view text = sub.text.View();
        // The row splitter skips CR: such a text needs no conversion.
        if (!in.tags || !CrLfOnly(text))
            text = converted.emplace_back(FromEngineText(text, in.tags));
        cues.push_back(TCueToWrite{TimeOf(sub.initialTime), TimeOf(sub.finalTime), text});
    }
    // Time codes only go forward in the file.
    const auto earlier = [](const TCueToWrite& a, const TCueToWrite& b) { return a.start < b.start; };
    if (!std::is_sorted(cues.begin(), cues.end(), earlier))
        std::stable_sort(cues.begin(), cues.end(), earlier);
    return WriteCues(cues, out);
}

int ProbeScc(const TProbeInput& in)
{
    return SccProbe(in.bytes) ? 100 : 0;
}

} // namespace cc

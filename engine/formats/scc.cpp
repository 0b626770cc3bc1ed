// Writing Scenarist SCC files: pop-on captions as CEA-608 pairs; reading is in sccread.cpp.
#include "scc.h"

#include "nearestchar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "formatglue.h"
#include "systemtags.h"
#include "tagwalk.h"

namespace cc {

namespace {

constexpr int kColumns = 32;

struct TPair {
    uint8_t first, second;
};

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
    bool EndsWith(TPair pair) const
    {
        return m_size && m_items[m_size - 1].first == pair.first && m_items[m_size - 1].second == pair.second;
    }

private:
    std::vector<TPair> m_items;
    size_t m_size = 0;
};

// A control code, sent twice as decoders expect (`twice` false: once, as some files send them).
void AddControl(TPairList& pairs, uint8_t first, uint8_t second, bool twice = true)
{
    pairs.Add({first, second});
    if (twice)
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
// pairs (emptied first; its room is reused from caption to caption); control codes sent twice, or
// once when not `twice`.
void LoadPairs(std::u16string_view text, TPairList& pairs, TCaptionRows& work, bool twice = true)
{
    pairs.Clear();
    AddControl(pairs, 0x14, 0x20, twice); // resume caption loading
    AddControl(pairs, 0x14, 0x2E, twice); // erase non-displayed memory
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
        AddControl(pairs, pac.first, pac.second, twice);
        if (!state.italic && column % 4)
            AddControl(pairs, 0x17, static_cast<uint8_t>(0x20 + column % 4), twice);
        if (state.color >= 0 && !state.italic)
            AddControl(pairs, 0x11, MidRow(state), twice);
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
                AddControl(pairs, 0x11, MidRow(state), twice);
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
                // Decoders drop a code that repeats the one before it: the same special character
                // twice in a row goes with a copy between for them to drop.
                const TPair special{code[size - 2], code[size - 1]};
                if (pairs.EndsWith(special))
                    pairs.Add(special);
                pairs.Add(special);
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
    out = std::string(kSccHeader) + "\r\n\r\n";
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

void SccLoadWords(std::u16string_view text, std::vector<uint16_t>& words, bool controlsTwice)
{
    TPairList pairs;
    TCaptionRows rows;
    LoadPairs(text, pairs, rows, controlsTwice);
    words.clear();
    for (const TPair& pair : pairs.View())
        words.push_back(uint16_t((pair.first & 0x7F) << 8 | (pair.second & 0x7F)));
}

bool SccWrite(const std::vector<TCaptionCue>& cues, TWriteOutput& output)
{
    std::vector<TCueToWrite> views;
    views.reserve(cues.size());
    for (const TCaptionCue& cue : cues)
        views.push_back(TCueToWrite{cue.start, cue.end, cue.text});
    return WriteCues(views, output);
}

namespace {

// Whether the cues are a loaded file's captions, all of them, in its order and as it had them.
bool AsLoaded(const TWriteInput& in, size_t loadedCount)
{
    if (in.subtitles.size() != loadedCount)
        return false;
    for (size_t i = 0; i < in.subtitles.size(); ++i) {
        const TEngineSubtitle& sub = in.subtitles[i];
        const std::u16string_view place = sub.formatData.View();
        if (!in.SameFormat(sub) || sub.edited || place.size() != 2 || (place[0] | (uint32_t(place[1]) << 16)) != i)
            return false;
    }
    return true;
}

} // namespace

bool WriteScc(const TWriteInput& in, TWriteOutput& out)
{
    size_t rewritten = 0; // the loaded file's captions this save writes anew
    if (in.headerFromSameFormat && in.formatHeader.size() >= 3) {
        const size_t count = in.formatHeader[0] | (size_t(in.formatHeader[1]) << 16);
        std::string file;
        const std::u16string_view packed = in.formatHeader.substr(3);
        file.reserve(2 * packed.size());
        for (const char16_t c : packed) {
            file.push_back(static_cast<char>(c & 0xFF));
            file.push_back(static_cast<char>(c >> 8));
        }
        if (in.formatHeader[2] && !file.empty())
            file.pop_back(); // the last unit held one byte
        if (AsLoaded(in, count)) {
            out.binary = true;
            out.bytes = std::move(file);
            return true;
        }
        if (SccWriteKeeping(file, in, out))
            return true;
        rewritten = size_t(std::count_if(in.subtitles.begin(), in.subtitles.end(),
            [&](const TEngineSubtitle& sub) { return in.SameFormat(sub) && sub.formatData.size() == 2; }));
    }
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
    out.rewrittenCues = rewritten;
    return WriteCues(cues, out);
}

} // namespace cc

/*
 * Decodes CEA-608 caption channel 1 from byte pairs into timed, tagged captions, and encodes
 * characters back into 608 bytes. The encoder and the decoder share the same basic, special and
 * extended character tables. The decoder keeps two 16-row memories (displayed and hidden) and one
 * roll-up line. FeedCode drops repeated control codes and other channels' codes, Control carries
 * out commands, and characters are written by PutHidden or PutDirect. When the displayed text
 * changes, UpdateDisplay renders it through RowsText and AddCue closes the previous caption into
 * one shared text store, which Finish sorts by start and hands over.
 */
#include "cea608.h"

#include <algorithm>
#include <bit>

#include "fileio.h"
#include "systemtags.h"

namespace cc {

namespace {

// Basic characters that differ from ASCII.
constexpr std::pair<uint8_t, char16_t> kBasicExceptions[] = {
    {0x2A, u'\u00E1'}, {0x5C, u'\u00E9'}, {0x5E, u'\u00ED'}, {0x5F, u'\u00F3'}, {0x60, u'\u00FA'},
    {0x7B, u'\u00E7'}, {0x7C, u'\u00F7'}, {0x7D, u'\u00D1'}, {0x7E, u'\u00F1'}, {0x7F, u'\u2588'},
};

// 0x11 0x30..0x3F
const char16_t kSpecial[16] = {
    u'\u00AE', u'\u00B0', u'\u00BD', u'\u00BF', u'\u2122', u'\u00A2', u'\u00A3', u'\u266A',
    u'\u00E0', u'\u00A0', u'\u00E8', u'\u00E2', u'\u00EA', u'\u00EE', u'\u00F4', u'\u00FB',
};

// 0x12 0x20..0x3F (Spanish, French, miscellaneous) and 0x13 0x20..0x3F (Portuguese, German, Danish).
const char16_t kExtended[2][32] = {
    {u'\u00C1', u'\u00C9', u'\u00D3', u'\u00DA', u'\u00DC', u'\u00FC', u'\u2018', u'\u00A1', u'*', u'\'', u'\u2014',
        u'\u00A9', u'\u2120', u'\u2022', u'\u201C', u'\u201D', u'\u00C0', u'\u00C2', u'\u00C7', u'\u00C8', u'\u00CA',
        u'\u00CB', u'\u00EB', u'\u00CE', u'\u00CF', u'\u00EF', u'\u00D4', u'\u00D9', u'\u00F9', u'\u00DB', u'\u00AB',
        u'\u00BB'},
    {u'\u00C3', u'\u00E3', u'\u00CD', u'\u00CC', u'\u00EC', u'\u00D2', u'\u00F2', u'\u00D5', u'\u00F5', u'{', u'}',
        u'\\', u'^', u'_', u'|', u'~', u'\u00C4', u'\u00E4', u'\u00D6', u'\u00F6', u'\u00DF', u'\u00A5', u'\u00A4',
        u'\u2502', u'\u00C5', u'\u00E5', u'\u00D8', u'\u00F8', u'\u250C', u'\u2510', u'\u2514', u'\u2518'},
};
// What a decoder without the extended sets shows; the extended code then replaces it.
const char kExtendedFallback[2][33] = {
    "AEOUUu'!*'-cS.\"\"AACEEEeIIiOUuU\"\"",
    "AaIIiOoOo{}/^_|-AaOosYC|AaOo++++",
};

// Mid-row and preamble attribute codes 0..15: colour (or italics) with the underline bit.
const int64_t kAttrColors[7] = {-1, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF0000, 0xFFFF00, 0xFF00FF};

// Bit 0 is the underline and bits 1..3 pick a colour from kAttrColors, with 7 meaning italics. For
// example, code 0x0F gives underline and italic with colour -1, and code 0x05 gives underline with
// 0x0000FF.
void ApplyAttribute(uint8_t code, bool& italic, bool& underline, int64_t& color)
{
    underline = (code & 1) != 0;
    const int index = (code & 0x0E) >> 1;
    if (index == 7) {
        italic = true; // italics keep white
        color = -1;
    } else {
        italic = false;
        color = kAttrColors[index];
    }
}

// Preamble address codes: the two rows each first byte (channel 1) addresses.
int PacRow(uint8_t base, uint8_t second)
{
    // The low three bits of the first byte pick a row pair and bit 0x20 of the second byte picks
    // its lower row. For example, 0x15 0x60 gives kRows[5][1] = 6. The -1 entry makes Control
    // ignore that preamble.
    static const int kRows[8][2] = {
        {11, -1}, {1, 2}, {3, 4}, {12, 13}, {14, 15}, {5, 6}, {7, 8}, {9, 10},
    };
    return kRows[base & 0x07][(second & 0x20) ? 1 : 0];
}

} // namespace

// Sets the top bit when the seven data bits have an even count of ones, so each byte sent has odd
// parity. For example, 0x41 has two ones and becomes 0xC1.
uint8_t Cea608Parity(uint8_t byte)
{
    byte &= 0x7F;
    return (std::popcount(static_cast<unsigned>(byte)) % 2 == 0) ? static_cast<uint8_t>(byte | 0x80) : byte;
}

// Searches the tables in a fixed order: basic exceptions, then plain ASCII, then special pairs,
// then extended pairs. Bytes that 608 redefines are never used for their ASCII meaning. For
// example, '*' cannot be 0x2A, because 0x2A shows á, so it falls through to extended set 0 index 8
// and becomes 0x2A 0x12 0x28.
size_t Cea608EncodeChar(char16_t ch, uint8_t (&code)[3])
{
    for (const auto& [byte, c] : kBasicExceptions) {
        if (c == ch) {
            code[0] = byte;
            return 1;
        }
    }
    const bool replacedAscii = std::any_of(std::begin(kBasicExceptions), std::end(kBasicExceptions),
        [&](const auto& e) { return e.first == ch; });
    if (ch >= 0x20 && ch < 0x7F && !replacedAscii) {
        code[0] = static_cast<uint8_t>(ch);
        return 1;
    }
    // A special character is the two bytes 0x11 and 0x30 + index.
    for (int i = 0; i < 16; ++i) {
        if (kSpecial[i] == ch) {
            code[0] = 0x11;
            code[1] = static_cast<uint8_t>(0x30 + i);
            return 2;
        }
    }
    // An extended character takes three bytes: the basic fallback first, then its pair. When
    // decoding, Control backspaces over the fallback before putting the extended character.
    for (int set = 0; set < 2; ++set) {
        for (int i = 0; i < 32; ++i) {
            if (kExtended[set][i] == ch) {
                code[0] = static_cast<uint8_t>(kExtendedFallback[set][i]);
                code[1] = static_cast<uint8_t>(0x12 + set);
                code[2] = static_cast<uint8_t>(0x20 + i);
                return 3;
            }
        }
    }
    // This is reached for anything none of the tables hold, including controls below 0x20 and 0x7F
    // itself.
    return 0;
}

std::vector<uint8_t> Cea608EncodeChar(char16_t ch)
{
    uint8_t code[3];
    const size_t n = Cea608EncodeChar(ch, code);
    return std::vector<uint8_t>(code, code + n);
}

namespace {

// The styling of each attribute code, as the tags of a caption's text show it.
struct TAttrStates {
    // Filled once at static initialisation, so RowsText can look up each cell's styling by its
    // code instead of recomputing it.
    TTagState states[16];
    TAttrStates()
    {
        for (uint8_t code = 0; code < 16; ++code)
            ApplyAttribute(code, states[code].italic, states[code].underline, states[code].color);
    }
};
const TAttrStates kAttrStates;

// Starts as the identity map, then overwrites the ten codes that 608 redefines.
constexpr std::array<char16_t, 128> BasicChars()
{
    std::array<char16_t, 128> chars{};
    for (int b = 0; b < 128; ++b)
        chars[static_cast<size_t>(b)] = static_cast<char16_t>(b);
    for (const auto& [code, ch] : kBasicExceptions)
        chars[code] = ch;
    return chars;
}

// The attribute code whose styling the shown tags are, or -1.
int AttrOfState(const TTagState& state)
{
    // Linear search over the 16 precomputed states; all 16 differ, so at most one matches. The
    // result is -1 when the shown tags match no code.
    for (int code = 0; code < 16; ++code)
        if (kAttrStates.states[code] == state)
            return code;
    return -1;
}

} // namespace

// Characters of the basic set's codes 0x00..0x7F (codes below 0x20 never reach it).
const std::array<char16_t, 128> TCea608Decoder::kBasicChars = BasicChars();

char16_t Cea608BasicChar(uint8_t byte)
{
    // The parity bit is masked off, and bytes below 0x20 give 0.
    byte &= 0x7F;
    return byte >= 0x20 ? TCea608Decoder::kBasicChars[byte] : 0;
}

char16_t Cea608CodeChar(uint8_t first, uint8_t second)
{
    // Both parity bits are masked off, and any pair outside the special and extended ranges gives
    // 0.
    first &= 0x7F;
    second &= 0x7F;
    if (first == 0x11 && second >= 0x30 && second <= 0x3F)
        return kSpecial[second - 0x30];
    if ((first == 0x12 || first == 0x13) && second >= 0x20 && second <= 0x3F)
        return kExtended[first - 0x12][second - 0x20];
    return 0;
}

// Roll-up writes into the single roll line, pop-on into the hidden memory at m_row, and paint-on
// straight into the displayed memory.
TCea608Decoder::TRow& TCea608Decoder::WriteRow()
{
    if (m_mode == cmRollUp)
        return m_rollLine;
    return m_mode == cmPopOn ? Hidden()[m_row] : Displayed()[m_row];
}

void TCea608Decoder::PutDirect(char16_t ch, uint32_t ms)
{
    TRow& row = WriteRow();
    // Leading spaces of a roll-up line are dropped. The first real character gives the previous
    // line's cue its true end and starts the new line's time.
    if (m_mode == cmRollUp && row.size == 0) {
        if (ch == u' ')
            return;
        // A new roll-up line ends the one before it.
        if (m_openRollCue >= 0)
            m_cues[static_cast<size_t>(m_openRollCue)].end = ms;
        m_openRollCue = -1;
        m_rollLineStart = ms;
    }
    // The first change after a flush records its time, which becomes the caption's start when
    // Control or Finish flushes it.
    if (m_mode == cmPaintOn && !m_paintDirty) {
        m_paintDirty = true;
        m_paintStart = ms;
    }
    const int column = CellFor(row);
    // Gaps up to the column are filled with blanks in code 0 with no source.
    while (row.size <= column)
        row.cells[row.size++] = TCell{u' ', 0};
    row.cells[column] = TCell{ch, m_style, m_source};
    // The column stops at kRowCells, and CellFor caps the cell at 63, so further characters
    // overwrite the last cell.
    m_column = std::min(m_column + 1, kRowCells);
}

void TCea608Decoder::Backspace()
{
    TRow& row = WriteRow();
    // The cell is blanked, not removed; RowsText trims trailing blanks later.
    if (m_column > 0) {
        --m_column;
        if (m_column < row.size)
            row.cells[m_column].ch = u' ';
    }
}

// For each row, leading and trailing spaces and no-break spaces are trimmed, and rows that end up
// empty are skipped. Rows are joined by '\n'. Characters in one styling are collected into a run,
// and the tags change only between runs.
void TCea608Decoder::RowsText(const TRow* rows, int first, int last, std::u16string& text, std::vector<uint32_t>* sources)
{
    text.clear();
    if (sources)
        sources->clear();
    uint32_t runSources[kRowCells];
    // Tags and line breaks come from no pair.
    const auto append = [&](const char16_t* run, size_t length) {
        // Pads sources with kNoSource up to the text's length, covering the tags and line breaks
        // added since the last run, so there is one source per code unit.
        if (sources) {
            sources->resize(text.size(), kNoSource);
            sources->insert(sources->end(), runSources, runSources + length);
        }
        text.append(run, length);
    };
    TTagState shown;
    // Starts at 0 because the default TTagState is code 0's styling: white, no italics, no
    // underline.
    int shownAttr = 0; // the attribute code whose styling `shown` is, or -1
    for (int r = first; r <= last; ++r) {
        const TRow& row = rows[r];
        int begin = 0, end = row.size;
        while (begin < end && (row.cells[begin].ch == u' ' || row.cells[begin].ch == u'\u00A0'))
            ++begin;
        while (end > begin && (row.cells[end - 1].ch == u' ' || row.cells[end - 1].ch == u'\u00A0'))
            --end;
        if (begin == end)
            continue;
        if (!text.empty())
            text += u'\n';
        // Characters in the shown styling gather here and go to the text together.
        char16_t run[kRowCells];
        size_t runLength = 0;
        for (int i = begin; i < end; ++i) {
            const TCell& c = row.cells[i];
            // For example, "a" in code 0 followed by "b" in code 14 appends "a", switches the tags
            // to italics, then starts a new run with "b".
            if (c.attr != shownAttr) {
                append(run, runLength);
                runLength = 0;
                const TTagState& wanted = kAttrStates.states[c.attr];
                if (c.ch == u' ') {
                    // Styling that starts at a space waits for the text after it.
                    CloseUnwanted(text, shown, wanted);
                } else {
                    SyncTags(text, shown, wanted);
                }
                // After CloseUnwanted, shown may still differ from the cell's code, so the next
                // non-blank cell opens the new tags through SyncTags.
                shownAttr = AttrOfState(shown);
            }
            runSources[runLength] = c.source;
            run[runLength++] = c.ch;
        }
        append(run, runLength);
        // Rows are separate lines: styling closes at the end of each.
        if (shownAttr != 0) {
            SyncTags(text, shown, TTagState{});
            shownAttr = 0;
        }
    }
    if (sources)
        sources->resize(text.size(), kNoSource);
}

void TCea608Decoder::AddCue(uint32_t start, uint32_t end, const std::u16string& text, const std::vector<uint32_t>& sources)
{
    const size_t offset = m_texts.size();
    // Each '\n' becomes "\r\n", and sources get two kNoSource entries so they stay one per code
    // unit. For example, "ab\ncd" is stored as 6 units. When tracking, sources must be as long as
    // text.
    if (m_crlf) {
        size_t from = 0;
        for (size_t at; (at = text.find(u'\n', from)) != std::u16string::npos; from = at + 1) {
            m_texts.append(text, from, at - from);
            m_texts += u"\r\n";
            if (m_tracking) {
                m_sources.insert(m_sources.end(), sources.begin() + long(from), sources.begin() + long(at));
                m_sources.insert(m_sources.end(), 2, kNoSource);
            }
        }
        m_texts.append(text, from);
        if (m_tracking)
            m_sources.insert(m_sources.end(), sources.begin() + long(from), sources.end());
    } else {
        m_texts += text;
        if (m_tracking)
            m_sources.insert(m_sources.end(), sources.begin(), sources.end());
    }
    m_cues.push_back(TCaptionRef{start, end, offset, m_texts.size() - offset});
}

void TCea608Decoder::UpdateDisplay(uint32_t ms)
{
    // Rows 1..15 are rendered, since preambles address only those. Unchanged text leaves the open
    // caption as it is. Otherwise the old text becomes a cue ending at ms, unless it was empty. An
    // empty new text means nothing is on screen.
    RowsText(Displayed(), 1, 15, m_scratch, m_tracking ? &m_scratchSources : nullptr);
    if (m_scratch == m_shownText)
        return;
    if (!m_shownText.empty())
        AddCue(m_shownSince, ms, m_shownText, m_shownSources);
    m_shownText.swap(m_scratch);
    m_shownSources.swap(m_scratchSources);
    m_shownSince = ms;
}

void TCea608Decoder::EndRollLine(uint32_t ms)
{
    RowsText(&m_rollLine, 0, 0, m_scratch, m_tracking ? &m_scratchSources : nullptr);
    // The line is cleared even when it is blank, so the next line starts at column 0.
    m_rollLine.size = 0;
    m_column = 0;
    if (m_scratch.empty())
        return;
    AddCue(m_rollLineStart, ms, m_scratch, m_scratchSources);
    // The end ms is provisional: PutDirect or the erase command moves it when the next line starts
    // or the screen is erased.
    m_openRollCue = static_cast<int64_t>(m_cues.size() - 1);
}

void TCea608Decoder::Control(uint8_t base, uint8_t second, uint32_t ms)
{
    // Pending paint-on text is flushed before any command, with the start time of its first
    // change.
    if (m_mode == cmPaintOn && m_paintDirty) {
        UpdateDisplay(m_paintStart);
        m_paintDirty = false;
    }
    if (second >= 0x40) {
        const int row = PacRow(base, second);
        if (row < 0)
            return;
        const uint8_t attr = second & 0x1F;
        // Codes 0x10..0x1F indent by four columns per step, in white. For example, second byte
        // 0x56 gives attr 0x16, so column 12 and style 0. Roll-up keeps its single line and
        // ignores the row.
        if (attr < 0x10) {
            m_style = attr;
            m_column = 0;
        } else {
            m_style = attr & 1; // white, with the underline bit
            m_column = ((attr - 0x10) >> 1) * 4;
        }
        if (m_mode != cmRollUp)
            m_row = row;
        return;
    }
    if (base == 0x11 && second >= 0x20 && second <= 0x2F) {
        m_style = second & 0x0F;
        // On an empty row the mid-row code only changes the style and adds no cell.
        if (WriteRow().size != 0)
            Put(u' ', ms); // a mid-row code takes one cell, shown in the new styling
        return;
    }
    if (base == 0x11 && second >= 0x30 && second <= 0x3F) {
        Put(kSpecial[second - 0x30], ms);
        return;
    }
    if ((base == 0x12 || base == 0x13) && second >= 0x20 && second <= 0x3F) {
        Backspace();
        Put(kExtended[base - 0x12][second - 0x20], ms);
        return;
    }
    // Tab offsets move 1..3 columns, stopping at column 31.
    if (base == 0x17 && second >= 0x21 && second <= 0x23) {
        m_column = std::min(m_column + (second - 0x20), 31);
        return;
    }
    // Everything left other than the 0x14 commands 0x20..0x2F is ignored.
    if (base != 0x14 || second < 0x20 || second > 0x2F)
        return;
    switch (second) {
    case 0x20: // resume caption loading
        if (m_mode == cmRollUp)
            EndRollLine(ms);
        m_mode = cmPopOn;
        break;
    case 0x21: Backspace(); break;
    case 0x24: { // delete to end of row
        TRow& row = WriteRow();
        if (m_column < row.size)
            row.size = static_cast<uint8_t>(m_column);
        break;
    }
    case 0x25:
    case 0x26:
    case 0x27: // roll-up with 2, 3 or 4 rows
        // Entering roll-up from another mode clears the screen and closes its caption.
        if (m_mode != cmRollUp) {
            for (int r = 0; r < 16; ++r)
                Displayed()[r].size = 0;
            UpdateDisplay(ms);
        }
        m_mode = cmRollUp;
        m_column = 0;
        break;
    case 0x29: // resume direct captioning
        if (m_mode == cmRollUp)
            EndRollLine(ms);
        m_mode = cmPaintOn;
        break;
    case 0x2C: // erase displayed memory
        if (m_mode == cmRollUp) {
            EndRollLine(ms);
            // The line just ended, and any earlier open roll-up cue, end at the erase.
            if (m_openRollCue >= 0)
                m_cues[static_cast<size_t>(m_openRollCue)].end = ms;
            m_openRollCue = -1;
        }
        for (int r = 0; r < 16; ++r)
            Displayed()[r].size = 0;
        UpdateDisplay(ms);
        break;
    case 0x2D: // carriage return
        if (m_mode == cmRollUp)
            EndRollLine(ms);
        else
            m_column = 0;
        break;
    case 0x2E: // erase non-displayed memory
        for (int r = 0; r < 16; ++r)
            Hidden()[r].size = 0;
        break;
    case 0x2F: // end of caption: flip memories
        // The memories swap roles; the old displayed rows stay as the new hidden memory until
        // erased.
        m_displayedMemory = 1 - m_displayedMemory;
        if (m_mode == cmRollUp)
            EndRollLine(ms);
        m_mode = cmPopOn;
        UpdateDisplay(ms);
        break;
    default: break;
    }
}

void TCea608Decoder::FeedCode(uint8_t first, uint8_t second, uint32_t ms)
{
    // Padding pairs 0x00 0x00 are skipped without resetting the duplicate check.
    if (first == 0 && second == 0)
        return;
    if (first >= 0x10) {
        // Control codes are sent twice; the second copy is not executed.
        if (m_lastWasControl && first == m_lastFirst && second == m_lastSecond) {
            m_lastWasControl = false;
            return;
        }
        m_lastWasControl = true;
        m_lastFirst = first;
        m_lastSecond = second;
        const bool channelTwo = (first & 0x08) != 0;
        // 0x15/0x1D with 0x20..0x2F are the commands of the second field's channels.
        if ((first & 0x07) == 0x05 && second >= 0x20 && second <= 0x2F)
            return;
        if (second < 0x20)
            return;
        // Set on every control from channel two and cleared by each channel-one control, so
        // FeedWith drops text pairs in between.
        m_otherChannel = channelTwo;
        if (!channelTwo)
            Control(static_cast<uint8_t>(first & 0x17), second, ms);
        return;
    }
    // First bytes 0x01..0x0F belong to extended data services: they are not decoded, but they
    // break the duplicate pairing.
    m_lastWasControl = false; // extended data services
}

void TCea608Decoder::Reserve(size_t textUnits, size_t captions)
{
    // Huge pages where the room is large: far fewer page faults as it fills.
    m_texts.reserve(textUnits);
    // The advice covers the whole capacity, which may exceed the request.
    AdviseHugePages(m_texts.data(), m_texts.capacity() * sizeof(char16_t));
    m_cues.reserve(captions);
    AdviseHugePages(m_cues.data(), m_cues.capacity() * sizeof(TCaptionRef));
}

void TCea608Decoder::Finish(uint32_t ms, std::vector<TCaptionRef>& cues, std::u16string& texts)
{
    // Open paint-on text, the roll-up line and the shown caption are closed in that order, each as
    // Control would close it.
    if (m_mode == cmPaintOn && m_paintDirty)
        UpdateDisplay(m_paintStart);
    if (m_mode == cmRollUp)
        EndRollLine(ms);
    if (!m_shownText.empty()) {
        // Never erased: shown for the usual time, not just until the data stops.
        constexpr uint32_t kUnerasedMs = 3000;
        // For example, with ms 10000 and the caption shown since 9000, it ends at 12000.
        AddCue(m_shownSince, std::max(ms, m_shownSince + kUnerasedMs), m_shownText, m_shownSources);
        m_shownText.clear();
    }
    cues.clear();
    cues.swap(m_cues);
    texts.clear();
    texts.swap(m_texts);
    const auto earlier = [](const TCaptionRef& a, const TCaptionRef& b) { return a.start < b.start; };
    // Cues are added when they end, so a roll-up cue can follow one that starts later. A stable
    // sort keeps equal starts in the order they were added, and the offsets stay valid because the
    // store is not changed.
    if (!std::is_sorted(cues.begin(), cues.end(), earlier))
        std::stable_sort(cues.begin(), cues.end(), earlier);
}

std::vector<TCaptionCue> TCea608Decoder::Finish(uint32_t ms)
{
    std::vector<TCaptionRef> refs;
    std::u16string texts;
    Finish(ms, refs, texts);
    std::vector<TCaptionCue> cues;
    cues.reserve(refs.size());
    // Each range is copied into its own string; the shared store is released on return.
    for (const TCaptionRef& ref : refs)
        cues.push_back(TCaptionCue{ref.start, ref.end, texts.substr(ref.offset, ref.length)});
    return cues;
}

} // namespace cc

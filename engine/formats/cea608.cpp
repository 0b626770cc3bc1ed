#include "cea608.h"

#include <algorithm>
#include <bit>

#include "systemtags.h"

namespace cc {

namespace {

// Basic characters that differ from ASCII.
const std::pair<uint8_t, char16_t> kBasicExceptions[] = {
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
    static const int kRows[8][2] = {
        {11, -1}, {1, 2}, {3, 4}, {12, 13}, {14, 15}, {5, 6}, {7, 8}, {9, 10},
    };
    return kRows[base & 0x07][(second & 0x20) ? 1 : 0];
}

char16_t BasicChar(uint8_t byte)
{
    for (const auto& [code, ch] : kBasicExceptions) {
        if (code == byte)
            return ch;
    }
    return byte;
}

} // namespace

uint8_t Cea608Parity(uint8_t byte)
{
    byte &= 0x7F;
    return (std::popcount(static_cast<unsigned>(byte)) % 2 == 0) ? static_cast<uint8_t>(byte | 0x80) : byte;
}

std::vector<uint8_t> Cea608EncodeChar(char16_t ch)
{
    for (const auto& [code, c] : kBasicExceptions) {
        if (c == ch)
            return {code};
    }
    const bool replacedAscii = std::any_of(std::begin(kBasicExceptions), std::end(kBasicExceptions),
        [&](const auto& e) { return e.first == ch; });
    if (ch >= 0x20 && ch < 0x7F && !replacedAscii)
        return {static_cast<uint8_t>(ch)};
    for (int i = 0; i < 16; ++i) {
        if (kSpecial[i] == ch && i != 9)
            return {0x11, static_cast<uint8_t>(0x30 + i)};
    }
    for (int set = 0; set < 2; ++set) {
        for (int i = 0; i < 32; ++i) {
            if (kExtended[set][i] == ch)
                return {static_cast<uint8_t>(kExtendedFallback[set][i]), static_cast<uint8_t>(0x12 + set),
                    static_cast<uint8_t>(0x20 + i)};
        }
    }
    return {};
}

TCea608Decoder::TRow& TCea608Decoder::WriteRow()
{
    if (m_mode == cmRollUp)
        return m_rollLine;
    return m_mode == cmPopOn ? m_hidden[m_row] : m_displayed[m_row];
}

void TCea608Decoder::Put(char16_t ch, uint32_t ms)
{
    TRow& row = WriteRow();
    if (m_mode == cmRollUp && row.empty() && ch != u' ') {
        // A new roll-up line ends the one before it.
        if (m_openRollCue >= 0)
            m_cues[static_cast<size_t>(m_openRollCue)].end = ms;
        m_openRollCue = -1;
        m_rollLineStart = ms;
    }
    if (m_mode == cmRollUp && row.empty() && ch == u' ')
        return;
    if (m_mode == cmPaintOn && !m_paintDirty) {
        m_paintDirty = true;
        m_paintStart = ms;
    }
    const size_t column = static_cast<size_t>(std::min(m_column, 31));
    if (row.size() <= column)
        row.resize(column + 1);
    TCell cell = m_style;
    cell.ch = ch;
    row[column] = cell;
    m_column = std::min(m_column + 1, 32);
}

void TCea608Decoder::Backspace()
{
    TRow& row = WriteRow();
    if (m_column > 0) {
        --m_column;
        if (static_cast<size_t>(m_column) < row.size())
            row[static_cast<size_t>(m_column)].ch = u' ';
    }
}

std::u16string TCea608Decoder::RowsText(const TRow* rows, int first, int last)
{
    std::u16string text;
    TTagState shown;
    for (int r = first; r <= last; ++r) {
        const TRow& row = rows[r];
        size_t begin = 0, end = row.size();
        while (begin < end && (row[begin].ch == u' ' || row[begin].ch == u'\u00A0'))
            ++begin;
        while (end > begin && (row[end - 1].ch == u' ' || row[end - 1].ch == u'\u00A0'))
            --end;
        if (begin == end)
            continue;
        if (!text.empty())
            text += u'\n';
        for (size_t i = begin; i < end; ++i) {
            const TCell& c = row[i];
            TTagState wanted;
            wanted.italic = c.italic;
            wanted.underline = c.underline;
            wanted.color = c.color;
            if (c.ch == u' ') {
                // Styling that starts at a space waits for the text after it.
                CloseUnwanted(text, shown, wanted);
            } else {
                SyncTags(text, shown, wanted);
            }
            text += c.ch;
        }
        // Rows are separate lines: styling closes at the end of each.
        SyncTags(text, shown, TTagState{});
    }
    SyncTags(text, shown, TTagState{});
    return text;
}

void TCea608Decoder::UpdateDisplay(uint32_t ms)
{
    std::u16string text = RowsText(m_displayed, 1, 15);
    if (text == m_shownText)
        return;
    if (!m_shownText.empty())
        m_cues.push_back(TCaptionCue{m_shownSince, ms, m_shownText}); // a copy holds no spare room
    m_shownText = std::move(text);
    m_shownSince = ms;
}

void TCea608Decoder::EndRollLine(uint32_t ms)
{
    const std::u16string text = RowsText(&m_rollLine, 0, 0);
    m_rollLine.clear();
    m_column = 0;
    if (text.empty())
        return;
    m_cues.push_back(TCaptionCue{m_rollLineStart, ms, text});
    m_openRollCue = static_cast<int>(m_cues.size() - 1);
}

void TCea608Decoder::Control(uint8_t base, uint8_t second, uint32_t ms)
{
    if (m_mode == cmPaintOn && m_paintDirty) {
        UpdateDisplay(m_paintStart);
        m_paintDirty = false;
    }
    if (second >= 0x40) {
        const int row = PacRow(base, second);
        if (row < 0)
            return;
        const uint8_t attr = second & 0x1F;
        m_style = TCell{};
        if (attr < 0x10) {
            ApplyAttribute(attr, m_style.italic, m_style.underline, m_style.color);
            m_column = 0;
        } else {
            m_style.underline = (attr & 1) != 0;
            m_column = ((attr - 0x10) >> 1) * 4;
        }
        if (m_mode != cmRollUp)
            m_row = row;
        return;
    }
    if (base == 0x11 && second >= 0x20 && second <= 0x2F) {
        ApplyAttribute(second & 0x0F, m_style.italic, m_style.underline, m_style.color);
        if (!WriteRow().empty())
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
    if (base == 0x17 && second >= 0x21 && second <= 0x23) {
        m_column = std::min(m_column + (second - 0x20), 31);
        return;
    }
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
        if (static_cast<size_t>(m_column) < row.size())
            row.resize(static_cast<size_t>(m_column));
        break;
    }
    case 0x25:
    case 0x26:
    case 0x27: // roll-up with 2, 3 or 4 rows
        if (m_mode != cmRollUp) {
            for (TRow& row : m_displayed)
                row.clear();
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
            if (m_openRollCue >= 0)
                m_cues[static_cast<size_t>(m_openRollCue)].end = ms;
            m_openRollCue = -1;
        }
        for (TRow& row : m_displayed)
            row.clear();
        UpdateDisplay(ms);
        break;
    case 0x2D: // carriage return
        if (m_mode == cmRollUp)
            EndRollLine(ms);
        else
            m_column = 0;
        break;
    case 0x2E: // erase non-displayed memory
        for (TRow& row : m_hidden)
            row.clear();
        break;
    case 0x2F: // end of caption: flip memories
        for (int r = 0; r < 16; ++r)
            std::swap(m_displayed[r], m_hidden[r]);
        if (m_mode == cmRollUp)
            EndRollLine(ms);
        m_mode = cmPopOn;
        UpdateDisplay(ms);
        break;
    default: break;
    }
}

void TCea608Decoder::Feed(uint8_t first, uint8_t second, uint32_t ms)
{
    first &= 0x7F;
    second &= 0x7F;
    if (first == 0 && second == 0)
        return;
    if (first >= 0x10 && first <= 0x1F) {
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
        m_otherChannel = channelTwo;
        if (!channelTwo)
            Control(static_cast<uint8_t>(first & 0x17), second, ms);
        return;
    }
    m_lastWasControl = false;
    if (first < 0x20 || m_otherChannel)
        return; // extended data services or another channel
    Put(BasicChar(first), ms);
    if (second >= 0x20)
        Put(BasicChar(second), ms);
}

std::vector<TCaptionCue> TCea608Decoder::Finish(uint32_t ms)
{
    if (m_mode == cmPaintOn && m_paintDirty)
        UpdateDisplay(m_paintStart);
    if (m_mode == cmRollUp)
        EndRollLine(ms);
    if (!m_shownText.empty()) {
        // Never erased: shown for the usual time, not just until the data stops.
        constexpr uint32_t kUnerasedMs = 3000;
        m_cues.push_back(TCaptionCue{m_shownSince, std::max(ms, m_shownSince + kUnerasedMs), m_shownText});
        m_shownText.clear();
    }
    std::vector<TCaptionCue> cues;
    cues.swap(m_cues);
    std::stable_sort(cues.begin(), cues.end(), [](const TCaptionCue& a, const TCaptionCue& b) { return a.start < b.start; });
    return cues;
}

} // namespace cc

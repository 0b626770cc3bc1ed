#pragma once
// CEA-608 line-21 captions as byte pairs: the character sets, control codes and a
// decoder of caption channel 1 (pop-on, roll-up and paint-on) into timed texts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cc {

struct TCaptionCue {
    uint32_t start = 0;
    uint32_t end = 0;
    std::u16string text; // lines split by '\n', styling as system tags
};

uint8_t Cea608Parity(uint8_t byte);
// Byte pairs (without parity) that show ch; empty when 608 has no such character.
// An accented capital from the extended sets comes with the basic character that
// older decoders show in its place.
std::vector<uint8_t> Cea608EncodeChar(char16_t ch);
// The same into code, without allocating: the number of bytes (0 when 608 has no such character).
size_t Cea608EncodeChar(char16_t ch, uint8_t (&code)[3]);

// The character a basic-set byte (0x20..0x7F) shows, and the one a special (0x11 0x30..0x3F) or
// extended (0x12/0x13 0x20..0x3F) pair shows; 0 for none. Parity bits are ignored.
char16_t Cea608BasicChar(uint8_t byte);
char16_t Cea608CodeChar(uint8_t first, uint8_t second);

// A caption found by the decoder: its text is a range of one store shared by all captions.
struct TCaptionRef {
    uint32_t start = 0;
    uint32_t end = 0;
    size_t offset = 0;
    size_t length = 0;
};

class TCea608Decoder {
public:
    // crlf: the captions' lines are split by CR LF (the engine's own line break) instead of LF.
    explicit TCea608Decoder(bool crlf = false) : m_crlf(crlf) {}

    // Feeds one byte pair (parity bits allowed) shown at the given time.
    void Feed(uint8_t first, uint8_t second, uint32_t ms)
    {
        FeedWith(first, second, [ms] { return ms; });
    }
    // The same with the time asked of msOf() only when the pair needs it. Inline: most pairs are
    // two characters loaded into the hidden memory.
    template <class TMsOf>
    void FeedWith(uint8_t first, uint8_t second, const TMsOf& msOf)
    {
        first &= 0x7F;
        second &= 0x7F;
        if (first < 0x20) {
            if (first != 0 || second != 0)
                FeedCode(first, second, msOf());
            return;
        }
        m_lastWasControl = false;
        if (m_otherChannel)
            return; // another channel's text
        if (m_mode == cmPopOn) {
            PutHidden(kBasicChars[first]);
            if (second >= 0x20)
                PutHidden(kBasicChars[second]);
            return;
        }
        const uint32_t ms = msOf();
        PutDirect(kBasicChars[first], ms);
        if (second >= 0x20)
            PutDirect(kBasicChars[second], ms);
    }
    // Room for the captions' texts (code units) and for their number, so that neither moves as it grows.
    void Reserve(size_t textUnits, size_t captions);
    // From now on each character of the captions' texts records the source given when its pair was
    // fed (kNoSource for tags and line breaks): what a save keeping the file needs to find them.
    void TrackSources() { m_tracking = true; }
    void SetSource(uint32_t source) { m_source = source; }
    static constexpr uint32_t kNoSource = 0xFFFFFFFF;
    // With TrackSources: one source per code unit of the texts Finish gave.
    std::vector<uint32_t> TakeSources() { return std::move(m_sources); }
    // With TrackSources: the sources of the characters sent past a row's last column, in order.
    std::vector<uint32_t> TakePastEdge() { return std::move(m_pastEdge); }
    // Ends open captions at the given time and returns all captions found.
    std::vector<TCaptionCue> Finish(uint32_t ms);
    // The same captions as ranges of `texts`: no string per caption.
    void Finish(uint32_t ms, std::vector<TCaptionRef>& cues, std::u16string& texts);

private:
    // A cell's styling is the 608 attribute code 0..15 (colour or italics, underline bit): the
    // memories are fixed arrays of cells, never allocated while decoding.
    struct TCell {
        char16_t ch;
        uint8_t attr;
        uint32_t source = kNoSource;
    };
    // The screen's columns, and the cells a row has room for: a row a file sends wider than the
    // screen is read whole.
    static constexpr int kColumns = 32, kRowCells = 64;
    struct TRow {
        TCell cells[kRowCells];
        uint8_t size = 0;
    };
    enum TMode { cmPopOn, cmRollUp, cmPaintOn };

    static const std::array<char16_t, 128> kBasicChars;
    friend char16_t Cea608BasicChar(uint8_t byte);

    void FeedCode(uint8_t first, uint8_t second, uint32_t ms);
    void Control(uint8_t base, uint8_t second, uint32_t ms);
    void Put(char16_t ch, uint32_t ms)
    {
        if (m_mode == cmPopOn)
            PutHidden(ch);
        else
            PutDirect(ch, ms);
    }
    // Put in pop-on mode: into the hidden memory, nothing shown yet.
    void PutHidden(char16_t ch)
    {
        TRow& row = Hidden()[m_row];
        const int column = CellFor(row);
        if (row.size == column) {
            row.cells[row.size++] = TCell{ch, m_style, m_source};
        } else {
            while (row.size < column)
                row.cells[row.size++] = TCell{u' ', 0};
            row.cells[column] = TCell{ch, m_style, m_source};
            row.size = static_cast<uint8_t>(std::max<int>(row.size, column + 1));
        }
        m_column = std::min(m_column + 1, kRowCells);
    }
    // The cell the next character goes to. A decoder shows what comes past the last column in that
    // column; here it goes on past it, but for the first character there over a blank that a
    // mid-row code left in the last column, which a decoder shows the same.
    int CellFor(const TRow& row)
    {
        if (m_column >= kColumns) {
            if (m_tracking)
                m_pastEdge.push_back(m_source);
            if (m_column == kColumns && row.size == kColumns && row.cells[kColumns - 1].ch == u' ')
                m_column = kColumns - 1;
        }
        return std::min(m_column, kRowCells - 1);
    }
    // Put in roll-up and paint-on modes, where the text goes on screen at once.
    void PutDirect(char16_t ch, uint32_t ms);
    void Backspace();
    TRow& WriteRow();
    TRow* Displayed() { return m_memories[m_displayedMemory]; }
    TRow* Hidden() { return m_memories[1 - m_displayedMemory]; }
    // The rows' text with styling as system tags, into out (emptied first), and when sources is
    // given each unit's source.
    static void RowsText(const TRow* rows, int first, int last, std::u16string& out, std::vector<uint32_t>* sources);
    void UpdateDisplay(uint32_t ms);
    void EndRollLine(uint32_t ms);
    void AddCue(uint32_t start, uint32_t end, const std::u16string& text, const std::vector<uint32_t>& sources);

    // Displayed and non-displayed memory; the end-of-caption code swaps which is which.
    TRow m_memories[2][16];
    int m_displayedMemory = 0;
    TRow m_rollLine;
    TMode m_mode = cmPopOn;
    int m_row = 15;
    int m_column = 0;
    uint8_t m_style = 0;
    bool m_otherChannel = false;
    uint8_t m_lastFirst = 0, m_lastSecond = 0;
    bool m_lastWasControl = false;
    // The caption on screen (pop-on and paint-on) and the last roll-up line waiting for its end.
    std::u16string m_shownText;
    std::u16string m_scratch;
    uint32_t m_shownSince = 0;
    bool m_paintDirty = false;
    uint32_t m_paintStart = 0;
    uint32_t m_rollLineStart = 0;
    int64_t m_openRollCue = -1;
    std::vector<TCaptionRef> m_cues;
    std::u16string m_texts;
    bool m_crlf = false;
    bool m_tracking = false;
    uint32_t m_source = kNoSource;
    std::vector<uint32_t> m_sources, m_shownSources, m_scratchSources, m_pastEdge;
};

} // namespace cc

#pragma once
// CEA-608 line-21 captions as byte pairs: the character sets, control codes and a
// decoder of caption channel 1 (pop-on, roll-up and paint-on) into timed texts.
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

class TCea608Decoder {
public:
    // Feeds one byte pair (parity bits allowed) shown at the given time.
    void Feed(uint8_t first, uint8_t second, uint32_t ms);
    // Ends open captions at the given time and returns all captions found.
    std::vector<TCaptionCue> Finish(uint32_t ms);

private:
    struct TCell {
        char16_t ch = u' ';
        bool italic = false;
        bool underline = false;
        int64_t color = -1;
    };
    using TRow = std::vector<TCell>;
    enum TMode { cmPopOn, cmRollUp, cmPaintOn };

    void Control(uint8_t base, uint8_t second, uint32_t ms);
    void Put(char16_t ch, uint32_t ms);
    void Backspace();
    TRow& WriteRow();
    static std::u16string RowsText(const TRow* rows, int first, int last);
    void UpdateDisplay(uint32_t ms);
    void EndRollLine(uint32_t ms);

    TRow m_displayed[16];
    TRow m_hidden[16];
    TRow m_rollLine;
    TMode m_mode = cmPopOn;
    int m_row = 15;
    int m_column = 0;
    TCell m_style;
    bool m_otherChannel = false;
    uint8_t m_lastFirst = 0, m_lastSecond = 0;
    bool m_lastWasControl = false;
    // The caption on screen (pop-on and paint-on) and the last roll-up line waiting for its end.
    std::u16string m_shownText;
    uint32_t m_shownSince = 0;
    bool m_paintDirty = false;
    uint32_t m_paintStart = 0;
    uint32_t m_rollLineStart = 0;
    int m_openRollCue = -1;
    std::vector<TCaptionCue> m_cues;
};

} // namespace cc

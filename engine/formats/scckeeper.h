#pragma once
// The word-level edits of a Scenarist SCC save that keeps the loaded file: a caption's text, times,
// deletion or addition each change the file's code words where they stand, and the result is checked
// by reading it back.
#include "sccwords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cc::scckeep {

using namespace sccwords;

// A caption of the loaded file and what the save is to make of it.
struct TCaption {
    uint32_t start = 0, end = 0;     // word places (end: none when past the last word)
    uint32_t startMs = 0, endMs = 0; // as read
    bool popOn = false, endless = false;
    bool added = false;              // made by the user: no words of the file
    bool clipped = false;            // an added one that the next caption of the file ends
    bool carried = false;            // moved later with the one before showing on until it comes
    size_t pushedBy = SIZE_MAX;      // unedited, its first word carried later with that caption's words
    int64_t pushedTo = 0;            // to this frame
    int64_t askedStart = 0, askedEnd = 0; // an added one's frames as the user gave them
    std::u16string_view text;        // as read, with its sources
    const uint32_t* sources = nullptr;
    // The save: gone, or its times and text.
    bool kept = false;
    int64_t newStart = 0, newEnd = 0; // frames; -1 when unchanged
    std::u16string newText;           // empty when unchanged
    std::u16string shown;             // what the new text reads back as
    uint32_t wideRows = 0;            // the rows (a bit each) the file sends past the last column
    bool asTyped = false;             // changed in such a row where it stands: it reads back as typed
};

struct TExpected {
    uint32_t start, end;
    std::u16string text;
    bool endless;
};

class TKeeper {
public:
    TKeeper(const TSccFile& file, std::vector<TCaption>& captions) : m_file(file), m_captions(captions)
    {
        m_seq = file.words;
        m_lineCount = uint32_t(file.lines.size());
    }
    std::vector<TWord>& Seq() { return m_seq; }
    bool TextInPlace(size_t c, bool keepAfter, bool cleared = false);
    bool TextAnew(size_t c);
    bool Times(size_t c, bool wholeLine, bool carried = false);
    bool StartOnScreen(size_t c, bool wholeLine, bool carried);
    bool Delete(size_t c, bool reload = false);
    bool Add(size_t c, bool sameMode, bool clearsHidden = false);
    bool DeleteUnderNext(size_t c);
    bool AddBeforePainted(size_t c);
    bool Render(std::string& out) const;
    bool Verify(const std::string& bytes, const std::vector<TExpected>& expected) const;

private:
    size_t Find(uint32_t source) const
    {
        for (size_t i = 0; i < m_seq.size(); ++i)
            if (m_seq[i].source == source)
                return i;
        return m_seq.size();
    }
    // The words of a pop-on caption's load, as places of the file, and whether writing them anew can
    // leave the rest alone.
    bool LoadOf(const TCaption& caption, std::vector<uint32_t>& load) const;
    TWord Made(uint16_t value, int64_t frame, uint32_t line) const { return TWord{value, frame, line, kMade}; }
    // The resume of direct captioning (sent once or twice) right before the file's word `first`, with
    // every word from it to `last` still on its frame (and line, with sameLine); SIZE_MAX otherwise.
    size_t ResumeKept(uint32_t first, uint32_t last, bool sameLine) const
    {
        uint32_t resume = first;
        while (resume > 0 && m_file.words[resume - 1].value == 0x1429 && first - resume < 2)
            --resume;
        if (resume == first)
            return SIZE_MAX;
        for (uint32_t w = resume; w <= last; ++w) {
            const size_t at = Find(w);
            if (at >= m_seq.size() || m_seq[at].frame != m_file.words[w].frame || (sameLine && m_seq[at].line != m_file.words[w].line))
                return SIZE_MAX;
        }
        return resume;
    }
    // Moves the words (positions in m_seq, in order) to frames from `frame` on, in a line of their
    // own unless they make up a whole line; they go where their frames put them in the sequence.
    void Move(std::vector<size_t> positions, int64_t frame);

    const TSccFile& m_file;
    std::vector<TCaption>& m_captions;
    std::vector<TWord> m_seq;
    uint32_t m_lineCount;
};

// Words that paint on the screen without changing mode or memory: row addresses, text, style and tab
// codes, padding.
bool Paints(uint16_t v);
// The last word that put a character of the caption's text.
uint32_t LastShown(const TCaption& caption);

} // namespace cc::scckeep

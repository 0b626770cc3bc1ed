// The keeper's mechanics and text edits: moving words, a caption's text rewritten in place or
// loaded anew, the words rendered as a file and read back.
#include "scc.h"
#include "scckeeper.h"

#include <algorithm>
#include <span>

#include "formatglue.h"
#include "nearestchar.h"
#include "splice.h"
#include "tagwalk.h"

namespace cc::scckeep {

// Words that paint on the screen without changing mode or memory: row addresses, text, style and tab
// codes, padding.
bool Paints(uint16_t v)
{
    return v == 0 || IsTextWord(v) || IsMidRowCode(v) || (v >= 0x1721 && v <= 0x1723) || (High(v) >= 0x10 && High(v) <= 0x17 && Low(v) >= 0x40);
}

// The last word that put a character of the caption's text.
uint32_t LastShown(const TCaption& caption)
{
    uint32_t last = caption.start;
    for (size_t i = 0; i < caption.text.size(); ++i)
        if (caption.sources[i] != TCea608Decoder::kNoSource)
            last = std::max(last, caption.sources[i]);
    return last;
}

bool TKeeper::LoadOf(const TCaption& caption, std::vector<uint32_t>& load) const
{
    load.clear();
    for (uint32_t w = caption.start; w-- > 0;) {
        const uint16_t value = m_file.words[w].value;
        if (value == kEndOfCaption || EndsLoad(value)) {
            // Another channel's command among the load: its words are not this caption's alone.
            if ((High(value) & 0x08) || High(value) == 0x15 || High(value) == 0x1D)
                return false;
            break;
        }
        if (IsLoadWord(value))
            load.push_back(w);
    }
    std::reverse(load.begin(), load.end());
    return !load.empty();
}

void TKeeper::Move(std::vector<size_t> positions, int64_t frame)
{
    std::vector<TWord> moved;
    for (const size_t p : positions)
        moved.push_back(m_seq[p]);
    const uint32_t line = moved.front().line;
    size_t onLine = 0;
    for (const TWord& w : m_seq)
        onLine += w.line == line ? 1 : 0;
    const uint32_t target = onLine == moved.size() ? line : m_lineCount++;
    for (auto p = positions.rbegin(); p != positions.rend(); ++p)
        m_seq.erase(m_seq.begin() + long(*p));
    for (TWord& w : moved) {
        w.frame = frame++;
        w.line = target;
    }
    size_t at = 0;
    while (at < m_seq.size() && m_seq[at].frame < moved.front().frame)
        ++at;
    m_seq.insert(m_seq.begin() + long(at), moved.begin(), moved.end());
}

// The edited stretch of a caption's text rewritten in the words of text that hold it, on their line:
// the words after them keep their frames (keepAfter), or the words before them do. cleared: characters
// typed at a painted row's end go into the blank words after its text and are taken back by
// backspaces right after them, so the captions painted on after this one show the row as it was.
bool TKeeper::TextInPlace(size_t c, bool keepAfter, bool cleared)
{
    const TCaption& caption = m_captions[c];
    const std::u16string_view was = caption.text;
    const std::u16string_view now = caption.newText;
    auto [head, tail] = CommonEnds(was, now);
    size_t wasEnd = was.size() - tail;
    const size_t nowEnd = now.size() - tail;
    const auto plain = [](std::u16string_view s) {
        return std::none_of(s.begin(), s.end(), [](char16_t ch) { return ch == u'\r' || ch == u'\n' || ch == u'{' || ch == u'}'; });
    };
    if (!plain(was.substr(head, wasEnd - head)) || !plain(now.substr(head, nowEnd - head)))
        return false;
    const uint32_t* sources = caption.sources;
    const auto real = [&](size_t i) { return i < was.size() && sources[i] != TCea608Decoder::kNoSource && was[i] != u'\r' && was[i] != u'\n'; };
    if (!caption.popOn && !cleared && wasEnd == head && head > 0 && real(head - 1) && sources[head - 1] < caption.start) {
        // Typed after characters of its row that a caption before painted: this caption's own last
        // characters there end its run, which sends those characters again before the typed ones
        // (where the decoder's cursor stands), so the captions before keep what they show.
        size_t own = head;
        while (own > 0 && real(own - 1) && sources[own - 1] < caption.start)
            --own;
        if (own > 0 && real(own - 1) && plain(now.substr(own, nowEnd - own)))
            head = wasEnd = own;
    }
    size_t anchor;
    if (wasEnd > head)
        anchor = head;
    else if (head > 0 && real(head - 1))
        anchor = head - 1;
    else if (real(head))
        anchor = head;
    else
        return false;
    for (size_t i = head; i < wasEnd; ++i)
        if (!real(i))
            return false;
    // A row the file sends wider than the screen keeps its layout, which a fresh load would wrap.
    const size_t row = size_t(std::count(was.begin(), was.begin() + long(anchor), u'\n'));
    m_captions[c].asTyped = row < 32 && (caption.wideRows >> row & 1) != 0;
    // The run of text words around the anchor's word, on its line.
    const uint32_t anchorWord = sources[anchor];
    const uint32_t line = m_file.words[anchorWord].line;
    uint32_t first = anchorWord, last = anchorWord;
    while (first > m_file.lines[line].firstWord && IsTextWord(m_file.words[first - 1].value))
        --first;
    while (last + 1 < m_file.lines[line].firstWord + m_file.lines[line].wordCount && IsTextWord(m_file.words[last + 1].value))
        ++last;
    const std::u16string chars = RunChars(std::span<const TWord>(m_file.words).subspan(first, last - first + 1));
    // The run's units in the text: contiguous, the run's characters but blanks trimmed at a row's ends.
    size_t from = was.size(), to = 0;
    for (size_t i = 0; i < was.size(); ++i)
        if (sources[i] >= first && sources[i] <= last && sources[i] != TCea608Decoder::kNoSource) {
            from = std::min(from, i);
            to = i + 1;
        }
    if (from >= to || head < from || wasEnd > to)
        return false;
    const std::u16string_view shown = was.substr(from, to - from);
    const size_t at = chars.find(shown);
    const auto blank = [](std::u16string_view s) {
        return std::all_of(s.begin(), s.end(), [](char16_t ch) { return ch == u' ' || ch == u'\u00A0'; });
    };
    if (at == std::u16string::npos || !blank(std::u16string_view(chars).substr(0, at)) ||
        !blank(std::u16string_view(chars).substr(at + shown.size())))
        return false;
    std::u16string put(now.substr(head, nowEnd - head));
    const auto writable = [](char16_t ch) {
        uint8_t code[3];
        return Cea608EncodeChar(ch, code) != 0;
    };
    put = WithNearestChars(put, writable);
    const std::u16string edited = chars.substr(0, at + head - from) + put + chars.substr(at + wasEnd - from);
    if ((cleared ? at + head - from + put.size() : edited.size()) > 32)
        return false; // past a row's end
    std::vector<uint16_t> words;
    if (cleared) {
        // The row's text ends before the typed characters; the run's words after its last character
        // put blanks alone.
        if (caption.popOn || wasEnd != head || put.empty() || head == 0 || !real(head - 1))
            return false;
        const size_t rowEnd = std::min(was.find(u'\r', head), was.size());
        for (size_t i = head; i < rowEnd;) {
            // Only closing tags may stand between the typed characters and the row's end.
            if (was[i] != u'{')
                return false;
            const size_t close = was.find(u'}', i);
            if (close == std::u16string_view::npos || close >= rowEnd)
                return false;
            i = close + 1;
        }
        const uint32_t lastWord = sources[head - 1];
        if (lastWord < first || lastWord > last)
            return false;
        for (uint32_t w = lastWord + 1; w <= last; ++w) {
            const uint16_t value = m_file.words[w].value;
            if (High(value) != 0x20 || (Low(value) != 0x20 && Low(value) != 0))
                return false;
        }
        for (uint32_t w = first; w <= lastWord; ++w)
            words.push_back(m_file.words[w].value);
        uint8_t code[3];
        for (const char16_t ch : put)
            if (Cea608EncodeChar(ch, code) != 1)
                return false;
        // The last word's blank or padding byte, where its first byte holds the row's last character.
        size_t rest = 0;
        const bool lastInHigh = High(words.back()) >= 0x20 && Cea608BasicChar(High(words.back())) == was[head - 1];
        if (lastInHigh && (Low(words.back()) == 0 || Low(words.back()) == 0x20)) {
            Cea608EncodeChar(put[0], code);
            words.back() = uint16_t((words.back() & 0xFF00) | code[0]);
            rest = 1;
        }
        const std::vector<uint16_t> more = CharWords(std::u16string_view(put).substr(rest), false);
        words.insert(words.end(), more.begin(), more.end());
        // One backspace a character; a backspace sent twice in a row counts once.
        for (size_t k = 0; k < put.size(); ++k) {
            if (k > 0 && !m_file.doubledControls)
                words.push_back(0x1421);
            words.insert(words.end(), m_file.doubledControls ? 2 : 1, uint16_t(0x1421));
        }
        // Blanks written after the backspaces would paint the row again: padding keeps their frames.
        while (words.size() < last - first + 1)
            words.push_back(0);
    } else if (wasEnd == head && at + head - from == chars.size() && !put.empty()) {
        // Typed at the run's end: its words stay as the file sends them (special and extended
        // characters with their own codes), the typed ones after them, the first in the last
        // word's padding byte where it has one.
        for (uint32_t w = first; w <= last; ++w)
            words.push_back(m_file.words[w].value);
        uint8_t code[3];
        size_t rest = 0;
        if (High(words.back()) >= 0x20 && Low(words.back()) == 0 && Cea608EncodeChar(put[0], code) == 1) {
            words.back() = uint16_t(words.back() | code[0]);
            rest = 1;
        }
        const std::vector<uint16_t> more = CharWords(std::u16string_view(put).substr(rest), m_file.doubledChars);
        // Sent once, a special character after the same one goes with a copy between for decoders to drop.
        if (!m_file.doubledChars && !more.empty() && more.front() == words.back() && IsCharCode(more.front()))
            words.push_back(more.front());
        words.insert(words.end(), more.begin(), more.end());
    } else {
        words = CharWords(edited, m_file.doubledChars);
    }
    // The words that change, between those that stay.
    const size_t oldCount = last - first + 1;
    size_t keepHead = 0;
    while (keepHead < oldCount && keepHead < words.size() && m_file.words[first + keepHead].value == words[keepHead])
        ++keepHead;
    size_t keepTail = 0;
    while (keepTail < oldCount - keepHead && keepTail < words.size() - keepHead &&
           m_file.words[last - keepTail].value == words[words.size() - 1 - keepTail])
        ++keepTail;
    if (keepHead + keepTail == oldCount && keepHead + keepTail == words.size())
        return true;
    // The run's words where they stand now, one after another.
    const size_t runAt = Find(first);
    for (size_t k = 0; k < oldCount; ++k)
        if (runAt + k >= m_seq.size() || m_seq[runAt + k].source != first + k)
            return false;
    const size_t where = runAt + keepHead;
    const size_t removed = oldCount - keepHead - keepTail;
    const int64_t frame = removed || where == 0 ? m_seq[where].frame : m_seq[where - 1].frame + 1;
    std::vector<TWord> made;
    for (size_t k = keepHead; k < words.size() - keepTail; ++k)
        made.push_back(Made(words[k], frame + int64_t(k - keepHead), line));
    const long delta = long(made.size()) - long(removed);
    m_seq.erase(m_seq.begin() + long(where), m_seq.begin() + long(where + removed));
    m_seq.insert(m_seq.begin() + long(where), made.begin(), made.end());
    // The words on the line that make room.
    const auto sameLine = [&](size_t i) { return i < m_seq.size() && m_seq[i].line == line; };
    if (keepAfter) {
        // Back from the end of the change to the line's start, or to a word that times something.
        size_t i = where + made.size();
        while (i-- > 0 && sameLine(i)) {
            if (i < where && EndsLoad(m_seq[i].value))
                break;
            m_seq[i].frame -= delta;
        }
    } else {
        for (size_t i = where + made.size(); sameLine(i); ++i)
            m_seq[i].frame += delta;
    }
    return true;
}

bool TKeeper::TextAnew(size_t c)
{
    TCaption& caption = m_captions[c];
    std::vector<uint32_t> load;
    if (!caption.popOn || !LoadOf(caption, load))
        return false;
    std::vector<uint16_t> words;
    SccLoadWords(caption.newText, words, m_file.doubledControls);
    // The new load goes where the old one started, ending right before the word that followed it.
    size_t at = m_seq.size();
    uint32_t line = 0;
    for (auto w = load.rbegin(); w != load.rend(); ++w) {
        const size_t p = Find(*w);
        if (p < m_seq.size()) {
            at = p;
            line = m_seq[p].line;
            m_seq.erase(m_seq.begin() + long(p));
        }
    }
    if (at >= m_seq.size())
        return false;
    std::vector<TWord> made;
    for (size_t k = 0; k < words.size(); ++k)
        made.push_back(Made(words[k], m_seq[at].frame - int64_t(words.size() - k), line));
    m_seq.insert(m_seq.begin() + long(at), made.begin(), made.end());
    return true;
}

bool TKeeper::Render(std::string& out) const
{
    const std::string_view bytes = m_file.bytes;
    out.assign(bytes.substr(0, m_file.prefixEnd));
    std::string_view usualTail = bytes.substr(m_file.lines[0].end, m_file.lines[0].tailEnd - m_file.lines[0].end);
    if (usualTail.empty())
        usualTail = "\r\n\r\n";
    // Frames only go forward where the save changed something.
    std::vector<bool> changed(m_seq.size());
    for (size_t i = 0; i < m_seq.size(); ++i) {
        const TWord& w = m_seq[i];
        changed[i] = w.source == kMade || w.frame != m_file.words[w.source].frame || w.line != m_file.words[w.source].line;
    }
    for (size_t i = 0; i + 1 < m_seq.size(); ++i)
        if ((changed[i] || changed[i + 1]) && m_seq[i].frame >= m_seq[i + 1].frame)
            return false;
    // The last piece of each line takes the line's own ending.
    std::vector<size_t> lastPiece(m_lineCount, SIZE_MAX);
    for (size_t i = 0; i < m_seq.size(); ++i)
        lastPiece[m_seq[i].line] = i;
    static constexpr char kHex[2][17] = {"0123456789abcdef", "0123456789ABCDEF"};
    std::vector<bool> written(m_file.lines.size());
    size_t i = 0;
    while (i < m_seq.size()) {
        size_t j = i + 1;
        while (j < m_seq.size() && m_seq[j].line == m_seq[i].line && m_seq[j].frame == m_seq[j - 1].frame + 1)
            ++j;
        const uint32_t lineIndex = m_seq[i].line;
        const TLine* line = lineIndex < m_file.lines.size() ? &m_file.lines[lineIndex] : nullptr;
        bool asRead = line && j - i == line->wordCount;
        for (size_t k = i; k < j && asRead; ++k)
            asRead = m_seq[k].source == line->firstWord + (k - i) && !changed[k];
        if (asRead) {
            out.append(bytes.substr(line->begin, line->end - line->begin));
        } else {
            // A line like the one it comes from, or like the file's first.
            const TLine& look = line ? *line : m_file.lines.front();
            out += SccTimeCode(m_seq[i].frame, look.drop);
            out.append(bytes.substr(look.codeEnd, look.wordsBegin - look.codeEnd));
            for (size_t k = i; k < j; ++k) {
                if (k > i)
                    out += ' ';
                const TWord& w = m_seq[k];
                if (w.source != kMade) {
                    const auto [at, length] = m_file.wordText[w.source];
                    out.append(bytes.substr(at, length));
                    continue;
                }
                for (const uint8_t byte : {High(w.value), Low(w.value)}) {
                    const uint8_t b = m_file.parity ? Cea608Parity(byte) : byte;
                    out += kHex[m_file.upper][b >> 4];
                    out += kHex[m_file.upper][b & 15];
                }
            }
        }
        const bool ownEnd = line && lastPiece[lineIndex] == j - 1;
        out.append(ownEnd ? bytes.substr(line->end, line->tailEnd - line->end) : usualTail);
        if (line)
            written[lineIndex] = true;
        i = j;
    }
    // What followed a line whose words all went, but blank lines, stays.
    for (size_t l = 0; l < m_file.lines.size(); ++l) {
        const std::string_view after = bytes.substr(m_file.lines[l].end, m_file.lines[l].tailEnd - m_file.lines[l].end);
        if (!written[l] && after.find_first_not_of("\r\n") != std::string_view::npos)
            return false;
    }
    return true;
}

bool TKeeper::Verify(const std::string& bytes, const std::vector<TExpected>& expected) const
{
    TDecoded read;
    if (!DecodeTimes(bytes, read) || read.cues.size() != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TExpected& e = expected[i];
        if (read.cues[i].start != e.start || (!e.endless && read.cues[i].end != e.end) || read.Text(i) != e.text)
            return false;
    }
    return true;
}

} // namespace cc::scckeep

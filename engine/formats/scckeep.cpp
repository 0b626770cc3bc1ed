// A Scenarist SCC save into the loaded file: the captions the user left alone keep their code words
// and time codes; an edited caption's words change where they stand, and only what must move does.
#include "scc.h"
#include "sccwords.h"

#include <algorithm>
#include <span>

#include "formatglue.h"
#include "nearestchar.h"
#include "splice.h"
#include "tagwalk.h"

namespace cc {

namespace {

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

// Characters typed after the styling that closes a caption go inside it: after it they would take a
// mid-row code, which a decoder shows as a space.
std::u16string TypedInsideClosingTags(std::u16string_view was, std::u16string now)
{
    if (now.size() <= was.size() || now.compare(0, was.size(), was) != 0)
        return now;
    const std::u16string_view typed = std::u16string_view(now).substr(was.size());
    if (typed.find_first_of(u"{}\r\n") != std::u16string_view::npos)
        return now;
    size_t tags = was.size();
    while (tags > 0 && was[tags - 1] == u'}') {
        const size_t open = was.rfind(u'{', tags - 1);
        if (open == std::u16string_view::npos || was.substr(open, 2) != u"{/")
            break;
        tags = open;
    }
    if (tags == was.size() || tags == 0 || was[tags - 1] == u'}' || was[tags - 1] == u'\n')
        return now;
    std::u16string moved(was.substr(0, tags));
    moved += typed;
    moved += was.substr(tags);
    return moved;
}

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

// A retimed pop-on caption: its flip moves, with its line where the line is the caption's own (its
// load, padding and erase before the flip, and what follows it on the line) when wholeLine, else
// with the load words right before it.
bool TKeeper::Times(size_t c, bool wholeLine, bool carried)
{
    TCaption& caption = m_captions[c];
    // Moved whole, its erase on the flip's line after it: the line takes the erase along.
    bool endOnLine = false;
    if (wholeLine && caption.popOn && !caption.endless && caption.newStart >= 0 && caption.newEnd >= 0) {
        const size_t flip = Find(caption.start), erase = Find(caption.end);
        endOnLine = flip < erase && erase < m_seq.size() && m_seq[erase].value == kEraseDisplayed && m_seq[erase].frame - m_seq[flip].frame == caption.newEnd - caption.newStart;
        for (size_t i = flip + 1; endOnLine && i <= erase; ++i)
            endOnLine = m_seq[i].line == m_seq[flip].line && m_seq[i].frame == m_seq[i - 1].frame + 1;
    }
    // The end first: an erase of its own is moved, or one is added where the caption had none.
    if (caption.newEnd >= 0 && !endOnLine) {
        const size_t at = caption.endless ? m_seq.size() : Find(caption.end);
        if (at < m_seq.size() && m_seq[at].value == kEraseDisplayed) {
            std::vector<size_t> erase{at};
            if (at + 1 < m_seq.size() && m_seq[at + 1].value == kEraseDisplayed && m_seq[at + 1].line == m_seq[at].line)
                erase.push_back(at + 1);
            Move(erase, caption.newEnd);
        } else {
            const TWord added = Made(kEraseDisplayed, caption.newEnd, m_lineCount++);
            size_t p = 0;
            while (p < m_seq.size() && m_seq[p].frame < added.frame)
                ++p;
            TWord again = added;
            ++again.frame;
            m_seq.insert(m_seq.begin() + long(p), {added, again});
        }
    }
    if (caption.newStart >= 0 && !caption.popOn)
        return StartOnScreen(c, wholeLine, carried);
    if (caption.newStart >= 0) {
        const size_t at = Find(caption.start);
        if (at >= m_seq.size())
            return false;
        // The flip, with the load words right before it on its line.
        std::vector<uint32_t> load;
        LoadOf(caption, load);
        const uint32_t line = m_seq[at].line;
        size_t from = at;
        while (from > 0 && m_seq[from - 1].line == line && m_seq[from - 1].frame + 1 == m_seq[from].frame &&
               (m_seq[from - 1].source == kMade || std::binary_search(load.begin(), load.end(), m_seq[from - 1].source)))
            --from;
        size_t to = at + 1;
        if (to < m_seq.size() && m_seq[to].value == kEndOfCaption && m_seq[to].line == line)
            ++to;
        if (wholeLine) {
            while (from > 0 && m_seq[from - 1].line == line && m_seq[from - 1].frame + 1 == m_seq[from].frame &&
                   (m_seq[from - 1].value == 0 || m_seq[from - 1].value == kEraseDisplayed || IsLoadWord(m_seq[from - 1].value)))
                --from;
            // The words after the flip go with it: an erase of the memory it hid, coming before the
            // flip, would empty the caption.
            while (to < m_seq.size() && m_seq[to].line == line && m_seq[to].frame == m_seq[to - 1].frame + 1)
                ++to;
            if ((from > 0 && m_seq[from - 1].line == line) || (to < m_seq.size() && m_seq[to].line == line))
                return false;
        }
        std::vector<size_t> group;
        for (size_t i = from; i < to; ++i)
            group.push_back(i);
        Move(group, caption.newStart - int64_t(at - from));
    }
    return true;
}

// A retimed roll-up or paint-on caption, which starts with its first character: the line moves where
// it is the caption's own (wholeLine), else the words from that character on move to a line of their
// own. Where the caption before ended as this one came, an erase there keeps its end; where this one
// is painted over the rows of that one (carried), which an erase would take, that one shows on until
// this one comes.
bool TKeeper::StartOnScreen(size_t c, bool wholeLine, bool carried)
{
    TCaption& caption = m_captions[c];
    const size_t at = Find(caption.start);
    if (at >= m_seq.size() || !(IsTextWord(m_seq[at].value) || IsMidRowCode(m_seq[at].value)))
        return false;
    const int64_t oldFrame = m_seq[at].frame;
    const TCaption* shownBefore = nullptr;
    for (const TCaption& other : m_captions)
        if (&other != &caption && !other.added && !other.endless && other.end == caption.start)
            shownBefore = &other;
    const bool endsBefore = shownBefore != nullptr;
    if (carried) {
        // Its rows all rows of this caption or their starts (in screen order, so not only its first
        // ones: this one may be painted on a row above them), in paint-on, whose screen keeps what it
        // shows.
        const auto rows = [](std::u16string_view text) {
            std::vector<std::u16string_view> out;
            for (size_t from = 0;;) {
                const size_t at = text.find(u"\r\n", from);
                out.push_back(text.substr(from, at == std::u16string_view::npos ? at : at - from));
                if (at == std::u16string_view::npos)
                    return out;
                from = at + 2;
            }
        };
        const auto rowsKept = [&](std::u16string_view was, std::u16string_view now) {
            const std::vector<std::u16string_view> kept = rows(was), all = rows(now);
            size_t j = 0;
            for (const std::u16string_view row : kept) {
                while (j < all.size() && all[j].substr(0, row.size()) != row)
                    ++j;
                if (j++ == all.size())
                    return false;
            }
            return true;
        };
        if (!shownBefore || wholeLine || caption.popOn || shownBefore->popOn || !rowsKept(shownBefore->text, caption.text))
            return false;
        const auto paintOn = [&](const TCaption& shown) {
            for (uint32_t w = shown.start; w-- > 0;) {
                const uint16_t v = m_file.words[w].value;
                if (v == 0x1429)
                    return true;
                if (v == 0x1420 || (v >= 0x1425 && v <= 0x1427) || v == kEndOfCaption)
                    return false;
            }
            return false;
        };
        if (!paintOn(caption))
            return false;
        caption.carried = true;
    }
    const uint32_t line = m_seq[at].line;
    size_t from = at, to = at + 1;
    while (to < m_seq.size() && m_seq[to].line == line && m_seq[to].frame == m_seq[to - 1].frame + 1)
        ++to;
    if (wholeLine) {
        if (endsBefore)
            return false;
        while (from > 0 && m_seq[from - 1].line == line && m_seq[from - 1].frame + 1 == m_seq[from].frame)
            --from;
    }
    std::vector<size_t> group;
    for (size_t i = from; i < to; ++i)
        group.push_back(i);
    // The words after it on the line go along, with the start of a caption among them: SCC sends a
    // word a frame, and a caption that came right after this one's words comes as late as they do.
    std::vector<uint32_t> carriedWords;
    for (const size_t i : group)
        carriedWords.push_back(m_seq[i].source);
    Move(group, caption.newStart - int64_t(at - from));
    for (TCaption& other : m_captions) {
        const auto in = std::find(carriedWords.begin(), carriedWords.end(), other.start);
        if (&other != &caption && !other.added && other.newStart < 0 && in != carriedWords.end() && *in != kMade) {
            other.pushedBy = size_t(&caption - m_captions.data());
            other.pushedTo = caption.newStart - int64_t(at - from) + (in - carriedWords.begin());
        }
    }
    if (endsBefore && !carried) {
        const size_t times = m_file.doubledControls ? 2 : 1;
        size_t p = 0;
        while (p < m_seq.size() && m_seq[p].frame < oldFrame)
            ++p;
        for (size_t k = 0; k < times; ++k)
            m_seq.insert(m_seq.begin() + long(p + k), Made(kEraseDisplayed, oldFrame + int64_t(k), line));
    }
    return true;
}

bool TKeeper::Delete(size_t c, bool reload)
{
    const TCaption& caption = m_captions[c];
    if (!caption.popOn && reload)
        return DeleteUnderNext(c);
    if (!caption.popOn) {
        // Roll-up or paint-on: its characters go, from the one that started it to its last one shown
        // (those written over between them too), and an erase on the first one's frame ends the
        // caption before it when it ended.
        std::vector<uint32_t> words;
        uint32_t lastShown = caption.start;
        for (size_t i = 0; i < caption.text.size(); ++i)
            if (caption.sources[i] != TCea608Decoder::kNoSource)
                lastShown = std::max(lastShown, caption.sources[i]);
        // A mid-row code puts a blank in the row: a caption may start with it.
        for (uint32_t w = caption.start; w <= lastShown; ++w)
            if (IsTextWord(m_file.words[w].value) || m_file.words[w].value == 0 || IsMidRowCode(m_file.words[w].value))
                words.push_back(w);
            else if (m_file.words[w].line != m_file.words[caption.start].line || EndsLoad(m_file.words[w].value))
                return false;
        if (words.empty() || words.front() != caption.start)
            return false;
        size_t first = m_seq.size();
        for (auto w = words.rbegin(); w != words.rend(); ++w) {
            const size_t at = Find(*w);
            if (at >= m_seq.size())
                return false;
            first = at;
            m_seq.erase(m_seq.begin() + long(at));
        }
        const TWord& was = m_file.words[words.front()];
        const size_t times = m_file.doubledControls ? 2 : 1;
        for (size_t k = 0; k < times; ++k)
            m_seq.insert(m_seq.begin() + long(first + k), Made(kEraseDisplayed, was.frame + int64_t(k), was.line));
        return true;
    }
    std::vector<uint32_t> load;
    if (!LoadOf(caption, load))
        return false;
    // A caption on screen when this one came is erased then instead.
    const bool replaces = std::any_of(m_captions.begin(), m_captions.end(),
        [&](const TCaption& other) { return !other.endless && other.end == caption.start; });
    std::vector<uint32_t> gone = load;
    // Its erase goes where it is a line of its own, or of its flip's and its own; elsewhere it erases
    // an empty screen.
    if (!caption.endless && m_file.words[caption.end].value == kEraseDisplayed) {
        const TLine& line = m_file.lines[m_file.words[caption.end].line];
        const bool twice = caption.end + 1 < m_file.words.size() && m_file.words[caption.end + 1].value == kEraseDisplayed;
        uint32_t flip = caption.end;
        while (flip > line.firstWord && m_file.words[flip - 1].value == kEndOfCaption)
            --flip;
        const bool own = line.firstWord == caption.end || (line.firstWord == flip && flip == caption.start);
        if (own && line.firstWord + line.wordCount == caption.end + (twice ? 2u : 1u)) {
            gone.push_back(caption.end);
            if (twice)
                gone.push_back(caption.end + 1);
        }
    }
    const size_t flip = Find(caption.start);
    if (flip >= m_seq.size())
        return false;
    for (size_t k = 0; k < 2 && flip + k < m_seq.size() && m_seq[flip + k].value == kEndOfCaption; ++k) {
        if (replaces) {
            m_seq[flip + k].value = kEraseDisplayed;
            m_seq[flip + k].source = kMade;
        } else {
            gone.push_back(m_seq[flip + k].source);
        }
    }
    for (const uint32_t w : gone) {
        const size_t at = Find(w);
        if (at < m_seq.size())
            m_seq.erase(m_seq.begin() + long(at));
    }
    return true;
}

// A paint-on caption whose rows the next one, painted on right after it, shows too: an erase on its
// first frame ends the one before, and the next one is loaded from the words that painted its rows
// since the resume of direct captioning (right before that command, so it keeps its mode), then
// flipped on its own frame. Painting it on instead would show this one's rows before it comes.
bool TKeeper::DeleteUnderNext(size_t c)
{
    const TCaption& caption = m_captions[c];
    const TCaption* next = nullptr;
    for (const TCaption& other : m_captions)
        if (&other != &caption && !other.added && other.kept && other.start == caption.end && !caption.endless)
            next = &other;
    if (!next || next->popOn || next->newStart >= 0 || !next->newText.empty())
        return false;
    const uint32_t lastShown = LastShown(*next);
    uint32_t first = caption.start;
    while (first > 0 && Paints(m_file.words[first - 1].value))
        --first;
    for (uint32_t w = caption.start; w <= lastShown; ++w)
        if (!Paints(m_file.words[w].value))
            return false;
    // The resume command before them, and every one of those words where the file has it.
    const size_t resume = ResumeKept(first, lastShown, false);
    if (resume == SIZE_MAX)
        return false;
    const size_t times = m_file.doubledControls ? 2 : 1;
    std::vector<uint16_t> load(times, uint16_t(0x1420));
    load.insert(load.end(), times, uint16_t(0x142E));
    for (uint32_t w = first; w <= lastShown; ++w)
        load.push_back(m_file.words[w].value);
    const size_t resumeAt = Find(uint32_t(resume));
    const int64_t loadFrame = m_seq[resumeAt].frame - int64_t(load.size());
    if (loadFrame < 0 || (resumeAt > 0 && m_seq[resumeAt - 1].frame >= loadFrame))
        return false;
    const TWord shown = m_file.words[caption.start], flip = m_file.words[next->start];
    for (uint32_t w = lastShown + 1; w-- > caption.start;)
        m_seq.erase(m_seq.begin() + long(Find(w)));
    const auto insert = [&](uint16_t value, int64_t frame, uint32_t line) {
        size_t at = 0;
        while (at < m_seq.size() && m_seq[at].frame < frame)
            ++at;
        m_seq.insert(m_seq.begin() + long(at), Made(value, frame, line));
    };
    for (size_t k = 0; k < times; ++k) {
        insert(kEraseDisplayed, shown.frame + int64_t(k), shown.line);
        insert(kEndOfCaption, flip.frame + int64_t(k), flip.line);
    }
    const uint32_t line = m_lineCount++;
    for (size_t k = 0; k < load.size(); ++k)
        insert(load[k], loadFrame + int64_t(k), line);
    return true;
}

// A caption the file never had that is to come on the frame a paint-on caption of the file comes,
// which adds rows to those on screen: the new one is loaded before the resume of direct captioning
// that painted them and flipped on that frame; the codes that painted the other one's own rows follow
// the flip, into the memory that holds the rows, and a flip after them shows it, as many frames later.
bool TKeeper::AddBeforePainted(size_t c)
{
    TCaption& caption = m_captions[c];
    caption.newStart = caption.askedStart;
    caption.newEnd = caption.askedEnd;
    TCaption* next = nullptr;
    for (TCaption& other : m_captions)
        if (!other.added && other.kept && !other.popOn && other.newStart < 0 && other.newText.empty() &&
            m_file.words[other.start].frame == caption.newStart)
            next = &other;
    const TCaption* before = nullptr;
    for (const TCaption& other : m_captions)
        if (next && !other.added && other.kept && !other.popOn && !other.endless && other.end == next->start && other.newEnd < 0)
            before = &other;
    if (!before || next->text.substr(0, before->text.size()) != before->text)
        return false;
    const uint32_t beforeLast = LastShown(*before), nextLast = LastShown(*next);
    // The other one's codes from the address of its first row on.
    uint32_t own = beforeLast + 1;
    while (own < next->start && !(Paints(m_file.words[own].value) && High(m_file.words[own].value) < 0x20 && Low(m_file.words[own].value) >= 0x40))
        ++own;
    uint32_t first = own;
    while (first > 0 && Paints(m_file.words[first - 1].value))
        --first;
    for (uint32_t w = first; w <= nextLast; ++w)
        if (!Paints(m_file.words[w].value) || (w >= own && m_file.words[w].line != m_file.words[own].line))
            return false;
    const size_t resume = ResumeKept(first, nextLast, true);
    if (resume == SIZE_MAX)
        return false;
    std::vector<uint16_t> load;
    SccLoadWords(caption.newText, load, m_file.doubledControls);
    const size_t resumeAt = Find(uint32_t(resume));
    const int64_t loadFrame = m_seq[resumeAt].frame - int64_t(load.size());
    if (loadFrame < 0 || (resumeAt > 0 && m_seq[resumeAt - 1].frame >= loadFrame))
        return false;
    // The flip, the other one's codes, a flip, then what followed them on the line.
    const size_t times = m_file.doubledControls ? 2 : 1;
    const size_t ownAt = Find(own);
    const uint32_t line = m_seq[ownAt].line;
    size_t to = ownAt + 1;
    while (to < m_seq.size() && m_seq[to].line == line && m_seq[to].frame == m_seq[to - 1].frame + 1)
        ++to;
    std::vector<TWord> moved(times, Made(kEndOfCaption, 0, line));
    for (size_t i = ownAt; i < to; ++i) {
        moved.push_back(m_seq[i]);
        if (m_seq[i].source == nextLast)
            moved.insert(moved.end(), times, Made(kEndOfCaption, 0, line));
    }
    int64_t frame = caption.newStart;
    for (TWord& w : moved)
        w.frame = frame++;
    if (to < m_seq.size() && m_seq[to].frame < frame)
        return false;
    m_seq.erase(m_seq.begin() + long(ownAt), m_seq.begin() + long(to));
    m_seq.insert(m_seq.begin() + long(ownAt), moved.begin(), moved.end());
    std::vector<TWord> loaded;
    const uint32_t loadLine = m_lineCount++;
    for (size_t k = 0; k < load.size(); ++k)
        loaded.push_back(Made(load[k], loadFrame + int64_t(k), loadLine));
    m_seq.insert(m_seq.begin() + long(resumeAt), loaded.begin(), loaded.end());
    // The other one comes with the second flip; the new one shows until then.
    for (size_t i = 0; i < moved.size(); ++i)
        if (moved[i].source == nextLast) {
            next->pushedBy = c;
            next->pushedTo = moved[i + 1].frame;
        }
    caption.clipped = true;
    caption.newEnd = -1;
    return true;
}

// A caption the file never had, sent as the file sends codes: after a roll-up caption, in the same
// mode (sameMode), as one more roll-up line (the codes that started that caption's text, then its
// own); else its load and flip in a line of their own ending on its start frame, the load earlier
// where only erases stand between (clearsHidden: an erase of the hidden memory after its flip). Its
// erase goes in another line on its end frame, unless a caption of the file comes first. Frames the
// file's words take put its start and end on the nearest free frames.
bool TKeeper::Add(size_t c, bool sameMode, bool clearsHidden)
{
    TCaption& caption = m_captions[c];
    caption.newStart = caption.askedStart;
    caption.newEnd = caption.askedEnd;
    const size_t times = m_file.doubledControls ? 2 : 1;
    // The words in order of their frames: the first at or after a frame.
    const auto from = [&](int64_t frame) {
        return std::lower_bound(m_seq.begin(), m_seq.end(), frame, [](const TWord& w, int64_t f) { return w.frame < f; });
    };
    const auto freeRun = [&](int64_t first, int64_t count) {
        const auto at = from(first);
        return first >= 0 && (at == m_seq.end() || at->frame >= first + count);
    };
    const auto insert = [&](const std::vector<TWord>& words) {
        size_t at = 0;
        while (at < m_seq.size() && m_seq[at].frame < words.front().frame)
            ++at;
        m_seq.insert(m_seq.begin() + long(at), words.begin(), words.end());
    };
    // The caption showing or last shown before it.
    const TCaption* before = nullptr;
    for (const TCaption& other : m_captions)
        if (!other.added && other.kept && other.startMs <= SccFrameToMs(caption.newStart) && (!before || other.startMs >= before->startMs))
            before = &other;
    std::vector<uint16_t> lead, load;
    if (sameMode) {
        if (!before || before->popOn)
            return false;
        const TWord& first = m_file.words[before->start];
        const TLine& line = m_file.lines[first.line];
        for (uint32_t w = line.firstWord; w < before->start; ++w) {
            if (IsTextWord(m_file.words[w].value))
                return false;
            lead.push_back(m_file.words[w].value);
        }
        // Roll-up: a paint-on caption's text would join what the screen shows.
        const bool mode = std::any_of(lead.begin(), lead.end(), [](uint16_t v) { return (v >= 0x1425 && v <= 0x1427) || v == 0x142D; }) &&
            std::none_of(lead.begin(), lead.end(), [](uint16_t v) { return v == 0x1429; });
        if (!mode || caption.newText.find_first_of(u"{\r\n") != std::u16string::npos)
            return false;
        // A carriage return ends the row before, where the codes that started it had none.
        if (std::find(lead.begin(), lead.end(), uint16_t(0x142D)) == lead.end()) {
            const auto roll = std::find_if(lead.begin(), lead.end(), [](uint16_t v) { return v >= 0x1425 && v <= 0x1427; });
            const size_t sent = size_t(std::find_if(roll, lead.end(), [&](uint16_t v) { return v != *roll; }) - lead.begin());
            lead.insert(lead.begin() + long(sent), times, uint16_t(0x142D));
        }
        load = lead;
        const std::vector<uint16_t> text = CharWords(caption.newText, m_file.doubledChars);
        load.insert(load.end(), text.begin(), text.end());
    } else {
        SccLoadWords(caption.newText, load, m_file.doubledControls);
    }
    // The words before the caption's start (a load, or a roll-up line's codes) and those from it on
    // (its flip, or its text).
    std::vector<uint16_t> head = load, tail(times, kEndOfCaption);
    // The memory its flip hides held the caption shown before: a load of the file after it that
    // erases nothing first would write over that caption's text.
    if (clearsHidden)
        tail.insert(tail.end(), times, uint16_t(0x142E));
    if (!lead.empty()) {
        head = lead;
        tail.assign(load.begin() + long(lead.size()), load.end());
    }
    const int64_t headCount = int64_t(head.size()), tailCount = int64_t(tail.size());
    int64_t startFrame = -1, headFrame = -1;
    // A roll-up line's few codes may take the frames after the row before it, its text after them;
    // where the next caption's codes stand there, it comes before them, after the start of the
    // caption showing or last shown.
    const int64_t later = 4 + int64_t(lead.size());
    int64_t earliest = -1;
    for (const TCaption& other : m_captions) {
        const size_t p = other.added || !other.kept ? m_seq.size() : Find(other.start);
        if (p < m_seq.size() && m_seq[p].frame < caption.newStart)
            earliest = std::max(earliest, m_seq[p].frame + 1);
    }
    if (earliest < 0)
        earliest = caption.newStart;
    // Or later, before the next caption of the file comes and while half its time is left.
    int64_t latest = caption.newStart + (caption.newEnd - caption.newStart) / 2 + tailCount;
    for (const TCaption& other : m_captions) {
        const size_t p = other.added || !other.kept ? m_seq.size() : Find(other.start);
        if (p < m_seq.size() && m_seq[p].frame >= caption.newStart)
            latest = std::min(latest, m_seq[p].frame);
    }
    std::vector<int64_t> tries;
    for (int64_t f = caption.newStart; f < std::max(caption.newStart + later, latest - tailCount); ++f)
        tries.push_back(f);
    for (int64_t f = caption.newStart - 1; f >= earliest; --f)
        tries.push_back(f);
    for (const int64_t f : tries) {
        if (startFrame >= 0)
            break;
        if (!freeRun(f, tailCount))
            continue;
        // The head right before the start, or earlier with erases alone between.
        for (int64_t end = f; end > f - 64; --end) {
            if (freeRun(end - headCount, headCount)) {
                // Nothing between but erases (as the search found), and no other caption's load
                // pending before it.
                auto last = from(end - headCount);
                while (last != m_seq.begin() && !((last - 1)->value == 0x1420 || (last - 1)->value == kEndOfCaption || EndsLoad((last - 1)->value)))
                    --last;
                if (last == m_seq.begin() || (last - 1)->value != 0x1420) {
                    startFrame = f;
                    headFrame = end - headCount;
                }
                break;
            }
            const auto word = from(end - 1);
            if (word != m_seq.end() && word->frame == end - 1 && word->value != kEraseDisplayed && word->value != 0)
                break;
        }
    }
    if (startFrame < 0)
        return false;
    // A caption of the file that comes before the end ends this one: SCC shows one at a time.
    caption.clipped = false;
    for (const TCaption& other : m_captions) {
        const size_t p = other.added || !other.kept ? m_seq.size() : Find(other.start);
        if (p < m_seq.size() && m_seq[p].frame >= startFrame && m_seq[p].frame <= caption.newEnd)
            caption.clipped = true;
    }
    // The end on the nearest free frame, a few frames either way.
    int64_t endFrame = -1;
    for (int64_t d = 0; d < 4 && endFrame < 0 && !caption.clipped; ++d)
        for (const int64_t f : {caption.newEnd + d, caption.newEnd - d})
            if (endFrame < 0 && f >= startFrame + tailCount && freeRun(f, int64_t(times)))
                endFrame = f;
    if (endFrame < 0 && !caption.clipped)
        return false;
    caption.newStart = startFrame;
    caption.newEnd = endFrame;
    // One line, or two where erases stand between.
    const uint32_t headLine = m_lineCount++;
    const uint32_t tailLine = headFrame + headCount == startFrame ? headLine : m_lineCount++;
    std::vector<TWord> words;
    for (int64_t k = 0; k < headCount; ++k)
        words.push_back(Made(head[size_t(k)], headFrame + k, headLine));
    if (tailLine != headLine) {
        insert(words);
        words.clear();
    }
    for (int64_t k = 0; k < tailCount; ++k)
        words.push_back(Made(tail[size_t(k)], startFrame + k, tailLine));
    insert(words);
    if (caption.clipped)
        return true;
    std::vector<TWord> erase;
    const uint32_t eraseLine = m_lineCount++;
    for (size_t k = 0; k < times; ++k)
        erase.push_back(Made(kEraseDisplayed, endFrame + int64_t(k), eraseLine));
    insert(erase);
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

} // namespace

bool SccWriteKeeping(std::string_view bytes, const TWriteInput& in, TWriteOutput& out)
{
    TSccFile file;
    if (!Parse(bytes, file))
        return false;
    TDecoded timed, placed;
    if (!DecodeTimes(bytes, timed))
        return false;
    DecodePlaces(file, placed);
    if (timed.cues.size() != placed.cues.size() || placed.sources.size() != placed.texts.size())
        return false;
    // The captions by word place, then by time as the reader has them: the two must agree.
    std::vector<TCaption> captions(placed.cues.size());
    const uint32_t words = uint32_t(file.words.size());
    for (size_t i = 0; i < captions.size(); ++i) {
        const TCaptionRef& ref = placed.cues[i];
        TCaption& c = captions[i];
        c.start = ref.start;
        c.end = ref.end;
        c.endless = ref.end >= words;
        if (c.start >= words)
            return false;
        c.startMs = SccFrameToMs(file.words[c.start].frame);
        c.popOn = file.words[c.start].value == kEndOfCaption;
        c.text = placed.Text(i);
        c.sources = placed.sources.data() + ref.offset;
        for (size_t u = 0, row = 0; u < c.text.size(); ++u) {
            if (c.text[u] == u'\n')
                ++row;
            else if (row < 32 && std::binary_search(placed.pastEdge.begin(), placed.pastEdge.end(), c.sources[u]))
                c.wideRows |= uint32_t(1) << row;
        }
    }
    std::stable_sort(captions.begin(), captions.end(), [](const TCaption& a, const TCaption& b) { return a.startMs < b.startMs; });
    for (size_t i = 0; i < captions.size(); ++i) {
        TCaption& c = captions[i];
        c.endMs = timed.cues[i].end;
        if (timed.cues[i].start != c.startMs || timed.Text(i) != c.text)
            return false;
    }
    // What the user made of each.
    std::vector<const TEngineSubtitle*> subOf(captions.size(), nullptr);
    std::vector<const TEngineSubtitle*> added;
    for (const TEngineSubtitle& sub : in.subtitles) {
        const std::u16string_view place = sub.formatData.View();
        if (!in.SameFormat(sub) || place.size() != 2) {
            added.push_back(&sub); // a caption the file never had
            continue;
        }
        const size_t k = place[0] | (size_t(place[1]) << 16);
        if (k >= captions.size() || subOf[k])
            return false;
        subOf[k] = &sub;
    }
    const auto setText = [&](TCaption& c, const TEngineSubtitle& sub) {
        std::u16string text =
            in.tags && CrLfOnly(sub.text.View()) ? std::u16string(sub.text.View()) : FromEngineText(sub.text.View(), in.tags);
        if (in.tags && !c.added)
            text = TypedInsideClosingTags(c.text, std::move(text));
        std::vector<uint16_t> load;
        SccLoadWords(text, load);
        c.shown = ShownText(load);
        // With tags off the text has none: the caption's own styling is no part of the edit.
        if (in.tags || c.shown != c.text)
            c.newText = in.tags ? text : c.shown;
    };
    std::vector<size_t> edited;
    for (size_t k = 0; k < captions.size(); ++k) {
        TCaption& c = captions[k];
        const TEngineSubtitle* sub = subOf[k];
        c.kept = sub != nullptr;
        c.newStart = c.newEnd = -1;
        if (!sub || !sub->edited) {
            if (!sub)
                edited.push_back(k);
            continue;
        }
        if (uint32_t(TimeOf(sub->initialTime)) != c.startMs)
            c.newStart = SccMsToFrame(TimeOf(sub->initialTime));
        if (uint32_t(TimeOf(sub->finalTime)) != c.endMs)
            c.newEnd = SccMsToFrame(TimeOf(sub->finalTime));
        // A pop-on caption shown at or after its end, which it cannot be: it keeps its length.
        if (c.popOn && !c.endless && c.newStart >= 0 && c.newEnd < 0 && c.newStart >= SccMsToFrame(c.endMs))
            c.newEnd = c.newStart + std::max<int64_t>(1, SccMsToFrame(c.endMs) - file.words[c.start].frame);
        if (sub->textEdited)
            setText(c, *sub);
        if (c.newText == c.text)
            c.newText.clear();
        if (c.newStart >= 0 || c.newEnd >= 0 || !c.newText.empty())
            edited.push_back(k);
    }
    for (const TEngineSubtitle* sub : added) {
        TCaption c;
        c.added = c.kept = c.endless = true;
        c.newStart = c.askedStart = SccMsToFrame(TimeOf(sub->initialTime));
        c.newEnd = c.askedEnd = SccMsToFrame(TimeOf(sub->finalTime));
        setText(c, *sub);
        if (c.newText.empty() || c.shown.empty() || c.newEnd <= c.newStart)
            return false;
        edited.push_back(captions.size());
        captions.push_back(std::move(c));
    }
    if (edited.empty())
        return false;
    // What the file is to read back as once the marked captions are done.
    std::vector<char> done(captions.size(), 0);
    const auto expectation = [&] {
        std::vector<TExpected> expected;
        std::vector<size_t> slot(captions.size(), SIZE_MAX);
        for (size_t k = 0; k < captions.size(); ++k) {
            const TCaption& c = captions[k];
            slot[k] = expected.size();
            if (!done[k]) {
                if (!c.added)
                    expected.push_back({c.startMs, c.endMs, std::u16string(c.text), c.endless});
                continue;
            }
            if (!c.kept)
                continue;
            expected.push_back({c.newStart >= 0 ? SccFrameToMs(c.newStart) : c.startMs,
                c.newEnd >= 0 ? SccFrameToMs(c.newEnd) : c.endMs, c.newText.empty() ? std::u16string(c.text) : c.asTyped ? c.newText : c.shown,
                (c.endless && c.newEnd < 0) || c.clipped});
        }
        // A caption carried later by another's words, and the one it ended with it.
        for (size_t k = 0; k < captions.size(); ++k) {
            if (captions[k].pushedBy >= captions.size() || !done[captions[k].pushedBy] || slot[k] >= expected.size() || (done[k] && !captions[k].kept))
                continue;
            const uint32_t at = SccFrameToMs(captions[k].pushedTo);
            expected[slot[k]].start = at;
            for (size_t j = 0; j < captions.size(); ++j)
                if (j != k && !captions[j].added && captions[j].end == captions[k].start && slot[j] < expected.size() &&
                    (!done[j] || captions[j].kept) && captions[j].newEnd < 0)
                    expected[slot[j]].end = at;
        }
        // A caption moved later over the rows of the one before: that one shows until it comes.
        for (size_t k = 0; k < captions.size(); ++k) {
            if (!done[k] || !captions[k].carried)
                continue;
            for (size_t j = 0; j < captions.size(); ++j)
                if (j != k && !captions[j].added && captions[j].end == captions[k].start && slot[j] < expected.size() &&
                    (!done[j] || captions[j].kept))
                    expected[slot[j]].end = SccFrameToMs(captions[k].newStart);
        }
        // An added caption ends the one it comes on, and the next one ends it.
        for (size_t k = 0; k < captions.size(); ++k) {
            if (!done[k] || !captions[k].added)
                continue;
            const uint32_t at = SccFrameToMs(captions[k].newStart);
            for (TExpected& e : expected)
                if (e.start < at && (e.endless || e.end > at)) {
                    e.end = at;
                    e.endless = false;
                }
        }
        std::stable_sort(expected.begin(), expected.end(), [](const TExpected& a, const TExpected& b) { return a.start < b.start; });
        return expected;
    };
    TKeeper keeper(file, captions);
    // One caption's change, the least first: text in place keeping the frames after it, or those
    // before it, or taken back before the captions painted on after it, or loaded anew; times with
    // the flip's whole line, or the flip alone, or with the caption before showing on until it comes;
    // a deletion alone, or with the next caption loaded from its painting words; an addition after a
    // roll-up line, or as a load and flip, or loaded before the painting of the caption it comes on.
    const auto ways = [&](size_t k) {
        return captions[k].added ? 4 : captions[k].kept && !captions[k].newText.empty() ? 8 : 4;
    };
    const auto apply = [&](size_t k, int way) {
        const TCaption& c = captions[k];
        for (TCaption& other : captions)
            if (other.pushedBy == k)
                other.pushedBy = SIZE_MAX;
        if (c.added)
            return way == 3 ? keeper.AddBeforePainted(k) : keeper.Add(k, way == 0, way == 2);
        if (!c.kept)
            return keeper.Delete(k, way == 1);
        captions[k].carried = false;
        captions[k].asTyped = false;
        if (c.newText.empty())
            return (c.newStart < 0 && c.newEnd < 0) || keeper.Times(k, way % 2 == 0, way / 2 == 1);
        if (!(way / 2 == 3 ? keeper.TextAnew(k) : keeper.TextInPlace(k, way / 2 != 1, way / 2 == 2)))
            return false;
        return (c.newStart < 0 && c.newEnd < 0) || keeper.Times(k, way % 2 == 0);
    };
    std::string rendered;
    size_t anew = 0;
    // First each change the least way it takes, checked once.
    for (const size_t k : edited) {
        const std::vector<TWord> before = keeper.Seq();
        int way = 0;
        while (way < ways(k) && !apply(k, way)) {
            keeper.Seq() = before;
            ++way;
        }
        if (way == ways(k))
            return false;
        anew += way / 2 == 3 ? 1 : 0;
        done[k] = 1;
    }
    if (!keeper.Render(rendered) || !keeper.Verify(rendered, expectation())) {
        // Then, for a few changes, each checked in turn.
        if (edited.size() > 64)
            return false;
        keeper.Seq() = file.words;
        std::fill(done.begin(), done.end(), 0);
        anew = 0;
        for (const size_t k : edited) {
            done[k] = 1;
            const std::vector<TWord> before = keeper.Seq();
            int way = 0;
            while (way < ways(k) && !(apply(k, way) && keeper.Render(rendered) && keeper.Verify(rendered, expectation()))) {
                keeper.Seq() = before;
                ++way;
            }
            if (way == ways(k))
                return false;
            anew += way / 2 == 3 ? 1 : 0;
        }
    }
    out.binary = true;
    out.bytes = std::move(rendered);
    out.rewrittenCues = anew;
    return true;
}

} // namespace cc

// The keeper's caption edits: a caption retimed, deleted, or added where the file never had one.
#include "scc.h"
#include "scckeeper.h"

#include <algorithm>
#include <span>

#include "formatglue.h"
#include "nearestchar.h"
#include "splice.h"
#include "tagwalk.h"

namespace cc::scckeep {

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

} // namespace cc::scckeep

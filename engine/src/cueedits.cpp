#include "cueedits.h"
#include "splice.h"

#include "fidelity.h"
#include "formats/sami.h"
#include "timetext.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <tuple>

namespace cc {

namespace {

// The end of an element's start tag (its '>'; quotes may hold one), or npos.
size_t StartTagEnd(u16v element)
{
    char16_t quote = 0;
    for (size_t i = 0; i < element.size(); ++i) {
        const char16_t c = element[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'>')
            return i;
    }
    return u16v::npos;
}

// The value range of an attribute of a start tag, or npos: `name` preceded by a blank, then '='.
std::pair<size_t, size_t> AttributeRange(u16v tag, u16v name, size_t& nameAt)
{
    for (size_t at = tag.find(name); at != u16v::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsBlank(tag.substr(at - 1, 1)))
            continue;
        size_t pos = at + name.size();
        while (pos < tag.size() && IsBlank(tag.substr(pos, 1)))
            ++pos;
        if (pos >= tag.size() || tag[pos] != u'=')
            continue;
        ++pos;
        while (pos < tag.size() && IsBlank(tag.substr(pos, 1)))
            ++pos;
        if (pos >= tag.size() || (tag[pos] != u'"' && tag[pos] != u'\''))
            continue;
        const size_t close = tag.find(tag[pos], pos + 1);
        if (close == u16v::npos)
            break;
        nameAt = at;
        return {pos + 1, close - pos - 1};
    }
    return {u16v::npos, 0};
}

// The digits of the Start= value of the SYNC tag at `tag`, and their value.
bool SyncStartRange(u16v body, size_t tag, size_t& from, size_t& to, int64_t& ms)
{
    const size_t close = body.find(u'>', tag);
    const size_t start = FindNoCase(body.substr(0, close), "start", tag);
    if (close == u16v::npos || start == u16v::npos)
        return false;
    from = start + 5;
    while (from < close && (IsBlank(body.substr(from, 1)) || body[from] == u'=' || body[from] == u'"' || body[from] == u'\''))
        ++from;
    to = from;
    while (to < close && IsDigit(body[to]))
        ++to;
    return to > from && ParseInt(body.substr(from, to - from), ms);
}

// The rectangle of a TTML region element given in percent, as the reader rounds it.
bool RegionRect(u16v tag, u16v styling, TExtraInfoKind5& r)
{
    int64_t v[4] = {};
    size_t nameAt = 0;
    for (size_t k = 0; k < 2; ++k) {
        const auto [at, length] = AttributeRange(tag, u16(styling) + (k == 0 ? u"origin" : u"extent"), nameAt);
        if (at == u16v::npos)
            return false;
        const u16v value = Trim(tag.substr(at, length));
        const size_t space = value.find(u' ');
        if (space == u16v::npos)
            return false;
        const u16v a = Trim(value.substr(0, space)), b = Trim(value.substr(space + 1));
        if (a.empty() || b.empty() || a.back() != u'%' || b.back() != u'%' ||
            !ParseDecimalMilli(a.substr(0, a.size() - 1), v[2 * k]) || !ParseDecimalMilli(b.substr(0, b.size() - 1), v[2 * k + 1]))
            return false;
    }
    const auto round = [](int64_t milli) { return int32_t(milli >= 0 ? (milli + 500) / 1000 : -((-milli + 500) / 1000)); };
    r = TExtraInfoKind5{round(v[0]), round(v[0] + v[2]), round(v[1]), round(v[1] + v[3])};
    return true;
}

} // namespace

bool IsBlank(u16v s)
{
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

u16 DetectNewline(u16v text)
{
    const size_t at = text.find_first_of(u"\r\n");
    if (at == u16v::npos)
        return u16(kCrLf);
    if (text[at] == u'\n')
        return u"\n";
    return at + 1 < text.size() && text[at + 1] == u'\n' ? u16(kCrLf) : u16(u"\r");
}

// An ASS/SSA event line as it stood with only its \pos set to the record (zeros: none): the last
// \pos(...) of its override blocks (the one the reader took) changed or taken out, or a block with
// one put before the text, the last of its `fields`. False when the line has no text field.
bool RepositionEvent(u16v line, const TExtraInfoKind3& pos, size_t fields, u16& out)
{
    const size_t colon = line.find(u':');
    if (colon == u16v::npos)
        return false;
    size_t text = colon + 1;
    for (size_t field = 0; field + 1 < fields; ++field) {
        const size_t comma = line.find(u',', text);
        if (comma == u16v::npos)
            return false;
        text = comma + 1;
    }
    const size_t textEnd = std::min(line.find_first_of(u"\r\n", text), line.size());
    size_t tag = u16v::npos, tagEnd = 0, block = 0, blockEnd = 0;
    for (size_t open = line.find(u'{', text); open < textEnd;) {
        const size_t close = line.find(u'}', open + 1);
        if (close == u16v::npos || close >= textEnd)
            break;
        for (size_t p = line.find(u"\\pos(", open); p < close; p = line.find(u"\\pos(", p + 1)) {
            const size_t end = line.find(u')', p);
            if (end < close) {
                tag = p;
                tagEnd = end + 1;
                block = open;
                blockEnd = close + 1;
            }
        }
        open = line.find(u'{', close + 1);
    }
    const bool none = pos.X == 0 && pos.Y == 0;
    u16 own;
    if (!none) {
        own = u"\\pos(";
        AppendInt(own, pos.X);
        own.push_back(u',');
        AppendInt(own, pos.Y);
        own.push_back(u')');
    }
    out.assign(line);
    if (tag == u16v::npos) {
        if (!none)
            out.insert(text, u"{" + own + u"}");
    } else if (none && block + 1 == tag && tagEnd + 1 == blockEnd) {
        out.erase(block, blockEnd - block); // the block held nothing else
    } else {
        out.replace(tag, tagEnd - tag, own);
    }
    return true;
}

// Sets (or, given no value, takes out) an attribute of the element's start tag.
void SetAttribute(u16& element, u16v name, u16v value)
{
    const size_t end = StartTagEnd(element);
    if (end == u16v::npos)
        return;
    size_t nameAt = 0;
    const auto [at, length] = AttributeRange(u16v(element).substr(0, end), name, nameAt);
    if (at != u16v::npos) {
        if (!value.empty()) {
            element.replace(at, length, value);
            return;
        }
        size_t from = nameAt;
        while (from > 0 && IsBlank(u16v(element).substr(from - 1, 1)))
            --from;
        element.erase(from, at + length + 1 - from);
        return;
    }
    if (value.empty())
        return;
    const size_t insertAt = end > 0 && element[end - 1] == u'/' ? end - 1 : end;
    element.insert(insertAt, u" " + u16(name) + u"=\"" + u16(value) + u"\"");
}

// Where each <SYNC ...> tag of a SAMI cue's text starts.
std::vector<size_t> SyncTags(u16v body)
{
    std::vector<size_t> at;
    for (size_t p = FindNoCase(body, "<sync"); p != u16v::npos; p = FindNoCase(body, "<sync", p + 5))
        if (p + 5 < body.size() && (IsBlank(body.substr(p + 5, 1)) || body[p + 5] == u'>'))
            at.push_back(p);
    return at;
}

namespace {

// Whether a SYNC's block holds a paragraph of the class.
bool HoldsClass(u16v block, u16v cls)
{
    for (size_t p = FindNoCase(block, "<p"); p != u16v::npos; p = FindNoCase(block, "<p", p + 2)) {
        const size_t close = block.find(u'>', p);
        const u16v tag = block.substr(p, close == u16v::npos ? u16v::npos : close - p);
        const size_t name = FindNoCase(tag, "class");
        if (name == u16v::npos)
            continue;
        size_t at = name + 5;
        while (at < tag.size() && (IsBlank(tag.substr(at, 1)) || tag[at] == u'=' || tag[at] == u'"' || tag[at] == u'\''))
            ++at;
        size_t end = at;
        while (end < tag.size() && !IsBlank(tag.substr(end, 1)) && tag[end] != u'"' && tag[end] != u'\'')
            ++end;
        if (EqualsNoCase(tag.substr(at, end - at), cls))
            return true;
    }
    return false;
}

// The SYNC that ends a cue (0: none): the next one with a paragraph of its language (a file may give
// each language SYNCs of its own).
size_t SamiEndSync(u16v body, const std::vector<size_t>& syncs, u16v cls)
{
    for (size_t k = 1; k < syncs.size(); ++k)
        if (cls.empty() || HoldsClass(body.substr(syncs[k], k + 1 < syncs.size() ? syncs[k + 1] - syncs[k] : u16v::npos), cls))
            return syncs[k];
    return 0;
}

// A paragraph of a SAMI SYNC block: the class its start tag gives and its content, blanks around it
// left out.
struct TSamiParagraph {
    u16v cls;
    size_t from, to;
};

// The paragraphs of a block, in order; false when a start tag does not end.
bool SamiParagraphs(u16v block, std::vector<TSamiParagraph>& out)
{
    out.clear();
    for (size_t p = FindNoCase(block, "<p"); p != u16v::npos; p = FindNoCase(block, "<p", p + 2)) {
        if (p + 2 >= block.size() || !(IsBlank(block.substr(p + 2, 1)) || block[p + 2] == u'>'))
            continue;
        const size_t tagEnd = StartTagEnd(block.substr(p));
        if (tagEnd == u16v::npos)
            return false;
        size_t nameAt = 0;
        const u16v tag = block.substr(p, tagEnd + 1);
        auto [at, length] = AttributeRange(tag, u"class", nameAt);
        if (at == u16v::npos)
            std::tie(at, length) = AttributeRange(tag, u"Class", nameAt);
        if (at == u16v::npos) {
            // An unquoted class, as SAMI files mostly write it.
            const size_t name = FindNoCase(tag, "class");
            size_t v = name == u16v::npos ? name : tag.find(u'=', name);
            if (v != u16v::npos) {
                at = v + 1;
                while (at < tag.size() && IsBlank(tag.substr(at, 1)))
                    ++at;
                length = 0;
                while (at + length < tag.size() && !IsBlank(tag.substr(at + length, 1)) && tag[at + length] != u'>')
                    ++length;
                if (length >= 2 && (tag[at] == u'"' || tag[at] == u'\'') && tag[at + length - 1] == tag[at]) {
                    ++at;
                    length -= 2;
                }
            }
        }
        TSamiParagraph paragraph{at == u16v::npos ? u16v() : tag.substr(at, length), p + tagEnd + 1, block.size()};
        for (const char* next : {"<p", "</p", "<sync", "</sync", "</body"})
            paragraph.to = std::min(paragraph.to, FindNoCase(block, next, paragraph.from));
        while (paragraph.to > paragraph.from && IsBlank(block.substr(paragraph.to - 1, 1)))
            --paragraph.to;
        while (paragraph.from < paragraph.to && IsBlank(block.substr(paragraph.from, 1)))
            ++paragraph.from;
        out.push_back(paragraph);
    }
    return true;
}

// The SYNC that clears a cue at `ms`, laid out as the cue's own block is (`block`, its SYNC's start
// digits at [startFrom, startTo)): its tags and line breaks, each paragraph holding &nbsp;.
u16 SamiClear(u16v block, size_t startFrom, size_t startTo, int64_t ms, const std::vector<TSamiParagraph>& paragraphs)
{
    u16 clear(block.substr(0, startFrom));
    AppendInt(clear, ms);
    size_t at = startTo;
    if (paragraphs.empty()) {
        // A SYNC with no paragraph: the tag alone clears the screen.
        const size_t close = block.find(u'>', at);
        at = close == u16v::npos ? block.size() : close + 1;
        clear.append(block.substr(startTo, at - startTo));
    }
    for (const TSamiParagraph& p : paragraphs) {
        clear.append(block.substr(at, p.from - at));
        clear.append(u"&nbsp;");
        at = p.to;
    }
    // The end tags that close the last paragraph and the SYNC, with what parts them.
    size_t end = at;
    for (size_t next = at;;) {
        while (next < block.size() && IsBlank(block.substr(next, 1)))
            ++next;
        const u16v rest = block.substr(next);
        if (!StartsWithNoCase(rest, "</p") && !StartsWithNoCase(rest, "</sync"))
            break;
        const size_t close = rest.find(u'>');
        if (close == u16v::npos)
            break;
        end = next = next + close + 1;
    }
    clear.append(block.substr(at, end - at));
    clear.append(DetectNewline(block));
    return clear;
}

// A text's lines, split at its CR LF breaks.
std::vector<u16v> CrLfLines(u16v text)
{
    std::vector<u16v> lines;
    for (size_t at = 0;;) {
        const size_t end = text.find(kCrLf, at);
        lines.push_back(text.substr(at, end == u16v::npos ? u16v::npos : end - at));
        if (end == u16v::npos)
            return lines;
        at = end + kCrLf.size();
    }
}

u16 LinesJoined(std::span<const u16v> lines)
{
    u16 out;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            out.append(kCrLf);
        out.append(lines[k]);
    }
    return out;
}

// The texts of a cue's paragraphs after an edit from their joined texts (`was`, lines of their own
// each) to `now`: where the edit keeps the number of lines each paragraph keeps its lines; otherwise
// the lines it changes, adds or takes out lie inside one paragraph. False when they stand on the
// boundary between two, span several or are all the lines of one.
bool ParagraphEdits(std::span<const u16v> was, u16v now, std::vector<u16>& out)
{
    std::vector<u16v> wasLines;
    std::vector<size_t> first; // each paragraph's first line, then the count of lines
    for (const u16v text : was) {
        first.push_back(wasLines.size());
        for (const u16v line : CrLfLines(text))
            wasLines.push_back(line);
    }
    first.push_back(wasLines.size());
    const std::vector<u16v> nowLines = CrLfLines(now);
    const std::span<const u16v> lines(nowLines);
    out.clear();
    if (nowLines.size() == wasLines.size()) {
        for (size_t k = 0; k < was.size(); ++k)
            out.push_back(LinesJoined(lines.subspan(first[k], first[k + 1] - first[k])));
        return true;
    }
    const size_t least = std::min(wasLines.size(), nowLines.size());
    size_t head = 0, tail = 0;
    while (head < least && wasLines[head] == nowLines[head])
        ++head;
    while (tail < least - head && wasLines[wasLines.size() - 1 - tail] == nowLines[nowLines.size() - 1 - tail])
        ++tail;
    const size_t wasTo = wasLines.size() - tail, nowTo = nowLines.size() - tail;
    size_t k = 0; // the paragraph of the first line changed, or of the line before which lines are added
    while (k + 1 < was.size() && first[k + 1] <= head)
        ++k;
    if (head == wasTo ? head == first[k] && k > 0 : wasTo > first[k + 1])
        return false;
    if (head == first[k] && wasTo == first[k + 1] && nowTo == head)
        return false;
    for (size_t j = 0; j < was.size(); ++j)
        out.push_back(j == k ? LinesJoined(lines.subspan(first[k], nowTo + first[k + 1] - wasTo - first[k])) : u16(was[j]));
    return true;
}

// Where a paragraph's start tag begins, its content starting at `from`.
size_t ParagraphTag(u16v block, size_t from)
{
    for (size_t at = block.rfind(u'<', from == 0 ? 0 : from - 1); at != u16v::npos && at > 0; at = block.rfind(u'<', at - 1))
        if (at + 1 < block.size() && LowerAscii(block[at + 1]) == u'p')
            return at;
    return 0;
}

// Where the line of `at` starts when only blanks stand before `at` on it; `at` otherwise.
size_t OwnLineStart(u16v text, size_t at)
{
    size_t start = at;
    while (start > 0 && (text[start - 1] == u' ' || text[start - 1] == u'\t'))
        --start;
    return start == 0 || text[start - 1] == u'\n' || text[start - 1] == u'\r' ? start : at;
}

// A SYNC block without the paragraphs of the class: each from its start tag (its line, when it has
// one of its own) to the next paragraph's, the last one through its end tag. False when the block
// then holds no paragraph.
bool SamiWithoutClass(u16v block, u16v cls, u16& out)
{
    std::vector<TSamiParagraph> paragraphs;
    out.assign(block);
    if (!SamiParagraphs(block, paragraphs))
        return true;
    bool left = false;
    for (size_t k = paragraphs.size(); k-- > 0;) {
        const TSamiParagraph& p = paragraphs[k];
        if (p.cls.empty() || !EqualsNoCase(p.cls, cls)) {
            left = true;
            continue;
        }
        const size_t from = OwnLineStart(block, ParagraphTag(block, p.from));
        size_t to = p.to;
        if (k + 1 < paragraphs.size()) {
            to = OwnLineStart(block, ParagraphTag(block, paragraphs[k + 1].from));
        } else {
            size_t next = to;
            while (next < block.size() && (block[next] == u' ' || block[next] == u'\t'))
                ++next;
            if (StartsWithNoCase(block.substr(next), "</p")) {
                const size_t close = block.find(u'>', next);
                to = close == u16v::npos ? to : close + 1;
            }
        }
        out.erase(from, to - from);
    }
    return left;
}

// Whether every paragraph of the block is of the class.
bool OnlyClass(u16v block, u16v cls)
{
    std::vector<TSamiParagraph> paragraphs;
    if (!SamiParagraphs(block, paragraphs) || paragraphs.empty())
        return false;
    return std::all_of(paragraphs.begin(), paragraphs.end(), [&](const TSamiParagraph& p) { return !p.cls.empty() && EqualsNoCase(p.cls, cls); });
}

} // namespace

bool SamiEndsItself(u16v body, u16v cls) { return SamiEndSync(body, SyncTags(body), cls) != 0; }

bool SamiClearedBlock(u16v block, u16v cls, u16& out)
{
    std::vector<TSamiParagraph> paragraphs;
    if (!SamiParagraphs(block, paragraphs))
        return false;
    out.clear();
    size_t at = 0;
    for (const TSamiParagraph& p : paragraphs) {
        if ((!cls.empty() && !p.cls.empty() && !EqualsNoCase(p.cls, cls)) ||
            SamiTextOf(block.substr(p.from, p.to - p.from), true).empty())
            continue;
        out.append(block.substr(at, p.from - at));
        out.append(u"&nbsp;");
        at = p.to;
    }
    if (at == 0)
        return false;
    out.append(block.substr(at));
    return true;
}

bool SamiKeptOfDeleted(u16v body, u16v cls, bool clear, u16& out)
{
    const std::vector<size_t> syncs = SyncTags(body);
    out.clear();
    if (cls.empty() || syncs.empty() || syncs.front() != 0)
        return false;
    u16 block;
    for (size_t k = 0; k < syncs.size(); ++k) {
        const u16v own = body.substr(syncs[k], k + 1 < syncs.size() ? syncs[k + 1] - syncs[k] : u16v::npos);
        if (k == 0 && clear) {
            if (!SamiClearedBlock(own, cls, block))
                return false;
            out.append(block);
        } else if (k == 0) {
            if (SamiWithoutClass(own, cls, block))
                out.append(block);
        } else if (!OnlyClass(own, cls)) {
            out.append(own); // the SYNCs that cleared the cue go, unless another language's paragraph is in them
        }
    }
    return !SamiBlockText(out, u"", true).empty();
}

// A SAMI cue as it stood with only what was edited changed: its SYNC's start, the text of those of
// its language's paragraphs whose lines the edit changed (their attributes, the other paragraphs,
// the other languages and the SYNC that clears it kept) and
// that clearing SYNC's start. When the cue that follows no longer starts where this one ends and
// the file ended the cue by the next one's SYNC, a SYNC that clears each of its paragraphs is added,
// laid out as the cue's own; none for the file's last cue while its end is the one made up for it.
// False when it cannot be done in place.
bool SamiInPlace(u16v body, const TEngineSubtitle& s, u16v cls, const TSamiEnd& end, bool tags, u16& out)
{
    const std::vector<size_t> syncs = SyncTags(body);
    size_t startFrom = 0, startTo = 0, endFrom = 0, endTo = 0;
    int64_t loadedStart = 0, loadedEnd = 0;
    if (syncs.empty() || syncs.front() != 0 || !SyncStartRange(body, 0, startFrom, startTo, loadedStart))
        return false;
    const size_t endSync = SamiEndSync(body, syncs, cls);
    const bool ownEnd = endSync && SyncStartRange(body, endSync, endFrom, endTo, loadedEnd);
    const u16v block = body.substr(0, syncs.size() > 1 ? syncs[1] : body.size());
    std::vector<TSamiParagraph> paragraphs;
    if (!SamiParagraphs(block, paragraphs))
        return false;
    u16 clear; // the SYNC added to end the cue
    // As read, a later SYNC in its text (one of another language's alone) may end it: where its end
    // stays, it still does.
    bool endedInside = false;
    for (size_t k = 1; end.kept && k < syncs.size() && !endedInside; ++k) {
        size_t from = 0, to = 0;
        int64_t ms = 0;
        endedInside = SyncStartRange(body, syncs[k], from, to, ms) && ms == s.finalTime;
    }
    // Where SYNCs of other languages alone follow it in its text, the SYNC that ends it goes among
    // them in time order; they stay as they are.
    size_t clearAt = u16v::npos;
    if (!ownEnd && !end.atNext && !(end.lastOfFile && end.kept) && !endedInside) {
        clear = SamiClear(block, startFrom, startTo, s.finalTime, paragraphs);
        for (size_t k = 1; k < syncs.size() && clearAt == u16v::npos; ++k) {
            size_t from = 0, to = 0;
            int64_t ms = 0;
            if (!SyncStartRange(body, syncs[k], from, to, ms))
                return false;
            if (ms > s.finalTime)
                clearAt = syncs[k];
        }
    }
    // The cue's paragraphs in its own SYNC (those of its class or of none) that the edit changes,
    // each made as the file wrote it with the edit put in, from the back.
    std::vector<std::pair<const TSamiParagraph*, u16>> edits;
    if (s.textEdited) {
        std::vector<const TSamiParagraph*> own;
        std::vector<u16> texts;
        for (const TSamiParagraph& p : paragraphs) {
            if (!cls.empty() && !p.cls.empty() && !EqualsNoCase(p.cls, cls))
                continue;
            u16 text = SamiTextOf(block.substr(p.from, p.to - p.from), tags);
            if (text.empty())
                continue; // shows nothing: no line of the cue's
            own.push_back(&p);
            texts.push_back(std::move(text));
        }
        // Only where the paragraphs make the text the reader made of the block does an edit have a
        // place, and only where the block then reads as the writer's paragraph would.
        const std::vector<u16v> was(texts.begin(), texts.end());
        const size_t tagEnd = block.find(u'>');
        std::vector<u16> now;
        if (own.empty() || tagEnd == u16v::npos || LinesJoined(was) != SamiBlockText(block.substr(tagEnd + 1), cls, tags) ||
            !ParagraphEdits(was, s.text, now))
            return false;
        u16 edited(block);
        for (size_t k = own.size(); k-- > 0;) {
            if (now[k] == was[k])
                continue;
            if (now[k].empty() && own.size() > 1)
                return false; // one paragraph of several left with nothing to show
            const u16v text = block.substr(own[k]->from, own[k]->to - own[k]->from);
            const u16 wasHtml = SamiParagraphText(was[k], tags), nowHtml = SamiParagraphText(now[k], tags);
            u16 spliced = SpliceEdit<char16_t>(text, wasHtml, nowHtml);
            // Markup or blanks of the file on both sides of the edit: the changed run is found by what
            // stands around it.
            if (u16 found; spliced == nowHtml && text != wasHtml && ApplyWriterEdit(text, wasHtml, nowHtml, found))
                spliced = std::move(found);
            edited.replace(own[k]->from, text.size(), spliced);
            edits.emplace_back(own[k], std::move(spliced));
        }
        if (SamiBlockText(u16v(edited).substr(tagEnd + 1), cls, tags) != SamiTextOf(SamiParagraphText(s.text, tags), tags))
            return false;
    }
    out.assign(body);
    if (!clear.empty() && clearAt != u16v::npos) {
        // Before that SYNC, indented as it is.
        size_t lineStart = clearAt;
        while (lineStart > 0 && (body[lineStart - 1] == u' ' || body[lineStart - 1] == u'\t'))
            --lineStart;
        clear.append(body.substr(lineStart, clearAt - lineStart));
        out.insert(clearAt, clear);
    } else if (!clear.empty()) {
        // After the cue's last line. Blank lines that part it from the next cue part the SYNC from
        // it too (before the body's end the file's own stay there).
        size_t at = body.size();
        while (at > 0 && IsBlank(body.substr(at - 1, 1)))
            --at;
        at = PastLineEnd(body, at);
        if (at == body.size() && body.back() != u'\n' && body.back() != u'\r') {
            out.append(DetectNewline(body));
            at = out.size();
        } else if (at < body.size()) {
            const u16v parting = body.substr(at);
            at = body.size();
            if (end.followed)
                clear.append(parting);
        }
        out.insert(at, clear);
    }
    // From the back, so the earlier ranges stay where they are.
    if (ownEnd && loadedEnd != s.finalTime && !end.kept) {
        // A SYNC that shows another language's text stays where it is: the cue's own paragraphs
        // leave it, and a SYNC of the cue's language alone clears the cue at its end, unless the
        // next one of its language already stands there.
        const size_t endIndex = size_t(std::find(syncs.begin(), syncs.end(), endSync) - syncs.begin());
        const size_t endBlockEnd = endIndex + 1 < syncs.size() ? syncs[endIndex + 1] : body.size();
        u16 without;
        if (SamiWithoutClass(body.substr(endSync, endBlockEnd - endSync), cls, without) && !SamiBlockText(without, u"", true).empty()) {
            const size_t nextEnd = SamiEndSync(body.substr(endSync), SyncTags(body.substr(endSync)), cls);
            size_t from = 0, to = 0;
            int64_t nextMs = -1;
            if (nextEnd == 0 || !SyncStartRange(body, endSync + nextEnd, from, to, nextMs) || nextMs != s.finalTime) {
                size_t at = body.size();
                for (size_t k = 1; k < syncs.size(); ++k) {
                    int64_t ms = 0;
                    if (SyncStartRange(body, syncs[k], from, to, ms) && ms > s.finalTime) {
                        at = syncs[k];
                        break;
                    }
                }
                if (at == body.size()) {
                    while (at > 0 && IsBlank(body.substr(at - 1, 1)))
                        --at;
                    at = PastLineEnd(body, at);
                }
                std::vector<TSamiParagraph> own;
                for (const TSamiParagraph& p : paragraphs)
                    if (cls.empty() || p.cls.empty() || EqualsNoCase(p.cls, cls))
                        own.push_back(p);
                u16 ownClear = SamiClear(block, startFrom, startTo, s.finalTime, own);
                if (at == body.size() && !body.empty() && body.back() != u'\n' && body.back() != u'\r')
                    ownClear.insert(0, DetectNewline(body));
                out.insert(at, ownClear);
            }
            out.replace(endSync, endBlockEnd - endSync, without);
        } else {
            u16 ms;
            AppendInt(ms, s.finalTime);
            out.replace(endFrom, endTo - endFrom, ms);
        }
    }
    for (const auto& [p, spliced] : edits)
        out.replace(p->from, p->to - p->from, spliced);
    if (loadedStart != s.initialTime) {
        u16 ms;
        AppendInt(ms, s.initialTime);
        out.replace(startFrom, startTo - startFrom, ms);
    }
    return true;
}

// The id of a region of the head with the rectangle; when it has none, one is added to its layout
// (false when the head has no layout to add it to).
bool RegionFor(u16& head, const TExtraInfoKind5& wanted, u16& id)
{
    const u16v h = head;
    // The prefix the file gives the styling namespace; a new region declares it when it has none.
    u16 styling = u"tts:";
    bool declared = false;
    for (const u16v uri : {u16v(u"\"http://www.w3.org/ns/ttml#styling\""), u16v(u"'http://www.w3.org/ns/ttml#styling'")}) {
        const size_t ns = h.find(uri);
        const size_t xmlns = ns == u16v::npos ? ns : h.rfind(u"xmlns:", ns);
        if (xmlns == u16v::npos)
            continue;
        const u16v name = Trim(h.substr(xmlns + 6, ns - xmlns - 6));
        if (!name.empty() && name.back() == u'=' && !Trim(name.substr(0, name.size() - 1)).empty()) {
            styling = u16(Trim(name.substr(0, name.size() - 1))) + u":";
            declared = true;
            break;
        }
    }
    // Where a region can go: before the layout's end tag, else in a layout put before the head's
    // end tag, else in a head put after the root's start tag.
    size_t layoutEnd = u16v::npos, headEnd = u16v::npos, rootEnd = u16v::npos;
    u16v elementPrefix;
    for (size_t at = h.find(u'<'); at != u16v::npos; at = h.find(u'<', at + 1)) {
        const size_t end = StartTagEnd(h.substr(at));
        if (end == u16v::npos)
            break;
        const u16v tag = h.substr(at, end + 1);
        const bool closing = tag.size() > 1 && tag[1] == u'/';
        const size_t nameStart = closing ? 2 : 1;
        const size_t nameEnd = std::min(tag.find_first_of(u" \t\r\n/>", nameStart), tag.size());
        const u16v name = tag.substr(nameStart, nameEnd - nameStart);
        const size_t colon = name.find(u':');
        const u16v local = colon == u16v::npos ? name : name.substr(colon + 1);
        if ((closing && (local == u"layout" || local == u"head")) || (!closing && local == u"tt" && rootEnd == u16v::npos)) {
            elementPrefix = colon == u16v::npos ? u16v() : name.substr(0, colon + 1);
            (local == u"tt" ? rootEnd : local == u"head" ? headEnd : layoutEnd) = local == u"tt" ? at + end + 1 : at;
            if (local != u"tt")
                break;
            continue;
        }
        TExtraInfoKind5 r{};
        size_t nameAt = 0;
        if (local != u"region" || !RegionRect(tag, styling, r) || std::memcmp(&r, &wanted, sizeof r) != 0)
            continue;
        const auto [idAt, idLength] = AttributeRange(tag, u"xml:id", nameAt);
        if (idAt != u16v::npos) {
            id = tag.substr(idAt, idLength);
            return true;
        }
    }
    if (layoutEnd == u16v::npos && headEnd == u16v::npos && (rootEnd == u16v::npos || h[rootEnd - 2] == u'/'))
        return false;
    for (int n = 1;; ++n) {
        id = u"region";
        AppendInt(id, n);
        if (h.find(u"\"" + id + u"\"") == u16v::npos)
            break;
    }
    // In a layout: on a line of its own, indented as the line of the layout's end tag is, one step
    // further.
    u16v indent;
    if (layoutEnd != u16v::npos) {
        const size_t lineStart = h.find_last_of(u"\r\n", layoutEnd) == u16v::npos ? 0 : h.find_last_of(u"\r\n", layoutEnd) + 1;
        indent = IsBlank(h.substr(lineStart, layoutEnd - lineStart)) ? h.substr(lineStart, layoutEnd - lineStart) : u16v();
    }
    u16 region = u16(indent.empty() ? u16v() : u16v(u"  ")) + u"<" + u16(elementPrefix) + u"region xml:id=\"" + id + u"\"";
    if (!declared)
        region.append(u" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\"");
    region.append(u" " + styling + u"origin=\"");
    AppendInt(region, wanted.Left);
    region.append(u"% ");
    AppendInt(region, wanted.Top);
    region.append(u"%\" " + styling + u"extent=\"");
    AppendInt(region, int64_t(wanted.Right) - wanted.Left);
    region.append(u"% ");
    AppendInt(region, int64_t(wanted.Bottom) - wanted.Top);
    region.append(u"%\"/>");
    if (!indent.empty()) {
        region.append(DetectNewline(h));
        region.append(indent);
    }
    const u16 prefix(elementPrefix);
    if (layoutEnd != u16v::npos)
        head.insert(layoutEnd, region);
    else if (headEnd != u16v::npos)
        head.insert(headEnd, u"<" + prefix + u"layout>" + region + u"</" + prefix + u"layout>");
    else
        head.insert(rootEnd, u"<" + prefix + u"head><" + prefix + u"layout>" + region + u"</" + prefix + u"layout></" + prefix +
            u"head>");
    return true;
}

} // namespace cc

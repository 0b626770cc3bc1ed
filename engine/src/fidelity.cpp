#include "fidelity.h"

#include "formats/ass.h"
#include "formats/ebustl.h"
#include "formats/sami.h"
#include "formats/ssa.h"
#include "formats/subrip.h"
#include "formats/ttml.h"
#include "formats/webvtt.h"
#include "textutil.h"
#include "timetext.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace cc {

namespace {

bool IsBlank(u16v s)
{
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

size_t LineBreaks(u16v s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n')))
            ++n;
    return n;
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

// The counter line of a numbered cue: digits, maybe surrounded by blanks.
bool IsCounterLine(u16v line)
{
    line = Trim(line);
    return !line.empty() && std::all_of(line.begin(), line.end(), [](char16_t c) { return IsDigit(c); });
}

// Appends a cue's body, its counter line (when it has one) set to `number`; an equal counter stays
// as it was written.
void AppendNumbered(u16& out, u16v body, size_t number)
{
    const size_t lineEnd = body.find_first_of(u"\r\n");
    const u16v first = body.substr(0, lineEnd == u16v::npos ? body.size() : lineEnd);
    int64_t old = 0;
    if (!IsCounterLine(first) || (ParseInt(Trim(first), old) && old == int64_t(number))) {
        out.append(body);
        return;
    }
    AppendInt(out, int64_t(number));
    out.append(body.substr(first.size()));
}

// A writer's text for one cue as the file would hold it: one line end after its last line (the
// blank lines between cues belong to the leads), in the file's line ends.
u16 Piece(u16v written, const TSourceLayout& layout)
{
    while (written.size() >= 4 && written.substr(written.size() - 4) == u"\r\n\r\n")
        written.remove_suffix(2);
    while (written.substr(0, 2) == kCrLf)
        written.remove_prefix(2);
    if (layout.newline == kCrLf)
        return u16(written);
    u16 out;
    out.reserve(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == u'\r' && i + 1 < written.size() && written[i + 1] == u'\n') {
            out.append(layout.newline);
            ++i;
        } else {
            out.push_back(written[i]);
        }
    }
    return out;
}

// An ASS/SSA event line as it stood with only its \pos set to the record (zeros: none): the last
// \pos(...) of its override blocks (the one the reader took) changed or taken out, or a block with
// one put before the text. False when the line has no text field.
bool RepositionEvent(u16v line, const TExtraInfoKind3& pos, u16& out)
{
    const size_t colon = line.find(u':');
    if (colon == u16v::npos)
        return false;
    size_t text = colon + 1;
    for (int field = 0; field < 9; ++field) {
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

// A SAMI cue as it stood with only what was edited changed: its SYNC's start, the text of its
// language's paragraph (its attributes, the other languages and the SYNC that clears it kept) and
// that clearing SYNC's start. `endsAtNext`: the cue that follows starts where this one ends; when
// it does not and the file ended the cue by the next one's SYNC, a SYNC that clears each of its
// paragraphs is added. False when it cannot be done in place.
bool SamiInPlace(u16v body, const TEngineSubtitle& s, u16v cls, bool endsAtNext, bool tags, u16& out)
{
    const std::vector<size_t> syncs = SyncTags(body);
    size_t startFrom = 0, startTo = 0, endFrom = 0, endTo = 0;
    int64_t loadedStart = 0, loadedEnd = 0;
    if (syncs.empty() || syncs.front() != 0 || !SyncStartRange(body, 0, startFrom, startTo, loadedStart))
        return false;
    const bool ownEnd = syncs.size() > 1 && SyncStartRange(body, syncs[1], endFrom, endTo, loadedEnd);
    const u16v block = body.substr(0, syncs.size() > 1 ? syncs[1] : body.size());
    u16 clear; // the SYNC added to end the cue
    if (!ownEnd && !endsAtNext) {
        if (syncs.size() > 1)
            return false;
        const u16 newline = DetectNewline(body);
        clear = u"<SYNC Start=";
        AppendInt(clear, s.finalTime);
        clear.push_back(u'>');
        bool first = true;
        for (size_t p = FindNoCase(block, "<p"); p != u16v::npos; p = FindNoCase(block, "<p", p + 2)) {
            const size_t name = p + 2 < block.size() ? FindNoCase(block.substr(0, block.find(u'>', p)), "class", p) : u16v::npos;
            if (!first)
                clear.append(newline);
            first = false;
            clear.append(u"<P");
            if (name != u16v::npos) {
                size_t to = block.find(u'=', name);
                while (to != u16v::npos && to + 1 < block.size() && IsBlank(block.substr(to + 1, 1)))
                    ++to;
                if (to == u16v::npos)
                    return false;
                ++to;
                while (to < block.size() && !IsBlank(block.substr(to, 1)) && block[to] != u'>')
                    ++to;
                clear.push_back(u' ');
                clear.append(block.substr(name, to - name));
            }
            clear.append(u">&nbsp;");
        }
        clear.append(newline);
    }
    // The cue's paragraph in its own SYNC: the only one of its class (or the first, in a file without).
    size_t contentFrom = u16v::npos, contentTo = 0;
    if (s.textEdited) {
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
            const u16v own = at == u16v::npos ? u16v() : tag.substr(at, length);
            if (cls.empty() ? contentFrom != u16v::npos : !EqualsNoCase(own, cls))
                continue;
            if (contentFrom != u16v::npos)
                return false; // the text spans several paragraphs: the writer makes it
            contentFrom = p + tagEnd + 1;
            contentTo = block.size();
            for (const char* next : {"<p", "</p", "<sync", "</sync", "</body"})
                contentTo = std::min(contentTo, FindNoCase(block, next, contentFrom));
            while (contentTo > contentFrom && IsBlank(block.substr(contentTo - 1, 1)))
                --contentTo;
        }
        if (contentFrom == u16v::npos)
            return false;
    }
    out.assign(body);
    if (!clear.empty()) {
        // After the cue's last line; what follows it (blank lines, a comment) stays after the SYNC.
        size_t at = body.size();
        while (at > 0 && IsBlank(body.substr(at - 1, 1)))
            --at;
        at = PastLineEnd(body, at);
        if (at == body.size() && body.back() != u'\n' && body.back() != u'\r') {
            out.append(DetectNewline(body));
            at = out.size();
        }
        out.insert(at, clear);
    }
    // From the back, so the earlier ranges stay where they are.
    if (ownEnd && loadedEnd != s.finalTime) {
        u16 ms;
        AppendInt(ms, s.finalTime);
        out.replace(endFrom, endTo - endFrom, ms);
    }
    if (contentFrom != u16v::npos)
        out.replace(contentFrom, contentTo - contentFrom, SamiParagraphText(s.text, tags));
    if (loadedStart != s.initialTime) {
        u16 ms;
        AppendInt(ms, s.initialTime);
        out.replace(startFrom, startTo - startFrom, ms);
    }
    return true;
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

} // namespace

size_t PastLineEnd(u16v text, size_t from)
{
    const size_t at = text.find_first_of(u"\r\n", std::min(from, text.size()));
    if (at == u16v::npos)
        return text.size();
    return at + (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1);
}

bool TakeLayout(u16v text, const TFormatInfo* info, TReadResult& result, TSourceLayout& layout)
{
    const std::vector<TCueSpan>& spans = result.spans;
    if (spans.empty() || spans.size() != result.subtitles.size() || result.headerEnd > text.size())
        return false;
    size_t previous = result.headerEnd;
    for (const TCueSpan& s : spans) {
        if (s.begin < previous || s.end < s.begin || s.end > text.size())
            return false;
        previous = s.end;
    }
    layout = TSourceLayout();
    layout.present = true;
    layout.prefix = TEngineText::Borrow(text.substr(0, result.headerEnd));
    layout.tail = u16(text.substr(previous));
    layout.newline = DetectNewline(text);
    layout.numbered = info->reader == &ReadSubRip;
    layout.separatorLines = info->reader == &ReadSubRip || info->reader == &ReadWebVtt ? 1 : 0;
    layout.stamped = info->reader == &ReadSami;
    layout.loadedCount = spans.size();
    layout.elements = info->reader == &ReadTtml;
    previous = result.headerEnd;
    for (size_t i = 0; i < spans.size(); ++i) {
        TEngineSubtitle& sub = result.subtitles[i];
        sub.source = TEngineText::Borrow(text.substr(previous, spans[i].end - previous));
        sub.leadLength = uint32_t(spans[i].begin - previous);
        sub.loadIndex = uint32_t(i);
        previous = spans[i].end;
    }
    result.spans.clear();
    result.spans.shrink_to_fit();
    // Ranges the reader rewrote are put back as the cues are written.
    layout.patches = std::move(result.rewritten);
    layout.text = text;
    return true;
}

void KeepLeadOfDeleted(const TEngineSubtitle& deleted, TEngineSubtitle* next, TSourceLayout& layout)
{
    // EBU STL cues carry the comment blocks before them in their kept blocks.
    if (deleted.formatDataOwner == CC_FORMAT_EBUSTL && next && next->formatDataOwner == CC_FORMAT_EBUSTL) {
        std::string raw;
        for (const char16_t c : deleted.formatData.View())
            raw.push_back(char(c & 0xFF));
        const std::string comments = EbuCommentBlocks(raw);
        if (!comments.empty()) {
            u16 joined;
            for (const char c : comments)
                joined.push_back(char16_t(uint8_t(c)));
            joined.append(next->formatData.View());
            next->formatData = joined;
        }
    }
    if (!layout.present || deleted.source.empty())
        return;
    const u16v lead = deleted.source.View().substr(0, deleted.leadLength);
    if (IsBlank(lead))
        return;
    if (!next) {
        layout.tail.insert(0, lead);
        return;
    }
    if (next->source.empty()) {
        // A new cue has no lead of its own yet: the kept text becomes its lead.
        next->source = lead;
        next->leadLength = uint32_t(lead.size());
        next->edited = true;
        return;
    }
    const u16v nextLead = next->source.View().substr(0, next->leadLength);
    u16 joined(lead);
    if (!IsBlank(nextLead))
        joined.append(nextLead);
    const size_t leadLength = joined.size();
    joined.append(next->source.View().substr(next->leadLength));
    next->source = joined;
    next->leadLength = uint32_t(leadLength);
}

void InheritLook(const TEngineSubtitle& neighbour, TEngineSubtitle& inserted)
{
    if (neighbour.formatDataOwner != 26 && neighbour.formatDataOwner != CC_FORMAT_ASS)
        return;
    // layer/marked, style, name, marginl, marginr, marginv, effect
    std::vector<u16v> fields;
    const u16v data = neighbour.formatData;
    size_t pos = 0;
    while (fields.size() < 6) {
        const size_t comma = data.find(u',', pos);
        if (comma == u16v::npos)
            return;
        fields.push_back(data.substr(pos, comma - pos));
        pos = comma + 1;
    }
    if (data.find(u',', pos) != u16v::npos)
        return; // the effect holds no comma: not the kept layout
    u16 look;
    for (size_t k = 0; k < 6; ++k) {
        if (k != 2)
            look.append(fields[k]);
        look.push_back(u',');
    }
    inserted.formatData = look;
    inserted.formatDataOwner = neighbour.formatDataOwner;
}

TLayoutWrite WriteKeepingLayout(const TFormatInfo* info, const TWriteInput& input, const TSourceLayout& layout,
    TWriteOutput& out)
{
    const std::span<const TEngineSubtitle> subs = input.subtitles;
    // A cue's own text as the file had it: the reader's rewrites of it undone.
    u16 restored;
    const auto asLoaded = [&](u16v source) -> u16v {
        const auto& patches = layout.patches;
        if (patches.empty() || source.data() < layout.text.data() ||
            source.data() + source.size() > layout.text.data() + layout.text.size())
            return source;
        const size_t at = size_t(source.data() - layout.text.data());
        auto p = std::lower_bound(patches.begin(), patches.end(), at,
            [](const TReadResult::TRewritten& r, size_t offset) { return r.offset < offset; });
        if (p == patches.end() || p->offset >= at + source.size())
            return source;
        restored.assign(source);
        for (; p != patches.end() && p->offset + p->original.size() <= at + source.size(); ++p)
            restored.replace(p->offset - at, p->original.size(), p->original.View());
        return restored;
    };
    // Cues changed in place: an ASS/SSA event whose position alone changed keeps its line with only
    // its \pos set anew; an edited SAMI cue keeps its markup with only what was edited changed.
    const bool events = info->reader == &ReadAdvancedSubStationAlpha || info->reader == &ReadSubStationAlpha;
    const u16v samiClass = input.headerFromSameFormat ? input.formatHeader : u16v();
    std::vector<std::pair<size_t, u16>> inPlace;
    const auto keptInPlace = [&](size_t i) {
        const TEngineSubtitle& s = subs[i];
        const bool moved = events && !s.edited && s.extra;
        if (!moved && !layout.stamped)
            return false;
        const u16v body = asLoaded(s.source).substr(s.leadLength);
        const bool endsAtNext = i + 1 < subs.size() && subs[i + 1].initialTime == s.finalTime;
        u16 own;
        if (moved ? !RepositionEvent(body, *static_cast<const TExtraInfoKind3*>(s.extra), own)
                  : !SamiInPlace(body, s, samiClass, endsAtNext, input.tags, own))
            return false;
        inPlace.emplace_back(i, std::move(own));
        return true;
    };
    // Cues the writer makes: edited and new ones, and in formats where a cue's end is the next
    // cue's start, those whose next cue is no longer the one the file had.
    const auto rewritten = [&](size_t i) {
        const TEngineSubtitle& s = subs[i];
        if (s.source.empty())
            return true;
        if (s.edited || s.repositioned)
            return !keptInPlace(i);
        if (!layout.stamped)
            return false;
        const bool nextChanged = i + 1 >= subs.size()
            ? s.loadIndex + 1 != layout.loadedCount
            : subs[i + 1].source.empty() || subs[i + 1].edited || subs[i + 1].loadIndex != s.loadIndex + 1;
        // A SAMI cue with a SYNC of its own that clears it ends right whatever follows it; one the
        // next cue's SYNC ended gets one.
        if (!nextChanged || SyncTags(s.source.View().substr(s.leadLength)).size() > 1)
            return false;
        return !keptInPlace(i);
    };
    // After the stand-in cue that takes the writer's header, each wanted cue goes with the cue that
    // follows it (or one starting after it ends), so the writer sees its neighbour; the followers'
    // texts are dropped.
    std::vector<TEngineSubtitle> batch;
    std::vector<size_t> pieceOf(subs.size(), SIZE_MAX);
    for (size_t i = 0; i < subs.size(); ++i)
        if (rewritten(i)) {
            if (batch.empty())
                batch.push_back(subs[i]);
            pieceOf[i] = batch.size();
            batch.push_back(subs[i]);
            TEngineSubtitle follower = i + 1 < subs.size() ? subs[i + 1] : subs[i];
            if (i + 1 >= subs.size())
                follower.initialTime = follower.finalTime = subs[i].finalTime + 1;
            batch.push_back(std::move(follower));
        }
    std::vector<u16> pieces;
    u16 head; // the prefix, when a TTML region had to be added to it
    if (layout.elements) {
        // Elements are brought to their cues where they stand; new ones are made whole. A moved
        // cue's element names a region of the new rectangle, one added to the layout if none has it.
        pieces.resize(subs.size());
        for (size_t i = 0; i < subs.size(); ++i)
            if (pieceOf[i] != SIZE_MAX) {
                const TEngineSubtitle& s = subs[i];
                u16 element;
                if (s.source.empty()) {
                    // A new element holds absolute times: only beside cues whose times count from zero.
                    const TEngineSubtitle* neighbour = i > 0 ? &subs[i - 1] : i + 1 < subs.size() ? &subs[i + 1] : nullptr;
                    if (neighbour && !neighbour->source.empty() && input.SameFormat(*neighbour) &&
                        !TtmlAbsoluteTimes(neighbour->formatData))
                        return TLayoutWrite::NotPossible;
                    element = TtmlCueElement({}, {}, s, input.tags);
                } else if (s.edited) {
                    element = TtmlCueElement(asLoaded(s.source).substr(s.leadLength),
                        input.SameFormat(s) ? s.formatData.View() : u16v(), s, input.tags);
                } else {
                    element = asLoaded(s.source).substr(s.leadLength);
                }
                if (s.extra && (s.repositioned || s.source.empty())) {
                    const auto& r = *static_cast<const TExtraInfoKind5*>(s.extra);
                    u16 id;
                    if (head.empty())
                        head = layout.prefix.View();
                    if (r.Right > r.Left && r.Bottom > r.Top && !RegionFor(head, r, id))
                        return TLayoutWrite::NotPossible;
                    SetAttribute(element, u"region", id);
                }
                if (element.empty())
                    return TLayoutWrite::NotPossible;
                pieces[i] = Piece(element, layout);
                pieceOf[i] = i;
            }
    } else if (!batch.empty()) {
        TWriteInput w = input;
        w.subtitles = batch;
        TWriteOutput written;
        std::vector<size_t> ends;
        written.cueEnds = &ends;
        if (!info->writer(w, written))
            return TLayoutWrite::Failed;
        if (ends.size() != batch.size())
            return TLayoutWrite::NotPossible;
        pieces.resize(batch.size());
        for (size_t k = 1; k < ends.size(); k += 2)
            pieces[k] = Piece(u16v(written.text).substr(ends[k - 1], ends[k] - ends[k - 1]), layout);
    }
    u16& t = out.text;
    size_t size = layout.prefix.size() + layout.tail.size();
    for (size_t i = 0; i < subs.size(); ++i)
        size += subs[i].source.size() + (pieceOf[i] != SIZE_MAX ? pieces[pieceOf[i]].size() : 0) + 8;
    t.reserve(size + head.size());
    t.append(head.empty() ? layout.prefix.View() : u16v(head));
    u16 separator;
    for (size_t n = 0; n < layout.separatorLines; ++n)
        separator.append(layout.newline);
    // A new element goes on a line of its own, indented as the file's cues are.
    u16v elementLead;
    if (layout.elements)
        for (size_t i = 0; i < subs.size() && elementLead.empty(); ++i)
            if (!subs[i].source.empty() && subs[i].leadLength && IsBlank(subs[i].source.View().substr(0, subs[i].leadLength)))
                elementLead = subs[i].source.View().substr(0, subs[i].leadLength);
    auto nextInPlace = inPlace.begin();
    for (size_t i = 0; i < subs.size(); ++i) {
        const TEngineSubtitle& s = subs[i];
        const u16v source = pieceOf[i] == SIZE_MAX ? asLoaded(s.source) : u16v(s.source);
        u16v lead = source.substr(0, std::min<size_t>(s.leadLength, source.size()));
        // Between two cues there is at least the format's separator; before the first cue of a file
        // without a header, nothing but what the file had there.
        const bool between = i > 0 || !layout.prefix.empty();
        if (IsBlank(lead)) {
            if (layout.elements && s.source.empty())
                lead = elementLead;
            else if (!between)
                lead = {};
            else if (LineBreaks(lead) < layout.separatorLines)
                lead = separator;
        }
        t.append(lead);
        u16v body =
            pieceOf[i] != SIZE_MAX ? u16v(pieces[pieceOf[i]]) : source.substr(std::min<size_t>(s.leadLength, source.size()));
        if (nextInPlace != inPlace.end() && nextInPlace->first == i)
            body = (nextInPlace++)->second;
        if (layout.numbered)
            AppendNumbered(t, body, i + 1);
        else
            t.append(body);
    }
    t.append(layout.tail);
    return TLayoutWrite::Written;
}

} // namespace cc

// SAMI (.smi): HTML-like; each <SYNC Start=ms> opens a paragraph shown until the next SYNC, one
// holding only &nbsp; clears the screen. With several language classes the first one is read.
// <br> breaks lines; <i> <b> <u> <s> <font color> map to system tags.
#include "sami.h"

#include "fidelity.h"
#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

const THtmlFlavour kFlavour{true, true, true};

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Value of Start= inside a <SYNC ...> tag body.
bool SyncStart(u16v body, int64_t& ms)
{
    const size_t at = FindNoCase(body, "start");
    if (at == u16v::npos)
        return false;
    size_t pos = at + 5;
    while (pos < body.size() && (IsSpace(body[pos]) || body[pos] == u'=' || body[pos] == u'"' || body[pos] == u'\''))
        ++pos;
    return ReadSignedDigits(body, pos, ms, 10) > 0;
}

// The class of the first <P Class=...> in a block, lower-cased unless asked for as written.
u16 ParagraphClass(u16v block, bool asWritten = false)
{
    const size_t p = FindNoCase(block, "<p");
    if (p == u16v::npos)
        return {};
    const size_t close = block.find(u'>', p);
    const u16v body = block.substr(p, close == u16v::npos ? u16v::npos : close - p);
    const size_t at = FindNoCase(body, "class");
    if (at == u16v::npos)
        return {};
    size_t pos = at + 5;
    while (pos < body.size() && (IsSpace(body[pos]) || body[pos] == u'=' || body[pos] == u'"' || body[pos] == u'\''))
        ++pos;
    u16 name;
    while (pos < body.size() && !IsSpace(body[pos]) && body[pos] != u'"' && body[pos] != u'\'' && body[pos] != u'>')
        name.push_back(asWritten ? body[pos++] : LowerAscii(body[pos++]));
    return name;
}

// The colour a <SPAN Style="color: ..."> gives, empty when none.
u16v StyleColor(u16v body)
{
    u16v style;
    bool others = false;
    if (!AttributeValue(body, "style", style, others))
        return {};
    for (size_t at = FindNoCase(style, "color"); at != u16v::npos; at = FindNoCase(style, "color", at + 5)) {
        if (at > 0 && (style[at - 1] == u'-' || IsLetter(style[at - 1])))
            continue; // background-color
        size_t pos = at + 5;
        while (pos < style.size() && IsSpace(style[pos]))
            ++pos;
        if (pos >= style.size() || style[pos] != u':')
            continue;
        ++pos;
        while (pos < style.size() && IsSpace(style[pos]))
            ++pos;
        size_t end = pos;
        while (end < style.size() && style[end] != u';' && !IsSpace(style[end]))
            ++end;
        return style.substr(pos, end - pos);
    }
    return {};
}

// A paragraph's markup as the tag mapping reads it: a span's or font's colour becomes
// <font color=...>; spans and fonts that give none, and tags with no meaning for the text (ruby
// bases, anchors, unknown ones) are markup, never text.
void StyleMarkup(u16& flat)
{
    if (flat.find(u'<') == u16::npos)
        return;
    u16 out;
    out.reserve(flat.size());
    std::u16string stack; // per open <span>/<font>: C when it became a colour tag
    bool reading = false; // inside a ruby's <rt>
    size_t i = 0;
    while (i < flat.size()) {
        const size_t open = flat.find(u'<', i);
        const size_t close = open == u16::npos ? open : flat.find(u'>', open);
        if (open == u16::npos || close == u16::npos || flat.find(u'<', open + 1) < close) {
            const size_t to = open == u16::npos || close == u16::npos ? flat.size() : open + 1;
            out.append(flat, i, to - i);
            i = to;
            continue;
        }
        out.append(flat, i, open - i);
        i = close + 1;
        u16v body = Trim(u16v(flat).substr(open + 1, close - open - 1));
        const bool closing = !body.empty() && body[0] == u'/';
        if (closing)
            body = Trim(body.substr(1));
        size_t nameEnd = 0;
        while (nameEnd < body.size() && IsLetter(body[nameEnd]))
            ++nameEnd;
        const u16v name = body.substr(0, nameEnd);
        const u16v whole = u16v(flat).substr(open, close - open + 1);
        if (name.empty()) {
            out.append(whole); // not a tag: text
            continue;
        }
        bool known = false;
        for (const char* n : {"i", "b", "u", "s", "em", "strong"})
            known = known || EqualsNoCase(name, n);
        if (known && body.size() == name.size()) {
            out.append(whole);
            continue;
        }
        // A ruby reading stands in brackets after its base, as other formats show it (the ruby's
        // end closes one left open); the brackets a file gives for browsers without ruby go, as
        // they would be shown twice.
        if (EqualsNoCase(name, "rt") || (EqualsNoCase(name, "ruby") && closing && reading)) {
            if (closing != reading)
                continue;
            out.push_back(closing ? u')' : u'(');
            reading = !closing;
            continue;
        }
        if (EqualsNoCase(name, "rp") && !closing) {
            const size_t end = FindNoCase(u16v(flat), "</rp", i);
            const size_t endClose = end == u16::npos ? end : flat.find(u'>', end);
            if (endClose != u16::npos)
                i = endClose + 1;
            continue;
        }
        if (!EqualsNoCase(name, "span") && !EqualsNoCase(name, "font"))
            continue;
        if (closing) {
            if (!stack.empty() && stack.back() == u'C')
                out.append(u"</font>");
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        u16v color;
        bool others = false;
        if (EqualsNoCase(name, "span"))
            color = StyleColor(body);
        else if (!AttributeValue(body, "color", color, others))
            color = {};
        uint32_t rgb = 0;
        if (!color.empty() && ParseHtmlColor(color, rgb)) {
            out.append(u"<font color=\"");
            out.append(color);
            out.append(u"\">");
            stack.push_back(u'C');
        } else {
            stack.push_back(u'-');
        }
    }
    flat.swap(out);
}

// Text of a SYNC block: line breaks from <br>, every run of white space one blank as HTML has it. The buffers
// are the caller's, reused from block to block.
void BlockText(u16v block, bool tags, u16& flat, u16& converted, u16& out)
{
    flat.clear();
    TNextChar nextClose(block, u'>');
    TNextChar nextOpen(block, u'<');
    for (size_t i = 0; i < block.size(); ++i) {
        const char16_t c = block[i];
        if (c == u'<') {
            const size_t close = nextClose.From(i);
            if (close != u16v::npos && nextOpen.From(i + 1) > close) {
                const u16v body = Trim(block.substr(i + 1, close - i - 1));
                const char16_t first = body.empty() ? 0 : LowerAscii(body[0]);
                if (first == u'b' && StartsWithNoCase(body, "br")) {
                    while (!flat.empty() && flat.back() == u' ')
                        flat.pop_back();
                    flat.append(kCrLf);
                    i = close;
                    continue;
                }
                if (first == u'p' && (body.size() == 1 || IsSpace(body[1]))) {
                    i = close;
                    continue;
                }
                if (first == u'/' && (StartsWithNoCase(body, "/p") || StartsWithNoCase(body, "/sync") ||
                        StartsWithNoCase(body, "/body") || StartsWithNoCase(body, "/sami"))) {
                    i = close;
                    continue;
                }
            }
        }
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ') {
            if (!flat.empty() && flat.back() != u' ' && flat.back() != u'\n')
                flat.push_back(u' ');
            continue;
        }
        // A run of plain text goes in whole, a run of blanks in it as one.
        const size_t run = FindAnyOf4(block, u'<', u'\r', u'\n', u'\t', i + 1);
        for (size_t from = i; from < run;) {
            const size_t twice = block.substr(from, run - from).find(u"  ");
            const size_t blank = twice == u16v::npos ? run : from + twice;
            flat.append(block.substr(from, blank - from));
            from = blank;
            while (from < run && block[from] == u' ')
                ++from;
            if (blank < run)
                flat.push_back(u' ');
        }
        i = run - 1;
    }
    converted.clear();
    StyleMarkup(flat);
    HtmlToSysAppend(flat, tags, kFlavour, converted);
    // Trim each line; a blank after a blank, markup between them or not, is none.
    out.clear();
    TLineReader lines(converted);
    for (u16v line; lines.Next(line);) {
        if (!out.empty())
            out.append(kCrLf);
        line = Trim(line);
        if (line.find(u"  ") == u16v::npos && line.find(u'{') == u16v::npos) {
            out.append(line);
            continue;
        }
        bool blank = false;
        for (size_t k = 0; k < line.size(); ++k) {
            TSysTag tag;
            const size_t length = line[k] == u'{' ? ParseSysTag(line, k, tag) : 0;
            if (length > 0) {
                out.append(line.substr(k, length));
                k += length - 1;
                continue;
            }
            if (line[k] == u' ' && blank)
                continue;
            blank = line[k] == u' ';
            out.push_back(line[k]);
        }
    }
}

// A SYNC block cut at each <P ...>; text before the first paragraph is its own piece.
void Paragraphs(u16v block, std::vector<u16v>& parts)
{
    parts.clear();
    size_t start = 0;
    size_t pos = 0;
    while (true) {
        size_t p = FindNoCase(block, "<p", pos);
        while (p != u16v::npos && p + 2 < block.size() && !IsSpace(block[p + 2]) && block[p + 2] != u'>')
            p = FindNoCase(block, "<p", p + 2);
        if (p == u16v::npos || p + 2 >= block.size())
            break;
        if (p > start && !Trim(block.substr(start, p - start)).empty())
            parts.push_back(block.substr(start, p - start));
        start = p;
        pos = p + 2;
    }
    parts.push_back(block.substr(start));
}

// Appends what a paragraph shows to a cue's text, on lines of its own; one that shows nothing adds
// none. The buffers are the caller's.
void AppendParagraph(u16v paragraph, bool tags, u16& flat, u16& converted, u16& part, u16& cueText)
{
    BlockText(paragraph, tags, flat, converted, part);
    if (part.empty())
        return;
    if (cueText.empty()) {
        cueText.swap(part);
    } else {
        cueText.append(kCrLf);
        cueText.append(part);
    }
}

} // namespace

bool ReadSami(const TReadInput& in, TReadResult& out)
{
    const u16v text = in.text;
    const size_t bodyAt = FindNoCase(text, "<body");
    u16 firstClass, writtenClass;
    bool classSeen = false;
    // The SYNC read last: its time, where it stands, whether it showed a cue (the last one).
    bool previousShown = false;
    int64_t previousMs = 0;
    size_t lastAt = 0;
    // A cue lasts until the next SYNC with a later time, the last one 3 s.
    const auto endPrevious = [&](bool following, int64_t ms) {
        if (!previousShown)
            return;
        out.subtitles.back().finalTime = ClampTime(following && ms > previousMs ? ms : previousMs + 3000);
    };
    // Room for the cues at once, a cue taking 128 units of text or more in any usual file: the
    // lists then never move while they fill (what is reserved and not used is never touched).
    out.subtitles.reserve(text.size() / 128);
    out.spans.reserve(text.size() / 128);
    // Reused by every SYNC.
    std::vector<u16v> paragraphs;
    u16 cueText, others, part, flat, converted;
    // Each SYNC's block runs to the next one, which is where the following SYNC is read.
    for (size_t sync = FindNoCase(text, "<sync", bodyAt == u16v::npos ? 0 : bodyAt), next = 0; sync != u16v::npos;
         sync = next) {
        const size_t close = text.find(u'>', sync);
        if (close == u16v::npos)
            break;
        int64_t ms = 0;
        const bool ok = SyncStart(text.substr(sync, close - sync), ms);
        next = FindNoCase(text, "<sync", close);
        const size_t stop = next == u16v::npos ? text.size() : next;
        const u16v block = text.substr(close + 1, stop - close - 1);
        if (!ok)
            continue;
        // One paragraph per language class: the first class met is the one read.
        cueText.clear();
        others.clear();
        bool own = false;
        Paragraphs(block, paragraphs);
        for (u16v paragraph : paragraphs) {
            const u16 cls = ParagraphClass(paragraph);
            if (!classSeen && !cls.empty()) {
                firstClass = cls;
                writtenClass = ParagraphClass(paragraph, true);
                classSeen = true;
            }
            const bool other = classSeen && !cls.empty() && cls != firstClass;
            own = own || !other;
            if (other) {
                u16v kept = paragraph;
                for (const char* end : {"</sync", "</body", "</sami"})
                    kept = kept.substr(0, std::min(kept.size(), FindNoCase(kept, end)));
                while (!kept.empty() && (IsSpace(kept.back()) || kept.back() == u'\r' || kept.back() == u'\n'))
                    kept.remove_suffix(1);
                others.append(kept);
                continue;
            }
            AppendParagraph(paragraph, in.tags, flat, converted, part, cueText);
        }
        // A SYNC of another language's alone (files that give each language SYNCs of its own)
        // neither starts nor ends a cue of the one read.
        if (!own)
            continue;
        endPrevious(true, ms);
        // &nbsp; alone clears the screen; a text that shows anything is never empty once trimmed.
        previousShown = !cueText.empty() && ShowsTextBesideSysTags(cueText);
        previousMs = ms;
        lastAt = sync;
        if (!previousShown)
            continue;
        // Each cue stands from its SYNC to the next cue's, the SYNC that clears it included.
        if (!out.spans.empty())
            out.spans.back().end = sync;
        out.spans.push_back({sync, 0});
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(ms);
        sub.text = out.texts.Keep(cueText);
        if (!others.empty())
            sub.formatData = out.texts.Keep(others);
        out.subtitles.push_back(std::move(sub));
    }
    endPrevious(false, 0);
    if (!writtenClass.empty())
        out.formatHeader = writtenClass;
    // The last cue stands to the end of the body.
    size_t bodyEnd = FindNoCase(text, "</body", lastAt);
    if (bodyEnd == u16v::npos)
        bodyEnd = FindNoCase(text, "</sami", lastAt);
    if (bodyEnd == u16v::npos)
        bodyEnd = text.size();
    // Blank lines before the body's end are no part of it: they stay there whatever becomes of it.
    size_t lastLine = bodyEnd;
    while (!out.spans.empty() && lastLine > out.spans.back().begin &&
        (IsSpace(text[lastLine - 1]) || text[lastLine - 1] == u'\r' || text[lastLine - 1] == u'\n'))
        --lastLine;
    if (const size_t lineEnd = text.find_first_of(u"\r\n", lastLine); lineEnd < bodyEnd)
        bodyEnd = PastLineEnd(text, lineEnd);
    if (!out.spans.empty())
        out.spans.back().end = bodyEnd;
    out.headerEnd = out.spans.empty() ? 0 : out.spans.front().begin;
    return !out.subtitles.empty();
}

std::u16string SamiTextOf(std::u16string_view content, bool tags)
{
    u16 flat, converted, out;
    BlockText(content, tags, flat, converted, out);
    return out;
}

std::u16string SamiBlockText(std::u16string_view block, std::u16string_view cls, bool tags)
{
    u16 lower;
    for (const char16_t c : cls)
        lower.push_back(LowerAscii(c));
    std::vector<u16v> paragraphs;
    Paragraphs(block, paragraphs);
    u16 flat, converted, part, text;
    for (const u16v paragraph : paragraphs) {
        const u16 own = ParagraphClass(paragraph);
        if (lower.empty() || own.empty() || own == lower)
            AppendParagraph(paragraph, tags, flat, converted, part, text);
    }
    return text;
}

std::u16string SamiParagraphText(std::u16string_view text, bool tags)
{
    return JoinLines(SysToHtml(text, tags, kFlavour), u"<br>");
}

bool WriteSami(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"<SAMI>\r\n<HEAD>\r\n<TITLE></TITLE>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
             u"P { margin-left: 8pt; margin-right: 8pt; margin-bottom: 2pt; margin-top: 2pt;\r\n"
             u"    text-align: center; font-size: 20pt; font-family: Arial, Sans-serif;\r\n"
             u"    font-weight: normal; color: white; }\r\n"
             u".ENCC { Name: English; lang: en-US; SAMIType: CC; }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n");
    // Cues of a loaded file keep its language class and their other languages' paragraphs.
    const u16v cls = in.headerFromSameFormat && !in.formatHeader.empty() ? in.formatHeader : u16v(u"ENCC");
    for (size_t i = 0; i < in.subtitles.size(); ++i) {
        const TEngineSubtitle& s = in.subtitles[i];
        t.append(u"<SYNC Start=");
        AppendInt(t, s.initialTime);
        t.append(u"><P Class=");
        t.append(cls);
        t.push_back(u'>');
        t.append(SamiParagraphText(s.text, in.tags));
        t.append(u"</P>");
        if (in.SameFormat(s))
            t.append(s.formatData);
        t.append(u"</SYNC>\r\n");
        if (NeedsEndStamp(in.subtitles, i)) {
            t.append(u"<SYNC Start=");
            AppendInt(t, s.finalTime);
            t.append(u"><P Class=");
            t.append(cls);
            t.append(u">&nbsp;</P></SYNC>\r\n");
        }
        if (!out.Spill())
            return false;
    }
    t.append(u"</BODY>\r\n</SAMI>\r\n");
    return true;
}

int ProbeSami(const TProbeInput& in)
{
    const u16v head = in.text.substr(0, std::min<size_t>(in.text.size(), 8192));
    if (FindNoCase(head, "<sami") != u16v::npos)
        return 100;
    return FindNoCase(head, "<sync start") != u16v::npos ? 70 : 0;
}

} // namespace cc

// SAMI (.smi): HTML-like; each <SYNC Start=ms> opens a paragraph shown until the next SYNC, one
// holding only &nbsp; clears the screen. With several language classes the first one is read.
// <br> breaks lines; <i> <b> <u> <s> <font color> map to system tags.
#include "sami.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

const THtmlFlavour kFlavour{true, true, true};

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

// Text of a SYNC block: line breaks from <br> and source lines collapsed as HTML does.
u16 BlockText(u16v block, bool tags)
{
    u16 flat;
    flat.reserve(block.size());
    TNextChar nextClose(block, u'>');
    TNextChar nextOpen(block, u'<');
    for (size_t i = 0; i < block.size(); ++i) {
        const char16_t c = block[i];
        if (c == u'<') {
            const size_t close = nextClose.From(i);
            if (close != u16v::npos && nextOpen.From(i + 1) > close) {
                const u16v body = Trim(block.substr(i + 1, close - i - 1));
                if (StartsWithNoCase(body, "br")) {
                    while (!flat.empty() && flat.back() == u' ')
                        flat.pop_back();
                    flat.append(kCrLf);
                    i = close;
                    continue;
                }
                if (StartsWithNoCase(body, "p") && (body.size() == 1 || IsSpace(body[1]))) {
                    i = close;
                    continue;
                }
                if (StartsWithNoCase(body, "/p") || StartsWithNoCase(body, "/sync") || StartsWithNoCase(body, "/body") ||
                    StartsWithNoCase(body, "/sami")) {
                    i = close;
                    continue;
                }
            }
        }
        if (c == u'\r' || c == u'\n' || c == u'\t') {
            if (!flat.empty() && flat.back() != u' ' && flat.back() != u'\n')
                flat.push_back(u' ');
            continue;
        }
        flat.push_back(c);
    }
    u16 text = HtmlToSys(flat, tags, kFlavour);
    // Trim each line.
    u16 out;
    out.reserve(text.size());
    for (u16v line : SplitLines(text)) {
        if (!out.empty())
            out.append(kCrLf);
        out.append(Trim(line));
    }
    return out;
}

// A SYNC block cut at each <P ...>; text before the first paragraph is its own piece.
std::vector<u16v> Paragraphs(u16v block)
{
    std::vector<u16v> parts;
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
    return parts;
}

} // namespace

bool ReadSami(const TReadInput& in, TReadResult& out)
{
    const u16v text = in.text;
    const size_t bodyAt = FindNoCase(text, "<body");
    size_t pos = bodyAt == u16v::npos ? 0 : bodyAt;
    std::vector<TTimedEntry> entries;
    // Per entry: where its SYNC stands and the paragraphs of the other language classes, kept as
    // written so a save in this format writes every language back.
    std::vector<size_t> syncAt;
    std::vector<u16> others;
    u16 firstClass, writtenClass;
    bool classSeen = false;
    while (true) {
        const size_t sync = FindNoCase(text, "<sync", pos);
        if (sync == u16v::npos)
            break;
        const size_t close = text.find(u'>', sync);
        if (close == u16v::npos)
            break;
        int64_t ms = 0;
        const bool ok = SyncStart(text.substr(sync, close - sync), ms);
        size_t next = FindNoCase(text, "<sync", close);
        const size_t stop = next == u16v::npos ? text.size() : next;
        const u16v block = text.substr(close + 1, stop - close - 1);
        pos = stop;
        if (!ok)
            continue;
        // One paragraph per language class: the first class met is the one read.
        u16 cue, other;
        bool any = false;
        for (u16v paragraph : Paragraphs(block)) {
            const u16 cls = ParagraphClass(paragraph);
            if (!classSeen && !cls.empty()) {
                firstClass = cls;
                writtenClass = ParagraphClass(paragraph, true);
                classSeen = true;
            }
            if (classSeen && !cls.empty() && cls != firstClass) {
                u16v kept = paragraph;
                for (const char* end : {"</sync", "</body", "</sami"})
                    kept = kept.substr(0, std::min(kept.size(), FindNoCase(kept, end)));
                while (!kept.empty() && (IsSpace(kept.back()) || kept.back() == u'\r' || kept.back() == u'\n'))
                    kept.remove_suffix(1);
                other.append(kept);
                continue;
            }
            const u16 part = BlockText(paragraph, in.tags);
            if (part.empty())
                continue;
            if (any)
                cue.append(kCrLf);
            cue.append(part);
            any = true;
        }
        if (!any)
            cue.clear();
        // &nbsp; alone clears the screen.
        bool blank = true;
        for (char16_t c : StripSysTags(cue))
            blank = blank && (IsSpace(c) || c == u'\r' || c == u'\n');
        entries.push_back({ms, blank ? u16() : cue});
        syncAt.push_back(sync);
        others.push_back(std::move(other));
    }
    EntriesToCues(entries, out);
    if (!writtenClass.empty())
        out.formatHeader = writtenClass;
    // Each cue stands from its SYNC to the next cue's, the SYNC that clears it included.
    size_t bodyEnd = FindNoCase(text, "</body", syncAt.empty() ? 0 : syncAt.back());
    if (bodyEnd == u16v::npos)
        bodyEnd = FindNoCase(text, "</sami", syncAt.empty() ? 0 : syncAt.back());
    if (bodyEnd == u16v::npos)
        bodyEnd = text.size();
    size_t cue = 0;
    for (size_t k = 0; k < entries.size() && cue < out.subtitles.size(); ++k) {
        if (Trim(entries[k].text).empty())
            continue;
        size_t next = k + 1;
        while (next < entries.size() && Trim(entries[next].text).empty())
            ++next;
        out.spans.push_back({syncAt[k], next < entries.size() ? syncAt[next] : bodyEnd});
        if (!others[k].empty())
            out.subtitles[cue].formatData = out.texts.Keep(others[k]);
        ++cue;
    }
    out.headerEnd = out.spans.empty() ? 0 : out.spans.front().begin;
    return !out.subtitles.empty();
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

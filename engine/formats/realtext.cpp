// RealText (.rt): a <window> holding <time begin="..." end="..."/> marks, each followed by the
// text shown from then on (usually after <clear/>); <br/> breaks lines, <i> <b> <u> <font color>
// style. Times are [[hh:]mm:]ss[.xx].
#include "realtext.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// The reader and the writer share one flavour, so tags map the same way in and out.
const THtmlFlavour kFlavour{true, false, true};

// Finds the first occurrence of name, in any case, that is followed by '=', skips blanks and
// quotes, and reads the value up to a quote, blank or '/'. A clock that fails to parse ends the
// search with false.
bool AttributeTime(u16v body, std::string_view name, int64_t& ms)
{
    size_t at = 0;
    while ((at = FindNoCase(body, name, at)) != u16v::npos) {
        size_t pos = at + name.size();
        while (pos < body.size() && IsSpace(body[pos]))
            ++pos;
        if (pos < body.size() && body[pos] == u'=') {
            ++pos;
            while (pos < body.size() && (IsSpace(body[pos]) || body[pos] == u'"' || body[pos] == u'\''))
                ++pos;
            size_t end = pos;
            while (end < body.size() && body[end] != u'"' && body[end] != u'\'' && !IsSpace(body[end]) && body[end] != u'/')
                ++end;
            const u16v v = body.substr(pos, end - pos);
            TClock clock;
            if (!ParseClock(v, clock))
                return false;
            // A '.' before the last field makes that field a decimal fraction.
            const bool frac = clock.count > 1 && clock.sep[clock.count - 2] == u'.';
            // One bare field is whole seconds: "5" gives 5000.
            if (clock.count == 1) {
                ms = clock.value[0] * 1000;
                return ms <= kMaxTime;
            }
            return ClockToMs(clock, frac ? TFraction::Decimal : TFraction::None, 25, ms);
        }
        // A match with no '=' after it is skipped, and the search goes on past it.
        at += name.size();
    }
    return false;
}

// The text after a <time> mark; the buffers are the caller's, reused from cue to cue.
void CueText(u16v raw, bool tags, u16& flat, u16& styled, u16& out)
{
    // flat gathers the text with <br> turned into CRLF, raw line ends dropped, and clear, center
    // and window tags removed; other tags stay for HtmlToSysAppend.
    flat.clear();
    TNextChar nextClose(raw, u'>');
    TNextChar nextOpen(raw, u'<');
    for (size_t i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i];
        if (c == u'<') {
            const size_t close = nextClose.From(i);
            // Only a '<' whose '>' comes before any further '<' is treated as a tag; otherwise it
            // is kept as text.
            if (close != u16v::npos && nextOpen.From(i + 1) > close) {
                const u16v body = Trim(raw.substr(i + 1, close - i - 1));
                const char16_t first = body.empty() ? 0 : LowerAscii(body[0]);
                if (first == u'b' && StartsWithNoCase(body, "br")) {
                    flat.append(kCrLf);
                    i = close;
                    continue;
                }
                if ((first == u'c' && (StartsWithNoCase(body, "clear") || StartsWithNoCase(body, "center"))) ||
                    (first == u'/' && (StartsWithNoCase(body, "/window") || StartsWithNoCase(body, "/center")))) {
                    i = close;
                    continue;
                }
            }
        }
        // Source line ends are dropped with no blank put in their place; only <br> breaks lines.
        if (c == u'\r' || c == u'\n')
            continue;
        // A run of plain text goes in whole.
        size_t run = i + 1;
        // A run stops at the next '<' or line end, so each of those is handled on its own.
        while (run < raw.size() && raw[run] != u'<' && raw[run] != u'\r' && raw[run] != u'\n')
            ++run;
        flat.append(raw.substr(i, run - i));
        i = run - 1;
    }
    styled.clear();
    HtmlToSysAppend(flat, tags, kFlavour, styled);
    out.clear();
    // The converted text is split into lines, each of which is trimmed and joined with CRLF.
    TLineReader lines(styled);
    for (u16v line; lines.Next(line);) {
        if (!out.empty())
            out.append(kCrLf);
        out.append(Trim(line));
    }
}

} // namespace

bool ReadRealText(const TReadInput& in, TReadResult& out)
{
    const u16v text = in.text;
    u16 cue, flat, styled; // reused by every cue
    // Each mark's text runs to the next mark, which is where the following cue is read.
    for (size_t mark = FindNoCase(text, "<time"), next = 0; mark != u16v::npos; mark = next) {
        // A mark with no closing '>' ends reading.
        const size_t close = text.find(u'>', mark);
        if (close == u16v::npos)
            break;
        const u16v body = text.substr(mark, close - mark);
        // next is set before any continue, so a skipped mark still moves the loop on.
        next = FindNoCase(text, "<time", close);
        const size_t stop = next == u16v::npos ? text.size() : next;
        int64_t start = 0, end = -1;
        if (!AttributeTime(body, "begin", start))
            continue;
        const bool hasEnd = AttributeTime(body, "end", end);
        CueText(text.substr(close + 1, stop - close - 1), in.tags, flat, styled, cue);
        // A mark whose text shows nothing beside system tags, such as <clear/> alone, makes no
        // cue.
        if (!ShowsTextBesideSysTags(cue, true))
            continue;
        // With no end, a cue lasts until the next mark's begin, or until 3000 ms after its start
        // when that cannot be read. For example, a begin of 10 s with a next begin of 12.5 s ends
        // at 12500.
        if (!hasEnd) {
            int64_t nextStart = 0;
            end = start + 3000;
            if (next != u16v::npos) {
                const size_t nclose = text.find(u'>', next);
                if (nclose != u16v::npos && AttributeTime(text.substr(next, nclose - next), "begin", nextStart))
                    end = nextStart;
            }
        }
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        sub.text = out.texts.Keep(cue);
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteRealText(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // The window's duration is the latest end of any cue, or 0 when there are no cues.
    int64_t last = 0;
    for (const TEngineSubtitle& s : in.subtitles)
        last = std::max<int64_t>(last, s.finalTime);
    const TTimeLayout layout("hh:mm:ss.cc");
    t.append(u"<window type=\"generic\" duration=\"");
    AppendTime(t, last, layout);
    // The first cue follows the window tag at once: ffmpeg's reader makes a cue of whatever stands
    // between them (a line end, a <font> tag).
    t.append(u"\" wordwrap=\"true\">");
    u16 html; // reused by every cue
    for (const TEngineSubtitle& s : in.subtitles) {
        t.append(u"<time begin=\"");
        AppendTime(t, s.initialTime, layout);
        t.append(u"\" end=\"");
        AppendTime(t, s.finalTime, layout);
        // <clear/> before each text makes it replace the text shown before it.
        t.append(u"\"/><clear/>");
        html.clear();
        SysToHtmlAppend(s.text, in.tags, kFlavour, html);
        // Lines of the converted text are joined with <br/>.
        AppendJoinedLines(t, html, u"<br/>");
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    t.append(u"</window>\r\n");
    return true;
}

int ProbeRealText(const TProbeInput& in)
{
    // Only the first 8192 units are examined, and the begin attribute only within 200 units of the
    // first <time.
    const u16v head = in.text.substr(0, std::min<size_t>(in.text.size(), 8192));
    const bool window = FindNoCase(head, "<window") != u16v::npos;
    int64_t ms = 0;
    const size_t mark = FindNoCase(head, "<time");
    const bool time = mark != u16v::npos && AttributeTime(head.substr(mark, 200), "begin", ms);
    // A window together with a readable begin gives 95, and a begin alone gives 60.
    return window && time ? 95 : time ? 60 : 0;
}

} // namespace cc

// WebVTT (.vtt): "WEBVTT" then blocks separated by blank lines: cues (optional identifier, a
// "start --> end settings" line, text), NOTE comments, STYLE and REGION blocks. The non-cue blocks
// and each cue's identifier and settings are kept out of the text and restored on a save in the
// same format. Cue text uses HTML-like markup and character references.
#include "webvtt.h"

#include "fidelity.h"
#include "foreignmarkup.h"
#include "formatkit.h"
#include "tags.h"

#include <algorithm>

namespace cc {

namespace {

const THtmlFlavour kFlavour{false, false, true};

} // namespace

// Minutes and seconds are two digits below 60, the fraction three digits.
bool ParseWebVttTimestamp(u16v s, size_t& pos, int64_t& ms)
{
    const auto digits = [&](int64_t& value) {
        const size_t from = pos;
        value = 0;
        while (pos < s.size() && IsDigit(s[pos]) && pos - from < 10)
            value = value * 10 + (s[pos++] - u'0');
        return pos < s.size() && IsDigit(s[pos]) ? size_t(11) : pos - from;
    };
    int64_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    if (pos >= s.size() || !IsDigit(s[pos]))
        return false;
    const size_t first = digits(v1);
    const bool hours = first != 2 || v1 > 59;
    if (first > 10 || pos >= s.size() || s[pos] != u':')
        return false;
    ++pos;
    if (digits(v2) != 2)
        return false;
    if (hours || (pos < s.size() && s[pos] == u':')) {
        if (pos >= s.size() || s[pos] != u':')
            return false;
        ++pos;
        if (digits(v3) != 2)
            return false;
    } else {
        v3 = v2;
        v2 = v1;
        v1 = 0;
    }
    if (pos >= s.size() || s[pos] != u'.')
        return false;
    ++pos;
    if (digits(v4) != 3 || v2 > 59 || v3 > 59)
        return false;
    ms = std::min(((v1 * 60 + v2) * 60 + v3) * 1000 + v4, kMaxTime); // a later cue shows at the largest time
    return true;
}

namespace {

// Where a timing line's two timestamps stand: their first and past-last units.
struct TTimingSpans {
    size_t start[2] = {};
    size_t end[2] = {};
};

// "start --> end settings", by the WebVTT parsing rules.
bool ParseTiming(u16v line, int64_t& start, int64_t& end, u16v& settings, TTimingSpans* spans = nullptr)
{
    size_t pos = 0;
    TTimingSpans at;
    const auto skipBlanks = [&] {
        while (pos < line.size() && (IsSpace(line[pos]) || line[pos] == u'\f'))
            ++pos;
    };
    skipBlanks();
    at.start[0] = pos;
    if (!ParseWebVttTimestamp(line, pos, start))
        return false;
    at.start[1] = pos;
    skipBlanks();
    if (line.substr(pos, 3) != u"-->")
        return false;
    pos += 3;
    skipBlanks();
    at.end[0] = pos;
    if (!ParseWebVttTimestamp(line, pos, end))
        return false;
    at.end[1] = pos;
    settings = Trim(line.substr(pos));
    if (spans)
        *spans = at;
    return true;
}

// A timestamp in the form of `was`: minutes and seconds alone when it had no hours and the time is
// under an hour, else hours as wide as it wrote them (two when it had none).
void AppendTimestampLike(u16& out, u16v was, int64_t ms)
{
    const size_t colon = was.find(u':');
    const bool hours = colon != u16v::npos && was.find(u':', colon + 1) != u16v::npos;
    if (!hours && ms < 3600000) {
        AppendTime(out, ms, "mm:ss.zzz");
        return;
    }
    AppendTime(out, ms, std::string(hours ? std::max<size_t>(colon, 1) : 2, 'h') + ":mm:ss.zzz");
}

// Whether `<body>` is markup the texts keep: a timestamp, or a tag of a styling name (WebVTT's
// spans, HTML styling other formats left as it was). Anything else between angle brackets is text
// (a file's "&lt;h1&gt;"), written with references.
bool IsKeptMarkup(u16v body)
{
    if (!body.empty() && IsDigit(body[0])) {
        size_t pos = 0;
        int64_t ms = 0;
        return ParseWebVttTimestamp(body, pos, ms) && pos == body.size();
    }
    if (!body.empty() && body[0] == u'/')
        body.remove_prefix(1);
    return IsStylingTag(body.substr(0, std::min(body.find_first_of(u" \t\f\r\n./"), body.size())));
}

// '<' opening kept markup stays; any other '<', '&' and '>' become references.
void AppendCueText(u16& out, u16v text)
{
    TNextChar nextCloseChar(text, u'>');
    TNextChar nextOpenChar(text, u'<');
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t run = FindAnyOf3(text, u'<', u'&', u'>', i);
        if (run > i) {
            out.append(text.substr(i, run - i));
            i = run - 1;
            continue;
        }
        const char16_t c = text[i];
        if (c == u'<') {
            const size_t close = nextCloseChar.From(i);
            const size_t nextOpen = nextOpenChar.From(i + 1);
            const bool tag = close != u16v::npos && close < nextOpen && IsKeptMarkup(text.substr(i + 1, close - i - 1));
            if (tag) {
                out.append(text.substr(i, close - i + 1));
                i = close;
                continue;
            }
            out.append(u"&lt;");
        } else if (c == u'&') {
            out.append(u"&amp;");
        } else if (c == u'>') {
            out.append(u"&gt;");
        } else {
            out.push_back(c);
        }
    }
}

} // namespace

bool ReadWebVtt(const TReadInput& in, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(in.text);
    size_t i = 0;
    if (lines.empty() || !StartsWith(TrimLeft(lines[0]), u"WEBVTT"))
        return false;
    const auto hasArrow = [&](size_t k) { return lines[k].find(u"-->") != u16v::npos; };
    // The format's preprocessing: a form feed is a blank like any other, NUL is U+FFFD.
    const auto blank = [&](size_t k) {
        for (char16_t c : Trim(lines[k]))
            if (c != u'\f')
                return false;
        return true;
    };
    // The signature line and its header lines; a timing line ends the header even without the
    // blank line the format asks for.
    u16& header = out.formatHeader;
    while (i < lines.size() && !blank(i) && !(i > 0 && hasArrow(i))) {
        header.append(TrimLeft(lines[i]));
        header.append(kCrLf);
        ++i;
    }
    const auto offsetOf = [&](u16v line) { return size_t(line.data() - in.text.data()); };
    out.headerEnd = i > 0 ? PastLineEnd(in.text, offsetOf(lines[i - 1]) + lines[i - 1].size()) : 0;
    std::vector<u16v> text; // reused by every cue
    u16 data, converted, plain;
    while (i < lines.size()) {
        while (i < lines.size() && blank(i))
            ++i;
        if (i >= lines.size())
            break;
        int64_t start = 0, end = 0;
        u16v settings;
        size_t timing = i;
        const bool cue = (hasArrow(i) && ParseTiming(lines[i], start, end, settings)) ||
            (i + 1 < lines.size() && !blank(i + 1) && hasArrow(i + 1) && ParseTiming(lines[++timing], start, end, settings));
        // A block ends at a blank line or at a line holding "-->", which starts the next block.
        size_t blockEnd = cue ? timing + 1 : i + 1;
        while (blockEnd < lines.size() && !blank(blockEnd) && !hasArrow(blockEnd))
            ++blockEnd;
        if (!cue) {
            // NOTE, STYLE, REGION and anything unknown: kept whole.
            header.append(kCrLf);
            for (size_t k = i; k < blockEnd; ++k) {
                header.append(lines[k]);
                header.append(kCrLf);
            }
            i = blockEnd;
            continue;
        }
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        const u16v id = timing > i ? Trim(lines[i]) : u16v();
        if (!id.empty() || !settings.empty()) {
            data.assign(id);
            data.push_back(u'\n');
            data.append(settings);
            sub.formatData = out.texts.Keep(data);
        }
        text.assign(lines.begin() + std::ptrdiff_t(timing + 1), lines.begin() + std::ptrdiff_t(blockEnd));
        converted.clear();
        // Inline timestamps and ruby are shown as any other format writes them: the text at once, a
        // reading in brackets after its base (with tags off too, before the other markup goes).
        u16 joined = JoinCrLf(text), voice;
        if (!in.tags && StripForeignMarkup(joined, TForeignMarkup{true, false, true}, plain, voice))
            joined.swap(plain);
        HtmlToSysAppend(joined, in.tags, kFlavour, converted);
        for (char16_t& c : converted)
            c = c == u'\0' ? char16_t(0xFFFD) : c == u'\f' ? u' ' : c;
        if (in.tags && StripForeignMarkup(converted, TForeignMarkup{true, false, true}, plain, voice))
            converted.swap(plain);
        sub.text = out.texts.Keep(converted);
        out.subtitles.push_back(std::move(sub));
        out.spans.push_back({offsetOf(lines[i]), PastLineEnd(in.text, offsetOf(lines[blockEnd - 1]) + lines[blockEnd - 1].size())});
        i = blockEnd;
    }
    // A header alone is a valid file with no cues.
    return true;
}

bool RetimeWebVttCue(u16v cue, int64_t start, int64_t end, u16& out)
{
    // The timing line: the first, or the second after an identifier, as the reader takes them.
    size_t from = 0;
    for (int line = 0; line < 2 && from < cue.size(); ++line) {
        const size_t to = std::min(cue.find_first_of(u"\r\n", from), cue.size());
        const u16v timing = cue.substr(from, to - from);
        int64_t was[2] = {};
        u16v settings;
        TTimingSpans spans;
        if (timing.find(u"-->") != u16v::npos && ParseTiming(timing, was[0], was[1], settings, &spans)) {
            out.assign(cue);
            // The end first, so the start's range stays where it is.
            if (was[1] != end) {
                u16 stamp;
                AppendTimestampLike(stamp, timing.substr(spans.end[0], spans.end[1] - spans.end[0]), end);
                out.replace(from + spans.end[0], spans.end[1] - spans.end[0], stamp);
            }
            if (was[0] != start) {
                u16 stamp;
                AppendTimestampLike(stamp, timing.substr(spans.start[0], spans.start[1] - spans.start[0]), start);
                out.replace(from + spans.start[0], spans.start[1] - spans.start[0], stamp);
            }
            return true;
        }
        from = PastLineEnd(cue, to);
    }
    return false;
}

std::u16string WebVttSettingsOfNumpad(int numpad)
{
    if (numpad < 1 || numpad > 9)
        return {};
    const int row = (numpad - 1) / 3, column = (numpad - 1) % 3;
    std::u16string settings = row == 2 ? u"line:0" : row == 1 ? u"line:50%,center" : u"";
    if (column != 1) {
        if (!settings.empty())
            settings.push_back(u' ');
        settings.append(column == 0 ? u"align:left" : u"align:right");
    }
    return settings;
}

bool WriteWebVtt(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.reserve(TextSize(in.subtitles, 48) + in.formatHeader.size() + 64);
    if (in.headerFromSameFormat && StartsWith(in.formatHeader, u"WEBVTT"))
        t.append(in.formatHeader);
    else
        t.append(u"WEBVTT\r\n");
    const TTimeLayout layout("hh:mm:ss.zzz");
    u16 converted; // reused by every cue
    for (const TEngineSubtitle& s : in.subtitles) {
        t.append(kCrLf);
        u16v id, settings;
        if (in.SameFormat(s)) {
            const u16v data = s.formatData;
            const size_t nl = data.find(u'\n');
            id = data.substr(0, nl);
            settings = nl == u16v::npos ? u16v() : data.substr(nl + 1);
        }
        if (!id.empty()) {
            t.append(id);
            t.append(kCrLf);
        }
        AppendTime(t, s.initialTime, layout);
        t.append(u" --> ");
        AppendTime(t, s.finalTime, layout);
        if (!settings.empty()) {
            t.push_back(u' ');
            t.append(settings);
        }
        t.append(kCrLf);
        // A blank line would end the cue.
        const bool sysTags = FindChar(s.text, u'{') != u16v::npos;
        if (sysTags) {
            converted.clear();
            SysToHtmlAppend(s.text, in.tags, THtmlFlavour{false, false, false}, converted);
        }
        TLineReader reader(sysTags ? u16v(converted) : u16v(s.text));
        u16v line;
        bool any = false;
        while (reader.Next(line)) {
            if (Trim(line).empty())
                continue;
            AppendCueText(t, line);
            t.append(kCrLf);
            any = true;
        }
        if (!any)
            t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeWebVtt(const TProbeInput& in)
{
    u16v text = in.text;
    if (!text.empty() && text[0] == 0xFEFF)
        text.remove_prefix(1);
    if (!StartsWith(text, u"WEBVTT"))
        return 0;
    return text.size() == 6 || text[6] == u' ' || text[6] == u'\t' || text[6] == u'\r' || text[6] == u'\n' ? 100 : 0;
}

} // namespace cc

// SubViewer 2.0 (.sub): an [INFORMATION] header, then "hh:mm:ss.cc,hh:mm:ss.cc" lines each
// followed by one text line whose line breaks are written [br].
#include "subviewer2.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

const char16_t kDefaultHeader[] =
    u"[INFORMATION]\r\n[TITLE]\r\n[AUTHOR]\r\n[SOURCE]\r\n[PRG]\r\n[FILEPATH]\r\n[DELAY]0\r\n[CD TRACK]0\r\n"
    u"[COMMENT]\r\n[END INFORMATION]\r\n[SUBTITLE]\r\n[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial\r\n";

// Splits the line at its first comma. Each half must parse to exactly four clock fields with
// digits[3] no greater than 2. Both halves are then converted with a decimal fraction, so
// "00:00:01.50,00:00:03.00" reads as 1500 and 3000 ms.
bool ParseTiming(u16v line, int64_t& start, int64_t& end)
{
    line = Trim(line);
    const size_t comma = line.find(u',');
    if (comma == u16v::npos)
        return false;
    TClock a, b;
    if (!ParseClock(line.substr(0, comma), a) || !ParseClock(line.substr(comma + 1), b) || a.count != 4 ||
        b.count != 4 || a.digits[3] > 2 || b.digits[3] > 2)
        return false;
    return ClockToMs(a, TFraction::Decimal, 25, start) && ClockToMs(b, TFraction::Decimal, 25, end);
}

} // namespace

bool ReadSubViewer2(const TReadInput& in, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(in.text);
    size_t i = 0;
    // Every line before the first timing line is kept verbatim in formatHeader, each followed by
    // CR LF, so a later write to this same format can put it back.
    for (; i < lines.size(); ++i) {
        int64_t a = 0, b = 0;
        if (ParseTiming(lines[i], a, b))
            break;
        out.formatHeader.append(lines[i]);
        out.formatHeader.append(kCrLf);
    }
    while (i < lines.size()) {
        int64_t start = 0, end = 0;
        if (!ParseTiming(lines[i], start, end)) {
            ++i;
            continue;
        }
        // The text runs from the line after the timing line up to the next blank line or the end
        // of input. A timing line placed directly after another one therefore becomes text, and
        // the blank line that ends the text is then skipped as a non-timing line.
        size_t j = ++i;
        while (j < lines.size() && !Trim(lines[j]).empty())
            ++j;
        std::vector<u16v> text(lines.begin() + std::ptrdiff_t(i), lines.begin() + std::ptrdiff_t(j));
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        u16 joined = JoinCrLf(text);
        // Only the exact spellings [br] and [BR] become line breaks; other case mixes stay in the
        // text.
        sub.text = ReplaceAll(ReplaceAll(joined, u"[br]", kCrLf), u"[BR]", kCrLf);
        out.subtitles.push_back(std::move(sub));
        i = j;
    }
    return !out.subtitles.empty();
}

bool WriteSubViewer2(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // The header read earlier is reused only when the input came from this format and that header
    // is non-empty; otherwise the fixed default is written.
    if (in.headerFromSameFormat && !in.formatHeader.empty())
        t.append(in.formatHeader);
    else
        t.append(kDefaultHeader);
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendTime(t, s.initialTime, "hh:mm:ss.cc");
        t.push_back(u',');
        AppendTime(t, s.finalTime, "hh:mm:ss.cc");
        t.append(kCrLf);
        // Line breaks go back to [br], so each cue is written as one text line followed by a blank
        // line.
        t.append(JoinLines(StripSysTags(s.text), u"[br]"));
        t.append(kCrLf);
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeSubViewer2(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    const int score = ScoreLines(CountLines(in.text, [&](u16v l) { return ParseTiming(l, a, b); }), 85);
    // A nonzero line score becomes 95 when "[INFORMATION]" appears in the first 4096 units.
    if (score && FindNoCase(in.text.substr(0, 4096), "[INFORMATION]") != u16v::npos)
        return 95;
    return score;
}

} // namespace cc

// MPSub (.sub): "FORMAT=TIME" (or FORMAT=<frame rate>) and "#" comments, then blocks of
// "wait duration" followed by text lines: wait counts from the end of the cue before.
#include "mpsub.h"

#include "formatkit.h"
#include "tags.h"

#include <cmath>

namespace cc {

namespace {

// Splits a trimmed line at its first white space into wait and duration, each read as a decimal
// count of thousandths, so "2.5 1" gives 2500 and 1000. A wait may be negative but a duration may
// not, and a line with one field fails.
bool ParsePair(u16v line, int64_t& wait, int64_t& duration)
{
    line = Trim(line);
    size_t space = 0;
    while (space < line.size() && !IsSpace(line[space]))
        ++space;
    if (space == 0 || space == line.size())
        return false;
    return ParseDecimalMilli(line.substr(0, space), wait) && ParseDecimalMilli(Trim(line.substr(space)), duration) &&
        duration >= 0;
}

// Writes milliseconds as seconds with the fewest fraction digits: 1500 gives "1.5", 2050 gives
// "2.05" (fraction 50 trimmed to 5, written in two digits), 3000 gives "3", and -250 gives
// "-0.25".
void AppendSeconds(u16& out, int64_t ms)
{
    if (ms < 0) {
        out.push_back(u'-');
        ms = -ms;
    }
    AppendInt(out, ms / 1000);
    int64_t frac = ms % 1000;
    if (frac) {
        out.push_back(u'.');
        int digits = 3;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        AppendInt(out, frac, digits);
    }
}

} // namespace

bool ReadMpSub(const TReadInput& in, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(in.text);
    // A FORMAT=25 line makes this 25, so a wait of 50 frames, parsed as 50000, becomes 2000 ms.
    double framesPerUnit = 0; // 0: units are seconds
    bool sawFormat = false;
    int64_t clock = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const u16v line = Trim(lines[i]);
        if (StartsWithNoCase(line, "FORMAT=")) {
            sawFormat = true;
            int64_t milli = 0;
            // TIME, or a rate that does not parse to a positive number, leaves the unit as it was.
            if (!EqualsNoCase(Trim(line.substr(7)), "TIME") && ParseDecimalMilli(line.substr(7), milli) && milli > 0)
                framesPerUnit = double(milli) / 1000.0;
            continue;
        }
        int64_t wait = 0, duration = 0;
        // Skips lines before any FORMAT= line, blank lines, comments, and lines that are not a
        // wait and duration pair.
        if (!sawFormat || line.empty() || line[0] == u'#' || !ParsePair(line, wait, duration))
            continue;
        if (framesPerUnit > 0) {
            // Frame counts: thousandths of a frame to milliseconds.
            wait = int64_t(std::nearbyint(double(wait) / framesPerUnit));
            duration = int64_t(std::nearbyint(double(duration) / framesPerUnit));
        }
        // The cue's text is every line after the pair up to the next blank line or the end.
        size_t j = i + 1;
        while (j < lines.size() && !Trim(lines[j]).empty())
            ++j;
        // A negative wait can pull a cue back no further than zero.
        const int64_t start = std::max<int64_t>(0, clock + wait);
        const int64_t end = start + duration;
        // Reading stops at the first cue that ends past kMaxTime, and the cues before it are kept.
        if (end > kMaxTime)
            break;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        sub.text = JoinCrLf(std::vector<u16v>(lines.begin() + std::ptrdiff_t(i + 1), lines.begin() + std::ptrdiff_t(j)));
        out.subtitles.push_back(std::move(sub));
        clock = end;
        i = j - 1;
    }
    return !out.subtitles.empty();
}

bool WriteMpSub(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"TITLE=\r\nAUTHOR=\r\nFORMAT=TIME\r\nNOTE=\r\n\r\n");
    int64_t clock = 0;
    for (const TEngineSubtitle& s : in.subtitles) {
        // Waits count from the end of the cue before, as in the reader, so an overlapping cue gets
        // a negative wait.
        AppendSeconds(t, int64_t(s.initialTime) - clock);
        t.push_back(u' ');
        AppendSeconds(t, std::max<int64_t>(0, int64_t(s.finalTime) - s.initialTime));
        t.append(kCrLf);
        t.append(StripSysTags(s.text));
        t.append(u"\r\n\r\n");
        // In the reader, the clock after this cue is its start plus a non-negative duration, which
        // comes to this same maximum.
        clock = std::max<int64_t>(s.initialTime, s.finalTime);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeMpSub(const TProbeInput& in)
{
    // Scores 90 only when some line starts with FORMAT= and some line parses as a wait and
    // duration pair.
    const TProbeCount c = CountLines(in.text, [](u16v l) { return StartsWithNoCase(l, "FORMAT="); });
    if (c.hits == 0)
        return 0;
    int64_t a = 0, b = 0;
    return CountLines(in.text, [&](u16v l) { return ParsePair(l, a, b); }).hits > 0 ? 90 : 0;
}

} // namespace cc

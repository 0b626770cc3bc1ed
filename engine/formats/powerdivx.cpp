// PowerDivX (.psb): "{h:mm:ss}{h:mm:ss}text|line" with whole seconds.
#include "powerdivx.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// A line must open with two adjacent braced times, and the rest, unchanged, is the text. Times
// have no fraction, so "{0:01:05}{0:01:08}Hi" starts at 65000 ms.
bool ParseStamps(u16v line, int64_t& start, int64_t& end, u16v& text)
{
    if (line.empty() || line[0] != u'{')
        return false;
    const size_t c1 = line.find(u'}');
    // The check on c1 + 1 keeps the index of the second opening brace inside the line.
    if (c1 == u16v::npos || c1 + 1 >= line.size() || line[c1 + 1] != u'{')
        return false;
    const size_t c2 = line.find(u'}', c1 + 2);
    if (c2 == u16v::npos)
        return false;
    // Each time is the text between its braces; the second search starts past "}{" so that it
    // finds the second closing brace.
    if (!ParseTime(line.substr(1, c1 - 1), TFraction::None, 25, 3, 3, start) ||
        !ParseTime(line.substr(c1 + 2, c2 - c1 - 2), TFraction::None, 25, 3, 3, end))
        return false;
    text = line.substr(c2 + 1);
    return true;
}

} // namespace

bool ReadPowerDivX(const TReadInput& in, TReadResult& out)
{
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        int64_t start = 0, end = 0;
        u16v text;
        if (!ParseStamps(Trim(line), start, end, text))
            continue;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        // Each '|' starts a new line of the cue.
        sub.text = SplitToCrLf(text, u"|");
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WritePowerDivX(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    for (const TEngineSubtitle& s : in.subtitles) {
        // Times are written in whole seconds, so any fraction of a second is not kept.
        AppendTime(t, s.initialTime, "{h:mm:ss}");
        AppendTime(t, s.finalTime, "{h:mm:ss}");
        t.append(JoinLines(StripSysTags(s.text), u"|"));
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbePowerDivX(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    u16v text;
    // Every line is tried as a stamped cue, and the tally is scored with 90.
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseStamps(l, a, b, text); }), 90);
}

} // namespace cc

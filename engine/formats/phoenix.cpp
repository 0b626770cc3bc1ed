// Phoenix Japanimation Society (.pjs): one cue per line, `start, end, "text|line"`, times in frames.
#include "phoenix.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Start and end are the non-negative integers before the first two commas, and the text is what
// stands between the quotes that open and close the rest: `10, 50, "Hi|there"` gives 10, 50 and
// Hi|there.
bool ParseCue(u16v line, int64_t& start, int64_t& end, u16v& text)
{
    const size_t c1 = line.find(u',');
    if (c1 == u16v::npos)
        return false;
    const size_t c2 = line.find(u',', c1 + 1);
    if (c2 == u16v::npos)
        return false;
    if (!ParseInt(Trim(line.substr(0, c1)), start) || !ParseInt(Trim(line.substr(c1 + 1, c2 - c1 - 1)), end) ||
        start < 0 || end < 0)
        return false;
    u16v rest = Trim(line.substr(c2 + 1));
    // With fewer than two characters, one quote would serve as both ends.
    if (rest.size() < 2 || rest.front() != u'"' || rest.back() != u'"')
        return false;
    text = rest.substr(1, rest.size() - 2);
    return true;
}

} // namespace

bool ReadPhoenix(const TReadInput& in, TReadResult& out)
{
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        int64_t start = 0, end = 0;
        u16v text;
        if (!ParseCue(Trim(line), start, end, text))
            continue;
        TEngineSubtitle sub;
        // Frame numbers become milliseconds at the input's frame rate.
        sub.initialTime = ClampTime(FramesToMs(start, in.fps));
        sub.finalTime = ClampTime(FramesToMs(end, in.fps));
        // Each '|' starts a new line of the cue.
        sub.text = SplitToCrLf(text, u"|");
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WritePhoenix(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendInt(t, MsToFrames(s.initialTime, in.fps));
        t.append(u", ");
        AppendInt(t, MsToFrames(s.finalTime, in.fps));
        t.append(u", \"");
        // System tags are stripped and lines are joined with '|', the reverse of the reader's
        // split.
        t.append(JoinLines(StripSysTags(s.text), u"|"));
        t.append(u"\"\r\n");
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbePhoenix(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    u16v text;
    // Every line is tried as a cue, and ScoreLines turns the tally into the score with 90 as its
    // argument.
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseCue(l, a, b, text); }), 90);
}

} // namespace cc

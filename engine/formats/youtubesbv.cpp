// YouTube SBV (.sbv): "h:mm:ss.zzz,h:mm:ss.zzz" then text lines, blocks separated by blank lines.
#include "youtubesbv.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

bool ParseTiming(u16v line, int64_t& start, int64_t& end)
{
    line = Trim(line);
    const size_t comma = line.find(u',');
    if (comma == u16v::npos || line.find(u',', comma + 1) != u16v::npos)
        return false;
    TClock a, b;
    if (!ParseClock(line.substr(0, comma), a) || !ParseClock(line.substr(comma + 1), b) || a.count != 4 ||
        b.count != 4 || a.sep[2] != u'.' || b.sep[2] != u'.' || a.digits[3] != 3 || b.digits[3] != 3)
        return false;
    return ClockToMs(a, TFraction::Decimal, 25, start) && ClockToMs(b, TFraction::Decimal, 25, end);
}

} // namespace

bool ReadYouTubeSbv(const TReadInput& in, TReadResult& out)
{
    // Blocks are found by the timing parser, and a line is blank when trimming leaves nothing.
    return ReadTimedBlocks(
        in.text, [](u16v line, int64_t& start, int64_t& end) { return ParseTiming(line, start, end); },
        [](u16v line) { return Trim(line).empty(); }, out, true);
}

bool WriteYouTubeSbv(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // Each cue is written as a timing line, its text and an empty line, and is spilled after each
    // cue. False as soon as the output cannot take a piece.
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendTime(t, s.initialTime, "h:mm:ss.zzz");
        t.push_back(u',');
        AppendTime(t, s.finalTime, "h:mm:ss.zzz");
        t.append(kCrLf);
        t.append(StripSysTags(s.text));
        t.append(kCrLf);
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeYouTubeSbv(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    // Scores by how many lines parse as a timing line.
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseTiming(l, a, b); }), 85);
}

} // namespace cc

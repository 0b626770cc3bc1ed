// Avid DS (.txt): a "@ This file written with the Avid Caption plugin" header, then between
// <begin subtitles> and <end subtitles> blocks of "hh:mm:ss:ff hh:mm:ss:ff" and text lines.
#include "avidds.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

bool ParseTiming(u16v line, float fps, int64_t& start, int64_t& end)
{
    line = Trim(line);
    if (line.size() != 23 || !IsSpace(line[11]))
        return false;
    return ParseTime(line.substr(0, 11), TFraction::Frames, fps, 4, 4, start) &&
        ParseTime(line.substr(12), TFraction::Frames, fps, 4, 4, end);
}

} // namespace

bool ReadAvidDs(const TReadInput& in, TReadResult& out)
{
    return ReadTimedBlocks(
        in.text, [&](u16v line, int64_t& start, int64_t& end) { return ParseTiming(line, in.fps, start, end); },
        [](u16v line) { return Trim(line).empty() || StartsWithNoCase(Trim(line), "<end subtitles>"); }, out);
}

bool WriteAvidDs(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"@ This file written with the Avid Caption plugin, version 1\r\n\r\n<begin subtitles>\r\n");
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendTime(t, s.initialTime, "hh:mm:ss:ff", in.fps);
        t.push_back(u' ');
        AppendTime(t, s.finalTime, "hh:mm:ss:ff", in.fps);
        t.append(kCrLf);
        t.append(StripSysTags(s.text));
        t.append(u"\r\n\r\n");
        if (!out.Spill())
            return false;
    }
    t.append(u"<end subtitles>\r\n");
    return true;
}

int ProbeAvidDs(const TProbeInput& in)
{
    const bool marker = FindNoCase(in.text.substr(0, 4096), "<begin subtitles>") != u16v::npos;
    int64_t a = 0, b = 0;
    const int score = ScoreLines(CountLines(in.text, [&](u16v l) { return ParseTiming(l, 25, a, b); }), 60);
    return marker && score ? 95 : score;
}

} // namespace cc

// Sony DVD Architect (.sub): one cue per block, "hh:mm:ss:ff<tab>hh:mm:ss:ff<tab>text" with further
// text lines below it, blocks separated by blank lines; timecodes count frames.
#include "sonydvdarchitect.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Takes "start<blank>end[<blank>text]": the start timecode fills units 0 to 10 and unit 11 must be
// a blank, 23 being two 11-unit timecodes and one blank. Blanks are then skipped, and the end
// timecode takes the next 11 units, followed by the line's end or a blank. For example,
// "00:00:01:00\t00:00:02:12\tHi" gives rest "00:00:02:12\tHi" and text "Hi". A line with no text
// still parses, with empty text.
bool ParseCueLine(u16v line, float fps, int64_t& start, int64_t& end, u16v& text)
{
    if (line.size() < 23 || !IsSpace(line[11]))
        return false;
    u16v rest = TrimLeft(line.substr(11));
    if (rest.size() < 11 || (rest.size() > 11 && !IsSpace(rest[11])))
        return false;
    if (!ParseTime(line.substr(0, 11), TFraction::Frames, fps, 4, 4, start) ||
        !ParseTime(rest.substr(0, 11), TFraction::Frames, fps, 4, 4, end))
        return false;
    text = rest.size() > 11 ? TrimLeft(rest.substr(11)) : u16v();
    return true;
}

} // namespace

bool ReadSonyDvdArchitect(const TReadInput& in, TReadResult& out)
{
    // Each line the shared cue-line reader hands over is tried as a cue line at the input's frame
    // rate.
    return ReadCueLines(in.text, [&](u16v line, int64_t& start, int64_t& end, u16v& text) {
        return ParseCueLine(line, in.fps, start, end, text);
    }, out);
}

bool WriteSonyDvdArchitect(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    for (const TEngineSubtitle& s : in.subtitles) {
        // Written in the same frame layout the reader takes, with the text's system tags stripped
        // and a blank line closing each block. A failed Spill stops the write.
        AppendTime(t, s.initialTime, "hh:mm:ss:ff", in.fps);
        t.push_back(u'\t');
        AppendTime(t, s.finalTime, "hh:mm:ss:ff", in.fps);
        t.push_back(u'\t');
        t.append(StripSysTags(s.text));
        t.append(u"\r\n\r\n");
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeSonyDvdArchitect(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    u16v text;
    // A probe has no frame rate, so 25 is assumed. Only lines with both times and some text are
    // counted.
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseCueLine(l, 25, a, b, text) && !text.empty(); }), 80);
}

} // namespace cc

// Ulead DVD Workshop 2.0 (.txt): "#Ulead subtitle format" header, then between
// "#Subtitle text begin" and "#Subtitle text end" blocks of "#n hh;mm;ss;ff hh;mm;ss;ff" followed
// by text lines; timecodes count frames.
#include "ulead.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Accepts "#n" with at least one digit, then two 11-unit frame timecodes split by one blank. In
// "#3 00;00;01;12 00;00;02;00" the rest after the number is 23 units with a blank at index 11, so
// the start is "00;00;01;12" and the end is the trimmed remainder.
bool ParseCueHead(u16v line, float fps, int64_t& start, int64_t& end)
{
    if (line.size() < 2 || line[0] != u'#' || !IsDigit(line[1]))
        return false;
    size_t pos = 1;
    int64_t n = 0;
    // Up to 9 digits of the cue number only move pos; their value is never used.
    ReadDigits(line, pos, n, 9);
    u16v rest = TrimLeft(line.substr(pos));
    if (rest.size() < 23 || !IsSpace(rest[11]))
        return false;
    return ParseTime(rest.substr(0, 11), TFraction::Frames, fps, 4, 4, start) &&
        ParseTime(Trim(rest.substr(12)), TFraction::Frames, fps, 4, 4, end);
}

} // namespace

bool ReadUlead(const TReadInput& in, TReadResult& out)
{
    return ReadTimedBlocks(
        in.text, [&](u16v line, int64_t& start, int64_t& end) { return ParseCueHead(Trim(line), in.fps, start, end); },
        [](u16v line) { return StartsWith(TrimLeft(line), u"#"); }, out);
}

bool WriteUlead(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"#Ulead subtitle format\r\n\r\n#Subtitle stream attribute begin\r\n#FR:");
    // The rate is rounded to hundredths, then cut to whole frames per second: 29.97 gives 2997,
    // which is written as 29.
    AppendInt(t, int64_t(in.fps * 100 + 0.5f) / 100);
    t.append(u"\r\n#Subtitle stream attribute end\r\n\r\n#Subtitle text begin\r\n");
    int64_t n = 1;
    for (const TEngineSubtitle& s : in.subtitles) {
        t.push_back(u'#');
        AppendInt(t, n++);
        t.push_back(u' ');
        AppendTime(t, s.initialTime, "hh;mm;ss;ff", in.fps);
        t.push_back(u' ');
        AppendTime(t, s.finalTime, "hh;mm;ss;ff", in.fps);
        t.append(kCrLf);
        const u16 plain = StripSysTags(s.text);
        for (u16v line : SplitLines(plain)) {
            // A text line starting with "#" would read as a marker.
            if (StartsWith(line, u"#"))
                t.push_back(u' ');
            t.append(line);
            t.append(kCrLf);
        }
        if (!out.Spill())
            return false;
    }
    // The closing attribute line carries the subtitle count after "#/R:1,".
    t.append(u"#Subtitle text end\r\n#Subtitle text attribute begin\r\n#/R:1,");
    AppendInt(t, int64_t(in.subtitles.size()));
    t.append(u" /FP:8  /FS:24\r\n#Subtitle text attribute end\r\n");
    return true;
}

int ProbeUlead(const TProbeInput& in)
{
    // Without the header, the score comes from how many lines parse as cue heads at 25 fps. Lines
    // are tested untrimmed, so a head after leading blanks does not count.
    if (FirstLineStartsWith(in.text, "#Ulead subtitle format"))
        return 100;
    int64_t a = 0, b = 0;
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseCueHead(l, 25, a, b); }), 50, 2);
}

} // namespace cc

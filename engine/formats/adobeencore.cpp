// Adobe Encore (.txt): "N hh:mm:ss:ff hh:mm:ss:ff text" with the text's further lines on the lines
// after it; timecodes count frames (";" for drop-frame is read too).
#include "adobeencore.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

bool ParseCueLine(u16v line, float fps, int64_t& start, int64_t& end, u16v& text)
{
    size_t pos = 0;
    int64_t number = 0;
    if (ReadDigits(line, pos, number, 9) == 0 || pos >= line.size() || !IsSpace(line[pos]))
        return false;
    u16v rest = TrimLeft(line.substr(pos));
    const size_t s1 = rest.find(u' ');
    if (s1 != 11)
        return false;
    u16v rest2 = TrimLeft(rest.substr(s1));
    if (rest2.size() < 11)
        return false;
    if (!ParseTime(rest.substr(0, 11), TFraction::Frames, fps, 4, 4, start) ||
        !ParseTime(rest2.substr(0, 11), TFraction::Frames, fps, 4, 4, end))
        return false;
    text = rest2.size() > 11 ? rest2.substr(12) : u16v();
    return rest2.size() == 11 || IsSpace(rest2[11]);
}

} // namespace

bool ReadAdobeEncore(const TReadInput& in, TReadResult& out)
{
    return ReadCueLines(in.text, [&](u16v line, int64_t& start, int64_t& end, u16v& text) {
        return ParseCueLine(line, in.fps, start, end, text);
    }, out);
}

bool WriteAdobeEncore(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    int64_t n = 1;
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendInt(t, n++);
        t.push_back(u' ');
        AppendTime(t, s.initialTime, "hh:mm:ss:ff", in.fps);
        t.push_back(u' ');
        AppendTime(t, s.finalTime, "hh:mm:ss:ff", in.fps);
        t.push_back(u' ');
        t.append(StripSysTags(s.text));
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeAdobeEncore(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    u16v text;
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseCueLine(l, 25, a, b, text); }), 85);
}

} // namespace cc

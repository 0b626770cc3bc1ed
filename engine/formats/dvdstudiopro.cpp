// DVD Studio Pro (.txt): "$Key = value" settings and "//" comments, then one cue per line:
// "hh:mm:ss:ff<tab>,<tab>hh:mm:ss:ff<tab>,<tab>text|line" (frames). Spruce STL (sprucestl.cpp)
// is the same layout with " , " separators.
#include "dvdstudiopro.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// The line is split at its first two commas, so later commas stay in the text. Both times are read
// as frames at the given rate. `tabs` tells whether a tab came before the first comma, which is
// how the two separator styles are told apart. Only one leading tab or space is removed from the
// text.
bool ParseCue(u16v line, float fps, int64_t& start, int64_t& end, u16v& text, bool& tabs)
{
    const size_t c1 = line.find(u',');
    if (c1 == u16v::npos)
        return false;
    const size_t c2 = line.find(u',', c1 + 1);
    if (c2 == u16v::npos)
        return false;
    tabs = c1 > 0 && line[c1 - 1] == u'\t';
    if (!ParseTime(Trim(line.substr(0, c1)), TFraction::Frames, fps, 4, 4, start) ||
        !ParseTime(Trim(line.substr(c1 + 1, c2 - c1 - 1)), TFraction::Frames, fps, 4, 4, end))
        return false;
    text = line.substr(c2 + 1);
    if (!text.empty() && (text[0] == u'\t' || text[0] == u' '))
        text.remove_prefix(1);
    return true;
}

} // namespace

bool ReadDvdStudioProLike(const TReadInput& in, TReadResult& out)
{
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        int64_t start = 0, end = 0;
        u16v text;
        bool tabs = false;
        const u16v t = Trim(line);
        // Blank lines, "$" settings, "//" comments and lines that do not parse are skipped.
        if (t.empty() || t[0] == u'$' || StartsWith(t, u"//") || !ParseCue(t, in.fps, start, end, text, tabs))
            continue;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        // Each '|' becomes a line break once trailing blanks are trimmed.
        sub.text = SplitToCrLf(TrimRight(text), u"|");
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

int ProbeDvdStudioProLike(const TProbeInput& in, bool wantTabs)
{
    int64_t a = 0, b = 0;
    u16v text;
    return ScoreLines(CountLines(in.text, [&](u16v l) {
        bool tabs = false;
        // Only the time layout matters for probing, so 25 fps is enough. A line counts only when
        // its separator style matches the one wanted.
        return ParseCue(l, 25, a, b, text, tabs) && tabs == wantTabs;
    }),
        85);
}

bool ReadDvdStudioPro(const TReadInput& in, TReadResult& out) { return ReadDvdStudioProLike(in, out); }

bool WriteDvdStudioPro(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // A fixed settings block is written first, ended by an empty line.
    t.append(u"$FontName\t= Arial\r\n$FontSize\t= 30\r\n$HorzAlign\t= Center\r\n$VertAlign\t= Bottom\r\n"
             u"$XOffset\t= 0\r\n$YOffset\t= 0\r\n$ColorIndex1\t= 0\r\n$ColorIndex2\t= 1\r\n$ColorIndex3\t= 2\r\n"
             u"$ColorIndex4\t= 3\r\n$Contrast1\t= 15\r\n$Contrast2\t= 15\r\n$Contrast3\t= 15\r\n$Contrast4\t= 0\r\n"
             u"$ForceDisplay\t= FALSE\r\n$FadeIn\t= 0\r\n$FadeOut\t= 0\r\n$TapeOffset\t= FALSE\r\n\r\n");
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendTime(t, s.initialTime, "hh:mm:ss:ff", in.fps);
        t.append(u"\t,\t");
        AppendTime(t, s.finalTime, "hh:mm:ss:ff", in.fps);
        t.append(u"\t,\t");
        // System tags are stripped and the lines are joined with '|'.
        t.append(JoinLines(StripSysTags(s.text), u"|"));
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeDvdStudioPro(const TProbeInput& in) { return ProbeDvdStudioProLike(in, true); }

} // namespace cc

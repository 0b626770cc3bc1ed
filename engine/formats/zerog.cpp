// ZeroG (.zeg): "% Zero G 1.0" then "E 1 h:mm:ss.cc h:mm:ss.cc Default NTP text\nline" lines.
#include "zerog.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Splits off the next space-separated word.
u16v NextWord(u16v& s)
{
    // Leading space is trimmed, and s is left at the space after the word, or empty.
    s = TrimLeft(s);
    size_t n = 0;
    while (n < s.size() && !IsSpace(s[n]))
        ++n;
    const u16v word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

bool ParseCue(u16v line, int64_t& start, int64_t& end, u16v& text)
{
    // The line must start with 'E' and a space; "Effect" or "E1" do not match.
    if (line.size() < 2 || line[0] != u'E' || !IsSpace(line[1]))
        return false;
    u16v rest = line.substr(1);
    int64_t layer = 0;
    // The layer must parse as an integer, but its value is not kept.
    if (!ParseInt(NextWord(rest), layer))
        return false;
    if (!ParseTime(NextWord(rest), TFraction::Decimal, 25, 4, 4, start) ||
        !ParseTime(NextWord(rest), TFraction::Decimal, 25, 4, 4, end))
        return false;
    NextWord(rest); // style
    NextWord(rest); // effect
    // rest starts at the space after the effect word. Only that one space is dropped, so further
    // leading spaces stay in the text.
    text = rest.empty() ? rest : rest.substr(1);
    return true;
}

} // namespace

bool ReadZeroG(const TReadInput& in, TReadResult& out)
{
    TLineReader reader(in.text);
    u16v line;
    // Lines that are not cues (the header, blank lines) are skipped. Reading fails only when no
    // cue is found.
    while (reader.Next(line)) {
        int64_t start = 0, end = 0;
        u16v text;
        if (!ParseCue(Trim(line), start, end, text))
            continue;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        // A literal "\n" in the text splits it into CR LF lines.
        sub.text = SplitToCrLf(text, u"\\n");
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteZeroG(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"% Zero G 1.0\r\n\r\n");
    for (const TEngineSubtitle& s : in.subtitles) {
        t.append(u"E 1 ");
        AppendTime(t, s.initialTime, "h:mm:ss.cc");
        t.push_back(u' ');
        AppendTime(t, s.finalTime, "h:mm:ss.cc");
        t.append(u" Default NTP ");
        // Lines are joined back with a literal "\n", so each cue stays on one line.
        t.append(JoinLines(StripSysTags(s.text), u"\\n"));
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeZeroG(const TProbeInput& in)
{
    // The header line alone gives the top score, without testing any cue line.
    if (FirstLineStartsWith(in.text, "% Zero G"))
        return 100;
    int64_t a = 0, b = 0;
    u16v text;
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseCue(l, a, b, text); }), 80);
}

} // namespace cc

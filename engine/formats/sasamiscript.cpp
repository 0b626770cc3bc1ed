// Sasami Script (.s2k): ";" command lines ("Env.*" settings, "Set.Time.Start=" and
// "Set.Time.End=" in milliseconds) and text lines; the text lines after a Set.Time.Start form
// the cue, which ends at the Set.Time.End that follows.
#include "sasamiscript.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Matches ";", then the name (case-insensitive), then an optional space, "=" and an integer from 0
// to kMaxTime, which it stores in ms. For example, "; set.time.start = 1500" gives 1500. It
// returns false on any other line, so a bad or out-of-range time does not count as the command.
bool Command(u16v line, std::string_view name, int64_t& ms)
{
    if (line.empty() || line[0] != u';')
        return false;
    line = Trim(line.substr(1));
    if (!StartsWithNoCase(line, name))
        return false;
    line = TrimLeft(line.substr(name.size()));
    if (line.empty() || line[0] != u'=')
        return false;
    return ParseInt(Trim(line.substr(1)), ms) && ms >= 0 && ms <= kMaxTime;
}

} // namespace

bool ReadSasamiScript(const TReadInput& in, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(in.text);
    for (size_t i = 0; i < lines.size(); ++i) {
        int64_t start = 0, end = 0;
        // Only a valid Set.Time.Start opens a cue; every other line before one is skipped.
        if (!Command(Trim(lines[i]), "Set.Time.Start", start))
            continue;
        std::vector<u16v> text;
        size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const u16v t = Trim(lines[j]);
            // Any command line ends the cue's text, an Env line as well as Set.Time.End.
            if (!t.empty() && t[0] == u';')
                break;
            text.push_back(lines[j]);
        }
        // If there is no following Set.Time.End, the cue is dropped. Setting i to j - 1 makes the
        // loop resume at the stopping line, so a Set.Time.Start there can still open the next cue.
        if (j >= lines.size() || !Command(Trim(lines[j]), "Set.Time.End", end)) {
            i = j - 1;
            continue;
        }
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        sub.text = JoinCrLf(text);
        out.subtitles.push_back(std::move(sub));
        i = j;
    }
    // Reading fails when no complete start/end pair was found.
    return !out.subtitles.empty();
}

bool WriteSasamiScript(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u";Sasami Script\r\n;Env.Movie.Width=640\r\n;Env.Movie.Height=480\r\n;Env.Font.Name=Arial\r\n"
             u";Env.Font.Size=20\r\n\r\n");
    for (const TEngineSubtitle& s : in.subtitles) {
        t.append(u";Set.Time.Start=");
        AppendInt(t, s.initialTime);
        t.append(kCrLf);
        const u16 plain = StripSysTags(s.text);
        for (u16v line : SplitLines(plain)) {
            if (StartsWith(line, u";"))
                t.push_back(u' ');
            t.append(line);
            t.append(kCrLf);
        }
        t.append(u";Set.Time.End=");
        AppendInt(t, s.finalTime);
        t.append(u"\r\n\r\n");
        // The text is handed off after each cue; a failed spill ends the write.
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeSasamiScript(const TProbeInput& in)
{
    int64_t ms = 0;
    const TProbeCount c = CountLines(in.text, [&](u16v l) { return Command(l, "Set.Time.Start", ms); });
    if (c.hits == 0)
        return 0;
    // A file scores 0 with no Set.Time.Start line, 100 when its first line starts ";Sasami", and
    // 80 otherwise.
    return FirstLineStartsWith(in.text, ";Sasami") ? 100 : 80;
}

} // namespace cc

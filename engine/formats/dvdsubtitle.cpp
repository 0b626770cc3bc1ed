// DVDSubtitle (.sub): a {HEAD ...} block, then "{T hh:mm:ss:cc" blocks closed by "}" whose lines
// are the text shown from then on; an empty block ends the cue before it.
#include "dvdsubtitle.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

bool ParseOpen(u16v line, int64_t& ms)
{
    if (line.size() < 4 || line[0] != u'{' || line[1] != u'T' || !IsSpace(line[2]))
        return false;
    return ParseTime(Trim(line.substr(3)), TFraction::Decimal, 25, 4, 4, ms);
}

} // namespace

bool ReadDvdSubtitle(const TReadInput& in, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(in.text);
    std::vector<TTimedEntry> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        int64_t ms = 0;
        if (!ParseOpen(Trim(lines[i]), ms))
            continue;
        std::vector<u16v> text;
        size_t j = i + 1;
        int64_t nextMs = 0;
        while (j < lines.size() && Trim(lines[j]) != u"}" && !ParseOpen(Trim(lines[j]), nextMs))
            text.push_back(lines[j++]);
        entries.push_back({ms, JoinCrLf(text)});
        // Step past the closing brace; a block left open ends where the next one starts.
        i = j < lines.size() && Trim(lines[j]) == u"}" ? j : j - 1;
    }
    EntriesToCues(entries, out);
    return !out.subtitles.empty();
}

bool WriteDvdSubtitle(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"{HEAD\r\nDISCID=\r\nDVDTITLE=\r\nCODEPAGE=1250\r\nFORMAT=ASCII\r\nLANG=\r\nTITLE=1\r\n"
             u"ORIGINAL=ORIGINAL\r\nAUTHOR=\r\nWEB=\r\nINFO=\r\nLICENSE=\r\n}\r\n");
    for (size_t i = 0; i < in.subtitles.size(); ++i) {
        const TEngineSubtitle& s = in.subtitles[i];
        AppendTime(t, s.initialTime, "{T hh:mm:ss:cc");
        t.append(kCrLf);
        t.append(StripSysTags(s.text));
        t.append(u"\r\n}\r\n");
        if (NeedsEndStamp(in.subtitles, i)) {
            AppendTime(t, s.finalTime, "{T hh:mm:ss:cc");
            t.append(u"\r\n\r\n}\r\n");
        }
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeDvdSubtitle(const TProbeInput& in)
{
    int64_t ms = 0;
    const TProbeCount c = CountLines(in.text, [&](u16v l) { return ParseOpen(l, ms); });
    if (c.hits == 0)
        return 0;
    return FirstLineStartsWith(in.text, "{HEAD") ? 100 : 80;
}

} // namespace cc

// DKS (.dks): "[hh:mm:ss]text[br]line" stamping show times; an empty stamp ends the cue before it.
#include "dks.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

bool ParseEntry(u16v line, int64_t& ms, u16v& text)
{
    // "[hh:mm:ss]" only: LRC's "[mm:ss.xx]" has the same length.
    if (line.size() < 10 || line[0] != u'[' || line[9] != u']' || line[3] != u':' || line[6] != u':')
        return false;
    if (!ParseTime(line.substr(1, 8), TFraction::None, 25, 3, 3, ms))
        return false;
    text = line.substr(10);
    return true;
}

} // namespace

bool ReadDks(const TReadInput& in, TReadResult& out)
{
    std::vector<TTimedEntry> entries;
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        int64_t ms = 0;
        u16v text;
        if (ParseEntry(Trim(line), ms, text))
            entries.push_back({ms, ReplaceAll(ReplaceAll(Trim(text), u"[br]", kCrLf), u"[BR]", kCrLf)});
    }
    EntriesToCues(entries, out);
    return !out.subtitles.empty();
}

bool WriteDks(const TWriteInput& in, TWriteOutput& out)
{
    return WriteStampedCues(in.subtitles, out, "[hh:mm:ss]", u"[br]");
}

int ProbeDks(const TProbeInput& in)
{
    int64_t ms = 0;
    u16v text;
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseEntry(l, ms, text); }), 85);
}

} // namespace cc

// TMPlayer (.txt): "hh:mm:ss:text|line" (also "h:mm:ss:" and "hh:mm:ss=") stamping only show
// times; a cue lasts until the next stamp, and an empty stamp ends the cue before it.
#include "tmplayer.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

bool ParseEntry(u16v line, int64_t& ms, u16v& text)
{
    const bool negative = !line.empty() && line[0] == u'-';
    size_t pos = negative ? 1 : 0;
    int64_t h = 0, m = 0, s = 0;
    const int hd = ReadDigits(line, pos, h, 2);
    if (hd == 0 || pos >= line.size() || line[pos] != u':')
        return false;
    ++pos;
    if (ReadDigits(line, pos, m, 2) != 2 || pos >= line.size() || line[pos] != u':')
        return false;
    ++pos;
    if (ReadDigits(line, pos, s, 2) != 2 || pos >= line.size() || (line[pos] != u':' && line[pos] != u'='))
        return false;
    ms = ((h * 60 + m) * 60 + s) * 1000 * (negative ? -1 : 1);
    text = line.substr(pos + 1);
    // "hh:mm:ss:ff" followed by more timecode is a frame-based format, not a stamp.
    const bool frames = text.size() >= 2 && IsDigit(text[0]) && IsDigit(text[1]) &&
        (text.size() == 2 || IsSpace(text[2]) || text[2] == u',');
    return !frames;
}

} // namespace

bool ReadTmPlayer(const TReadInput& in, TReadResult& out)
{
    std::vector<TTimedEntry> entries;
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        int64_t ms = 0;
        u16v text;
        if (ParseEntry(Trim(line), ms, text))
            entries.push_back({ms, SplitToCrLf(Trim(text), u"|")});
    }
    EntriesToCues(entries, out);
    return !out.subtitles.empty();
}

bool WriteTmPlayer(const TWriteInput& in, TWriteOutput& out)
{
    return WriteStampedCues(in.subtitles, out, "hh:mm:ss:", u"|");
}

int ProbeTmPlayer(const TProbeInput& in)
{
    int64_t ms = 0;
    u16v text;
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseEntry(l, ms, text); }), 85);
}

} // namespace cc

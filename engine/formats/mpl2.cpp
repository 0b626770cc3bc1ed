// MPL2 (.txt): "[start][end]text|line" with times in tenths of a second; a line starting with
// "/" is italic.
#include "mpl2.h"

#include "fidelity.h"
#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Both stamps need digits, and no blanks are allowed anywhere; length runs through the second ']'.
bool ParseStamps(u16v line, int64_t& start, int64_t& end, size_t& length)
{
    size_t pos = 0;
    if (line.empty() || line[0] != u'[')
        return false;
    ++pos;
    if (ReadSignedDigits(line, pos, start, 12) == 0 || pos + 1 >= line.size() || line[pos] != u']' || line[pos + 1] != u'[')
        return false;
    pos += 2;
    if (ReadSignedDigits(line, pos, end, 12) == 0 || pos >= line.size() || line[pos] != u']')
        return false;
    length = pos + 1;
    return true;
}

} // namespace

bool ReadMpl2(const TReadInput& in, TReadResult& out)
{
    TLineReader reader(in.text);
    u16v raw;
    while (reader.Next(raw)) {
        const u16v line = Trim(raw);
        int64_t start = 0, end = 0;
        size_t length = 0;
        if (!ParseStamps(line, start, end, length))
            continue;
        // The body is split at '|' as in MicroDVD; an empty body still gives one empty line.
        std::vector<TStyledLine> lines;
        const u16v body = line.substr(length);
        size_t pos = 0;
        while (pos <= body.size()) {
            size_t bar = body.find(u'|', pos);
            if (bar == u16v::npos)
                bar = body.size();
            u16v part = body.substr(pos, bar - pos);
            TStyledLine styled;
            // A single leading '/' makes that line alone italic and is removed from its text.
            if (!part.empty() && part[0] == u'/') {
                styled.style.mask = kStyleI;
                part.remove_prefix(1);
            }
            styled.text = part;
            lines.push_back(std::move(styled));
            pos = bar + 1;
        }
        TEngineSubtitle sub;
        // Tenths become milliseconds; "[125][150]" gives 12500 to 15000 ms.
        sub.initialTime = ClampTime(start * 100);
        sub.finalTime = ClampTime(end * 100);
        sub.text = StyledLinesToSys(lines, in.tags);
        out.subtitles.push_back(std::move(sub));
        // The span records the untrimmed line's offset in the input, through its line end.
        const size_t at = size_t(raw.data() - in.text.data());
        out.spans.push_back({at, PastLineEnd(in.text, at + raw.size())});
    }
    return !out.subtitles.empty();
}

bool WriteMpl2(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    for (const TEngineSubtitle& s : in.subtitles) {
        t.push_back(u'[');
        // Milliseconds are rounded to tenths of a second with RoundDiv.
        AppendInt(t, RoundDiv(s.initialTime, 100));
        t.append(u"][");
        AppendInt(t, RoundDiv(s.finalTime, 100));
        t.push_back(u']');
        bool first = true;
        for (const TStyledLine& l : SysToStyledLines(s.text)) {
            if (!first)
                t.push_back(u'|');
            first = false;
            // Italic is the only style written; text under other styles is kept without them.
            if (in.tags && (l.style.mask & kStyleI))
                t.push_back(u'/');
            t.append(l.text);
        }
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeMpl2(const TProbeInput& in)
{
    // Probing counts lines whose stamps parse, with the cue text not checked.
    return ScoreLines(CountLines(in.text, [](u16v l) {
        int64_t a = 0, b = 0;
        size_t n = 0;
        return ParseStamps(l, a, b, n);
    }),
        90);
}

} // namespace cc

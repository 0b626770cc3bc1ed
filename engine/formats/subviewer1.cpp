// SubViewer 1.0 (.sub): a bracketed header, then between **START SCRIPT** and **END SCRIPT**
// a "[hh:mm:ss]" show time, the text on one line with "|" between lines, and a "[hh:mm:ss]"
// hide time. Times count whole seconds.
#include "subviewer1.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Accepts a trimmed line of at least seven characters that starts with '[' and ends with ']'. The
// inside goes to ParseTime with TFraction::None, so only whole-second clocks are read.
bool ParseStamp(u16v line, int64_t& ms)
{
    line = Trim(line);
    if (line.size() < 7 || line.front() != u'[' || line.back() != u']')
        return false;
    return ParseTime(line.substr(1, line.size() - 2), TFraction::None, 25, 3, 3, ms);
}

} // namespace

bool ReadSubViewer1(const TReadInput& in, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(in.text);
    for (size_t i = 0; i < lines.size(); ++i) {
        int64_t start = 0, end = 0;
        if (!ParseStamp(lines[i], start))
            continue;
        // A cue needs a stamp two lines on and no stamp on the line between. When stamps sit on
        // consecutive lines, the middle line would be a time, so this stamp is skipped and the
        // next line is tried as a show time of its own.
        if (i + 2 >= lines.size() || !ParseStamp(lines[i + 2], end) || ParseStamp(lines[i + 1], start))
            continue;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        // The file keeps a cue's text on one line, so each "|" becomes a CR LF line break in the
        // engine text.
        sub.text = SplitToCrLf(Trim(lines[i + 1]), u"|");
        out.subtitles.push_back(std::move(sub));
        // Together with the loop's ++i, this steps past the text and hide-time lines, so a hide
        // stamp is never read again as the next show time.
        i += 2;
    }
    return !out.subtitles.empty();
}

bool WriteSubViewer1(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"[TITLE]\r\n\r\n[AUTHOR]\r\n\r\n[SOURCE]\r\n\r\n[PRG]\r\n\r\n[FILEPATH]\r\n\r\n[DELAY]\r\n0\r\n"
             u"[CD TRACK]\r\n0\r\n[COMMENT]\r\n\r\n[END INFORMATION]\r\n**START SCRIPT**\r\n");
    for (const TEngineSubtitle& s : in.subtitles) {
        t.push_back(u'[');
        AppendTime(t, s.initialTime, "hh:mm:ss");
        t.append(u"]\r\n");
        t.append(JoinLines(StripSysTags(s.text), u"|"));
        t.append(u"\r\n[");
        AppendTime(t, s.finalTime, "hh:mm:ss");
        t.append(u"]\r\n\r\n");
        // Spill runs after each cue. A false return stops the write before the end marker is
        // appended.
        if (!out.Spill())
            return false;
    }
    t.append(u"**END SCRIPT**\r\n");
    return true;
}

int ProbeSubViewer1(const TProbeInput& in)
{
    int64_t ms = 0;
    // A score counts only lines that parse as stamps. A nonzero score rises to 95 when the script
    // marker appears in the first 4096 units, case-insensitively.
    const int score = ScoreLines(CountLines(in.text, [&](u16v l) { return ParseStamp(l, ms); }), 60, 2);
    if (score && FindNoCase(in.text.substr(0, 4096), "**START SCRIPT**") != u16v::npos)
        return 95;
    return score;
}

} // namespace cc

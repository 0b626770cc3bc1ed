// QuickTime Text (.txt): "{QTtext}" and other brace descriptors, then "[hh:mm:ss.ff]" stamps each
// followed by the text shown from then on; an empty text ends the cue before it. The fraction
// counts units of {timeScale:n} (default 30); this engine writes a time scale of 100.
#include "quicktimetext.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// A stamp needs brackets around four clock fields, the last counted in units of the time scale. At
// scale 30, "[00:00:01.15]" gives 1000 + 15000 / 30 = 1500 ms; at scale 100, ".25" gives 250.
bool ParseStamp(u16v line, int64_t scale, int64_t& ms)
{
    if (line.size() < 10 || line.front() != u'[' || line.back() != u']')
        return false;
    TClock clock;
    if (!ParseClock(line.substr(1, line.size() - 2), clock) || clock.count != 4)
        return false;
    const int64_t seconds = (clock.value[0] * 60 + clock.value[1]) * 60 + clock.value[2];
    ms = seconds * 1000 + RoundDiv(clock.value[3] * 1000, scale);
    // A stamp past kMaxTime is not taken as a stamp, so inside a cue it is kept as text.
    return ms <= kMaxTime;
}

} // namespace

bool ReadQuickTimeText(const TReadInput& in, TReadResult& out)
{
    // Only a file whose first line starts with {QTtext} is read.
    if (!FirstLineStartsWith(in.text, "{QTtext}"))
        return false;
    int64_t scale = 30;
    // The first {timeScale:...} anywhere in the text sets the scale from up to nine digits; a zero
    // or missing value keeps 30.
    const size_t at = FindNoCase(in.text, "{timeScale:");
    if (at != u16v::npos) {
        size_t pos = at + 11;
        int64_t v = 0;
        if (ReadDigits(in.text, pos, v, 9) > 0 && v > 0)
            scale = v;
    }
    std::vector<TTimedEntry> entries;
    std::vector<u16v> textLines;
    bool inCue = false;
    int64_t stamp = 0;
    // Records the pending stamp with its lines joined, even when there are none, so a stamp with
    // no text still marks a time.
    const auto flush = [&] {
        if (inCue)
            entries.push_back({stamp, JoinCrLf(textLines)});
        textLines.clear();
    };
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        int64_t ms = 0;
        if (ParseStamp(Trim(line), scale, ms)) {
            flush();
            inCue = true;
            stamp = ms;
            continue;
        }
        // Lines before the first stamp are dropped, and so are brace descriptor lines anywhere.
        if (inCue && !(Trim(line).size() > 1 && Trim(line)[0] == u'{' && Trim(line).back() == u'}'))
            textLines.push_back(line);
    }
    flush();
    EntriesToCues(entries, out);
    return !out.subtitles.empty();
}

bool WriteQuickTimeText(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    t.append(u"{QTtext} {font:Tahoma}\r\n{plain} {size:20}\r\n{timeScale:100}\r\n{width:320} {height:60}\r\n"
             u"{timeStamps:absolute} {language:0}\r\n");
    for (size_t i = 0; i < in.subtitles.size(); ++i) {
        const TEngineSubtitle& s = in.subtitles[i];
        AppendTime(t, s.initialTime, "[hh:mm:ss.cc]");
        t.append(kCrLf);
        t.append(StripSysTags(s.text));
        t.append(kCrLf);
        // An end stamp is written only where NeedsEndStamp calls for it, and the blank line after
        // it gives it an empty text.
        if (NeedsEndStamp(in.subtitles, i)) {
            AppendTime(t, s.finalTime, "[hh:mm:ss.cc]");
            t.append(u"\r\n\r\n");
        }
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeQuickTimeText(const TProbeInput& in) { return FirstLineStartsWith(in.text, "{QTtext}") ? 100 : 0; }

} // namespace cc

// Karaoke LRC (.lrc): "[mm:ss.xx]text" lines, several stamps allowed before one text, ID tags such
// as [ti:...] and [offset:+/-ms]. A cue lasts until the next stamp; an empty stamp ends the cue
// before it. Lines of one cue are written joined by "|"; word stamps <mm:ss.xx> are dropped.
#include "karaokelrc.h"

#include "formatkit.h"
#include "tags.h"

#include <algorithm>

namespace cc {

namespace {

// Parses the leading stamps of a line; returns false when it starts with none.
bool ParseStamps(u16v line, std::vector<int64_t>& times, u16v& text)
{
    times.clear();
    size_t pos = 0;
    // Real lines repeat a chorus a few times; a cap keeps a crafted line from multiplying its text.
    constexpr size_t kMaxStamps = 100;
    while (pos < line.size() && line[pos] == u'[' && times.size() < kMaxStamps) {
        const size_t close = line.find(u']', pos);
        if (close == u16v::npos)
            break;
        int64_t ms = 0;
        TClock clock;
        const u16v inner = line.substr(pos + 1, close - pos - 1);
        if (!ParseClock(inner, clock) || clock.count < 2 || clock.count > 3 || (clock.count == 3 && clock.sep[1] == u':'))
            break;
        if (clock.count == 3 ? !ClockToMs(clock, TFraction::Decimal, 25, ms)
                             : !ClockToMs(clock, TFraction::None, 25, ms))
            break;
        times.push_back(ms);
        pos = close + 1;
    }
    text = line.substr(pos);
    return !times.empty();
}

// The text without its word stamps, its "|" made line breaks; the buffers are the caller's, reused
// from line to line.
u16v CueText(u16v text, u16& dropped, u16& joined)
{
    if (FindChar(text, u'<') != u16v::npos) {
        dropped.clear();
        TNextChar nextClose(text, u'>');
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'<') {
                const size_t close = nextClose.From(i);
                TClock clock;
                if (close != u16v::npos && ParseClock(text.substr(i + 1, close - i - 1), clock)) {
                    i = close;
                    continue;
                }
            }
            dropped.push_back(text[i]);
        }
        text = dropped;
    }
    if (FindChar(text, u'|') == u16v::npos)
        return text;
    joined.clear();
    for (size_t pos = 0;;) {
        const size_t bar = FindChar(text, u'|', pos);
        if (bar == u16v::npos) {
            joined.append(text.substr(pos));
            return joined;
        }
        joined.append(text.substr(pos, bar - pos));
        joined.append(kCrLf);
        pos = bar + 1;
    }
}

// A stamp and the text it shows, kept in the document's pool (several stamps share one).
struct TStamp {
    int64_t time;
    u16v text;
};

} // namespace

bool ReadKaraokeLrc(const TReadInput& in, TReadResult& out)
{
    std::vector<TStamp> entries;
    int64_t offset = 0;
    std::vector<int64_t> times;
    u16 dropped, joined;
    TLineReader reader(in.text);
    u16v line;
    while (reader.Next(line)) {
        line = Trim(line);
        u16v text;
        if (ParseStamps(line, times, text)) {
            const u16v cue = out.texts.Keep(CueText(Trim(text), dropped, joined)).View();
            for (int64_t t : times)
                entries.push_back({t, cue});
        } else if (StartsWithNoCase(line, "[offset:") && line.back() == u']') {
            int64_t v = 0;
            if (ParseInt(Trim(line.substr(8, line.size() - 9)), v) && v > -86400000 && v < 86400000)
                offset = v;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TStamp& a, const TStamp& b) { return a.time < b.time; });
    // A positive offset shows the lyrics sooner.
    for (TStamp& e : entries)
        e.time = std::max<int64_t>(0, e.time - offset);
    // A cue lasts until the next stamp; an empty one only ends the cue before it.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Trim(entries[i].text).empty())
            continue;
        const int64_t start = entries[i].time;
        int64_t end = start + 3000;
        if (i + 1 < entries.size() && entries[i + 1].time > start)
            end = entries[i + 1].time;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        sub.text = TEngineText::Borrow(entries[i].text);
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteKaraokeLrc(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    const TTimeLayout layout("[mm:ss.cc]");
    for (size_t i = 0; i < in.subtitles.size(); ++i) {
        const TEngineSubtitle& s = in.subtitles[i];
        AppendTime(t, s.initialTime, layout);
        AppendJoinedLines(t, FindChar(s.text, u'{') == u16v::npos ? u16v(s.text) : u16v(StripSysTags(s.text)), u"|");
        t.append(kCrLf);
        if (NeedsEndStamp(in.subtitles, i)) {
            AppendTime(t, s.finalTime, layout);
            t.append(kCrLf);
        }
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeKaraokeLrc(const TProbeInput& in)
{
    std::vector<int64_t> times;
    u16v text;
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseStamps(l, times, text); }), 85);
}

} // namespace cc

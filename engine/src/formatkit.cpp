/*
 * Shared helpers for format readers and writers. They turn start-only entries or line-based cue
 * layouts into TEngineSubtitle lists in a TReadResult, write start-stamped cues through
 * TWriteOutput, size and probe texts, and convert between whole-line styles and the system tags of
 * tags.h. Each reader runs a parser callback over the lines, collects cues and passes their times
 * through ClampTime. Probes combine CountLines with ScoreLines. StyledLinesToSys and
 * SysToStyledLines work in opposite directions over {B}, {I}, {U}, {S} and {C:#RRGGBB} tags.
 */
#include "formatkit.h"

#include "fidelity.h"

#include "tags.h"

#include <algorithm>

namespace cc {

// A cue ends at the next entry's time when that time is later, whatever the next entry's text, so
// a blank entry only closes the cue before it. Otherwise, as for the last entry, the cue lasts
// lastDuration. Example with the default 3000: entries 1000 "Hi", 4000 "", 9000 "Bye" give
// 1000–4000 and 9000–12000 before ClampTime.
void EntriesToCues(const std::vector<TTimedEntry>& entries, TReadResult& out, int64_t lastDuration)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Trim(entries[i].text).empty())
            continue;
        const int64_t start = entries[i].time;
        int64_t end = start + lastDuration;
        if (i + 1 < entries.size() && entries[i + 1].time > start)
            end = entries[i + 1].time;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        sub.text = entries[i].text;
        out.subtitles.push_back(std::move(sub));
    }
}

bool NeedsEndStamp(std::span<const TEngineSubtitle> subs, size_t i)
{
    // True for the last cue, and wherever the next cue starts at another time than this one ends,
    // whether by a gap or an overlap.
    return i + 1 >= subs.size() || subs[i + 1].initialTime != subs[i].finalTime;
}

size_t TextSize(std::span<const TEngineSubtitle> subs, size_t perCue)
{
    size_t size = 0;
    for (const TEngineSubtitle& s : subs)
        size += s.text.size() + s.formatData.size() + perCue;
    return size;
}

size_t EstimateInText(u16v text, u16v needle, size_t leastApart)
{
    constexpr size_t kSample = 1 << 16;
    const u16v head = text.substr(0, kSample);
    size_t found = 0;
    // Matches are counted without overlap, each search resuming past the previous match, and only
    // within the first 65536 units.
    for (size_t p = FindText(head, needle); p != u16v::npos; p = FindText(head, needle, p + needle.size()))
        ++found;
    if (text.size() <= kSample)
        return found;
    // Multiplies found plus one by the number of started 65536-unit samples and adds an eighth,
    // capped at one match per leastApart units (zero counts as one). Example: 10 matches in 200000
    // units give 11*4*9/8 = 49, lowered only when leastApart is above 4166.
    return std::min((found + 1) * (text.size() / kSample + 1) * 9 / 8, text.size() / std::max<size_t>(leastApart, 1) + 1);
}

TProbeCount CountLines(u16v text, const std::function<bool(u16v)>& accept, int maxLines)
{
    TProbeCount count;
    TLineReader reader(text);
    u16v line;
    // Blank lines neither count toward maxLines nor reach the predicate, which sees the trimmed
    // line.
    while (count.lines < maxLines && reader.Next(line)) {
        const u16v t = Trim(line);
        if (t.empty())
            continue;
        ++count.lines;
        if (accept(t))
            ++count.hits;
    }
    return count;
}

// Example: 10 lines with 5 hits score full, and with 4 hits score full/2. Fewer hits than minHits
// score 0.
int ScoreLines(const TProbeCount& count, int full, int minHits)
{
    if (count.hits < minHits || count.hits == 0)
        return 0;
    if (count.hits * 2 >= count.lines)
        return full;
    return full / 2;
}

bool FirstLineStartsWith(u16v text, std::string_view prefix)
{
    TLineReader reader(text);
    u16v line;
    while (reader.Next(line)) {
        const u16v t = Trim(line);
        // Only the first non-blank line is compared; a text of blank lines gives false.
        if (!t.empty())
            return StartsWithNoCase(t, prefix);
    }
    return false;
}

// Keeps a record of what is open, so a style shared by consecutive lines is opened once. Before
// each break it closes the colour, then S, U, I, B that the next line lacks; after the break it
// opens B, I, U, S, then the colour, so tags nest. Example with tags: lines {B "a"}, {B|I "b"},
// {none "c"} give {B}a CR LF {I}b{/I}{/B} CR LF c.
u16 StyledLinesToSys(const std::vector<TStyledLine>& lines, bool tags)
{
    u16 out;
    // Index k stands for style bit 1<<k, matching B=1, I=2, U=4, S=8.
    static const char16_t kKinds[] = {u'B', u'I', u'U', u'S'};
    TLineStyle open;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TLineStyle& want = lines[i].style;
        if (i > 0) {
            // Close, at the end of the previous line, what this line no longer has.
            if (tags) {
                // A changed colour is closed here and reopened with its new value below; an open
                // colour is never replaced in place.
                if (open.hasColor && (!want.hasColor || want.rgb != open.rgb)) {
                    AppendSysTag(out, TSysTag{u'C', true, 0});
                    open.hasColor = false;
                }
                for (int k = 3; k >= 0; --k)
                    if ((open.mask & (1u << k)) && !(want.mask & (1u << k))) {
                        AppendSysTag(out, TSysTag{kKinds[k], true, 0});
                        open.mask &= ~(1u << k);
                    }
            }
            out.append(kCrLf);
        }
        if (tags) {
            for (int k = 0; k < 4; ++k)
                if ((want.mask & (1u << k)) && !(open.mask & (1u << k))) {
                    AppendSysTag(out, TSysTag{kKinds[k], false, 0});
                    open.mask |= 1u << k;
                }
            if (want.hasColor && !open.hasColor) {
                AppendSysTag(out, TSysTag{u'C', false, want.rgb});
                open.hasColor = true;
                open.rgb = want.rgb;
            }
        }
        out.append(lines[i].text);
    }
    if (tags) {
        if (open.hasColor)
            AppendSysTag(out, TSysTag{u'C', true, 0});
        for (int k = 3; k >= 0; --k)
            if (open.mask & (1u << k))
                AppendSysTag(out, TSysTag{kKinds[k], true, 0});
    }
    return out;
}

std::vector<TStyledLine> SysToStyledLines(u16v text)
{
    std::vector<TStyledLine> result;
    TLineStyle state;
    TLineReader reader(text);
    u16v line;
    while (reader.Next(line)) {
        TStyledLine styled;
        // state carries tags across lines; lineStyle starts as the style in force where this line
        // begins.
        TLineStyle lineStyle = state;
        bool leading = true;
        TSysTag tag;
        for (size_t i = 0; i < line.size();) {
            // A '{' that does not start a well-formed tag stays in the text.
            const size_t n = line[i] == u'{' ? ParseSysTag(line, i, tag) : 0;
            if (!n) {
                leading = false;
                styled.text.push_back(line[i]);
                ++i;
                continue;
            }
            i += n;
            unsigned bit = 0;
            switch (tag.kind) {
            case u'B': bit = kStyleB; break;
            case u'I': bit = kStyleI; break;
            case u'U': bit = kStyleU; break;
            case u'S': bit = kStyleS; break;
            default: break;
            }
            if (tag.kind == u'C') {
                state.hasColor = !tag.closing;
                state.rgb = tag.closing ? 0 : tag.rgb;
            } else if (tag.closing) {
                state.mask &= ~bit;
            } else {
                state.mask |= bit;
            }
            // Openings before any text and anything opened inside the line style the line.
            if (!tag.closing) {
                lineStyle.mask |= state.mask;
                if (tag.kind == u'C') {
                    lineStyle.hasColor = true;
                    lineStyle.rgb = tag.rgb;
                }
            } else if (leading) {
                // A closing tag before any text removes the style from this line as well: with B
                // running, "{/B}x" gives an unstyled line. A closing tag after text only ends the
                // style for the following lines.
                lineStyle = state;
            }
        }
        styled.style = lineStyle;
        result.push_back(std::move(styled));
    }
    // A text ending in a line end ends in an empty line, which the line reader does not give.
    if (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        result.emplace_back();
    return result;
}

bool ReadCueLines(u16v text, const TCueLineParser& parseCueLine, TReadResult& out)
{
    const std::vector<u16v> lines = SplitLines(text);
    int64_t start = 0, end = 0;
    u16v first;
    for (size_t i = 0; i < lines.size();) {
        // Lines before the first cue line, and any other lines the parser refuses, are skipped.
        if (!parseCueLine(Trim(lines[i]), start, end, first)) {
            ++i;
            continue;
        }
        std::vector<u16v> textLines{first};
        // Copied because the loop below calls the parser on each following line, which overwrites
        // start, end and first. A line the parser accepts is left for the outer loop to read again
        // as the next cue.
        const int64_t cueStart = start, cueEnd = end;
        ++i;
        while (i < lines.size() && !Trim(lines[i]).empty() && !parseCueLine(Trim(lines[i]), start, end, first))
            textLines.push_back(lines[i++]);
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(cueStart);
        sub.finalTime = ClampTime(cueEnd);
        sub.text = JoinCrLf(textLines);
        out.subtitles.push_back(std::move(sub));
    }
    // True when out holds any subtitle, including ones it held before the call.
    return !out.subtitles.empty();
}

bool WriteStampedCues(std::span<const TEngineSubtitle> subs, TWriteOutput& out, const char* stampFormat, u16v lineBreak)
{
    u16& t = out.text;
    for (size_t i = 0; i < subs.size(); ++i) {
        const TEngineSubtitle& s = subs[i];
        AppendTime(t, s.initialTime, stampFormat);
        t.append(JoinLines(StripSysTags(s.text), lineBreak));
        t.append(kCrLf);
        if (NeedsEndStamp(subs, i)) {
            AppendTime(t, s.finalTime, stampFormat);
            t.append(kCrLf);
        }
        // Spill runs after each cue. It fails when the watcher stops the save or the sink refuses
        // the text, and the writer then returns false.
        if (!out.Spill())
            return false;
    }
    return true;
}

bool ReadTimedBlocks(u16v text, const TTimingLineParser& parseTiming, const std::function<bool(u16v line)>& endsText,
                     TReadResult& out, bool spans)
{
    const std::vector<u16v> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size();) {
        int64_t start = 0, end = 0;
        if (!parseTiming(lines[i], start, end)) {
            ++i;
            continue;
        }
        size_t j = ++i;
        // The line that ends the text is not consumed: the outer loop resumes on it, so it may
        // itself be the next timing line.
        while (j < lines.size() && !endsText(lines[j]))
            ++j;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        sub.text = JoinCrLf(std::vector<u16v>(lines.begin() + std::ptrdiff_t(i), lines.begin() + std::ptrdiff_t(j)));
        out.subtitles.push_back(std::move(sub));
        if (spans) {
            // With no text lines, j equals i and the span ends past the timing line itself. The
            // offsets rely on SplitLines giving views into text.
            const u16v last = lines[j - 1];
            out.spans.push_back({size_t(lines[i - 1].data() - text.data()),
                PastLineEnd(text, size_t(last.data() - text.data()) + last.size())});
        }
        i = j;
    }
    return !out.subtitles.empty();
}

} // namespace cc

// JACOSub (.jss): "#" directives (#TIMERES sets the units of the time fraction, 30 by default),
// then "H:MM:SS.FF H:MM:SS.FF [directive] text" lines; "\n" breaks lines, "\I" "\B" "\U" toggle
// italic, bold, underline, a trailing "\" continues the cue on the next line, {...} is a comment.
#include "jacosub.h"

#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// The time needs exactly four fields with a '.' before the fraction, and the fraction counts in
// units of the resolution. Example at 30: "0:01:02.15" is 62 s, and RoundDiv(15000, 30) is 500, so
// the result is 62500 ms; times above kMaxTime fail.
bool ParseJacoTime(u16v s, int64_t resolution, int64_t& ms)
{
    TClock clock;
    if (!ParseClock(s, clock) || clock.count != 4 || clock.sep[2] != u'.')
        return false;
    const int64_t seconds = (clock.value[0] * 60 + clock.value[1]) * 60 + clock.value[2];
    ms = seconds * 1000 + RoundDiv(clock.value[3] * 1000, resolution);
    return ms <= kMaxTime;
}

// Skips leading blanks, returns the run up to the next blank and leaves s at that blank.
u16v NextWord(u16v& s)
{
    s = TrimLeft(s);
    size_t n = 0;
    while (n < s.size() && !IsSpace(s[n]))
        ++n;
    const u16v word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

// A word of at most 8 characters, made only of digits and these letters and not starting with a
// digit, counts as a directive; a first text word made only of these capitals is therefore taken
// as one and skipped.
bool IsDirective(u16v word)
{
    if (word.empty() || word.size() > 8)
        return false;
    for (char16_t c : word)
        if (!(IsDigit(c) || u16v(u"VHBMTLCRDEFNKSXZ").find(c) != u16v::npos))
            return false;
    return !IsDigit(word[0]);
}

bool ParseCue(u16v line, int64_t resolution, int64_t& start, int64_t& end, u16v& text)
{
    u16v rest = line;
    if (!ParseJacoTime(NextWord(rest), resolution, start) || !ParseJacoTime(NextWord(rest), resolution, end))
        return false;
    u16v probe = rest;
    if (IsDirective(NextWord(probe)))
        rest = probe;
    // rest starts at the blank left by NextWord, and only that one character is dropped, so any
    // further indentation stays in the text.
    text = rest.empty() ? rest : rest.substr(1);
    return true;
}

// state holds the italic, bold and underline toggles; each toggle writes an opening or a closing
// tag, "\N" closes all open styles, and the end of the cue closes any still open, so the emitted
// tags stay balanced.
u16 CueToSys(u16v text, bool tagsOn)
{
    u16 out;
    bool state[3] = {};
    static const char16_t kCodes[] = {u'I', u'B', u'U'};
    TNextChar nextClose(text, u'}');
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'{') {
            const size_t close = nextClose.From(i);
            // A '{' with no later '}' is kept as text.
            if (close != u16v::npos) {
                i = close;
                continue;
            }
        }
        if (c == u'\\' && i + 1 < text.size()) {
            const char16_t n = text[i + 1];
            if (n == u'n') {
                out.append(kCrLf);
                ++i;
                continue;
            }
            int k = -1;
            for (int m = 0; m < 3; ++m)
                if (n == kCodes[m])
                    k = m;
            if (k >= 0) {
                // The flag is flipped first, so !state[k] is true when this toggle turned the
                // style off and the tag written is a closing one.
                state[k] = !state[k];
                if (tagsOn)
                    AppendSysTag(out, TSysTag{kCodes[k], !state[k], 0});
                ++i;
                continue;
            }
            if (n == u'N') {
                for (int m = 2; m >= 0; --m)
                    if (state[m]) {
                        state[m] = false;
                        if (tagsOn)
                            AppendSysTag(out, TSysTag{kCodes[m], true, 0});
                    }
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    for (int m = 2; m >= 0; --m)
        if (state[m] && tagsOn)
            AppendSysTag(out, TSysTag{kCodes[m], true, 0});
    return out;
}

} // namespace

bool ReadJacoSub(const TReadInput& in, TReadResult& out)
{
    int64_t resolution = 30;
    const std::vector<u16v> lines = SplitLines(in.text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const u16v line = Trim(lines[i]);
        if (StartsWithNoCase(line, "#T")) {
            // #TIMERES n or #Tn
            u16v rest = line.substr(2);
            if (StartsWithNoCase(rest, "IMERES"))
                rest.remove_prefix(6);
            int64_t v = 0;
            // A missing, non-positive or over-large value leaves the resolution as it was; any
            // line starting "#T" is consumed, and the resolution it sets holds for every line
            // after it.
            if (ParseInt(Trim(rest), v) && v > 0 && v <= 1000000)
                resolution = v;
            continue;
        }
        int64_t start = 0, end = 0;
        u16v text;
        if (!ParseCue(line, resolution, start, end, text))
            continue;
        u16 joined(text);
        // A trailing backslash pulls in the next trimmed line; this repeats for a chain and stops
        // at the last line.
        while (!joined.empty() && joined.back() == u'\\' && i + 1 < lines.size()) {
            joined.pop_back();
            joined.append(Trim(lines[++i]));
        }
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        u16 cue = CueToSys(TrimRight(joined), in.tags);
        // Trailing blanks of the converted text are removed, including any that a final "\n"
        // produced.
        while (!cue.empty() && IsSpace(cue.back()))
            cue.pop_back();
        sub.text = cue;
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteJacoSub(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // Centiseconds keep every time within 5 ms. The directive goes on the second line: ffmpeg's
    // reader does not see it behind a byte-order mark.
    t.append(u"\r\n#TIMERES 100\r\n\r\n");
    TSysTag tag;
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendTime(t, s.initialTime, "h:mm:ss.cc");
        t.push_back(u' ');
        AppendTime(t, s.finalTime, "h:mm:ss.cc");
        // Each cue carries the directive word "D", which the reader's IsDirective skips instead of
        // taking it as text.
        t.append(u" D ");
        const u16 flat = JoinLines(s.text, u"\\n");
        for (size_t i = 0; i < flat.size();) {
            // ParseSysTag returns the length of the tag at i, or 0 when the brace starts no tag,
            // in which case the brace is copied as text.
            const size_t n = flat[i] == u'{' ? ParseSysTag(flat, i, tag) : 0;
            if (!n) {
                t.push_back(flat[i++]);
                continue;
            }
            i += n;
            // Only italic, bold and underline are written, and an opening and a closing tag both
            // become the same "\I", "\B" or "\U" toggle; other tags are dropped.
            if (in.tags && (tag.kind == u'I' || tag.kind == u'B' || tag.kind == u'U')) {
                t.push_back(u'\\');
                t.push_back(tag.kind);
            }
        }
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeJacoSub(const TProbeInput& in)
{
    int64_t a = 0, b = 0;
    u16v text;
    // A line only has to parse as a cue, so any resolution would do here.
    return ScoreLines(CountLines(in.text, [&](u16v l) { return ParseCue(l, 100, a, b, text); }), 85);
}

} // namespace cc

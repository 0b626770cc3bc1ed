// SubRip (.srt): numbered blocks "hh:mm:ss,zzz --> hh:mm:ss,zzz" followed by text lines, blocks
// separated by blank lines. Real files drop or misnumber the counters, use "." for the
// milliseconds, add coordinates after the times and leave blank lines inside texts; the reader
// keys on the time line.
#include "subrip.h"

#include "fidelity.h"
#include "fileio.h"
#include "formatkit.h"
#include "tags.h"
#include "textutil.h"
#include "timetext.h"

#include <algorithm>

namespace cc {

namespace {

const THtmlFlavour kFlavour{true, true, false};

// "hh:mm:ss,zzz" (or "." before the milliseconds) at s[pos], with one to four digits of hours, as
// nearly every file writes it: its length, or 0. A time past the largest a cue holds reads as that
// largest time, as the general reading takes it.
size_t ParseCanonicalTime(u16v s, size_t pos, int64_t& ms)
{
    if (pos >= s.size())
        return 0;
    const char16_t* p = s.data() + pos;
    const size_t room = s.size() - pos;
    const auto digit = [](char16_t c) { return uint32_t(c) - u'0'; }; // past 9 for any other unit
    uint32_t h = 0;
    size_t n = 0;
    while (n < 4 && n < room && digit(p[n]) <= 9)
        h = h * 10 + digit(p[n++]);
    if (n == 0 || n + 10 > room)
        return 0;
    p += n;
    const uint32_t m1 = digit(p[1]), m2 = digit(p[2]), s1 = digit(p[4]), s2 = digit(p[5]), z1 = digit(p[7]),
                   z2 = digit(p[8]), z3 = digit(p[9]);
    if ((m1 > 9) | (m2 > 9) | (s1 > 9) | (s2 > 9) | (z1 > 9) | (z2 > 9) | (z3 > 9) || p[0] != u':' || p[3] != u':' ||
        (p[6] != u',' && p[6] != u'.'))
        return 0;
    ms = ((int64_t(h) * 60 + m1 * 10 + m2) * 60 + s1 * 10 + s2) * 1000 + z1 * 100 + z2 * 10 + z3;
    ms = std::min(ms, kMaxTime);
    return n + 10;
}

// The texts of a timing line's two times: before the arrow, and the first word after it.
bool SplitTimeLine(u16v line, u16v& left, u16v& right)
{
    const size_t arrow = FindText(line, u"-->");
    if (arrow == u16v::npos)
        return false;
    left = Trim(line.substr(0, arrow));
    right = TrimLeft(line.substr(arrow + 3));
    size_t stop = 0;
    while (stop < right.size() && !IsSpace(right[stop]))
        ++stop;
    right = right.substr(0, stop);
    return true;
}

// "00:00:01,000 --> 00:00:04,000 X1:..." -> the two times. `bare`, when given, tells whether the
// line is the two times in the usual layout and nothing after them.
bool ParseTimeLine(u16v line, int64_t& start, int64_t& end, bool* bare = nullptr)
{
    if (bare)
        *bare = false;
    // The usual layout first; what it does not take goes the general way, which reads it the same.
    const size_t first = ParseCanonicalTime(line, 0, start);
    const char16_t* arrow = line.data() + first; // unit by unit: the general compare costs more here
    if (first && line.size() - first >= 5 && arrow[0] == u' ' && arrow[1] == u'-' && arrow[2] == u'-' &&
        arrow[3] == u'>' && arrow[4] == u' ') {
        const size_t second = ParseCanonicalTime(line, first + 5, end);
        const size_t stop = first + 5 + second;
        if (second && (stop == line.size() || IsSpace(line[stop]))) {
            if (bare)
                *bare = stop == line.size();
            return true;
        }
    }
    u16v left, right;
    return SplitTimeLine(line, left, right) && ParseTime(left, TFraction::Optional, 25, 3, 4, start) &&
           ParseTime(right, TFraction::Optional, 25, 3, 4, end);
}

// What follows the end time on a timing line (display coordinates "X1:.. X2:.. Y1:.. Y2:.."), with
// the blanks before it; empty when nothing does.
u16v AfterTimes(u16v line)
{
    const size_t arrow = FindText(line, u"-->");
    if (arrow == u16v::npos)
        return {};
    size_t pos = arrow + 3;
    while (pos < line.size() && IsSpace(line[pos]))
        ++pos;
    while (pos < line.size() && !IsSpace(line[pos]))
        ++pos;
    const u16v rest = TrimRight(line.substr(pos));
    return Trim(rest).empty() ? u16v() : rest;
}

// A time line whose times cannot be held ("9999999999:00:00,000 --> ..."): both sides are clock
// texts of digits and separators. Its block is a malformed cue, not more text of the cue before.
bool IsClockText(u16v s)
{
    bool digit = false;
    for (char16_t c : s) {
        if (IsDigit(c))
            digit = true;
        else if (c != u':' && c != u'.' && c != u',' && c != u';')
            return false;
    }
    return digit;
}

bool LooksLikeTimeLine(u16v line)
{
    const size_t arrow = FindText(line, u"-->");
    if (arrow == u16v::npos)
        return false;
    u16v right = TrimLeft(line.substr(arrow + 3));
    size_t stop = 0;
    while (stop < right.size() && !IsSpace(right[stop]))
        ++stop;
    return IsClockText(Trim(line.substr(0, arrow))) && IsClockText(right.substr(0, stop));
}

// Markup made only of <i> <b> <u> <s> and their closings, in any case, becomes the system tags of
// the same length in place, as HtmlToSys turns them with tags on, each tag's original noted in
// `rewritten` (offsets from `base`). False, nothing changed, for any other markup.
bool SimpleTagsInPlace(char16_t* text, size_t size, size_t base, TReadResult& out)
{
    const u16v s(text, size);
    const auto simple = [](char16_t c) {
        c = LowerAscii(c);
        return c == u'i' || c == u'b' || c == u'u' || c == u's';
    };
    // The usual line holds a few tags: their places are kept from the one look that checks them.
    size_t found[16];
    size_t count = 0;
    for (size_t i = FindChar(s, u'<'); i != u16v::npos; i = FindChar(s, u'<', i + 1)) {
        const size_t k = i + 1 < size && s[i + 1] == u'/' ? i + 2 : i + 1;
        if (k + 1 >= size || !simple(s[k]) || s[k + 1] != u'>')
            return false;
        if (count < std::size(found))
            found[count] = i;
        ++count;
    }
    const auto rewrite = [&](size_t i) {
        const size_t k = s[i + 1] == u'/' ? i + 2 : i + 1;
        out.rewritten.Tag(base + i, s.substr(i, k + 2 - i), out.texts);
        text[i] = u'{';
        text[k] = char16_t(LowerAscii(text[k]) - 32);
        text[k + 1] = u'}';
    };
    if (count <= std::size(found))
        std::for_each(found, found + count, rewrite);
    else
        for (size_t i = FindChar(s, u'<'); i != u16v::npos; i = FindChar(s, u'<', i + 1))
            rewrite(i);
    return true;
}

bool IsCounter(u16v line)
{
    // The usual counter: digits alone.
    if (!line.empty() && line.size() <= 18 && std::all_of(line.begin(), line.end(), IsDigit))
        return true;
    line = Trim(line);
    int64_t v = 0;
    return !line.empty() && ParseInt(line, v) && v >= 0;
}

} // namespace

bool ReadSubRip(const TReadInput& in, TReadResult& out)
{
    // One cue per arrow, and each simple tag rewritten in place notes what it was (at most one note
    // per "<"): reserving for them, as many as the head of the text holds scaled to its size, spares
    // regrowing a large list without reading the whole text once more. Room reserved past the need
    // costs nothing until it is written to.
    const size_t arrows = EstimateInText(in.text, u"-->", 4);
    out.subtitles.reserve(arrows);
    AdviseHugePages(out.subtitles.data(), out.subtitles.capacity() * sizeof(TEngineSubtitle));
    // A text the engine keeps: each cue gets its source as it is read, with no list of spans.
    out.sourcesGiven = in.editableText != nullptr;
    if (!out.sourcesGiven)
        out.spans.reserve(arrows);
    if (in.editableText && in.tags)
        out.rewritten.reserve(EstimateInText(in.text, u"<", 3));
    TLineReader reader(in.text);
    u16v line;
    bool pending = false;
    int64_t start = 0, end = 0;
    std::vector<u16v> textLines;
    u16 joined, converted; // reused by every cue
    u16v timingLine, previousLine, coordinates;
    size_t cueBegin = 0, sourceBegin = 0;
    const auto pastLine = [&](u16v l) { return PastLineEnd(in.text, size_t(l.data() - in.text.data()) + l.size()); };
    const auto flush = [&](bool beforeNext) {
        if (!pending)
            return;
        // The next block's counter and the blank lines before it are not text.
        if (beforeNext && !textLines.empty() && IsCounter(textLines.back()))
            textLines.pop_back();
        // Trailing blank lines go, unless the text is that one line.
        if (textLines.size() > 1)
            while (!textLines.empty() && Trim(textLines.back()).empty())
                textLines.pop_back();
        const size_t cueEnd = pastLine(textLines.empty() ? timingLine : textLines.back());
        // Made in its place in the list (room for it is reserved): no cue moved or destroyed.
        TEngineSubtitle& sub = out.subtitles.emplace_back();
        if (out.sourcesGiven) {
            // As TakeLayout makes it from a span: what lay after the cue before, then the cue.
            sub.source = TEngineText::Borrow(in.text.substr(sourceBegin, cueEnd - sourceBegin));
            sub.leadLength = uint32_t(cueBegin - sourceBegin);
            sub.loadIndex = uint32_t(out.subtitles.size() - 1);
            sourceBegin = cueEnd;
        } else {
            out.spans.push_back({cueBegin, cueEnd});
        }
        sub.initialTime = ClampTime(start);
        sub.finalTime = ClampTime(end);
        if (!coordinates.empty())
            sub.formatData = out.texts.Keep(coordinates);
        // Lines already joined by CR LF in the file are the text itself: the cue borrows that range,
        // its markup converted in place (never longer than the markup).
        bool inPlace = in.editableText && !textLines.empty();
        for (size_t i = 1; i < textLines.size() && inPlace; ++i) {
            const char16_t* gap = textLines[i - 1].data() + textLines[i - 1].size();
            inPlace = textLines[i].data() == gap + 2 && gap[0] == u'\r' && gap[1] == u'\n';
        }
        if (inPlace) {
            const size_t offset = size_t(textLines.front().data() - in.text.data());
            char16_t* range = in.editableText + offset;
            const size_t size = size_t(textLines.back().data() + textLines.back().size() - textLines.front().data());
            const u16v source(range, size);
            out.borrowsInput = true;
            // What the rewrite replaces stays known, for a save that writes the cue back as it was:
            // tag by tag where only simple tags change, else the whole text.
            const bool markup = NeedsHtmlToSys(source, kFlavour);
            if (!markup || (in.tags && SimpleTagsInPlace(range, size, offset, out))) {
                sub.text = TEngineText::Borrow(source);
            } else {
                out.rewritten.Text(offset, out.texts.Keep(source));
                converted.clear();
                HtmlToSysAppend(source, in.tags, kFlavour, converted);
                if (converted.size() <= size) {
                    std::copy(converted.begin(), converted.end(), range);
                    sub.text = TEngineText::Borrow(u16v(range, converted.size()));
                } else {
                    sub.text = out.texts.Keep(converted);
                }
            }
        } else {
            joined.clear();
            for (size_t i = 0; i < textLines.size(); ++i) {
                if (i)
                    joined.append(kCrLf);
                joined.append(textLines[i]);
            }
            HtmlToSysInPlace(joined, in.tags, kFlavour);
            sub.text = out.texts.Keep(joined);
        }
        textLines.clear();
    };
    // The next arrow of the whole text, looked up once for every line before it rather than line by
    // line: most lines have none. Rewrites in place touch only lines already read.
    size_t nextArrow = FindText(in.text, u"-->");
    while (reader.Next(line)) {
        int64_t s2 = 0, e2 = 0;
        const size_t lineStart = size_t(line.data() - in.text.data()), lineEnd = lineStart + line.size();
        if (nextArrow != u16v::npos && nextArrow < lineStart)
            nextArrow = FindText(in.text, u"-->", lineStart);
        // Both a time line and one past what a cue holds have an arrow.
        if (nextArrow != u16v::npos && nextArrow + 3 <= lineEnd) {
            nextArrow = FindText(in.text, u"-->", lineEnd);
            // Times past any clock a cue can hold: the cue is shown at the largest time, never lost.
            bool bare = false;
            bool timed = ParseTimeLine(line, s2, e2, &bare);
            if (!timed && LooksLikeTimeLine(line)) {
                s2 = e2 = kMaxTime;
                timed = true;
            }
            if (timed) {
                flush(true);
                pending = true;
                start = s2;
                end = e2;
                timingLine = line;
                coordinates = line.size() > 29 && !bare ? AfterTimes(line) : u16v();
                const bool counted = previousLine.data() && IsCounter(previousLine);
                cueBegin = size_t((counted ? previousLine : line).data() - in.text.data());
                previousLine = line;
                continue;
            }
        }
        if (pending)
            textLines.push_back(line);
        previousLine = line;
    }
    flush(false);
    return !out.subtitles.empty();
}

namespace {

// A time written in the form of `was` ("h:mm:ss,zz"): each field as wide as it was, the same
// separator, the fraction as many digits as it had where they hold the time, else thousandths.
// False for a form other than hours, minutes, seconds and a fraction.
bool AppendSubRipTimeLike(u16& out, u16v was, int64_t ms)
{
    TClock clock;
    if (!ParseClock(was, clock) || clock.negative || clock.count < 3 || clock.count > 4 || clock.sep[0] != u':' ||
        clock.sep[1] != u':')
        return false;
    const int64_t seconds = ms / 1000, fraction = ms % 1000;
    AppendInt(out, seconds / 3600, clock.digits[0]);
    out.push_back(u':');
    AppendInt(out, seconds / 60 % 60, clock.digits[1]);
    out.push_back(u':');
    AppendInt(out, seconds % 60, clock.digits[2]);
    if (clock.count == 3 && fraction == 0)
        return true;
    const int digits = clock.count == 4 ? clock.digits[3] : 3;
    out.push_back(clock.count == 4 ? clock.sep[2] : u',');
    int64_t scale = 1;
    for (int d = digits; d < 3; ++d)
        scale *= 10;
    if (fraction % scale != 0) {
        AppendInt(out, fraction, 3);
        return true;
    }
    int64_t value = fraction / scale;
    for (int d = 3; d < digits; ++d)
        value *= 10;
    AppendInt(out, value, digits);
    return true;
}

} // namespace

bool RetimeSubRipCue(u16v cue, int64_t start, int64_t end, u16& out)
{
    for (size_t from = 0; from < cue.size();) {
        const size_t to = std::min(cue.find_first_of(u"\r\n", from), cue.size());
        const u16v line = cue.substr(from, to - from);
        int64_t was[2] = {};
        // Where the reader took the two times from.
        u16v left, right;
        if (SplitTimeLine(line, left, right) && ParseTimeLine(line, was[0], was[1])) {
            u16 first, second;
            if ((was[0] != start && !AppendSubRipTimeLike(first, left, start)) ||
                (was[1] != end && !AppendSubRipTimeLike(second, right, end)))
                return false;
            out.assign(cue);
            // The end first, so the start's range stays where it is.
            if (was[1] != end)
                out.replace(size_t(right.data() - cue.data()), right.size(), second);
            if (was[0] != start)
                out.replace(size_t(left.data() - cue.data()), left.size(), first);
            return true;
        }
        from = PastLineEnd(cue, to);
    }
    return false;
}

bool WriteSubRip(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    size_t size = 0;
    for (const TEngineSubtitle& s : in.subtitles)
        size += s.text.size() + 48;
    t.reserve(size);
    int64_t number = 1;
    const TTimeLayout layout("hh:mm:ss,zzz");
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendInt(t, number++);
        t.append(kCrLf);
        AppendTime(t, s.initialTime, layout);
        t.append(u" --> ");
        AppendTime(t, s.finalTime, layout);
        if (in.SameFormat(s))
            t.append(s.formatData);
        t.append(kCrLf);
        if (FindChar(s.text, u'{') == u16v::npos)
            t.append(s.text);
        else
            t.append(SysToHtml(s.text, in.tags, kFlavour));
        t.append(kCrLf);
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeSubRip(const TProbeInput& in)
{
    TLineReader reader(in.text);
    u16v line;
    int checked = 0;
    int hits = 0;
    bool comma = false;
    while (reader.Next(line) && checked < 200) {
        if (Trim(line).empty())
            continue;
        ++checked;
        int64_t a = 0, b = 0;
        if (line.find(u"-->") != u16v::npos && ParseTimeLine(line, a, b)) {
            ++hits;
            comma = comma || line.find(u',') != u16v::npos;
            if (hits >= 2)
                break;
        }
    }
    if (hits == 0)
        return 0;
    return (comma ? 80 : 60) + (hits >= 2 ? 10 : 0);
}

} // namespace cc

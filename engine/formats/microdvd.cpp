// MicroDVD (.sub, .txt): "{start frame}{end frame}text|line". A first cue "{1}{1}23.976" states
// the frame rate. Control codes at a line's start style it: {y:i} {y:b} {y:u} {y:s} and
// {c:$BBGGRR}; the capital forms {Y:...} {C:...} style the whole cue. Other codes stay verbatim.
#include "microdvd.h"

#include "fidelity.h"
#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// "{123}{456}" -> frames and the length of the prefix; the end frame may be empty. Blanks before,
// between and inside the braces are allowed ("{ 10 } { 20 }"), as other readers allow them.
bool ParseFrames(u16v line, int64_t& start, int64_t& end, bool& hasEnd, size_t& length)
{
    size_t pos = 0;
    const auto blanks = [&] {
        while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
            ++pos;
    };
    blanks();
    if (pos >= line.size() || line[pos] != u'{')
        return false;
    ++pos;
    blanks();
    // A start with no digits fails; up to 12 digits are read, and a sign is allowed.
    if (ReadSignedDigits(line, pos, start, 12) == 0)
        return false;
    blanks();
    if (pos >= line.size() || line[pos] != u'}')
        return false;
    ++pos;
    blanks();
    if (pos >= line.size() || line[pos] != u'{')
        return false;
    ++pos;
    blanks();
    // An empty end leaves hasEnd false and end untouched.
    hasEnd = ReadSignedDigits(line, pos, end, 12) > 0;
    blanks();
    if (pos >= line.size() || line[pos] != u'}')
        return false;
    // length runs through the second '}', including any blanks before it, so the body starts right
    // after it.
    length = pos + 1;
    return true;
}

bool ApplyCode(u16v code, TLineStyle& style)
{
    // code is the inside of the braces: "y:i,b", "c:$0000FF".
    if (code.size() < 3 || code[1] != u':')
        return false;
    // Upper and lower case are handled alike here; the caller uses the first letter's case to
    // choose line or cue.
    const char16_t kind = LowerAscii(code[0]);
    const u16v value = code.substr(2);
    if (kind == u'y') {
        unsigned mask = 0;
        size_t pos = 0;
        // The mask is built locally and applied only at the end, so one unknown letter rejects the
        // whole code and leaves style untouched.
        while (pos < value.size()) {
            size_t comma = value.find(u',', pos);
            if (comma == u16v::npos)
                comma = value.size();
            const u16v v = Trim(value.substr(pos, comma - pos));
            if (EqualsNoCase(v, "i"))
                mask |= kStyleI;
            else if (EqualsNoCase(v, "b"))
                mask |= kStyleB;
            else if (EqualsNoCase(v, "u"))
                mask |= kStyleU;
            else if (EqualsNoCase(v, "s"))
                mask |= kStyleS;
            else
                return false;
            pos = comma + 1;
        }
        style.mask |= mask;
        return true;
    }
    // The colour must be '$' plus exactly six hex digits in BBGGRR order.
    if (kind == u'c' && value.size() == 7 && value[0] == u'$') {
        uint32_t bgr = 0;
        for (size_t k = 1; k < 7; ++k) {
            const char16_t c = LowerAscii(value[k]);
            const int h = IsDigit(c) ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10 : -1;
            if (h < 0)
                return false;
            bgr = bgr * 16 + uint32_t(h);
        }
        style.hasColor = true;
        // The swap turns BBGGRR into RRGGBB; "$0000FF" gives bgr 0x0000FF and rgb 0xFF0000.
        style.rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
        return true;
    }
    return false;
}

void AppendCodes(u16& out, const TLineStyle& style, bool wholeCue)
{
    if (style.mask) {
        out.append(wholeCue ? u"{Y:" : u"{y:");
        bool first = true;
        for (const auto& [bit, letter] : {std::pair{kStyleI, u'i'}, {kStyleB, u'b'}, {kStyleU, u'u'}, {kStyleS, u's'}})
            if (style.mask & bit) {
                if (!first)
                    out.push_back(u',');
                out.push_back(letter);
                first = false;
            }
        out.push_back(u'}');
    }
    if (style.hasColor) {
        out.append(wholeCue ? u"{C:$" : u"{c:$");
        // The same swap turns RRGGBB back into BBGGRR.
        AppendHex(out, ((style.rgb & 0xFF) << 16) | (style.rgb & 0xFF00) | ((style.rgb >> 16) & 0xFF), 6);
        out.push_back(u'}');
    }
}

} // namespace

bool ReadMicroDvd(const TReadInput& in, TReadResult& out)
{
    // The caller's rate holds until a rate line in the first cue replaces it for every later cue.
    float fps = in.fps;
    TLineReader reader(in.text);
    u16v raw;
    bool first = true;
    while (reader.Next(raw)) {
        u16v line = Trim(raw);
        int64_t start = 0, end = 0;
        bool hasEnd = false;
        size_t length = 0;
        if (!ParseFrames(line, start, end, hasEnd, length))
            continue;
        u16v body = line.substr(length);
        if (first) {
            first = false;
            int64_t milli = 0;
            // Only the first parsed line is checked. {0}{0} or an empty end also pass here, and
            // milli/1000 becomes the rate; a first line that fails these tests is read as an
            // ordinary cue.
            if (start <= 1 && end <= 1 && ParseDecimalMilli(Trim(body), milli) && milli > 0 && milli <= 1000000) {
                fps = float(double(milli) / 1000.0);
                // The file's own rate: a save in this format counts its frames with it.
                out.formatHeader = u16(Trim(body));
                continue;
            }
        }
        std::vector<TStyledLine> lines;
        TLineStyle cueStyle;
        size_t pos = 0;
        // "<=" yields one empty line for an empty body, and a trailing '|' yields a trailing empty
        // line.
        while (pos <= body.size()) {
            size_t bar = body.find(u'|', pos);
            if (bar == u16v::npos)
                bar = body.size();
            u16v part = body.substr(pos, bar - pos);
            TStyledLine styled;
            u16 verbatim;
            // Leading control codes.
            while (!part.empty() && part[0] == u'{') {
                const size_t close = part.find(u'}');
                if (close == u16v::npos)
                    break;
                const u16v code = part.substr(1, close - 1);
                // A capital first letter sends the code to the cue-wide style, whichever line it
                // is on.
                const bool whole = !code.empty() && (code[0] == u'Y' || code[0] == u'C');
                TLineStyle& target = whole ? cueStyle : styled.style;
                if (!ApplyCode(code, target) && in.tags)
                    verbatim.append(part.substr(0, close + 1));
                part.remove_prefix(close + 1);
            }
            styled.text = verbatim;
            styled.text.append(part);
            lines.push_back(std::move(styled));
            pos = bar + 1;
        }
        for (TStyledLine& l : lines) {
            l.style.mask |= cueStyle.mask;
            // The cue colour fills in only where the line set none, so a line's own colour wins.
            if (cueStyle.hasColor && !l.style.hasColor) {
                l.style.hasColor = true;
                l.style.rgb = cueStyle.rgb;
            }
        }
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(FramesToMs(start, fps));
        // A cue with no end frame lasts 3000 ms.
        sub.finalTime = ClampTime(hasEnd ? FramesToMs(end, fps) : FramesToMs(start, fps) + 3000);
        sub.text = StyledLinesToSys(lines, in.tags);
        out.subtitles.push_back(std::move(sub));
        // The span starts at the untrimmed line; the rate line gets no span because of the
        // continue above.
        const size_t at = size_t(raw.data() - in.text.data());
        out.spans.push_back({at, PastLineEnd(in.text, at + raw.size())});
    }
    return !out.subtitles.empty();
}

namespace {

// The rate a loaded file named in its first line.
bool NamedRate(const TWriteInput& in, float& fps)
{
    int64_t milli = 0;
    // The rate is taken only from a header that this same format produced, and only in the range
    // (0, 1000000] thousandths.
    if (!in.headerFromSameFormat || !ParseDecimalMilli(in.formatHeader, milli) || milli <= 0 || milli > 1000000)
        return false;
    fps = float(double(milli) / 1000.0);
    return true;
}

} // namespace

float MicroDvdRate(const TWriteInput& in)
{
    float fps = in.fps;
    NamedRate(in, fps);
    return fps;
}

bool RetimeMicroDvdCue(u16v line, const int64_t (&was)[2], const int64_t (&now)[2], float fps, u16& out)
{
    // Only leading blanks are skipped; unlike ParseFrames, a blank inside or between the braces
    // makes this return false.
    size_t pos = line.size() - TrimLeft(line).size();
    // Each frame's digits, as the reader takes them: the first and past the last.
    size_t digits[2][2] = {};
    for (int k = 0; k < 2; ++k) {
        int64_t frame = 0;
        if (pos >= line.size() || line[pos] != u'{')
            return false;
        digits[k][0] = ++pos;
        const int read = ReadSignedDigits(line, pos, frame, 12);
        digits[k][1] = pos;
        // The end frame may be empty.
        if ((read == 0 && k == 0) || pos >= line.size() || line[pos] != u'}')
            return false;
        ++pos;
    }
    out.assign(line);
    // The end first, so the start's digits stay where they are.
    for (int k = 1; k >= 0; --k) {
        // An unchanged time keeps its original text byte for byte, an empty end frame included.
        if (was[k] == now[k])
            continue;
        u16 frame;
        AppendInt(frame, MsToFrames(now[k], fps));
        out.replace(digits[k][0], digits[k][1] - digits[k][0], frame);
    }
    return true;
}

bool WriteMicroDvd(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // A file that named its frame rate keeps it, and is counted in it.
    float fps = in.fps;
    // The rate line is written back only for a named rate, and the frames below are then counted
    // in it.
    if (NamedRate(in, fps)) {
        t.append(u"{1}{1}");
        t.append(in.formatHeader);
        t.append(kCrLf);
    }
    for (const TEngineSubtitle& s : in.subtitles) {
        t.push_back(u'{');
        AppendInt(t, MsToFrames(s.initialTime, fps));
        t.append(u"}{");
        AppendInt(t, MsToFrames(s.finalTime, fps));
        t.push_back(u'}');
        bool first = true;
        // Lines are joined with '|', and only the lower-case per-line codes are written, so a
        // cue-wide style comes out repeated on each line.
        for (const TStyledLine& l : SysToStyledLines(s.text)) {
            if (!first)
                t.push_back(u'|');
            first = false;
            if (in.tags)
                AppendCodes(t, l.style, false);
            t.append(l.text);
        }
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeMicroDvd(const TProbeInput& in)
{
    // A probe line only needs the frame prefix; the text after it is not checked.
    return ScoreLines(CountLines(in.text, [](u16v l) {
        int64_t a = 0, b = 0;
        bool hasEnd = false;
        size_t n = 0;
        return ParseFrames(l, a, b, hasEnd, n);
    }),
        90);
}

} // namespace cc

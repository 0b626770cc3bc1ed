/*
 * Reads, writes and probes TTML subtitle documents. TtmlWriteDocument accepts any cue source that
 * offers size, Region and indexing: TCueList wraps a plain vector for TtmlWrite, and TTtmlCuesOf
 * converts the engine's input one cue at a time for WriteTtml. The writer first gathers the
 * distinct cue rectangles into numbered regions, then writes the head, and then one p element per
 * cue, with clock times and styled spans from TtmlWriteStyledText. For reading, TtmlReadCues feeds
 * a TTtmlResult sink that appends engine subtitles with region records and formatData; Restart
 * drops what this read added and Finish completes the spans. TtmlParseTime turns each time
 * expression into seconds.
 */
#include "ttml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "formatglue.h"
#include "systemtags.h"
#include "textutil.h"
#include "timetext.h"
#include "xmlin.h"
#include "xmlout.h"

namespace cc {

// Blanks (space, tab, CR, LF) off both ends.
std::string_view TtmlTrim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Decimal number with an optional fraction; false on anything else.
bool TtmlParseNumber(std::string_view s, double& value, bool allowFraction)
{
    // Text longer than 32 characters is refused. Digits after the point are added at a shrinking
    // scale, so "1.25" gives 1 + 0.2 + 0.05. A lone "." fails for lack of a digit, while "5." and
    // ".5" pass. When allowFraction is false, any point fails.
    if (s.empty() || s.size() > 32)
        return false;
    double whole = 0, scale = 1;
    bool seenPoint = false, seenDigit = false;
    for (char c : s) {
        if (c == '.' && allowFraction && !seenPoint) {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (seenPoint) {
                scale /= 10;
                whole += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return false;
        }
    }
    value = whole;
    return seenDigit;
}

// "%02u:%02u:%02u.%03u" by hand: printf cost more than the rest of a cue's markup.
std::string TtmlClockTime(uint32_t ms)
{
    std::string out;
    // Hours of 100 or more write their leading digits first and then the last two, so 360000000 ms
    // gives "100:00:00.000". Minutes and seconds wrap at 60.
    const uint32_t hours = ms / 3600000;
    if (hours >= 100)
        out += std::to_string(hours / 100);
    const uint32_t parts[3] = {hours % 100, ms / 60000 % 60, ms / 1000 % 60};
    for (int i = 0; i < 3; ++i) {
        out += char('0' + parts[i] / 10);
        out += char('0' + parts[i] % 10);
        out += i < 2 ? ':' : '.';
    }
    const uint32_t milli = ms % 1000;
    out += char('0' + milli / 100);
    out += char('0' + milli / 10 % 10);
    out += char('0' + milli % 10);
    return out;
}

// Runs of text with one styling each, written as spans so tags need not nest.
void TtmlWriteStyledText(TXmlWriter& xml, const std::u16string& text)
{
    TTagState state;
    std::u16string run;
    auto flush = [&] {
        if (run.empty())
            return;
        // The comparison uses flags and colour only, since operator== ignores the open list. A run
        // with default styling is therefore written without a span.
        const bool plain = state == TTagState{};
        if (!plain) {
            xml.Start("span");
            if (state.italic)
                xml.Attr("tts:fontStyle", "italic");
            if (state.bold)
                xml.Attr("tts:fontWeight", "bold");
            if (state.underline || state.strike)
                xml.Attr("tts:textDecoration",
                    state.underline && state.strike ? "underline lineThrough" : state.underline ? "underline" : "lineThrough");
            if (state.color >= 0) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(state.color));
                xml.Attr("tts:color", buf);
            }
            xml.EndStart();
        }
        size_t pos = 0;
        // Each LF ends one line of text and is followed by <br/>, and a CR just before it is
        // dropped. The loop test is pos <= size, so a trailing LF still writes an empty final text
        // before stopping.
        while (pos <= run.size()) {
            const size_t nl = run.find(u'\n', pos);
            std::u16string_view line = std::u16string_view(run).substr(pos, nl == std::u16string::npos ? std::u16string::npos : nl - pos);
            if (!line.empty() && line.back() == u'\r')
                line.remove_suffix(1);
            xml.Text(Utf16ToUtf8(line));
            if (nl == std::u16string::npos)
                break;
            xml.Raw("<br/>");
            pos = nl + 1;
        }
        if (!plain)
            xml.End("span");
        run.clear();
    };
    for (const TTagPiece& piece : SplitSystemTags(text)) {
        if (piece.kind == tkText) {
            run += piece.text;
            continue;
        }
        // A tag that leaves the state unchanged, such as closing bold when bold is off, does not
        // split the run.
        TTagState next = state;
        ApplyTag(next, piece);
        if (next != state) {
            flush();
            state = next;
        }
    }
    // Writes the run left after the last tag.
    flush();
}


namespace {

// Callers check the text's length first, because every index in at is read unchecked.
bool Digits(std::string_view text, std::initializer_list<size_t> at)
{
    for (const size_t i : at)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// "hh:mm:ss.fff" and "hh:mm:ss:ff", as most files write every time, read without the general scan:
// the same arithmetic as below, so the same seconds. False when the text has another form.
bool ParseCommonClock(std::string_view text, const TTtmlTiming& timing, bool& ok, double& seconds)
{
    // Only an exact length of 12 (fraction) or 11 (frames) with colons at positions 2 and 5 takes
    // this path. For example, "01:02:03.250" gives 3600 + 120 + 3.25 = 3723.25 s.
    const bool fraction = text.size() == 12 && text[8] == '.' && Digits(text, {9, 10, 11});
    const bool frames = text.size() == 11 && text[8] == ':' && Digits(text, {9, 10});
    if (!(fraction || frames) || text[2] != ':' || text[5] != ':' || !Digits(text, {0, 1, 3, 4, 6, 7}))
        return false;
    const double h = (text[0] - '0') * 10 + (text[1] - '0'), m = (text[3] - '0') * 10 + (text[4] - '0');
    // As TtmlParseNumber adds the digits up.
    double s = (text[6] - '0') * 10 + (text[7] - '0');
    if (fraction) {
        double scale = 1;
        for (size_t i = 9; i < 12; ++i) {
            scale /= 10;
            s += (text[i] - '0') * scale;
        }
    }
    // Returning true with ok false means the text had this form but a field was out of range, so
    // TtmlParseTime fails without trying the general scan.
    ok = false;
    if (m >= 60 || s >= 61)
        return true;
    if (fraction) {
        seconds = h * 3600 + m * 60 + s;
    } else {
        const double effectiveRate = timing.frameRate * timing.frameRateMultiplier;
        double f = (text[9] - '0') * 10 + (text[10] - '0');
        // Adds no sub-frames, matching the general path's arithmetic when no sub-frame part is
        // given.
        f += 0.0 / timing.subFrameRate;
        // In the non-SMPTE branch, "00:00:01:12" at an effective 24 fps gives 1 + 12/24 = 1.5 s.
        if (timing.smpte)
            seconds = (((h * 60 + m) * 60 + s) * timing.frameRate + f) / effectiveRate;
        else
            seconds = h * 3600 + m * 60 + s + f / effectiveRate;
    }
    ok = seconds <= kTtmlMaxSeconds;
    return true;
}

} // namespace

bool TtmlParseTime(std::string_view text, const TTtmlTiming& timing, double& seconds)
{
    if (bool ok = false; ParseCommonClock(text, timing, ok, seconds))
        return ok;
    // The fast path saw the untrimmed text, so clocks with padding reach this general scan
    // instead.
    text = TtmlTrim(text);
    // Tools write a comma for the decimal point ("00:00:01,500") often enough to read it.
    std::string commaFree;
    // Commas become points only in texts of at most 32 characters; longer texts keep their commas
    // and fail in TtmlParseNumber.
    if (text.find(',') != std::string_view::npos && text.size() <= 32) {
        commaFree.assign(text);
        for (char& c : commaFree)
            c = c == ',' ? '.' : c;
        text = commaFree;
    }
    const double effectiveRate = timing.frameRate * timing.frameRateMultiplier;
    // With exactly one colon, at least two characters must follow it: "1:5" fails, while "1:05.5"
    // gives 65.5 s.
    if (const size_t colon = text.find(':'); colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
        // "m:ss.fff", as some tools shorten the clock.
        double m = 0, s = 0;
        if (!TtmlParseNumber(text.substr(0, colon), m, false) || text.size() - colon < 3 || !TtmlParseNumber(text.substr(colon + 1), s) || s >= 60)
            return false;
        seconds = m * 60 + s;
        return seconds <= kTtmlMaxSeconds;
    }
    if (text.find(':') != std::string_view::npos) {
        std::string_view parts[4];
        int count = 0;
        // Splits at the colons into at most four parts. A text with four or more colons fails.
        while (count < 4) {
            const size_t colon = text.find(':');
            parts[count++] = text.substr(0, colon);
            if (colon == std::string_view::npos)
                break;
            text.remove_prefix(colon + 1);
            if (count == 4)
                return false;
        }
        if (count < 3)
            return false;
        double h = 0, m = 0, s = 0;
        // Minutes must be exactly two digits below 60, while hours may have any number of digits.
        if (!TtmlParseNumber(parts[0], h, false) || !TtmlParseNumber(parts[1], m, false) || m >= 60 || parts[1].size() != 2)
            return false;
        if (count == 3) {
            if (!TtmlParseNumber(parts[2], s) || s >= 61)
                return false;
            seconds = h * 3600 + m * 60 + s;
        } else {
            double f = 0, sub = 0;
            std::string_view frames = parts[3];
            const size_t dot = frames.find('.');
            if (!TtmlParseNumber(parts[2], s, false) || s >= 61 || !TtmlParseNumber(frames.substr(0, dot), f, false))
                return false;
            if (dot != std::string_view::npos && !TtmlParseNumber(frames.substr(dot + 1), sub, false))
                return false;
            // Sub-frames count as fractions of a frame: frames "12.1" with a subFrameRate of 2
            // give 12.5 frames.
            f += sub / timing.subFrameRate;
            if (timing.smpte)
                seconds = (((h * 60 + m) * 60 + s) * timing.frameRate + f) / effectiveRate;
            else
                seconds = h * 3600 + m * 60 + s + f / effectiveRate;
        }
        return seconds <= kTtmlMaxSeconds;
    }
    // Without a colon, the text is an offset time: digits and points, then a unit. For example,
    // "1.5m" gives 90 s, "500ms" gives 0.5 s, and "48f" at 24 fps gives 2 s. A leading sign fails.
    size_t unit = 0;
    while (unit < text.size() && ((text[unit] >= '0' && text[unit] <= '9') || text[unit] == '.'))
        ++unit;
    double value = 0;
    if (!TtmlParseNumber(text.substr(0, unit), value))
        return false;
    const std::string_view metric = text.substr(unit);
    if (metric.empty() || metric == "s") // a bare number is seconds ("19.764")
        seconds = value;
    else if (metric == "h")
        seconds = value * 3600;
    else if (metric == "m")
        seconds = value * 60;
    else if (metric == "ms")
        seconds = value / 1000;
    else if (metric == "f")
        seconds = value / effectiveRate;
    else if (metric == "t")
        seconds = value / timing.tickRate;
    else
        return false;
    return seconds <= kTtmlMaxSeconds;
}

bool TtmlProbe(const char* data, size_t size)
{
    // Only the first 8192 bytes are examined. One of the TTML namespace URIs appearing there is
    // enough to accept the document.
    const std::string_view head(data, std::min<size_t>(size, 8192));
    const size_t tt = head.find("<tt");
    if (tt == std::string_view::npos)
        return false;
    if (head.find("http://www.w3.org/ns/ttml") != std::string_view::npos
        || head.find("http://www.w3.org/2006/10/ttaf1") != std::string_view::npos
        || head.find("http://www.w3.org/2006/04/ttaf1") != std::string_view::npos)
        return true;
    // A document written without the namespace: a <tt> element with a body.
    const char after = tt + 3 < head.size() ? head[tt + 3] : ' ';
    return (after == ' ' || after == '>' || after == '\r' || after == '\n' || after == '\t')
        && head.find("<body", tt) != std::string_view::npos;
}


namespace {

// Cues of a write from a list.
class TCueList {
public:
    // Holds a reference, so the vector must outlive the list.
    explicit TCueList(const std::vector<TTtmlCue>& cues) : m_cues(cues) {}
    size_t size() const { return m_cues.size(); }
    bool Region(size_t i, TTtmlRegion& region) const
    {
        region = m_cues[i].region;
        return m_cues[i].hasRegion;
    }
    const TTtmlCue& operator[](size_t i) const { return m_cues[i]; }

private:
    const std::vector<TTtmlCue>& m_cues;
};

// The document into xml; between cues, betweenCues may take what is written so far.
template <typename TCues, typename TBetween>
bool TtmlWriteDocument(TCues& cues, TXmlWriter& xml, TBetween betweenCues)
{
    // One region per distinct rectangle, so positioned subtitles keep their place.
    std::vector<TTtmlRegion> regions;
    // Returns -1 for no region or for an empty or inverted rectangle. Identical rectangles share
    // one index, found by a linear search through the regions seen so far.
    auto regionIndex = [&](size_t i) -> int {
        TTtmlRegion r;
        if (!cues.Region(i, r) || r.right <= r.left || r.bottom <= r.top)
            return -1;
        for (size_t k = 0; k < regions.size(); ++k) {
            if (regions[k].left == r.left && regions[k].right == r.right && regions[k].top == r.top
                && regions[k].bottom == r.bottom)
                return static_cast<int>(k);
        }
        regions.push_back(r);
        return static_cast<int>(regions.size() - 1);
    };
    std::vector<int> cueRegion;
    cueRegion.reserve(cues.size());
    // Indices are worked out before anything is written, because the head has to list every region
    // before the body refers to them.
    for (size_t i = 0; i < cues.size(); ++i)
        cueRegion.push_back(regionIndex(i));

    xml.Raw("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    xml.Raw("<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" "
            "xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\" ttp:timeBase=\"media\" xml:lang=\"\">\r\n");
    xml.Raw("  <head>\r\n    <layout>\r\n");
    xml.Raw("      <region xml:id=\"bottom\" tts:origin=\"0% 80%\" tts:extent=\"100% 20%\" "
            "tts:displayAlign=\"after\" tts:textAlign=\"center\"/>\r\n");
    // Regions are numbered from r1. The left and top go into the origin, and the extent is the
    // right and bottom minus them, written as whole percentages.
    for (size_t i = 0; i < regions.size(); ++i) {
        const TTtmlRegion& r = regions[i];
        char buf[160];
        std::snprintf(buf, sizeof buf,
            "      <region xml:id=\"r%zu\" tts:origin=\"%d%% %d%%\" tts:extent=\"%d%% %d%%\" "
            "tts:displayAlign=\"after\" tts:textAlign=\"center\"/>\r\n",
            i + 1, r.left, r.top, r.right - r.left, r.bottom - r.top);
        xml.Raw(buf);
    }
    xml.Raw("    </layout>\r\n  </head>\r\n  <body region=\"bottom\">\r\n    <div>\r\n");
    for (size_t i = 0; i < cues.size(); ++i) {
        const TTtmlCue& cue = cues[i];
        xml.Indent(3);
        xml.Start("p");
        xml.Attr("begin", TtmlClockTime(cue.start));
        xml.Attr("end", TtmlClockTime(cue.end));
        // Cues without a region inherit "bottom" from the body.
        if (cueRegion[i] >= 0)
            xml.Attr("region", "r" + std::to_string(cueRegion[i] + 1));
        xml.EndStart();
        TtmlWriteStyledText(xml, cue.text);
        xml.End("p");
        xml.NewLine();
        // A false return stops the write and leaves the document unclosed.
        if (!betweenCues())
            return false;
    }
    xml.Raw("    </div>\r\n  </body>\r\n</tt>\r\n");
    return true;
}

} // namespace

std::string TtmlWrite(const std::vector<TTtmlCue>& cues)
{
    TXmlWriter xml;
    TCueList list(cues);
    // The lambda always returns true, so the result is ignored.
    TtmlWriteDocument(list, xml, [] { return true; });
    return xml.Result();
}


bool TTtmlCuesOf::Region(size_t i, TTtmlRegion& region) const
{
    // The region comes from the subtitle's extra record. A zero record, as ReadTtml stores for
    // cues without a region, returns true here, but regionIndex then rejects it because right <=
    // left.
    const auto* record = static_cast<const TExtraInfoKind5*>(m_in.subtitles[i].extra);
    if (!record || !m_regions)
        return false;
    region = TTtmlRegion{record->Left, record->Right, record->Top, record->Bottom};
    return true;
}

// Refills the single m_cue member, so the returned reference stays valid only until the next call.
// TtmlWriteDocument finishes with each cue before asking for the next one.
const TTtmlCue& TTtmlCuesOf::operator[](size_t i)
{
    const TEngineSubtitle& sub = m_in.subtitles[i];
    m_cue.start = TimeOf(sub.initialTime);
    m_cue.end = TimeOf(sub.finalTime);
    m_cue.text = FromEngineText(sub.text, m_in.tags);
    m_cue.hasRegion = Region(i, m_cue.region);
    return m_cue;
}

int TtmlProbeInput(const TProbeInput& in)
{
    // Decoded text is probed by converting its first 8192 units to UTF-8; otherwise the raw bytes
    // are probed. Either way the score is 90 or 0.
    if (!in.text.empty()) {
        const std::string head = Utf16ToUtf8(in.text.substr(0, 8192));
        return TtmlProbe(head.data(), head.size()) ? 90 : 0;
    }
    return TtmlProbe(in.bytes.data(), in.bytes.size()) ? 90 : 0;
}


namespace {

// Cues straight into the engine's result, with where each stood in the text.
class TTtmlResult : public TTtmlSink {
public:
    // m_first records the starting count, so Restart and Finish touch only the cues added by this
    // read.
    TTtmlResult(const TReadInput& in, TReadResult& out)
        : m_in(in), m_out(out), m_spans(in.text), m_first(out.subtitles.size())
    {
        ReserveCues(in, out);
    }
    void Cue(const TTtmlCue& cue) override
    {
        TEngineSubtitle& sub = m_out.subtitles.emplace_back();
        sub.initialTime = ClampTime(cue.start);
        sub.finalTime = ClampTime(cue.end);
        sub.text = m_in.tags ? m_out.texts.Keep(cue.text) : KeepCueText(cue.text, false, m_out, m_scratch);
        // Every cue gets a record, zeros when it stands in no region (as the writer reads them), so
        // a caller can give any loaded cue a region.
        TExtraInfoKind5 record{};
        if (cue.hasRegion)
            record = TExtraInfoKind5{cue.region.left, cue.region.right, cue.region.top, cue.region.bottom};
        sub.extra = m_out.KeepExtra(&record, sizeof record);
        // When m_spans.Add accepts the cue, formatData is built in the reused m_loaded: the units
        // from TtmlLoadedTimes, then the kept text.
        if (m_spans.Add(cue)) {
            char16_t units[9];
            m_loaded.assign(TtmlLoadedTimes(units, sub.initialTime, sub.finalTime, cue.timeBase, cue.sequential));
            m_loaded.append(sub.text.View());
            sub.formatData = m_out.texts.Keep(m_loaded);
        }
    }
    void Restart() override
    {
        m_out.subtitles.erase(m_out.subtitles.begin() + std::ptrdiff_t(m_first), m_out.subtitles.end());
        m_spans.Restart();
    }
    bool WideLines() const override { return m_in.tags; }
    void Finish() { m_spans.Finish(m_out, m_first); }

private:
    std::u16string m_loaded; // a cue's formatData as it is made
    const TReadInput& m_in;
    TReadResult& m_out;
    TTtmlSpans m_spans;
    size_t m_first; // subtitles the result held before this read
    std::u16string m_scratch;
};

} // namespace

bool ReadTtml(const TReadInput& in, TReadResult& out)
{
    TTtmlResult result(in, out);
    // extraInfoType is set and the spans finished only after TtmlReadCues succeeds.
    if (!TtmlReadCues(in, result))
        return false;
    out.extraInfoType = CC_EXTRAINFO_RECT;
    result.Finish();
    return !out.subtitles.empty();
}

bool WriteTtml(const TWriteInput& in, TWriteOutput& out)
{
    TXmlWriter xml;
    TTtmlCuesOf cues(in, true);
    // Each cue is followed by a spill into out, and the final call with true flushes the rest. Any
    // failed spill fails the whole write.
    return TtmlWriteDocument(cues, xml, [&] { return xml.Spill(out); }) && xml.Spill(out, true);
}

int ProbeTtml(const TProbeInput& in)
{
    return TtmlProbeInput(in);
}

} // namespace cc

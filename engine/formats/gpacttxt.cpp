#include "gpacttxt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "formatglue.h"
#include "systemtags.h"
#include "xmlin.h"
#include "xmlpull.h"
#include "xmlout.h"

namespace cc {

namespace {

struct TStyleRange {
    size_t from = 0, to = 0;
    TTagState state;
};

struct TSample {
    int64_t time = 0;
    std::u16string text;
    std::vector<TStyleRange> styles;
};

bool ParseSampleTime(u16v value, int64_t& ms)
{
    // "hh:mm:ss.zzz", as samples are written, read directly: what the clock parse would give.
    if (value.size() == 12 && value[2] == u':' && value[5] == u':' && value[8] == u'.') {
        int64_t v[4] = {};
        bool digits = true;
        for (size_t i = 0, field = 0; i < 12 && digits; ++i) {
            if (i == 2 || i == 5 || i == 8) {
                ++field;
                continue;
            }
            digits = value[i] >= u'0' && value[i] <= u'9';
            v[field] = v[field] * 10 + (value[i] - u'0');
        }
        if (digits) {
            ms = ((v[0] * 60 + v[1]) * 60 + v[2]) * 1000 + v[3];
            return true;
        }
    }
    TClock clock;
    if (!ParseClock(Trim(value), clock) || clock.count < 3 || clock.count > 4)
        return false;
    return ClockToMs(clock, clock.count == 4 ? TFraction::Decimal : TFraction::None, 25, ms);
}

bool ParseSampleTime(const char* text, int64_t& ms)
{
    if (!text)
        return false;
    // A short ASCII value (every time written) is widened in place, not into a new string.
    char16_t buffer[32];
    size_t n = 0;
    while (n < std::size(buffer) && text[n] && static_cast<unsigned char>(text[n]) < 0x80) {
        buffer[n] = char16_t(text[n]);
        ++n;
    }
    u16 wide;
    u16v value(buffer, n);
    if (text[n] != '\0') {
        wide = Utf8ToUtf16(text);
        value = wide;
    }
    return ParseSampleTime(value, ms);
}

// sscanf("%x %x %x %x") where the value is plain: four runs of 1 to 8 hex digits between spaces.
bool Rgba(const char* text, unsigned& r, unsigned& g, unsigned& b, unsigned& a)
{
    unsigned v[4] = {};
    const char* s = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*s != ' ')
                return std::sscanf(text, "%x %x %x %x", &r, &g, &b, &a) == 4;
            while (*s == ' ')
                ++s;
        }
        int digits = 0;
        for (;; ++s, ++digits) {
            const char c = *s;
            const int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
            if (d < 0)
                break;
            v[i] = v[i] * 16 + unsigned(d);
        }
        if (digits == 0 || digits > 8 || (i == 3 && *s != '\0' && *s != ' '))
            return std::sscanf(text, "%x %x %x %x", &r, &g, &b, &a) == 4;
    }
    r = v[0];
    g = v[1];
    b = v[2];
    a = v[3];
    return true;
}

// pugixml's as_uint(): plain digits here, anything else through pugixml itself.
unsigned AsUint(const char* text)
{
    if (!text)
        return 0;
    unsigned v = 0;
    int digits = 0;
    for (const char* s = text; *s; ++s, ++digits) {
        if (*s < '0' || *s > '9' || digits >= 9) {
            pugi::xml_document scratch;
            pugi::xml_attribute a = scratch.append_child("s").append_attribute("v");
            a.set_value(text);
            return a.as_uint();
        }
        v = v * 10 + unsigned(*s - '0');
    }
    return v;
}

TTagState StyleOf(const char* styleNames, const char* color)
{
    TTagState state;
    const std::string_view styles = styleNames;
    state.bold = styles.find("Bold") != std::string_view::npos;
    state.italic = styles.find("Italic") != std::string_view::npos;
    state.underline = styles.find("Underlined") != std::string_view::npos;
    // "rr gg bb aa" in hexadecimal
    unsigned r = 0, g = 0, b = 0, a = 0;
    if (Rgba(color, r, g, b, a) && r < 256 && g < 256 && b < 256) {
        const uint32_t rgb = (r << 16) | (g << 8) | b;
        if (rgb != 0xFFFFFF)
            state.color = rgb;
    }
    return state;
}

// The older text="'line''line'" attribute: quoted lines.
std::u16string QuotedLines(const char* value)
{
    std::u16string text;
    const u16 raw = Utf8ToUtf16(value);
    bool inQuote = false;
    for (char16_t ch : raw) {
        if (ch == u'\'') {
            if (!inQuote && !text.empty())
                text += u'\n';
            inQuote = !inQuote;
        } else if (inQuote) {
            text += ch;
        }
    }
    return text;
}

// The sample's text: content (or the older text attribute) with '\n' breaks.
std::u16string SampleText(const pugi::xml_node& sample)
{
    const pugi::xml_attribute attr = sample.attribute("text");
    if (attr)
        return QuotedLines(attr.value());
    std::u16string text;
    for (const pugi::xml_node& child : sample.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += Utf8ToUtf16(child.value());
    }
    return text;
}

// The sample's text with its styling as tags; its line breaks "\r\n" when crlf (the text holds no
// '\r' of its own), else '\n'.
void StyledText(const TSample& sample, std::u16string& out, bool crlf)
{
    out.clear();
    const std::u16string& text = sample.text;
    const auto append = [&](size_t from, size_t to) {
        while (crlf) {
            const size_t nl = text.find(u'\n', from);
            if (nl >= to)
                break;
            out.append(text, from, nl - from);
            out += u"\r\n";
            from = nl + 1;
        }
        out.append(text, from, to - from);
    };
    if (sample.styles.empty()) {
        append(0, text.size());
        return;
    }
    TTagState shown, wanted;
    // The styling wanted (the last range holding the character) changes only where a range
    // starts or ends: it is looked up again there.
    size_t recheck = 0;
    for (size_t i = 0; i < text.size();) {
        if (i >= recheck) {
            wanted = TTagState{};
            recheck = SIZE_MAX;
            for (const TStyleRange& range : sample.styles) {
                if (i >= range.from && i < range.to)
                    wanted = range.state;
                if (range.from > i)
                    recheck = std::min(recheck, range.from);
                if (range.to > i)
                    recheck = std::min(recheck, range.to);
            }
        }
        if (shown == wanted) {
            // Nothing opens or closes before the styling wanted changes.
            const size_t to = std::min(recheck, text.size());
            append(i, to);
            i = to;
            continue;
        }
        const char16_t ch = text[i];
        if (ch == u'\n' || ch == u' ') {
            // CloseUnwanted does nothing where nothing is shown.
            if (!(shown == TTagState{}))
                CloseUnwanted(out, shown, wanted);
        } else {
            SyncTags(out, shown, wanted);
        }
        if (ch == u'\n' && crlf)
            out += u'\r';
        out += ch;
        ++i;
    }
    SyncTags(out, shown, TTagState{});
}

// Whitespace between elements is layout; a sample made only of blanks keeps them.
constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// A sample lasts until the next one starts: each is written out once its successor is read.
class TSampleList {
public:
    TSampleList(const TReadInput& in, TReadResult& out) : m_in(in), m_out(out), m_first(out.subtitles.size())
    {
        ReserveCues(in, out);
    }
    // Takes the sample; what sample holds after is the spent one before it, whose buffers the
    // caller may reuse.
    void Add(TSample& sample)
    {
        if (m_hasPending)
            Emit(sample.time);
        std::swap(m_pending, sample);
        m_hasPending = true;
    }
    // The last sample has no successor: it lasts two seconds.
    void Finish()
    {
        if (m_hasPending)
            Emit(m_pending.time + 2000);
    }
    void Restart()
    {
        m_out.subtitles.erase(m_out.subtitles.begin() + std::ptrdiff_t(m_first), m_out.subtitles.end());
        m_hasPending = false;
    }

private:
    void Emit(int64_t end)
    {
        std::u16string& text = m_text;
        // With tags, a text with no '\r' of its own takes its "\r\n" breaks here, in one pass.
        const bool crlf = m_in.tags && m_pending.text.find(u'\r') == std::u16string::npos;
        StyledText(m_pending, text, crlf);
        while (!text.empty() && (text.back() == u'\n' || text.back() == u' ')) {
            if (text.back() == u'\n' && crlf)
                text.pop_back();
            text.pop_back();
        }
        if (text.empty())
            return;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(m_pending.time);
        sub.finalTime = ClampTime(std::max(end, m_pending.time));
        sub.text = crlf ? m_out.texts.Keep(text) : KeepCueText(text, m_in.tags, m_out, m_scratch);
        m_out.subtitles.push_back(std::move(sub));
    }

    const TReadInput& m_in;
    TReadResult& m_out;
    size_t m_first; // subtitles the result held before this read
    TSample m_pending;
    bool m_hasPending = false;
    std::u16string m_text, m_scratch;
};

bool ReadTree(const TReadInput& in, TSampleList& samples)
{
    std::string storage; // outlives the document parsed in it
    pugi::xml_document doc;
    const bool parsed = in.text.empty()
        ? static_cast<bool>(doc.load_buffer(in.bytes.data(), in.bytes.size(), kOptions))
        : static_cast<bool>(LoadXmlText(doc, in.text, kOptions, storage));
    if (!parsed)
        return false;
    const pugi::xml_node stream = doc.child("TextStream");
    if (!stream)
        return false;
    for (const pugi::xml_node& node : stream.children("TextSample")) {
        TSample sample;
        if (!ParseSampleTime(node.attribute("sampleTime").value(), sample.time))
            continue; // a sample with a bad time is dropped, the rest stands
        sample.text = SampleText(node);
        for (const pugi::xml_node& style : node.children("Style")) {
            TStyleRange range;
            range.from = style.attribute("fromChar").as_uint();
            range.to = style.attribute("toChar").as_uint();
            range.state = StyleOf(style.attribute("styles").as_string(), style.attribute("color").as_string());
            sample.styles.push_back(range);
        }
        samples.Add(sample);
    }
    return true;
}

constexpr size_t kShortValue = 64;

// x.AttrExact(name), copied from the text into buffer when it stands there as short ASCII.
const char* ShortAttr(const TXmlPull& x, std::string_view name, char (&buffer)[kShortValue])
{
    u16v raw;
    if (x.AttrExactRaw(name, raw) && raw.size() < kShortValue) {
        size_t i = 0;
        for (; i < raw.size() && raw[i] < 0x80; ++i)
            buffer[i] = char(raw[i]);
        if (i == raw.size()) {
            buffer[i] = '\0';
            return buffer;
        }
    }
    return x.AttrExact(name);
}

// The samples read from the decoded text by the pull reader, the rest of the document by pugixml;
// false when the pull reader cannot read them as pugixml would.
bool ReadPulled(const TReadInput& in, TSampleList& samples)
{
    TXmlBodySplit split;
    if (!split.Find(in.text, "TextStream", "", false))
        return false;
    std::string storage;
    pugi::xml_document doc;
    if (!LoadXmlText(doc, split.rest, kOptions, storage) || !split.IsElement(doc.child("TextStream")))
        return false;
    TXmlPull x(in.text, split.contentBegin, split.contentEnd);
    TSample sample;
    for (;;) {
        const TXmlPull::TEvent e = x.Next();
        if (e == TXmlPull::xeDone)
            return true;
        if (e != TXmlPull::xeStart) {
            if (e == TXmlPull::xeText)
                continue;
            return false;
        }
        if (x.Name() != u"TextSample") {
            if (!x.SkipElement())
                return false;
            continue;
        }
        sample.text.clear();
        sample.styles.clear();
        u16v rawTime;
        const char* time = x.AttrExactRaw("sampleTime", rawTime) ? nullptr : x.AttrExact("sampleTime");
        if (time || rawTime.empty() ? !ParseSampleTime(time ? time : "", sample.time)
                                    : !ParseSampleTime(rawTime, sample.time)) {
            if (!x.SkipElement())
                return false;
            continue;
        }
        const char* quoted = x.AttrExact("text");
        if (quoted)
            sample.text = QuotedLines(quoted);
        // pugixml keeps a text of blanks only as the first and last child of its element.
        bool hasChild = false;
        for (bool open = true; open;) {
            switch (x.Next()) {
            case TXmlPull::xeEnd: open = false; break;
            case TXmlPull::xeText:
                if (x.Blank() && !(x.BeforeEndTag() && !hasChild))
                    break;
                hasChild = true;
                if (!quoted)
                    sample.text += x.Text();
                break;
            case TXmlPull::xeStart:
                hasChild = true;
                if (x.Name() == u"Style") {
                    TStyleRange range;
                    char buffers[4][kShortValue];
                    range.from = AsUint(ShortAttr(x, "fromChar", buffers[0]));
                    range.to = AsUint(ShortAttr(x, "toChar", buffers[1]));
                    const char* styles = ShortAttr(x, "styles", buffers[2]);
                    const char* color = ShortAttr(x, "color", buffers[3]);
                    range.state = StyleOf(styles ? styles : "", color ? color : "");
                    sample.styles.push_back(range);
                }
                if (!x.SkipElement())
                    return false;
                break;
            default: return false;
            }
        }
        samples.Add(sample);
    }
}

} // namespace

bool ReadGpacTtxt(const TReadInput& in, TReadResult& out)
{
    TSampleList samples(in, out);
    if (in.text.empty() || !ReadPulled(in, samples)) {
        samples.Restart();
        if (!ReadTree(in, samples))
            return false;
    }
    samples.Finish();
    return !out.subtitles.empty();
}

bool WriteGpacTtxt(const TWriteInput& in, TWriteOutput& out)
{
    TXmlWriter xml;
    xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!-- GPAC 3GPP Text Stream -->\r\n"
            "<TextStream version=\"1.1\">\r\n"
            "<TextStreamHeader width=\"400\" height=\"60\" layer=\"0\" translation_x=\"0\" translation_y=\"0\">\r\n"
            "<TextSampleDescription horizontalJustification=\"center\" verticalJustification=\"bottom\" "
            "backColor=\"0 0 0 0\" verticalText=\"no\" fillTextRegion=\"no\" continuousKaraoke=\"no\" scroll=\"None\">\r\n"
            "<FontTable>\r\n<FontTableEntry fontName=\"Serif\" fontID=\"1\"/>\r\n</FontTable>\r\n"
            "<TextBox top=\"0\" left=\"0\" bottom=\"60\" right=\"400\"/>\r\n"
            "<Style styles=\"Normal\" fontID=\"1\" fontSize=\"18\" color=\"ff ff ff ff\"/>\r\n"
            "</TextSampleDescription>\r\n</TextStreamHeader>\r\n");
    // Buffers every cue reuses.
    u16 time, plain;
    std::string ascii, utf8;
    std::vector<TStyleRange> ranges;
    auto sampleStart = [&](int64_t ms) {
        time.clear();
        AppendTime(time, ms, "hh:mm:ss.zzz");
        ascii.assign(time.begin(), time.end()); // digits and separators
        xml.Start("TextSample");
        xml.Attr("sampleTime", ascii);
        xml.Attr("xml:space", "preserve");
        xml.EndStart();
    };
    // Samples follow each other in time.
    std::vector<const TEngineSubtitle*> order;
    order.reserve(in.subtitles.size());
    for (const TEngineSubtitle& sub : in.subtitles)
        order.push_back(&sub);
    std::stable_sort(order.begin(), order.end(),
        [](const TEngineSubtitle* a, const TEngineSubtitle* b) { return a->initialTime < b->initialTime; });
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        const TEngineSubtitle& sub = *order[i];
        // Plain text and the styled ranges over it.
        plain.clear();
        ranges.clear();
        TTagState state;
        for (const TTagPiece& piece : SplitSystemTags(FromEngineText(sub.text, in.tags))) {
            if (piece.kind != tkText) {
                ApplyTag(state, piece);
                continue;
            }
            const size_t from = plain.size();
            plain += piece.text;
            if (!(state == TTagState{}) && plain.size() > from)
                ranges.push_back({from, plain.size(), state});
        }
        sampleStart(sub.initialTime);
        utf8.clear();
        AppendUtf8(utf8, plain);
        xml.Text(utf8);
        for (const TStyleRange& r : ranges) {
            std::string styles;
            if (r.state.bold)
                styles += "Bold ";
            if (r.state.italic)
                styles += "Italic ";
            if (r.state.underline)
                styles += "Underlined ";
            if (styles.empty())
                styles = "Normal ";
            styles.pop_back();
            const uint32_t rgb = r.state.color >= 0 ? static_cast<uint32_t>(r.state.color) : 0xFFFFFF;
            // "%02x %02x %02x ff" by hand: printf cost more than the rest of the sample.
            static constexpr char kHex[] = "0123456789abcdef";
            char color[12] = {kHex[(rgb >> 20) & 15], kHex[(rgb >> 16) & 15], ' ', kHex[(rgb >> 12) & 15],
                kHex[(rgb >> 8) & 15], ' ', kHex[(rgb >> 4) & 15], kHex[rgb & 15], ' ', 'f', 'f', '\0'};
            char wide[32];
            if (rgb > 0xFFFFFF)
                std::snprintf(wide, sizeof wide, "%02x %02x %02x ff", rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
            xml.Start("Style");
            xml.Attr("styles", styles);
            xml.Attr("fontID", "1");
            xml.Attr("fontSize", "18");
            xml.Attr("color", rgb > 0xFFFFFF ? wide : color);
            xml.Attr("fromChar", std::to_string(r.from));
            xml.Attr("toChar", std::to_string(r.to));
            xml.EndStart(true);
        }
        xml.End("TextSample");
        xml.NewLine();
        // A gap before the next cue (or the end) is an empty sample.
        if (i + 1 == n || order[i + 1]->initialTime > sub.finalTime) {
            sampleStart(sub.finalTime);
            xml.End("TextSample");
            xml.NewLine();
        }
        if (!xml.Spill(out))
            return false;
    }
    xml.Raw("</TextStream>\r\n");
    return xml.Spill(out, true);
}

int ProbeGpacTtxt(const TProbeInput& in)
{
    const u16v head = in.text.substr(0, 4096);
    return head.find(u"<TextStream") != u16v::npos && head.find(u"TextSample") != u16v::npos ? 90 : 0;
}

} // namespace cc

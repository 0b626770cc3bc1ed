#include "gpacttxt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "formatglue.h"
#include "systemtags.h"
#include "xmlin.h"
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

bool ParseSampleTime(const char* text, int64_t& ms)
{
    if (!text)
        return false;
    TClock clock;
    const u16 value = Utf8ToUtf16(text);
    if (!ParseClock(Trim(value), clock) || clock.count < 3 || clock.count > 4)
        return false;
    return ClockToMs(clock, clock.count == 4 ? TFraction::Decimal : TFraction::None, 25, ms);
}

TTagState StyleOf(const pugi::xml_node& style)
{
    TTagState state;
    const std::string_view styles = style.attribute("styles").as_string();
    state.bold = styles.find("Bold") != std::string_view::npos;
    state.italic = styles.find("Italic") != std::string_view::npos;
    state.underline = styles.find("Underlined") != std::string_view::npos;
    // "rr gg bb aa" in hexadecimal
    unsigned r = 0, g = 0, b = 0, a = 0;
    if (std::sscanf(style.attribute("color").as_string(), "%x %x %x %x", &r, &g, &b, &a) == 4 && r < 256 && g < 256
        && b < 256) {
        const uint32_t rgb = (r << 16) | (g << 8) | b;
        if (rgb != 0xFFFFFF)
            state.color = rgb;
    }
    return state;
}

// The sample's text: content (or the older text="'line''line'" attribute) with '\n' breaks.
std::u16string SampleText(const pugi::xml_node& sample)
{
    const pugi::xml_attribute attr = sample.attribute("text");
    if (attr) {
        std::u16string text;
        const u16 raw = Utf8ToUtf16(attr.value());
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
    std::u16string text;
    for (const pugi::xml_node& child : sample.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += Utf8ToUtf16(child.value());
    }
    return text;
}

std::u16string StyledText(const TSample& sample)
{
    std::u16string out;
    TTagState shown;
    for (size_t i = 0; i < sample.text.size(); ++i) {
        TTagState wanted;
        for (const TStyleRange& range : sample.styles) {
            if (i >= range.from && i < range.to)
                wanted = range.state;
        }
        const char16_t ch = sample.text[i];
        if (ch == u'\n' || ch == u' ')
            CloseUnwanted(out, shown, wanted);
        else
            SyncTags(out, shown, wanted);
        out += ch;
    }
    SyncTags(out, shown, TTagState{});
    return out;
}

} // namespace

bool ReadGpacTtxt(const TReadInput& in, TReadResult& out)
{
    // Whitespace between elements is layout; a sample made only of blanks keeps them.
    constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;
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
    // A sample lasts until the next one starts: each is written out once its successor is read.
    TSample pending;
    bool hasPending = false;
    const auto emit = [&](int64_t end) {
        std::u16string text = StyledText(pending);
        while (!text.empty() && (text.back() == u'\n' || text.back() == u' '))
            text.pop_back();
        if (text.empty())
            return;
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(pending.time);
        sub.finalTime = ClampTime(std::max(end, pending.time));
        sub.text = out.texts.Keep(ToEngineText(text, in.tags));
        out.subtitles.push_back(std::move(sub));
    };
    for (const pugi::xml_node& node : stream.children("TextSample")) {
        TSample sample;
        if (!ParseSampleTime(node.attribute("sampleTime").value(), sample.time))
            continue; // a sample with a bad time is dropped, the rest stands
        sample.text = SampleText(node);
        for (const pugi::xml_node& style : node.children("Style")) {
            TStyleRange range;
            range.from = style.attribute("fromChar").as_uint();
            range.to = style.attribute("toChar").as_uint();
            range.state = StyleOf(style);
            sample.styles.push_back(range);
        }
        if (hasPending)
            emit(sample.time);
        pending = std::move(sample);
        hasPending = true;
    }
    // The last sample has no successor: it lasts two seconds.
    if (hasPending)
        emit(pending.time + 2000);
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
    auto sampleStart = [&](int64_t ms) {
        xml.Start("TextSample");
        xml.Attr("sampleTime", Utf16ToUtf8(FormatTime(ms, "hh:mm:ss.zzz")));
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
        std::u16string plain;
        std::vector<TStyleRange> ranges;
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
        xml.Text(Utf16ToUtf8(plain));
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
            char color[16];
            std::snprintf(color, sizeof color, "%02x %02x %02x ff", rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
            xml.Start("Style");
            xml.Attr("styles", styles);
            xml.Attr("fontID", "1");
            xml.Attr("fontSize", "18");
            xml.Attr("color", color);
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

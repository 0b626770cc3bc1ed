#include "ttml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include <pugixml.hpp>
#include <tuple>

#include "formatglue.h"
#include "systemtags.h"
#include "textutil.h"
#include "timetext.h"
#include "xmlin.h"
#include "xmlout.h"

namespace cc {

namespace {

constexpr int kMaxDepth = 64;
constexpr double kMaxSeconds = 4294967.0;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Decimal number with an optional fraction; false on anything else.
bool ParseNumber(std::string_view s, double& value, bool allowFraction = true)
{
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

std::string_view LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// Attributes are matched by local name, so any prefix bound to the TTML namespaces works.
const char* Attr(const pugi::xml_node& node, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        // The name's tail first: most attributes fail there without a scan for the prefix.
        const std::string_view name = a.name();
        if (name.size() < local.size() || name.substr(name.size() - local.size()) != local)
            continue;
        if (name.size() > local.size() && name[name.size() - local.size() - 1] != ':')
            continue;
        if (name.substr(0, 6) == "xmlns:" || name == "xmlns")
            continue;
        if (LocalName(a.name()) == local)
            return a.value();
    }
    return nullptr;
}

std::optional<uint32_t> ParseColor(std::string_view text)
{
    text = Trim(text);
    if (!text.empty() && text[0] == '#') {
        const std::string hex(text.substr(1, 6));
        uint32_t rgb = 0;
        if ((text.size() == 7 || text.size() == 9) && ParseHexColor(Utf8ToUtf16(hex), rgb))
            return rgb;
        return std::nullopt;
    }
    if (text.substr(0, 3) == "rgb") {
        const size_t open = text.find('('), close = text.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::nullopt;
        std::string_view inner = text.substr(open + 1, close - open - 1);
        uint32_t rgb = 0;
        for (int i = 0; i < 3; ++i) {
            const size_t comma = inner.find(',');
            double v = 0;
            if (!ParseNumber(Trim(inner.substr(0, comma)), v, false) || v > 255)
                return std::nullopt;
            rgb = (rgb << 8) | static_cast<uint32_t>(v);
            if (comma == std::string_view::npos) {
                if (i < 2)
                    return std::nullopt;
                break;
            }
            inner.remove_prefix(comma + 1);
        }
        return rgb;
    }
    static const std::pair<const char*, uint32_t> kNamed[] = {
        {"black", 0x000000}, {"silver", 0xC0C0C0}, {"gray", 0x808080}, {"white", 0xFFFFFF}, {"maroon", 0x800000},
        {"red", 0xFF0000}, {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF}, {"green", 0x008000},
        {"lime", 0x00FF00}, {"olive", 0x808000}, {"yellow", 0xFFFF00}, {"navy", 0x000080}, {"blue", 0x0000FF},
        {"teal", 0x008080}, {"aqua", 0x00FFFF}, {"cyan", 0x00FFFF},
    };
    for (const auto& [name, rgb] : kNamed) {
        if (text == name)
            return rgb;
    }
    return std::nullopt;
}


class TTtmlReader {
public:
    explicit TTtmlReader(std::vector<TTtmlCue>& cues) : m_cues(cues) {}
    bool Read(const void* data, size_t size, pugi::xml_encoding encoding);

private:
    struct TContext {
        double begin = 0;
        std::optional<double> end;
        double base = 0;         // what the element's own begin and end count from
        bool sequential = false; // in a sequential container: its times move its followers'
        TTagState style;
        const char* region = nullptr;
    };

    // budget bounds the styles visited, so references that fan out cannot explode.
    void ApplyStyle(const pugi::xml_node& node, TTagState& state, int depth, int* budget = nullptr) const;
    std::optional<TTtmlRegion> RegionRect(const char* id) const;
    bool Timing(const pugi::xml_node& node, const TContext& parent, TContext& own) const;
    void Container(const pugi::xml_node& node, const TContext& context, int depth);
    void Paragraph(const pugi::xml_node& p, const TContext& context);
    void Text(const pugi::xml_node& node, const TTagState& wanted, bool preserve, int depth);

    std::vector<TTtmlCue>& m_cues;
    TTtmlTiming m_timing;
    std::map<std::string, pugi::xml_node, std::less<>> m_styles;
    std::map<std::string, pugi::xml_node, std::less<>> m_regions;
    double m_rootWidth = 0, m_rootHeight = 0;
    // Text being built for the current paragraph.
    std::u16string m_out;
    TTagState m_shown;
    bool m_lineHasText = false;
    bool m_pendingSpace = false;
};

void TTtmlReader::ApplyStyle(const pugi::xml_node& node, TTagState& state, int depth, int* budget) const
{
    int ownBudget = 64;
    if (!budget)
        budget = &ownBudget;
    if (depth > 8 || --*budget < 0)
        return;
    if (const char* refs = Attr(node, "style")) {
        std::string_view list = refs;
        while (!list.empty()) {
            const size_t space = list.find(' ');
            const std::string_view id = list.substr(0, space);
            if (auto it = m_styles.find(id); it != m_styles.end() && !id.empty())
                ApplyStyle(it->second, state, depth + 1, budget);
            if (space == std::string_view::npos)
                break;
            list.remove_prefix(space + 1);
        }
    }
    if (const char* v = Attr(node, "fontStyle"))
        state.italic = std::strcmp(v, "italic") == 0 || std::strcmp(v, "oblique") == 0;
    if (const char* v = Attr(node, "fontWeight"))
        state.bold = std::strcmp(v, "bold") == 0;
    if (const char* v = Attr(node, "textDecoration")) {
        const std::string_view d = v;
        for (const auto& [word, underline, strike] : {std::tuple{"noUnderline", 0, -1},
                 std::tuple{"underline", 1, -1}, std::tuple{"noLineThrough", -1, 0}, std::tuple{"lineThrough", -1, 1}}) {
            size_t at = d.find(word);
            // Whole words only: "underline" must not match inside another value.
            while (at != std::string_view::npos) {
                const bool startOk = at == 0 || d[at - 1] == ' ';
                const size_t after = at + std::strlen(word);
                const bool endOk = after == d.size() || d[after] == ' ';
                if (startOk && endOk) {
                    if (underline >= 0)
                        state.underline = underline == 1;
                    if (strike >= 0)
                        state.strike = strike == 1;
                    break;
                }
                at = d.find(word, at + 1);
            }
        }
        if (d == "none")
            state.underline = state.strike = false;
    }
    if (const char* v = Attr(node, "color")) {
        if (auto rgb = ParseColor(v))
            state.color = *rgb == 0xFFFFFF ? -1 : static_cast<int64_t>(*rgb);
    }
}

std::optional<TTtmlRegion> TTtmlReader::RegionRect(const char* id) const
{
    if (!id)
        return std::nullopt;
    const auto it = m_regions.find(std::string_view(id));
    if (it == m_regions.end())
        return std::nullopt;
    auto pair = [&](const char* name, double& a, double& b) {
        const char* v = Attr(it->second, name);
        if (!v)
            return false;
        std::string_view text = Trim(v);
        const size_t space = text.find(' ');
        if (space == std::string_view::npos)
            return false;
        std::string_view first = text.substr(0, space), second = Trim(text.substr(space + 1));
        auto value = [&](std::string_view t, double root, double& out) {
            if (t.size() > 1 && t.back() == '%')
                return ParseNumber(t.substr(0, t.size() - 1), out);
            if (t.size() > 2 && t.substr(t.size() - 2) == "px" && root > 0 && ParseNumber(t.substr(0, t.size() - 2), out)) {
                out = out * 100.0 / root;
                return true;
            }
            return false;
        };
        return value(first, m_rootWidth, a) && value(second, m_rootHeight, b);
    };
    double x = 0, y = 0, w = 0, h = 0;
    if (!pair("origin", x, y) || !pair("extent", w, h))
        return std::nullopt;
    TTtmlRegion r;
    r.left = static_cast<int32_t>(std::lround(x));
    r.top = static_cast<int32_t>(std::lround(y));
    r.right = static_cast<int32_t>(std::lround(x + w));
    r.bottom = static_cast<int32_t>(std::lround(y + h));
    return r;
}

bool TTtmlReader::Timing(const pugi::xml_node& node, const TContext& parent, TContext& own) const
{
    own = parent;
    own.base = parent.begin;
    double value = 0;
    if (const char* b = Attr(node, "begin")) {
        if (!TtmlParseTime(b, m_timing, value))
            return false;
        own.begin = parent.begin + value;
    }
    if (const char* e = Attr(node, "end"); e && TtmlParseTime(e, m_timing, value))
        own.end = parent.begin + value;
    else if (const char* d = Attr(node, "dur"); d && TtmlParseTime(d, m_timing, value))
        own.end = own.begin + value;
    if (parent.end && own.end && *own.end > *parent.end)
        own.end = parent.end;
    return true;
}

void TTtmlReader::Container(const pugi::xml_node& node, const TContext& context, int depth)
{
    if (depth > kMaxDepth)
        return;
    // In a sequential container each child's times count from the end of the one before.
    const char* container = Attr(node, "timeContainer");
    const bool seq = container && std::strcmp(container, "seq") == 0;
    TContext clock = context;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = LocalName(child.name());
        if (name != "div" && name != "p")
            continue;
        TContext own;
        if (!Timing(child, seq ? clock : context, own))
            continue; // a bad time expression skips that block only
        own.sequential = own.sequential || seq;
        if (seq && own.end)
            clock.begin = *own.end;
        ApplyStyle(child, own.style, 0);
        if (const char* r = Attr(child, "region"))
            own.region = r;
        if (name == "div")
            Container(child, own, depth + 1);
        else
            Paragraph(child, own);
    }
}

void TTtmlReader::Paragraph(const pugi::xml_node& p, const TContext& context)
{
    if (!context.end && LocalName(p.name()) == "p") {
        // Untimed paragraph: some tools time its spans instead, each a subtitle of its own.
        for (const pugi::xml_node& span : p.children()) {
            TContext own;
            if (span.type() == pugi::node_element && LocalName(span.name()) == "span" && Timing(span, context, own) && own.end) {
                ApplyStyle(span, own.style, 0);
                Paragraph(span, own);
            }
        }
        return;
    }
    if (!context.end || *context.end > kMaxSeconds || context.begin > kMaxSeconds)
        return;
    const char* region = context.region;
    if (!region) {
        for (const pugi::xml_node& span : p.children()) {
            if (span.type() == pugi::node_element && LocalName(span.name()) == "span") {
                region = Attr(span, "region");
                break;
            }
        }
    }
    m_out.clear();
    m_shown = TTagState{};
    m_lineHasText = false;
    m_pendingSpace = false;
    const char* space = Attr(p, "space");
    Text(p, context.style, space && std::strcmp(space, "preserve") == 0, 0);
    SyncTags(m_out, m_shown, TTagState{});
    while (!m_out.empty() && m_out.back() == u'\n')
        m_out.pop_back();
    size_t lead = 0;
    while (lead < m_out.size() && m_out[lead] == u'\n')
        ++lead;
    m_out.erase(0, lead);
    TTtmlCue cue;
    cue.start = static_cast<uint32_t>(std::llround(context.begin * 1000.0));
    // A paragraph that would end before it starts keeps its text, shown for no time.
    cue.end = std::max(cue.start, static_cast<uint32_t>(std::llround(*context.end * 1000.0)));
    cue.text = m_out;
    cue.sourceOffset = p.offset_debug();
    cue.tag = p.name();
    cue.timeBase = static_cast<int64_t>(std::llround(context.base * 1000.0));
    cue.sequential = context.sequential;
    if (auto rect = RegionRect(region)) {
        cue.hasRegion = true;
        cue.region = *rect;
    }
    m_cues.push_back(std::move(cue));
}

void TTtmlReader::Text(const pugi::xml_node& node, const TTagState& wanted, bool preserve, int depth)
{
    if (depth > kMaxDepth)
        return;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            for (char16_t ch : Utf8ToUtf16(child.value())) {
                if (preserve && ch == u'\n') {
                    m_out += u'\n';
                    m_lineHasText = m_pendingSpace = false;
                    continue;
                }
                if (!preserve && (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r')) {
                    m_pendingSpace = m_lineHasText;
                    continue;
                }
                if (ch == u'\r')
                    continue;
                if (m_pendingSpace) {
                    CloseUnwanted(m_out, m_shown, wanted);
                    m_out += u' ';
                    m_pendingSpace = false;
                }
                SyncTags(m_out, m_shown, wanted);
                m_out += ch;
                m_lineHasText = true;
            }
        } else if (child.type() == pugi::node_element) {
            const std::string_view name = LocalName(child.name());
            if (name == "br") {
                CloseUnwanted(m_out, m_shown, wanted);
                m_out += u'\n';
                m_lineHasText = m_pendingSpace = false;
            } else if (name == "span") {
                TTagState inner = wanted;
                ApplyStyle(child, inner, 0);
                const char* space = Attr(child, "space");
                Text(child, inner, space ? std::strcmp(space, "preserve") == 0 : preserve, depth + 1);
            }
        }
    }
}

bool TTtmlReader::Read(const void* data, size_t size, pugi::xml_encoding encoding)
{
    constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata;
    std::string storage; // outlives the document parsed in it
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = encoding == pugi::encoding_utf16
        ? LoadXmlText(doc, std::u16string_view(static_cast<const char16_t*>(data), size / sizeof(char16_t)), kOptions,
              storage)
        : doc.load_buffer(data, size, kOptions, encoding);
    if (!parsed)
        return false;
    pugi::xml_node tt;
    for (const pugi::xml_node& n : doc.children()) {
        if (n.type() == pugi::node_element && LocalName(n.name()) == "tt") {
            tt = n;
            break;
        }
    }
    if (!tt)
        return false;
    double v = 0;
    if (const char* a = Attr(tt, "frameRate"); a && ParseNumber(a, v, false) && v > 0)
        m_timing.frameRate = v;
    if (const char* a = Attr(tt, "subFrameRate"); a && ParseNumber(a, v, false) && v > 0)
        m_timing.subFrameRate = v;
    if (const char* a = Attr(tt, "tickRate"); a && ParseNumber(a, v, false) && v > 0)
        m_timing.tickRate = v;
    else if (Attr(tt, "frameRate"))
        m_timing.tickRate = m_timing.frameRate * m_timing.subFrameRate;
    if (const char* a = Attr(tt, "frameRateMultiplier")) {
        std::string_view m = Trim(a);
        const size_t space = m.find(' ');
        double num = 0, den = 0;
        if (space != std::string_view::npos && ParseNumber(m.substr(0, space), num, false)
            && ParseNumber(Trim(m.substr(space + 1)), den, false) && num > 0 && den > 0)
            m_timing.frameRateMultiplier = num / den;
    }
    if (const char* a = Attr(tt, "timeBase"))
        m_timing.smpte = std::strcmp(a, "smpte") == 0;
    if (const char* a = Attr(tt, "extent")) {
        std::string_view e = Trim(a);
        const size_t space = e.find(' ');
        if (space != std::string_view::npos && e.size() > 2 && e.substr(e.size() - 2) == "px") {
            const std::string_view w = e.substr(0, space), h = Trim(e.substr(space + 1));
            if (w.size() > 2 && h.size() > 2) {
                ParseNumber(w.substr(0, w.size() - 2), m_rootWidth);
                ParseNumber(h.substr(0, h.size() - 2), m_rootHeight);
            }
        }
    }
    pugi::xml_node body;
    for (const pugi::xml_node& section : tt.children()) {
        const std::string_view name = LocalName(section.name());
        if (name == "body")
            body = section;
        if (name != "head")
            continue;
        for (const pugi::xml_node& group : section.children()) {
            for (const pugi::xml_node& item : group.children()) {
                const char* id = Attr(item, "id");
                if (!id)
                    continue;
                const std::string_view kind = LocalName(item.name());
                if (kind == "style")
                    m_styles.emplace(id, item);
                else if (kind == "region")
                    m_regions.emplace(id, item);
            }
        }
    }
    if (!body)
        return true;
    // Styling of the body is the file's default look, not per-subtitle styling.
    TContext root;
    if (!Timing(body, TContext{}, root))
        root = TContext{};
    root.style = TTagState{};
    Container(body, root, 0);
    return true;
}

} // namespace

// "%02u:%02u:%02u.%03u" by hand: printf cost more than the rest of a cue's markup.
std::string TtmlClockTime(uint32_t ms)
{
    std::string out;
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
        TTagState next = state;
        ApplyTag(next, piece);
        if (next != state) {
            flush();
            state = next;
        }
    }
    flush();
}


bool TtmlParseTime(std::string_view text, const TTtmlTiming& timing, double& seconds)
{
    text = Trim(text);
    // Tools write a comma for the decimal point ("00:00:01,500") often enough to read it.
    std::string commaFree;
    if (text.find(',') != std::string_view::npos && text.size() <= 32) {
        commaFree.assign(text);
        for (char& c : commaFree)
            c = c == ',' ? '.' : c;
        text = commaFree;
    }
    const double effectiveRate = timing.frameRate * timing.frameRateMultiplier;
    if (const size_t colon = text.find(':'); colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
        // "m:ss.fff", as some tools shorten the clock.
        double m = 0, s = 0;
        if (!ParseNumber(text.substr(0, colon), m, false) || text.size() - colon < 3 || !ParseNumber(text.substr(colon + 1), s) || s >= 60)
            return false;
        seconds = m * 60 + s;
        return seconds <= kMaxSeconds;
    }
    if (text.find(':') != std::string_view::npos) {
        std::string_view parts[4];
        int count = 0;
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
        if (!ParseNumber(parts[0], h, false) || !ParseNumber(parts[1], m, false) || m >= 60 || parts[1].size() != 2)
            return false;
        if (count == 3) {
            if (!ParseNumber(parts[2], s) || s >= 61)
                return false;
            seconds = h * 3600 + m * 60 + s;
        } else {
            double f = 0, sub = 0;
            std::string_view frames = parts[3];
            const size_t dot = frames.find('.');
            if (!ParseNumber(parts[2], s, false) || s >= 61 || !ParseNumber(frames.substr(0, dot), f, false))
                return false;
            if (dot != std::string_view::npos && !ParseNumber(frames.substr(dot + 1), sub, false))
                return false;
            f += sub / timing.subFrameRate;
            if (timing.smpte)
                seconds = (((h * 60 + m) * 60 + s) * timing.frameRate + f) / effectiveRate;
            else
                seconds = h * 3600 + m * 60 + s + f / effectiveRate;
        }
        return seconds <= kMaxSeconds;
    }
    size_t unit = 0;
    while (unit < text.size() && ((text[unit] >= '0' && text[unit] <= '9') || text[unit] == '.'))
        ++unit;
    double value = 0;
    if (!ParseNumber(text.substr(0, unit), value))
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
    return seconds <= kMaxSeconds;
}

bool TtmlProbe(const char* data, size_t size)
{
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

bool TtmlRead(const char* data, size_t size, std::vector<TTtmlCue>& cues)
{
    TTtmlReader reader(cues);
    return reader.Read(data, size, pugi::encoding_auto);
}

namespace {

// The document into xml; between cues, betweenCues may take what is written so far.
template <typename TBetween>
bool TtmlWriteDocument(const std::vector<TTtmlCue>& cues, TXmlWriter& xml, TBetween betweenCues)
{
    // One region per distinct rectangle, so positioned subtitles keep their place.
    std::vector<TTtmlRegion> regions;
    auto regionIndex = [&](const TTtmlCue& cue) -> int {
        const TTtmlRegion& r = cue.region;
        if (!cue.hasRegion || r.right <= r.left || r.bottom <= r.top)
            return -1;
        for (size_t i = 0; i < regions.size(); ++i) {
            if (regions[i].left == r.left && regions[i].right == r.right && regions[i].top == r.top
                && regions[i].bottom == r.bottom)
                return static_cast<int>(i);
        }
        regions.push_back(r);
        return static_cast<int>(regions.size() - 1);
    };
    std::vector<int> cueRegion;
    cueRegion.reserve(cues.size());
    for (const TTtmlCue& cue : cues)
        cueRegion.push_back(regionIndex(cue));

    xml.Raw("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    xml.Raw("<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" "
            "xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\" ttp:timeBase=\"media\" xml:lang=\"\">\r\n");
    xml.Raw("  <head>\r\n    <layout>\r\n");
    xml.Raw("      <region xml:id=\"bottom\" tts:origin=\"0% 80%\" tts:extent=\"100% 20%\" "
            "tts:displayAlign=\"after\" tts:textAlign=\"center\"/>\r\n");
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
        xml.Indent(3);
        xml.Start("p");
        xml.Attr("begin", TtmlClockTime(cues[i].start));
        xml.Attr("end", TtmlClockTime(cues[i].end));
        if (cueRegion[i] >= 0)
            xml.Attr("region", "r" + std::to_string(cueRegion[i] + 1));
        xml.EndStart();
        TtmlWriteStyledText(xml, cues[i].text);
        xml.End("p");
        xml.NewLine();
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
    TtmlWriteDocument(cues, xml, [] { return true; });
    return xml.Result();
}


// The engine has decoded the file already; parsing its UTF-16 keeps the user's encoding choice.
bool TtmlReadCues(const TReadInput& in, std::vector<TTtmlCue>& cues)
{
    TTtmlReader reader(cues);
    if (!in.text.empty())
        return reader.Read(in.text.data(), in.text.size() * sizeof(char16_t), pugi::encoding_utf16);
    return reader.Read(in.bytes.data(), in.bytes.size(), pugi::encoding_auto);
}

std::vector<TTtmlCue> TtmlCuesOf(const TWriteInput& in, bool regions)
{
    std::vector<TTtmlCue> cues;
    cues.reserve(in.subtitles.size());
    for (const TEngineSubtitle& sub : in.subtitles) {
        TTtmlCue cue;
        cue.start = TimeOf(sub.initialTime);
        cue.end = TimeOf(sub.finalTime);
        cue.text = FromEngineText(sub.text, in.tags);
        if (const auto* record = static_cast<const TExtraInfoKind5*>(sub.extra); record && regions) {
            cue.hasRegion = true;
            cue.region = TTtmlRegion{record->Left, record->Right, record->Top, record->Bottom};
        }
        cues.push_back(std::move(cue));
    }
    return cues;
}

int TtmlProbeInput(const TProbeInput& in)
{
    if (!in.text.empty()) {
        const std::string head = Utf16ToUtf8(in.text.substr(0, 8192));
        return TtmlProbe(head.data(), head.size()) ? 90 : 0;
    }
    return TtmlProbe(in.bytes.data(), in.bytes.size()) ? 90 : 0;
}


bool ReadTtml(const TReadInput& in, TReadResult& out)
{
    std::vector<TTtmlCue> cues;
    if (!TtmlReadCues(in, cues))
        return false;
    for (const TTtmlCue& cue : cues) {
        TEngineSubtitle sub;
        sub.initialTime = ClampTime(cue.start);
        sub.finalTime = ClampTime(cue.end);
        sub.text = ToEngineText(cue.text, in.tags);
        // Every cue gets a record, zeros when it stands in no region (as the writer reads them), so
        // a caller can give any loaded cue a region.
        TExtraInfoKind5 record{};
        if (cue.hasRegion)
            record = TExtraInfoKind5{cue.region.left, cue.region.right, cue.region.top, cue.region.bottom};
        sub.extra = out.KeepExtra(&record, sizeof record);
        out.subtitles.push_back(std::move(sub));
    }
    out.extraInfoType = CC_EXTRAINFO_RECT;
    TtmlSpans(in, cues, out);
    return !out.subtitles.empty();
}

bool WriteTtml(const TWriteInput& in, TWriteOutput& out)
{
    TXmlWriter xml;
    return TtmlWriteDocument(TtmlCuesOf(in, true), xml, [&] { return xml.Spill(out); }) && xml.Spill(out, true);
}

int ProbeTtml(const TProbeInput& in)
{
    return TtmlProbeInput(in);
}

} // namespace cc

// The TTML reader (iTunes Timed Text reads through it too). The head (styles, regions, the root's
// timing) is always read with pugixml; a large body is read with a pull reader straight from the
// decoded text, with no tree of it, and read whole with pugixml when the pull reader cannot.
#include "ttml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include <pugixml.hpp>

#include "formatglue.h"
#include "systemtags.h"
#include "textutil.h"
#include "xmlin.h"
#include "xmlpull.h"

namespace cc {

namespace {

// Turns TTML into subtitle cues handed one at a time to a TTtmlSink. Head reads the root's timing
// parameters and extent, and indexes the head's styles and regions by id. Then either Container
// walks a pugixml body, or PullStream walks the body's text with TXmlPull. Both follow div and p,
// time each element through Timing and style it through ApplyStyle. Each timed paragraph is built
// between BeginCue and EndCue in the shared m_out buffer and styling state, so paragraphs are read
// one after another. kMaxDepth bounds the nesting of containers and spans.
constexpr int kMaxDepth = 64;

// CloseUnwanted, inline where nothing is shown or all of it is still wanted (most blanks).
inline void CloseStyling(std::u16string& out, TTagState& shown, const TTagState& wanted)
{
    if (!(shown == wanted) && !(shown == TTagState{}))
        CloseUnwanted(out, shown, wanted);
}
// parse_ws_pcdata keeps whitespace-only text nodes, so a space standing alone between two spans
// still reaches Characters.
constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// Returns the text after the last ':', so "tt:p" gives "p", and a name with no prefix comes back
// whole.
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
        // Example: local "style" matches "style" and "tts:style", but not "textstyle", whose
        // character before the tail is not ':'.
        if (name.size() > local.size() && name[name.size() - local.size() - 1] != ':')
            continue;
        // Namespace declarations such as xmlns:style are skipped, so a prefix spelled like the
        // wanted name is not taken for the attribute.
        if (name.substr(0, 6) == "xmlns:" || name == "xmlns")
            continue;
        if (LocalName(a.name()) == local)
            return a.value();
    }
    return nullptr;
}

// Accepts #rrggbb or #rrggbbaa, rgb(...) or rgba(...) holding at least three comma-separated
// numbers, or one of the listed names, and gives 0xRRGGBB. For #rrggbbaa only the first six digits
// are used. Any other form gives nullopt.
std::optional<uint32_t> ParseColor(std::string_view text)
{
    text = TtmlTrim(text);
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
            if (!TtmlParseNumber(TtmlTrim(inner.substr(0, comma)), v, false) || v > 255)
                return std::nullopt;
            // Each component is truncated to an integer and shifted in: rgb(255, 128, 0) builds
            // 0xFF, then 0xFF80, then 0xFF8000.
            rgb = (rgb << 8) | static_cast<uint32_t>(v);
            // Fewer than three components fail; after the third, the rest of the list is not read.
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
    // Names match exactly, so case matters: "Red" gives nullopt.
    for (const auto& [name, rgb] : kNamed) {
        if (text == name)
            return rgb;
    }
    return std::nullopt;
}


// IsLocalName for a local name without ':', inline: the reader asks it of every element.
inline bool IsLocal(std::u16string_view name, std::string_view local)
{
    // Example: "tt:p" against "p" puts colon at 3, and name[2] is ':', so true; "tip" fails
    // because name[1] is 'i'. Each byte of local is widened on its own, so local must be ASCII.
    if (name.size() < local.size())
        return false;
    const size_t colon = name.size() - local.size();
    for (size_t i = 0; i < local.size(); ++i)
        if (name[colon + i] != char16_t(uint8_t(local[i])))
            return false;
    return colon == 0 || name[colon - 1] == u':';
}

// The attribute lookups of the reader, over a pugixml element or the start tag a pull reader is on.
const char* Attr(const TXmlPull& tag, std::string_view local)
{
    return tag.Attr(local);
}

class TTtmlReader {
public:
    explicit TTtmlReader(TTtmlSink& sink) : m_sink(sink), m_newline(sink.WideLines() ? u"\r\n" : u"\n") {}
    bool Read(const void* data, size_t size, pugi::xml_encoding encoding);
    // The decoded text: its body read by the pull reader where it can be, else as Read does.
    bool ReadText(std::u16string_view text);

private:
    // Inherited per element: Timing starts from a copy of the parent's context, so style, region,
    // end and sequential pass down unless the element sets its own. begin, end and base are in
    // seconds.
    struct TContext {
        double begin = 0;
        std::optional<double> end;
        double base = 0;         // what the element's own begin and end count from
        bool sequential = false; // in a sequential container: its times move its followers'
        TTagState style;
        // Points into the pugixml document in Read, or into m_regionNames on the pull path, so it
        // stays valid while the cue is built.
        const char* region = nullptr;
    };

    // budget bounds the styles visited, so references that fan out cannot explode.
    template <typename TNode>
    void ApplyStyle(const TNode& node, TTagState& state, int depth, int* budget = nullptr) const;
    std::optional<TTtmlRegion> RegionRect(const char* id) const;
    template <typename TNode>
    bool Timing(const TNode& node, const TContext& parent, TContext& own) const;
    // The root's parameters and the head's styles and regions; the body, or null.
    bool Head(const pugi::xml_document& doc, pugi::xml_node& body);
    void Container(const pugi::xml_node& node, const TContext& context, int depth);
    void Paragraph(const pugi::xml_node& p, const TContext& context);
    void Text(const pugi::xml_node& node, const TTagState& wanted, bool preserve, int depth);
    void Characters(std::u16string_view chars, const TTagState& wanted, bool preserve);
    void BeginCue();
    void EndCue(const TContext& context, const char* region, TTtmlCue&& cue);

    // The same over the pull reader, each called on its element's start tag and reading to its end;
    // false when the pull reader fails.
    bool PullStream(std::u16string_view text);
    bool PullContainer(TXmlPull& x, bool seq, const TContext& context, int depth);
    bool PullParagraph(TXmlPull& x, const TContext& context);
    bool PullText(TXmlPull& x, const TTagState& wanted, bool preserve, int depth, const char** firstSpanRegion);
    const char* KeepRegion(const char* region);

    TTtmlSink& m_sink;
    const std::u16string_view m_newline; // '\r' stands in a cue's text only before '\n'
    TTtmlTiming m_timing;
    // The nodes point into the pugixml document that Head read, so they are usable only while that
    // document lives.
    std::map<std::string, pugi::xml_node, std::less<>> m_styles;
    std::map<std::string, pugi::xml_node, std::less<>> m_regions;
    std::set<std::string, std::less<>> m_regionNames; // region references met by the pull reader
    // Set from a px extent on the root; while zero, RegionRect cannot read px values.
    double m_rootWidth = 0, m_rootHeight = 0;
    // Text being built for the current paragraph.
    std::u16string m_out;
    TTagState m_shown;
    // Whether the current line has visible text yet; a pending space is only kept after such text.
    bool m_lineHasText = false;
    // A collapsed run of blanks waiting to be written before the next visible character.
    bool m_pendingSpace = false;
};

template <typename TNode>
void TTtmlReader::ApplyStyle(const TNode& node, TTagState& state, int depth, int* budget) const
{
    // A top-level call owns a budget of 64 style visits, shared through the pointer by all nested
    // references; depth stops chains of more than 8 references.
    int ownBudget = 64;
    if (!budget)
        budget = &ownBudget;
    if (depth > 8 || --*budget < 0)
        return;
    // Referenced styles are applied first, in list order, so the element's own attributes below
    // override them. Ids are split on single spaces, and empty ones are skipped.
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
        // The words are tried in this order, so with both "noUnderline" and "underline" present
        // the later "underline" wins; -1 leaves that flag as it was.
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
        // "none" clears both flags, whatever the words above set.
        if (d == "none")
            state.underline = state.strike = false;
    }
    if (const char* v = Attr(node, "color")) {
        // Pure white is stored as -1 rather than as 0xFFFFFF; a color that fails to parse leaves
        // the inherited one.
        if (auto rgb = ParseColor(v))
            state.color = *rgb == 0xFFFFFF ? -1 : static_cast<int64_t>(*rgb);
    }
}

// Reads a region's origin and extent, each two values in percent or px, and returns its edges in
// rounded percent of the root. A null id, an unknown region, or a missing attribute or second
// value gives nullopt.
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
        std::string_view text = TtmlTrim(v);
        const size_t space = text.find(' ');
        if (space == std::string_view::npos)
            return false;
        std::string_view first = text.substr(0, space), second = TtmlTrim(text.substr(space + 1));
        auto value = [&](std::string_view t, double root, double& out) {
            if (t.size() > 1 && t.back() == '%')
                return TtmlParseNumber(t.substr(0, t.size() - 1), out);
            // px becomes percent of the root extent: 480px across a 1920px-wide root gives 25. Any
            // other unit fails.
            if (t.size() > 2 && t.substr(t.size() - 2) == "px" && root > 0 && TtmlParseNumber(t.substr(0, t.size() - 2), out)) {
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
    // Right and bottom are origin plus extent: origin 10% 80% with extent 80% 15% gives 10, 80,
    // 90, 95.
    r.right = static_cast<int32_t>(std::lround(x + w));
    r.bottom = static_cast<int32_t>(std::lround(y + h));
    return r;
}

template <typename TNode>
bool TTtmlReader::Timing(const TNode& node, const TContext& parent, TContext& own) const
{
    // Starting from a copy means an element with no end or dur keeps the parent's end, and
    // inherits its style, region and sequential flag.
    own = parent;
    own.base = parent.begin;
    double value = 0;
    // Example: with a parent begin of 10 s, begin "2s" gives 12. end "5s" then gives 15, counted
    // from the parent like begin, while dur "5s" gives 17, counted from the element's own begin.
    if (const char* b = Attr(node, "begin")) {
        // A bad begin rejects the element. A bad end only falls through to dur, and a bad dur
        // leaves the end inherited.
        if (!TtmlParseTime(b, m_timing, value))
            return false;
        own.begin = parent.begin + value;
    }
    if (const char* e = Attr(node, "end"); e && TtmlParseTime(e, m_timing, value))
        own.end = parent.begin + value;
    else if (const char* d = Attr(node, "dur"); d && TtmlParseTime(d, m_timing, value))
        own.end = own.begin + value;
    // A child never outlasts its parent: an end past the parent's end is clipped to it.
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
    // Children of a seq container are timed from clock: begin "1s" after a sibling ending at 12 s
    // starts at 13 s. A child with no end of its own carries the inherited end, so the clock jumps
    // to that end.
    const bool seq = container && std::strcmp(container, "seq") == 0;
    TContext clock = context;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = LocalName(child.name());
        // Only div and p are walked; any other child, and text lying outside a p, is dropped.
        if (name != "div" && name != "p")
            continue;
        TContext own;
        if (!Timing(child, seq ? clock : context, own))
            continue; // a bad time expression skips that block only
        own.sequential = own.sequential || seq;
        if (seq && own.end)
            clock.begin = *own.end;
        // Styling goes on the child's own copy, so siblings never see each other's styles.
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
            // Each timed span is styled on top of the paragraph's copied style and read as a
            // paragraph of its own; untimed spans and loose text are dropped. A span never takes
            // the branch above, since its name is not p.
            if (span.type() == pugi::node_element && LocalName(span.name()) == "span" && Timing(span, context, own) && own.end) {
                ApplyStyle(span, own.style, 0);
                Paragraph(span, own);
            }
        }
        return;
    }
    // A paragraph with no end, or timed past kTtmlMaxSeconds, gives no cue.
    if (!context.end || *context.end > kTtmlMaxSeconds || context.begin > kTtmlMaxSeconds)
        return;
    const char* region = context.region;
    // Without a region of its own, the cue takes the region attribute of the paragraph's first
    // span element; if that span has none, the cue has none.
    if (!region) {
        for (const pugi::xml_node& span : p.children()) {
            if (span.type() == pugi::node_element && LocalName(span.name()) == "span") {
                region = Attr(span, "region");
                break;
            }
        }
    }
    BeginCue();
    const char* space = Attr(p, "space");
    // The paragraph's xml:space decides whether whitespace is kept; spans may override it for
    // their own text.
    Text(p, context.style, space && std::strcmp(space, "preserve") == 0, 0);
    TTtmlCue cue;
    // offset_debug is pugixml's offset of the element in the buffer it parsed.
    cue.sourceOffset = p.offset_debug();
    cue.tag = p.name();
    cue.timeBase = static_cast<int64_t>(std::llround(context.base * 1000.0));
    cue.sequential = context.sequential;
    EndCue(context, region, std::move(cue));
}

// Resets the per-paragraph buffer and styling state, so tags and spacing never carry over from the
// previous paragraph.
void TTtmlReader::BeginCue()
{
    m_out.clear();
    m_shown = TTagState{};
    m_lineHasText = false;
    m_pendingSpace = false;
}

void TTtmlReader::EndCue(const TContext& context, const char* region, TTtmlCue&& cue)
{
    // Every tag still open is closed by syncing to the empty state, before the trimming below.
    SyncTags(m_out, m_shown, TTagState{});
    // Trailing newlines are cut a whole m_newline at a time: with "\r\n", each '\n' at the end
    // takes its '\r' with it.
    while (!m_out.empty() && m_out.back() == u'\n')
        m_out.resize(m_out.size() - m_newline.size());
    size_t lead = 0;
    // Leading newlines are removed the same way, tested by their first character, so a "\r\n" pair
    // counts once.
    while (lead < m_out.size() && m_out[lead] == m_newline[0])
        lead += m_newline.size();
    if (lead)
        m_out.erase(0, lead);
    // Seconds become milliseconds: a begin of 12.3456 gives 12346.
    cue.start = static_cast<uint32_t>(std::llround(context.begin * 1000.0));
    // A paragraph that would end before it starts keeps its text, shown for no time.
    cue.end = std::max(cue.start, static_cast<uint32_t>(std::llround(*context.end * 1000.0)));
    if (auto rect = RegionRect(region)) {
        cue.hasRegion = true;
        cue.region = *rect;
    }
    // The text is lent to the sink, so its buffer serves the next paragraph.
    cue.text.swap(m_out);
    m_sink.Cue(cue);
    // Swapping back returns the buffer, with its capacity, to m_out; the next BeginCue clears the
    // text left in it.
    m_out.swap(cue.text);
}

// Appends text to m_out, collapsing whitespace unless preserve is set, and brings tags in step
// through SyncTags so each run is wrapped in the wanted styling.
void TTtmlReader::Characters(std::u16string_view chars, const TTagState& wanted, bool preserve)
{
    for (size_t i = 0; i < chars.size();) {
        const char16_t ch = chars[i];
        if (preserve && ch == u'\n') {
            m_out += m_newline;
            m_lineHasText = m_pendingSpace = false;
            ++i;
            continue;
        }
        // A run of blanks becomes one pending space, and only after text on the line, so leading
        // blanks vanish. A trailing blank is never written, as it is flushed only before the next
        // visible character.
        if (!preserve && (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r')) {
            m_pendingSpace = m_lineHasText;
            ++i;
            continue;
        }
        // In preserve mode a lone '\r' is dropped, since m_newline supplies one before each '\n'.
        if (ch == u'\r') {
            ++i;
            continue;
        }
        if (m_pendingSpace) {
            // Tags the next run does not want are closed before the space, so the space sits
            // outside styling that ends here; SyncTags opens the next run's tags after it.
            CloseStyling(m_out, m_shown, wanted);
            m_out += u' ';
            m_pendingSpace = false;
        }
        SyncTags(m_out, m_shown, wanted);
        // The rest of a run of such characters goes in whole: the tags are in step already. So does a
        // lone space between words, which would be written as it stands with nothing to close.
        size_t end = i + 1;
        // Example, not preserving, "a  b": the run stops at the first space because another space
        // follows it. The two blanks become one pending space, and 'b' then writes " b".
        for (; end < chars.size(); ++end) {
            const char16_t c = chars[end];
            if (c > u' ')
                continue;
            if (c == u'\n' || c == u'\r')
                break;
            // Other control characters stay in the run as they are; in preserve mode spaces and
            // tabs do too.
            if (preserve || (c != u' ' && c != u'\t'))
                continue;
            if (c == u' ' && end + 1 < chars.size() && chars[end + 1] > u' ')
                continue;
            break;
        }
        m_out.append(chars.data() + i, end - i);
        m_lineHasText = true;
        i = end;
    }
}

// Walks a pugixml element's children. Text and CDATA go to Characters, br ends the line, and span
// restyles a copy of wanted and recurses. Other elements and their text are dropped.
void TTtmlReader::Text(const pugi::xml_node& node, const TTagState& wanted, bool preserve, int depth)
{
    if (depth > kMaxDepth)
        return;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            Characters(Utf8ToUtf16(child.value()), wanted, preserve);
        } else if (child.type() == pugi::node_element) {
            const std::string_view name = LocalName(child.name());
            if (name == "br") {
                // Styling beyond wanted is closed before the line break, so tags opened in a span
                // never stand across it.
                CloseStyling(m_out, m_shown, wanted);
                m_out += m_newline;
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

// Returns false when the document has no tt element. body is set to the last body child of tt, or
// left null.
bool TTtmlReader::Head(const pugi::xml_document& doc, pugi::xml_node& body)
{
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
    // Each rate is taken only when it parses and is positive; otherwise the TTtmlTiming default
    // stays.
    if (const char* a = Attr(tt, "frameRate"); a && TtmlParseNumber(a, v, false) && v > 0)
        m_timing.frameRate = v;
    if (const char* a = Attr(tt, "subFrameRate"); a && TtmlParseNumber(a, v, false) && v > 0)
        m_timing.subFrameRate = v;
    if (const char* a = Attr(tt, "tickRate"); a && TtmlParseNumber(a, v, false) && v > 0)
        m_timing.tickRate = v;
    else if (Attr(tt, "frameRate"))
        m_timing.tickRate = m_timing.frameRate * m_timing.subFrameRate;
    if (const char* a = Attr(tt, "frameRateMultiplier")) {
        std::string_view m = TtmlTrim(a);
        const size_t space = m.find(' ');
        double num = 0, den = 0;
        // The multiplier is a numerator and a denominator: "1000 1001" gives 1000/1001. Both must
        // be positive.
        if (space != std::string_view::npos && TtmlParseNumber(m.substr(0, space), num, false)
            && TtmlParseNumber(TtmlTrim(m.substr(space + 1)), den, false) && num > 0 && den > 0)
            m_timing.frameRateMultiplier = num / den;
    }
    if (const char* a = Attr(tt, "timeBase"))
        m_timing.smpte = std::strcmp(a, "smpte") == 0;
    // A root extent in px sets m_rootWidth and m_rootHeight, which RegionRect needs to read px
    // regions.
    if (const char* a = Attr(tt, "extent")) {
        std::string_view e = TtmlTrim(a);
        const size_t space = e.find(' ');
        if (space != std::string_view::npos && e.size() > 2 && e.substr(e.size() - 2) == "px") {
            const std::string_view w = e.substr(0, space), h = TtmlTrim(e.substr(space + 1));
            if (w.size() > 2 && h.size() > 2) {
                TtmlParseNumber(w.substr(0, w.size() - 2), m_rootWidth);
                TtmlParseNumber(h.substr(0, h.size() - 2), m_rootHeight);
            }
        }
    }
    body = pugi::xml_node();
    for (const pugi::xml_node& section : tt.children()) {
        const std::string_view name = LocalName(section.name());
        if (name == "body")
            body = section;
        if (name != "head")
            continue;
        // Styles and regions are looked for one level inside each head child, as in
        // head/styling/style and head/layout/region. Items without an id are skipped, and for a
        // repeated id the map keeps the first.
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
    return true;
}

// Parses the whole file with pugixml, UTF-16 through LoadXmlText and other encodings directly,
// then reads the head and walks the body as one container.
bool TTtmlReader::Read(const void* data, size_t size, pugi::xml_encoding encoding)
{
    std::string storage; // outlives the document parsed in it
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = encoding == pugi::encoding_utf16
        ? LoadXmlText(doc, std::u16string_view(static_cast<const char16_t*>(data), size / sizeof(char16_t)), kOptions,
              storage)
        : doc.load_buffer(data, size, kOptions, encoding);
    pugi::xml_node body;
    if (!parsed || !Head(doc, body))
        return false;
    if (!body)
        return true;
    // Styling of the body is the file's default look, not per-subtitle styling.
    TContext root;
    // A bad time on body itself leaves the body untimed rather than failing the read.
    if (!Timing(body, TContext{}, root))
        root = TContext{};
    root.style = TTagState{};
    Container(body, root, 0);
    return true;
}

bool TTtmlReader::ReadText(std::u16string_view text)
{
    if (PullStream(text))
        return true;
    // The pull reader may have sent cues before failing, so the sink drops them and the head state
    // is reset. The stored style and region nodes point into the document PullStream parsed, which
    // no longer exists.
    m_sink.Restart();
    m_timing = TTtmlTiming{};
    m_styles.clear();
    m_regions.clear();
    m_rootWidth = m_rootHeight = 0;
    return Read(text.data(), text.size() * sizeof(char16_t), pugi::encoding_utf16);
}

// Finds tt and body in the text, and parses with pugixml the rest that split keeps, to read the
// head. Then it walks the body's content range with TXmlPull. doc and storage live until the walk
// ends, since ApplyStyle follows m_styles nodes inside doc.
bool TTtmlReader::PullStream(std::u16string_view text)
{
    TXmlBodySplit split;
    if (!split.Find(text, "tt", "body", true))
        return false;
    std::string storage;
    pugi::xml_document doc;
    pugi::xml_node body;
    // The body Head finds must pass split.IsElement; otherwise the whole text is left to the
    // fallback in ReadText.
    if (!LoadXmlText(doc, split.rest, kOptions, storage) || !Head(doc, body) || !split.IsElement(body))
        return false;
    TContext root;
    if (!Timing(body, TContext{}, root))
        root = TContext{};
    root.style = TTagState{};
    // The body's timeContainer is read here, because the pull reader starts inside the body's
    // content, not on its start tag.
    const char* container = Attr(body, "timeContainer");
    TXmlPull x(text, split.contentBegin, split.contentEnd);
    return PullContainer(x, container && std::strcmp(container, "seq") == 0, root, 0);
}

// Interns the region name in m_regionNames, whose nodes never move, so the pointer is owned by the
// reader and lasts as long as it. Repeated names share one copy.
const char* TTtmlReader::KeepRegion(const char* region)
{
    if (!region)
        return nullptr;
    return m_regionNames.emplace(region).first->c_str();
}

// Reads the children of the element the pull reader is inside, up to its end tag, or for the body
// up to the end of the range. Only div and p are read; other elements, and badly timed ones, are
// skipped whole.
bool TTtmlReader::PullContainer(TXmlPull& x, bool seq, const TContext& context, int depth)
{
    // Past kMaxDepth the element is skipped rather than read, so the recursion stops there.
    if (depth > kMaxDepth)
        return x.SkipElement();
    TContext clock = context;
    for (;;) {
        switch (x.Next()) {
        case TXmlPull::xeEnd:
        case TXmlPull::xeDone: return true;
        case TXmlPull::xeFail: return false;
        // Text between blocks is ignored.
        case TXmlPull::xeText: continue;
        case TXmlPull::xeStart: break;
        }
        const std::u16string_view name = x.Name();
        const bool div = IsLocal(name, "div");
        TContext own;
        if ((!div && !IsLocal(name, "p")) || !Timing(x, seq ? clock : context, own)) {
            if (!x.SkipElement())
                return false;
            continue;
        }
        own.sequential = own.sequential || seq;
        // As in Container, a seq sibling starts where the previous one ended, or at the inherited
        // end when it has none of its own.
        if (seq && own.end)
            clock.begin = *own.end;
        ApplyStyle(x, own.style, 0);
        if (const char* r = Attr(x, "region"))
            own.region = KeepRegion(r);
        bool ok;
        if (div) {
            // A div's own timeContainer decides how its children are timed.
            const char* container = Attr(x, "timeContainer");
            ok = PullContainer(x, container && std::strcmp(container, "seq") == 0, own, depth + 1);
        } else {
            ok = PullParagraph(x, own);
        }
        if (!ok)
            return false;
    }
}

bool TTtmlReader::PullParagraph(TXmlPull& x, const TContext& context)
{
    const std::u16string_view name = x.Name();
    if (!context.end && IsLocal(name, "p")) {
        // Untimed paragraph: some tools time its spans instead, each a subtitle of its own.
        for (;;) {
            switch (x.Next()) {
            // The paragraph's end tag finishes it. If the range ends first, the paragraph is
            // unclosed, so the pull read fails.
            case TXmlPull::xeEnd: return true;
            case TXmlPull::xeDone:
            case TXmlPull::xeFail: return false;
            case TXmlPull::xeText: continue;
            case TXmlPull::xeStart: break;
            }
            TContext own;
            bool ok;
            if (IsLocal(x.Name(), "span") && Timing(x, context, own) && own.end) {
                ApplyStyle(x, own.style, 0);
                ok = PullParagraph(x, own);
            } else {
                ok = x.SkipElement();
            }
            if (!ok)
                return false;
        }
    }
    // SkipElement consumes the untimed or out-of-range paragraph's content, so the caller resumes
    // after it.
    if (!context.end || *context.end > kTtmlMaxSeconds || context.begin > kTtmlMaxSeconds)
        return x.SkipElement();
    TTtmlCue cue;
    cue.sourceUnit = x.TagBegin();
    cue.tag.assign(name.begin(), name.end()); // ASCII
    cue.timeBase = static_cast<int64_t>(std::llround(context.base * 1000.0));
    cue.sequential = context.sequential;
    const char* space = Attr(x, "space");
    const bool preserve = space && std::strcmp(space, "preserve") == 0;
    // Without a region of its own, the cue takes the one its first span names.
    const char* region = context.region;
    const char* spanRegion = nullptr;
    BeginCue();
    // sourceEndTag is kept only for a regular start tag, one with no '<' inside that is not
    // self-closed, and only when x.Irregular() reads the same after the text as before. The name
    // watched before is restored afterwards.
    const bool regular = !x.TagHasLt() && !x.EmptyElement();
    const std::u16string_view watched = x.Watched();
    x.Watch(name);
    const uint64_t irregular = x.Irregular();
    // Only a paragraph without its own region asks PullText for its first span's region.
    if (!PullText(x, context.style, preserve, 0, region ? nullptr : &spanRegion))
        return false;
    if (regular && x.Irregular() == irregular)
        cue.sourceEndTag = x.LastEndTag();
    x.Watch(watched);
    EndCue(context, region ? region : spanRegion, std::move(cue));
    return true;
}

// The pull counterpart of Text: text goes to Characters, br ends the line, span restyles and
// recurses, and any other element is skipped with its text.
bool TTtmlReader::PullText(TXmlPull& x, const TTagState& wanted, bool preserve, int depth, const char** firstSpanRegion)
{
    if (depth > kMaxDepth)
        return x.SkipElement();
    bool spanSeen = false;
    for (;;) {
        switch (x.Next()) {
        case TXmlPull::xeEnd: return true;
        case TXmlPull::xeDone:
        case TXmlPull::xeFail: return false;
        case TXmlPull::xeText: Characters(x.Text(), wanted, preserve); continue;
        case TXmlPull::xeStart: break;
        }
        const std::u16string_view name = x.Name();
        bool ok = true;
        if (IsLocal(name, "br")) {
            CloseStyling(m_out, m_shown, wanted);
            m_out += m_newline;
            m_lineHasText = m_pendingSpace = false;
            ok = x.SkipElement();
        } else if (IsLocal(name, "span")) {
            // Only the first span directly in the paragraph names the region; nested calls get
            // null, and a first span without a region sets null.
            if (firstSpanRegion && !spanSeen) {
                *firstSpanRegion = KeepRegion(Attr(x, "region"));
                spanSeen = true;
            }
            TTagState inner = wanted;
            ApplyStyle(x, inner, 0);
            const char* space = Attr(x, "space");
            ok = PullText(x, inner, space ? std::strcmp(space, "preserve") == 0 : preserve, depth + 1, nullptr);
        } else {
            ok = x.SkipElement();
        }
        if (!ok)
            return false;
    }
}

} // namespace

namespace {

// Collects cues into a caller's vector; Restart empties it, so cues sent before a fallback are not
// kept twice.
class TCueList : public TTtmlSink {
public:
    explicit TCueList(std::vector<TTtmlCue>& cues) : m_cues(cues) {}
    // Copies the cue, since EndCue takes its text buffer back after this returns.
    void Cue(const TTtmlCue& cue) override { m_cues.push_back(cue); }
    void Restart() override { m_cues.clear(); }

private:
    std::vector<TTtmlCue>& m_cues;
};

} // namespace

// Reads raw bytes with pugixml, with the encoding detected by pugixml; this path never uses the
// pull reader.
bool TtmlRead(const char* data, size_t size, std::vector<TTtmlCue>& cues)
{
    TCueList list(cues);
    TTtmlReader reader(list);
    return reader.Read(data, size, pugi::encoding_auto);
}

// The engine has decoded the file already; reading its UTF-16 keeps the user's encoding choice.
bool TtmlReadCues(const TReadInput& in, TTtmlSink& sink)
{
    TTtmlReader reader(sink);
    // Decoded text goes to the pull reader, with pugixml as fallback; without text, the bytes are
    // read as TtmlRead does.
    if (!in.text.empty())
        return reader.ReadText(in.text);
    return reader.Read(in.bytes.data(), in.bytes.size(), pugi::encoding_auto);
}

bool TtmlReadCues(const TReadInput& in, std::vector<TTtmlCue>& cues)
{
    // Same as above, with the cues gathered into a vector.
    TCueList list(cues);
    return TtmlReadCues(in, list);
}

} // namespace cc

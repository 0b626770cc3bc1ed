// What a TTML save into the loaded file needs: where each cue's element stands, and a loaded
// element brought to an edited cue with its own attributes kept.
#include "ttml.h"

#include "formatglue.h"
#include "splice.h"
#include "systemtags.h"
#include "textutil.h"
#include "timetext.h"

namespace cc {

// Where each cue's <p> element stands in the text: the pull reader gives the offset in the text,
// pugixml's offsets count UTF-8 bytes of the text it was given.
bool TTtmlSpans::Add(const TTtmlCue& cue)
{
    if (!m_ok || m_text.empty())
        return false;
    if (m_spans.empty())
        m_spans.reserve(m_text.size() / 48); // as the cue list: pages never used cost nothing
    m_ok = false;
    if (cue.tag.empty())
        return false;
    if (cue.sourceUnit != u16v::npos) {
        m_unit = cue.sourceUnit;
    } else {
        if (cue.sourceOffset < 1)
            return false;
        const size_t target = size_t(cue.sourceOffset) - 1; // the '<' before the name
        while (m_byte < target && m_unit < m_text.size()) {
            const char16_t c = m_text[m_unit];
            if (c >= 0xD800 && c <= 0xDBFF && m_unit + 1 < m_text.size()) {
                m_byte += 4;
                m_unit += 2;
                continue;
            }
            m_byte += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            ++m_unit;
        }
        if (m_byte != target)
            return false;
    }
    if (m_unit >= m_text.size() || m_text[m_unit] != u'<')
        return false;
    std::u16string close = u"</";
    for (const char c : cue.tag)
        close.push_back(char16_t(uint8_t(c)));
    close.push_back(u'>');
    const size_t at = m_text.find(close, cue.sourceEndTag != u16v::npos ? cue.sourceEndTag : m_unit);
    if (at == u16v::npos)
        return false;
    m_spans.push_back({m_unit, at + close.size()});
    m_ok = true;
    return true;
}

void TTtmlSpans::Finish(TReadResult& out, size_t first)
{
    if (m_text.empty() || !m_ok || m_spans.size() != out.subtitles.size()) {
        for (size_t i = first; i < out.subtitles.size(); ++i)
            out.subtitles[i].formatData = TEngineText();
        return;
    }
    out.headerEnd = m_spans.empty() ? 0 : m_spans.front().begin;
    out.spans = std::move(m_spans);
}

std::u16string_view TtmlLoadedTimes(char16_t (&units)[9], int32_t initial, int32_t final, int64_t base,
    bool sequential)
{
    const uint64_t values[3] = {uint32_t(initial), uint32_t(final), uint64_t(base)};
    size_t n = 0;
    for (size_t k = 0; k < 3; ++k)
        for (size_t part = 0; part < (k < 2 ? 2u : 4u); ++part)
            units[n++] = char16_t(values[k] >> (16 * part));
    units[n++] = sequential ? 1 : 0;
    return {units, n};
}

namespace {

// The value of attribute `name` in a start tag: its range inside the quotes, or npos.
std::pair<size_t, size_t> AttributeValue(u16v tag, u16v name)
{
    for (size_t at = tag.find(name); at != u16v::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !(IsSpace(tag[at - 1]) || tag[at - 1] == u'\n' || tag[at - 1] == u'\r' || tag[at - 1] == u':'))
            continue;
        size_t pos = at + name.size();
        while (pos < tag.size() && IsSpace(tag[pos]))
            ++pos;
        if (pos >= tag.size() || tag[pos] != u'=')
            continue;
        ++pos;
        while (pos < tag.size() && IsSpace(tag[pos]))
            ++pos;
        if (pos >= tag.size() || (tag[pos] != u'"' && tag[pos] != u'\''))
            continue;
        const size_t close = tag.find(tag[pos], pos + 1);
        if (close == u16v::npos)
            return {u16v::npos, 0};
        return {pos + 1, close - pos - 1};
    }
    return {u16v::npos, 0};
}

// What TtmlLoadedTimes kept of a cue; nothing known when it kept nothing.
struct TLoadedTimes {
    int64_t initial = -1, final = -1, base = 0;
    bool sequential = false;
};

TLoadedTimes LoadedTimes(u16v loaded)
{
    TLoadedTimes t;
    if (loaded.size() < 9)
        return t;
    uint64_t values[3] = {};
    size_t n = 0;
    for (size_t k = 0; k < 3; ++k)
        for (size_t part = 0; part < (k < 2 ? 2u : 4u); ++part)
            values[k] |= uint64_t(loaded[n++]) << (16 * part);
    t.initial = int32_t(uint32_t(values[0]));
    t.final = int32_t(uint32_t(values[1]));
    t.base = int64_t(values[2]);
    t.sequential = loaded[n] != 0;
    return t;
}

} // namespace

std::u16string TtmlCueElement(std::u16string_view element, std::u16string_view loaded, const TEngineSubtitle& sub,
    bool tags)
{
    TTtmlCue cue;
    cue.start = TimeOf(sub.initialTime);
    cue.end = TimeOf(sub.finalTime);
    cue.text = FromEngineText(sub.text, tags);
    const std::u16string written = Utf8ToUtf16(TtmlWrite({cue}));
    const size_t p = written.find(u"<p ");
    const size_t startEnd = p == u16v::npos ? p : written.find(u'>', p);
    const size_t close = written.rfind(u"</p>");
    if (p == u16v::npos || startEnd == u16v::npos || close == u16v::npos || close < startEnd)
        return {};
    if (element.empty())
        return written.substr(p, close + 4 - p);
    // The element's own start tag (quotes may hold '>'), its times set where they changed.
    size_t tagEnd = 0;
    char16_t quote = 0;
    for (; tagEnd < element.size(); ++tagEnd) {
        const char16_t c = element[tagEnd];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'>')
            break;
    }
    const size_t closeTag = element.rfind(u"</");
    if (tagEnd >= element.size() || closeTag == u16v::npos || closeTag <= tagEnd || element[tagEnd - 1] == u'/')
        return {}; // no content to bring to the cue: the edit cannot be written here
    std::u16string start(element.substr(0, tagEnd + 1));
    const TLoadedTimes was = LoadedTimes(loaded);
    const bool moved = int64_t(cue.start) != was.initial, stretched = int64_t(cue.end) != was.final;
    if (moved || stretched) {
        if (was.sequential || int64_t(cue.start) < was.base || int64_t(cue.end) < was.base)
            return {};
        // The end (or the duration) first: setting it does not move the begin.
        const auto set = [&](u16v name, int64_t ms) {
            const std::u16string value = Utf8ToUtf16(TtmlClockTime(uint32_t(ms)));
            const auto [at, length] = AttributeValue(start, name);
            if (at != u16v::npos)
                start.replace(at, length, value);
            else
                start.insert(start.size() - 1 - (start[start.size() - 2] == u'/' ? 1 : 0),
                    u" " + std::u16string(name) + u"=\"" + value + u"\"");
        };
        if (AttributeValue(start, u"dur").first != u16v::npos && AttributeValue(start, u"end").first == u16v::npos)
            set(u"dur", int64_t(cue.end) - cue.start);
        else if (stretched)
            set(u"end", int64_t(cue.end) - was.base);
        if (moved)
            set(u"begin", int64_t(cue.start) - was.base);
    }
    // The content as the file wrote it (markup the writer does not make, word timings), with a
    // text edit put in where it can be placed.
    const u16v content = element.substr(tagEnd + 1, closeTag - tagEnd - 1);
    const u16v now = u16v(written).substr(startEnd + 1, close - startEnd - 1);
    if (!sub.textEdited && loaded.size() >= 9)
        return start + u16(content) + u16(element.substr(closeTag));
    u16 edited(now);
    if (loaded.size() > 9) {
        TTtmlCue old;
        old.text = FromEngineText(loaded.substr(9), tags);
        const std::u16string oldWritten = Utf8ToUtf16(TtmlWrite({old}));
        const size_t op = oldWritten.find(u"<p "), oe = op == u16v::npos ? op : oldWritten.find(u'>', op),
                     oc = oldWritten.rfind(u"</p>");
        if (oe != u16v::npos && oc != u16v::npos && oc > oe)
            edited = SpliceEdit<char16_t>(content, u16v(oldWritten).substr(oe + 1, oc - oe - 1), now);
    }
    return start + edited + std::u16string(element.substr(closeTag));
}

bool TtmlAbsoluteTimes(std::u16string_view loaded)
{
    const TLoadedTimes was = LoadedTimes(loaded);
    return was.base == 0 && !was.sequential;
}

} // namespace cc

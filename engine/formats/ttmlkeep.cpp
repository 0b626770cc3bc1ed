// What a TTML save into the loaded file needs: where each cue's element stands, and a loaded
// element brought to an edited cue with its own attributes kept.
#include "ttml.h"

#include <cmath>
#include <vector>

#include "formatglue.h"
#include "splice.h"
#include "systemtags.h"
#include "textutil.h"
#include "tags.h"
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

// One character of an element's content as a reader takes it, with the markup that makes it: the
// character itself, a reference, or a line break element.
struct TMarkupChar {
    char32_t ch;
    size_t begin, end;
};

constexpr char32_t kLineBreak = 0x2028; // a <br/>, told apart from a line end in the markup

bool IsXmlSpace(char32_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Past the tag or comment starting at `at`, quotes respected; npos when it does not end.
size_t TagEnd(u16v markup, size_t at)
{
    if (markup.substr(at, 4) == u"<!--") {
        const size_t close = markup.find(u"-->", at);
        return close == u16v::npos ? close : close + 3;
    }
    char16_t quote = 0;
    for (size_t i = at + 1; i < markup.size(); ++i) {
        const char16_t c = markup[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'>')
            return i + 1;
    }
    return u16v::npos;
}

// The characters of some content; false where it holds what this does not follow (CDATA, a broken
// tag or reference).
bool MarkupChars(u16v markup, std::vector<TMarkupChar>& chars)
{
    chars.clear();
    for (size_t i = 0; i < markup.size();) {
        const char16_t c = markup[i];
        // A '<' that opens no markup is a character, as the reader takes it.
        const char16_t after = i + 1 < markup.size() ? markup[i + 1] : 0;
        const bool opens = after == u'/' || after == u'!' || after == u'?' || after == u'_' || after == u':' ||
            ((after | 0x20) >= u'a' && (after | 0x20) <= u'z');
        if (c == u'<' && opens) {
            if (markup.substr(i, 3) == u"<![")
                return false;
            const size_t end = TagEnd(markup, i);
            if (end == u16v::npos)
                return false;
            size_t name = i + 1, nameEnd = name;
            while (nameEnd < end && !IsXmlSpace(markup[nameEnd]) && markup[nameEnd] != u'/' && markup[nameEnd] != u'>')
                ++nameEnd;
            u16v local = markup.substr(name, nameEnd - name);
            if (const size_t colon = local.rfind(u':'); colon != u16v::npos)
                local.remove_prefix(colon + 1);
            if (local == u"br")
                chars.push_back({kLineBreak, i, end});
            i = end;
            continue;
        }
        if (c == u'&') {
            const size_t semi = markup.find(u';', i);
            // An HTML entity, or an '&' that starts no reference, read as the reader reads them.
            u16v slice = semi == u16v::npos || semi - i > 12 ? u16v() : markup.substr(i, semi + 1 - i);
            for (size_t k = 1; k + 1 < slice.size(); ++k)
                if (!(slice[k] == u'#' || (slice[k] >= u'0' && slice[k] <= u'9') || ((slice[k] | 0x20) >= u'a' && (slice[k] | 0x20) <= u'z'))) {
                    slice = {};
                    break;
                }
            const u16 named = DecodeEntities(slice);
            if (slice.empty() || named == slice) {
                chars.push_back({c, i, i + 1});
                ++i;
                continue;
            }
            const u16v name = markup.substr(i + 1, semi - i - 1);
            char32_t value = 0;
            if (name == u"amp")
                value = u'&';
            else if (name == u"lt")
                value = u'<';
            else if (name == u"gt")
                value = u'>';
            else if (name == u"quot")
                value = u'"';
            else if (name == u"apos")
                value = u'\'';
            else if (name.size() > 1 && name[0] == u'#') {
                const bool hex = name[1] == u'x' || name[1] == u'X';
                for (const char16_t d : name.substr(hex ? 2 : 1)) {
                    const int digit = d >= u'0' && d <= u'9' ? d - u'0'
                        : hex && (d | 0x20) >= u'a' && (d | 0x20) <= u'f' ? (d | 0x20) - u'a' + 10
                        : -1;
                    if (digit < 0 || value > 0x10FFFF)
                        return false;
                    value = value * (hex ? 16 : 10) + char32_t(digit);
                }
            }
            if (value == 0 && named.size() == 1)
                value = named[0];
            if (value == 0)
                return false;
            chars.push_back({value, i, semi + 1});
            i = semi + 1;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < markup.size() && markup[i + 1] >= 0xDC00 && markup[i + 1] <= 0xDFFF) {
            chars.push_back({0x10000 + ((char32_t(c) - 0xD800) << 10) + (markup[i + 1] - 0xDC00), i, i + 2});
            i += 2;
            continue;
        }
        chars.push_back({c, i, i + 1});
        ++i;
    }
    return true;
}

// A text edit put into the character data of an element's content: `was` and `now` are what the
// writer makes of the text before and after the edit. Characters are removed from and put into the
// text between the content's tags, never the tags themselves, so each timed span keeps its times
// and its words. False when the edit changes markup or cannot be placed among the file's characters.
bool SpliceCharacterData(u16v file, u16v was, u16v now, u16& spliced)
{
    std::vector<TMarkupChar> f, w, n;
    if (!MarkupChars(file, f) || !MarkupChars(was, w) || !MarkupChars(now, n))
        return false;
    size_t head = 0;
    while (head < w.size() && head < n.size() && w[head].ch == n[head].ch)
        ++head;
    size_t tail = 0;
    while (tail < w.size() - head && tail < n.size() - head && w[w.size() - 1 - tail].ch == n[n.size() - 1 - tail].ch)
        ++tail;
    const size_t wasEnd = w.size() - tail, nowEnd = n.size() - tail;
    if (head == wasEnd && head == nowEnd)
        return false; // the markup alone changed
    // What goes in: the writer's own markup of the new characters, with no tag among them.
    for (size_t k = head; k + 1 < nowEnd; ++k)
        if (n[k].end != n[k + 1].begin)
            return false;
    const u16v put = nowEnd > head ? now.substr(n[head].begin, n[nowEnd - 1].end - n[head].begin) : u16v();
    // Where the writer put it among its own tags: right after the character before the edit, right
    // before the one after it, or either where no tag stands between the two.
    const auto rebuilt = [&](size_t from, size_t to) {
        return u16(was.substr(0, from)) + u16(put) + u16(was.substr(to)) == now;
    };
    enum { sideLeft = 1, sideRight = 2 };
    int side = 0;
    if (wasEnd > head) {
        if (!rebuilt(w[head].begin, w[wasEnd - 1].end))
            return false;
        side = sideRight;
    } else {
        const size_t gapBegin = head > 0 ? w[head - 1].end : 0, gapEnd = head < w.size() ? w[head].begin : was.size();
        if (rebuilt(gapBegin, gapBegin))
            side |= sideLeft;
        if (rebuilt(gapEnd, gapEnd))
            side |= sideRight;
        // No tag between: before the character after it, or at the end after the last one, inside
        // the tags that close it (the last word's timed span takes it).
        if (side == (sideLeft | sideRight))
            side = head < w.size() || w.empty() ? sideRight : sideLeft;
        if (!side)
            return false;
    }
    // The file's characters against the writer's: blanks may differ (indentation between spans, a
    // line end for a space); line breaks before the first character are not read as lines.
    constexpr size_t kNone = size_t(-1);
    std::vector<size_t> at(w.size(), kNone);
    size_t j = 0;
    if (!w.empty() && w[0].ch != kLineBreak)
        while (j < f.size() && (IsXmlSpace(f[j].ch) || f[j].ch == kLineBreak))
            ++j;
    for (size_t k = 0; k < w.size(); ++k) {
        while (j < f.size() && f[j].ch != w[k].ch && !(IsXmlSpace(f[j].ch) && IsXmlSpace(w[k].ch)) && IsXmlSpace(f[j].ch))
            ++j;
        if (j < f.size() && (f[j].ch == w[k].ch || (IsXmlSpace(f[j].ch) && IsXmlSpace(w[k].ch))))
            at[k] = j++;
        else if (!IsXmlSpace(w[k].ch))
            return false;
    }
    for (; j < f.size(); ++j)
        if (!IsXmlSpace(f[j].ch))
            return false;
    // The file's characters that go: all of them from the first to the last edited one.
    size_t first = kNone, last = kNone;
    for (size_t k = head; k < wasEnd; ++k)
        if (at[k] != kNone) {
            first = first == kNone ? at[k] : first;
            last = at[k];
        }
    size_t insertAt;
    if (first != kNone) {
        insertAt = f[first].begin;
    } else if (side & sideLeft) {
        size_t k = head;
        while (k > 0 && at[k - 1] == kNone)
            --k;
        insertAt = k > 0 ? f[at[k - 1]].end : 0;
    } else {
        size_t k = wasEnd;
        while (k < w.size() && at[k] == kNone)
            ++k;
        if (k < w.size()) {
            insertAt = f[at[k]].begin;
        } else {
            // At the end: after the last character and the tags that close it, before the blanks
            // that indent the closing tag.
            while (k > 0 && at[k - 1] == kNone)
                --k;
            insertAt = k > 0 ? f[at[k - 1]].end : f.empty() ? 0 : f.back().end;
            while (insertAt < file.size() && file[insertAt] == u'<') {
                const size_t end = TagEnd(file, insertAt);
                if (end == u16v::npos)
                    return false;
                insertAt = end;
            }
        }
    }
    spliced.assign(file.substr(0, insertAt));
    spliced.append(put);
    size_t from = insertAt;
    if (first != kNone)
        for (size_t k = first; k <= last; ++k) {
            spliced.append(file.substr(from, f[k].begin - from));
            from = f[k].end;
        }
    spliced.append(file.substr(from));
    return true;
}

// The timing the root element states (frame, sub-frame and tick rates, time base), as the reader
// takes it.
TTtmlTiming RootTiming(u16v head)
{
    TTtmlTiming t;
    size_t at = 0;
    while ((at = head.find(u'<', at)) != u16v::npos && at + 1 < head.size() && (head[at + 1] == u'?' || head[at + 1] == u'!')) {
        const size_t end = TagEnd(head, at);
        if (end == u16v::npos)
            return t;
        at = end;
    }
    if (at == u16v::npos)
        return t;
    const size_t end = TagEnd(head, at);
    const u16v tag = head.substr(at, end == u16v::npos ? u16v::npos : end - at);
    const auto attr = [&](u16v name) {
        const auto [from, length] = AttributeValue(tag, name);
        return from == u16v::npos ? std::string() : Utf16ToUtf8(tag.substr(from, length));
    };
    double v = 0;
    const std::string frameRate = attr(u"frameRate"), subFrameRate = attr(u"subFrameRate"),
                      tickRate = attr(u"tickRate"), multiplier = attr(u"frameRateMultiplier");
    if (!frameRate.empty() && TtmlParseNumber(frameRate, v, false) && v > 0)
        t.frameRate = v;
    if (!subFrameRate.empty() && TtmlParseNumber(subFrameRate, v, false) && v > 0)
        t.subFrameRate = v;
    if (!tickRate.empty() && TtmlParseNumber(tickRate, v, false) && v > 0)
        t.tickRate = v;
    else if (!frameRate.empty())
        t.tickRate = t.frameRate * t.subFrameRate;
    if (const std::string_view m = TtmlTrim(multiplier); !m.empty()) {
        const size_t space = m.find(' ');
        double num = 0, den = 0;
        if (space != std::string_view::npos && TtmlParseNumber(m.substr(0, space), num, false)
            && TtmlParseNumber(TtmlTrim(m.substr(space + 1)), den, false) && num > 0 && den > 0)
            t.frameRateMultiplier = num / den;
    }
    t.smpte = attr(u"timeBase") == "smpte";
    return t;
}

std::string Padded(uint64_t value, size_t width)
{
    std::string s = std::to_string(value);
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// Seconds with at least `digits` decimals, more where the milliseconds need them.
std::string SecondsText(uint64_t ms, size_t digits)
{
    std::string s = std::to_string(ms / 1000);
    std::string fraction = Padded(ms % 1000, 3);
    while (fraction.size() > digits && fraction.back() == '0')
        fraction.pop_back();
    while (fraction.size() < digits)
        fraction += '0';
    return fraction.empty() ? s : s + '.' + fraction;
}

// `ms` written in the form of the time `was` it replaces: a clock time with the same widths, or
// frames, or an offset time in the same metric. Empty where the form is not followed here.
std::string TimeLike(std::string_view was, uint64_t ms, const TTtmlTiming& timing)
{
    was = TtmlTrim(was);
    if (was.empty() || was.find(',') != std::string_view::npos)
        return {};
    const double rate = timing.frameRate * timing.frameRateMultiplier;
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t colon = was.find(':', from);
        parts.push_back(was.substr(from, colon == std::string_view::npos ? colon : colon - from));
        if (colon == std::string_view::npos)
            break;
        from = colon + 1;
    }
    if (parts.size() > 1)
        for (const std::string_view part : parts)
            if (part.empty() || part.find_first_not_of("0123456789.") != std::string_view::npos)
                return {};
    if (parts.size() == 3) {
        // h:mm:ss[.fff]: the hours' width and the fraction's digits kept.
        const size_t dot = parts[2].find('.');
        const size_t digits = dot == std::string_view::npos ? 0 : parts[2].size() - dot - 1;
        const std::string seconds = SecondsText(ms % 60000, digits);
        return Padded(ms / 3600000, parts[0].size()) + ':' + Padded(ms / 60000 % 60, 2) + ':'
            + (seconds.find('.') == 1 || seconds.size() == 1 ? "0" : "") + seconds;
    }
    if (parts.size() == 4) {
        // hh:mm:ss:ff, at the file's frame rate; sub-frames are not written.
        if (parts[3].find('.') != std::string_view::npos || rate <= 0)
            return {};
        uint64_t seconds = 0, frames = 0;
        if (timing.smpte) {
            const uint64_t nominal = uint64_t(std::llround(timing.frameRate));
            if (nominal == 0 || double(nominal) != timing.frameRate)
                return {};
            const uint64_t total = uint64_t(std::llround(double(ms) * rate / 1000.0));
            seconds = total / nominal;
            frames = total % nominal;
        } else {
            seconds = ms / 1000;
            frames = uint64_t(std::llround(double(ms % 1000) * rate / 1000.0));
            if (double(frames) >= rate) {
                ++seconds;
                frames = 0;
            }
        }
        return Padded(seconds / 3600, parts[0].size()) + ':' + Padded(seconds / 60 % 60, 2) + ':'
            + Padded(seconds % 60, 2) + ':' + Padded(frames, parts[3].size());
    }
    if (parts.size() != 1)
        return {};
    size_t unit = 0;
    while (unit < was.size() && ((was[unit] >= '0' && was[unit] <= '9') || was[unit] == '.'))
        ++unit;
    const std::string_view number = was.substr(0, unit), metric = was.substr(unit);
    const size_t dot = number.find('.');
    const size_t digits = dot == std::string_view::npos ? 0 : number.size() - dot - 1;
    if (metric.empty() || metric == "s")
        return SecondsText(ms, digits) + std::string(metric);
    if (metric == "ms" && digits == 0)
        return std::to_string(ms) + "ms";
    if (metric == "f" && digits == 0 && rate > 0)
        return std::to_string(std::llround(double(ms) * rate / 1000.0)) + "f";
    if (metric == "t" && digits == 0 && timing.tickRate > 0)
        return std::to_string(std::llround(double(ms) * timing.tickRate / 1000.0)) + "t";
    return {};
}

} // namespace

std::u16string TtmlCueElement(std::u16string_view element, std::u16string_view loaded, const TEngineSubtitle& sub,
    bool tags, bool* madeAnew, std::u16string_view head)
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
        const TTtmlTiming timing = RootTiming(head);
        const auto set = [&](u16v name, int64_t ms) {
            const auto [at, length] = AttributeValue(start, name);
            // In the form of the time it replaces, where that form is followed.
            std::string text = at != u16v::npos
                ? TimeLike(Utf16ToUtf8(u16v(start).substr(at, length)), uint64_t(ms), timing) : std::string();
            if (text.empty())
                text = TtmlClockTime(uint32_t(ms));
            const std::u16string value = Utf8ToUtf16(text);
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
    bool placed = false;
    if (loaded.size() > 9) {
        TTtmlCue old;
        old.text = FromEngineText(loaded.substr(9), tags);
        const std::u16string oldWritten = Utf8ToUtf16(TtmlWrite({old}));
        const size_t op = oldWritten.find(u"<p "), oe = op == u16v::npos ? op : oldWritten.find(u'>', op),
                     oc = oldWritten.rfind(u"</p>");
        if (oe != u16v::npos && oc != u16v::npos && oc > oe) {
            const u16v was = u16v(oldWritten).substr(oe + 1, oc - oe - 1);
            // Content as the writer makes it takes the new content whole; otherwise the edit goes into
            // the character data between the file's tags (the words of timed spans), or failing that
            // where the file and the writer agree around it.
            placed = content == was || SpliceCharacterData(content, was, now, edited);
            if (!placed) {
                edited = SpliceEdit<char16_t>(content, was, now);
                placed = edited != now;
            }
        }
    }
    if (!placed && madeAnew)
        *madeAnew = true;
    return start + edited + std::u16string(element.substr(closeTag));
}

bool TtmlAbsoluteTimes(std::u16string_view loaded)
{
    const TLoadedTimes was = LoadedTimes(loaded);
    return was.base == 0 && !was.sequential;
}

} // namespace cc

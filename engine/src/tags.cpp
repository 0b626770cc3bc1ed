/*
 * Text helpers for markup: hex and colour parsing, attribute lookup, the system tags {B}, {/B},
 * {I}, {U}, {S} and {C:#RRGGBB}, character references, and conversion between HTML-style tags and
 * system tags. HtmlToSysAppend and SysToHtmlAppend follow one pattern. Plain runs between tags are
 * copied in one piece by a flushPlain helper, which decodes or escapes them when the flavour asks
 * for entities. Each recognised tag is translated, kept or dropped. ParseSysTag is the one parser
 * of system tags used by StripSysTags, ShowsTextBesideSysTags, SysToHtmlAppend and the styled-line
 * code.
 */
#include "tags.h"
#include "timetext.h"

#include <algorithm>

namespace cc {

namespace {

// Gives 0–15 for hex digits in either case and -1 for anything else.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    c = LowerAscii(c);
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Requires exactly six hex digits; rgb is left untouched when parsing fails.
bool ParseHexRgb(u16v s, uint32_t& rgb)
{
    if (s.size() != 6)
        return false;
    uint32_t v = 0;
    for (char16_t c : s) {
        const int h = HexValue(c);
        if (h < 0)
            return false;
        v = v * 16 + uint32_t(h);
    }
    rgb = v;
    return true;
}

} // namespace

// Names are compared ignoring case. HtmlToSysAppend drops tags with these names when tags are off.
bool IsStylingTag(u16v name)
{
    static const char* const kNames[] = {"i", "b", "u", "s", "font", "em", "strong", "c", "v", "ruby", "rt", "lang",
        "span"};
    for (const char* n : kNames)
        if (EqualsNoCase(name, n))
            return true;
    return false;
}

bool AttributeValue(u16v body, std::string_view attr, u16v& value, bool& others)
{
    bool found = false;
    others = false;
    size_t pos = 0;
    // The first run of non-space units is the tag name and is skipped.
    while (pos < body.size() && !IsSpace(body[pos]))
        ++pos;
    while (pos < body.size()) {
        while (pos < body.size() && IsSpace(body[pos]))
            ++pos;
        const size_t nameStart = pos;
        // Names end at '=' or a space, so a space before '=' ends the scan: the next name comes
        // out empty.
        while (pos < body.size() && body[pos] != u'=' && !IsSpace(body[pos]))
            ++pos;
        const u16v name = body.substr(nameStart, pos - nameStart);
        if (name.empty())
            break;
        u16v v;
        if (pos < body.size() && body[pos] == u'=') {
            ++pos;
            // Quoted values run to the matching quote, or to the end when it is missing; unquoted
            // ones run to the next space. An attribute without '=' gets an empty value.
            if (pos < body.size() && (body[pos] == u'"' || body[pos] == u'\'')) {
                const char16_t q = body[pos++];
                const size_t end = body.find(q, pos);
                const size_t stop = end == u16v::npos ? body.size() : end;
                v = body.substr(pos, stop - pos);
                pos = end == u16v::npos ? body.size() : end + 1;
            } else {
                const size_t start = pos;
                while (pos < body.size() && !IsSpace(body[pos]))
                    ++pos;
                v = body.substr(start, pos - start);
            }
        }
        // The last attribute with the wanted name wins. Example: for `font color="#FF0000" size=3`
        // and "color", value is #FF0000, others is true and the result is true.
        if (EqualsNoCase(name, attr)) {
            value = v;
            found = true;
        } else {
            others = true;
        }
    }
    return found;
}

// Writes the low `digits` hex digits, upper case, most significant first; higher digits are
// dropped.
void AppendHex(u16& out, uint32_t value, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        out.push_back(char16_t(kHex[(value >> (i * 4)) & 0xF]));
}

// Returns the tag's length in units, or 0 when s holds no well-formed tag at pos; kind letters are
// upper case only. Example "{C:#FF8000}": kind at 1, ':' at 2, '#' at 3, digits 4..9, i becomes 10
// with '}' there, so 11. "{/C}" carries no colour and gives 4.
size_t ParseSysTag(u16v s, size_t pos, TSysTag& tag)
{
    if (pos >= s.size() || s[pos] != u'{')
        return 0;
    const u16v rest = s.substr(pos);
    size_t i = 1;
    // tag is reset first and may be left partly filled when 0 is returned.
    tag = TSysTag();
    if (i < rest.size() && rest[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    if (i >= rest.size())
        return 0;
    const char16_t k = rest[i];
    if (k != u'B' && k != u'I' && k != u'U' && k != u'S' && k != u'C')
        return 0;
    tag.kind = k;
    ++i;
    if (k == u'C' && !tag.closing) {
        if (rest.size() < i + 9 || rest[i] != u':' || rest[i + 1] != u'#' || !ParseHexRgb(rest.substr(i + 2, 6), tag.rgb))
            return 0;
        i += 8;
    }
    if (i >= rest.size() || rest[i] != u'}')
        return 0;
    return i + 1;
}

void AppendSysTag(u16& out, const TSysTag& tag)
{
    // Writes the form ParseSysTag reads, such as {/I} or {C:#00FF00}.
    out.push_back(u'{');
    if (tag.closing)
        out.push_back(u'/');
    out.push_back(tag.kind);
    if (tag.kind == u'C' && !tag.closing) {
        out.append(u":#");
        AppendHex(out, tag.rgb, 6);
    }
    out.push_back(u'}');
}

u16 StripSysTags(u16v s)
{
    u16 out;
    out.reserve(s.size());
    TSysTag tag;
    for (size_t i = 0; i < s.size();) {
        // Only well-formed tags are removed; any other '{' stays as text.
        const size_t n = s[i] == u'{' ? ParseSysTag(s, i, tag) : 0;
        if (n) {
            i += n;
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    return out;
}

bool ShowsTextBesideSysTags(u16v s, bool lineBreaksShow)
{
    TSysTag tag;
    for (size_t i = 0; i < s.size();) {
        const size_t n = s[i] == u'{' ? ParseSysTag(s, i, tag) : 0;
        if (n) {
            i += n;
            continue;
        }
        // Tags and spaces never count, and with lineBreaksShow false neither do CR and LF.
        if (!IsSpace(s[i]) && (lineBreaksShow || (s[i] != u'\r' && s[i] != u'\n')))
            return true;
        ++i;
    }
    return false;
}

bool ParseHtmlColor(u16v s, uint32_t& rgb)
{
    // Accepts six hex digits, with or without '#', after trimming, or a listed colour name in any
    // case. Three-digit forms and other names fail and leave rgb as it was.
    s = Trim(s);
    if (!s.empty() && s[0] == u'#')
        s.remove_prefix(1);
    if (ParseHexRgb(s, rgb))
        return true;
    struct TNamed {
        const char* name;
        uint32_t rgb;
    };
    static const TNamed kColors[] = {{"white", 0xFFFFFF}, {"black", 0x000000}, {"red", 0xFF0000},
        {"green", 0x008000}, {"blue", 0x0000FF}, {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF}, {"aqua", 0x00FFFF},
        {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"silver", 0xC0C0C0}, {"gray", 0x808080},
        {"grey", 0x808080}, {"maroon", 0x800000}, {"olive", 0x808000}, {"lime", 0x00FF00}, {"teal", 0x008080},
        {"navy", 0x000080}, {"purple", 0x800080}, {"orange", 0xFFA500}};
    for (const TNamed& c : kColors)
        if (EqualsNoCase(s, c.name)) {
            rgb = c.rgb;
            return true;
        }
    return false;
}

namespace {

// Named character references beyond the five of XML: HTML's Latin-1 names and the punctuation,
// direction marks and symbols subtitles use. Names are case-sensitive, as HTML has them.
struct TNamedChar {
    std::string_view name;
    char16_t code;
};
const TNamedChar kNamedChars[] = {
    {"nbsp", 0x00A0},
    {"iexcl", 0x00A1},
    {"cent", 0x00A2},
    {"pound", 0x00A3},
    {"curren", 0x00A4},
    {"yen", 0x00A5},
    {"brvbar", 0x00A6},
    {"sect", 0x00A7},
    {"uml", 0x00A8},
    {"copy", 0x00A9},
    {"ordf", 0x00AA},
    {"laquo", 0x00AB},
    {"not", 0x00AC},
    {"shy", 0x00AD},
    {"reg", 0x00AE},
    {"macr", 0x00AF},
    {"deg", 0x00B0},
    {"plusmn", 0x00B1},
    {"sup2", 0x00B2},
    {"sup3", 0x00B3},
    {"acute", 0x00B4},
    {"micro", 0x00B5},
    {"para", 0x00B6},
    {"middot", 0x00B7},
    {"cedil", 0x00B8},
    {"sup1", 0x00B9},
    {"ordm", 0x00BA},
    {"raquo", 0x00BB},
    {"frac14", 0x00BC},
    {"frac12", 0x00BD},
    {"frac34", 0x00BE},
    {"iquest", 0x00BF},
    {"Agrave", 0x00C0},
    {"Aacute", 0x00C1},
    {"Acirc", 0x00C2},
    {"Atilde", 0x00C3},
    {"Auml", 0x00C4},
    {"Aring", 0x00C5},
    {"AElig", 0x00C6},
    {"Ccedil", 0x00C7},
    {"Egrave", 0x00C8},
    {"Eacute", 0x00C9},
    {"Ecirc", 0x00CA},
    {"Euml", 0x00CB},
    {"Igrave", 0x00CC},
    {"Iacute", 0x00CD},
    {"Icirc", 0x00CE},
    {"Iuml", 0x00CF},
    {"ETH", 0x00D0},
    {"Ntilde", 0x00D1},
    {"Ograve", 0x00D2},
    {"Oacute", 0x00D3},
    {"Ocirc", 0x00D4},
    {"Otilde", 0x00D5},
    {"Ouml", 0x00D6},
    {"times", 0x00D7},
    {"Oslash", 0x00D8},
    {"Ugrave", 0x00D9},
    {"Uacute", 0x00DA},
    {"Ucirc", 0x00DB},
    {"Uuml", 0x00DC},
    {"Yacute", 0x00DD},
    {"THORN", 0x00DE},
    {"szlig", 0x00DF},
    {"agrave", 0x00E0},
    {"aacute", 0x00E1},
    {"acirc", 0x00E2},
    {"atilde", 0x00E3},
    {"auml", 0x00E4},
    {"aring", 0x00E5},
    {"aelig", 0x00E6},
    {"ccedil", 0x00E7},
    {"egrave", 0x00E8},
    {"eacute", 0x00E9},
    {"ecirc", 0x00EA},
    {"euml", 0x00EB},
    {"igrave", 0x00EC},
    {"iacute", 0x00ED},
    {"icirc", 0x00EE},
    {"iuml", 0x00EF},
    {"eth", 0x00F0},
    {"ntilde", 0x00F1},
    {"ograve", 0x00F2},
    {"oacute", 0x00F3},
    {"ocirc", 0x00F4},
    {"otilde", 0x00F5},
    {"ouml", 0x00F6},
    {"divide", 0x00F7},
    {"oslash", 0x00F8},
    {"ugrave", 0x00F9},
    {"uacute", 0x00FA},
    {"ucirc", 0x00FB},
    {"uuml", 0x00FC},
    {"yacute", 0x00FD},
    {"thorn", 0x00FE},
    {"yuml", 0x00FF},
    {"OElig", 0x0152},
    {"oelig", 0x0153},
    {"Scaron", 0x0160},
    {"scaron", 0x0161},
    {"Yuml", 0x0178},
    {"fnof", 0x0192},
    {"circ", 0x02C6},
    {"tilde", 0x02DC},
    {"ensp", 0x2002},
    {"emsp", 0x2003},
    {"thinsp", 0x2009},
    {"zwnj", 0x200C},
    {"zwj", 0x200D},
    {"lrm", 0x200E},
    {"rlm", 0x200F},
    {"ndash", 0x2013},
    {"mdash", 0x2014},
    {"lsquo", 0x2018},
    {"rsquo", 0x2019},
    {"sbquo", 0x201A},
    {"ldquo", 0x201C},
    {"rdquo", 0x201D},
    {"bdquo", 0x201E},
    {"dagger", 0x2020},
    {"Dagger", 0x2021},
    {"bull", 0x2022},
    {"hellip", 0x2026},
    {"permil", 0x2030},
    {"prime", 0x2032},
    {"Prime", 0x2033},
    {"lsaquo", 0x2039},
    {"rsaquo", 0x203A},
    {"euro", 0x20AC},
    {"trade", 0x2122},
    {"larr", 0x2190},
    {"uarr", 0x2191},
    {"rarr", 0x2192},
    {"darr", 0x2193},
    {"harr", 0x2194},
    {"spades", 0x2660},
    {"clubs", 0x2663},
    {"hearts", 0x2665},
    {"diams", 0x2666},
    {"sung", 0x266A}};

char16_t NamedChar(u16v name)
{
    // Linear, case-sensitive search, so "Eacute" and "eacute" give different characters; 0 for an
    // unknown name.
    for (const TNamedChar& n : kNamedChars)
        if (name.size() == n.name.size() && std::equal(name.begin(), name.end(), n.name.begin()))
            return n.code;
    return 0;
}

} // namespace

u16 DecodeEntities(u16v s)
{
    // Without any '&' the text comes back as a plain copy, with no per-unit work.
    if (s.find(u'&') == u16v::npos)
        return u16(s);
    u16 out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out.push_back(s[i]);
            continue;
        }
        // Entity names are short: look no further than that.
        const size_t semi = s.substr(0, std::min(s.size(), i + 12)).find(u';', i);
        if (semi == u16v::npos || semi - i > 10) {
            out.push_back(s[i]);
            continue;
        }
        const u16v name = s.substr(i + 1, semi - i - 1);
        char32_t cp = 0;
        // Numeric forms are "&#x" with at least one hex digit, or "&#" with a decimal. Zero,
        // values past 0x10FFFF and surrogate values are refused.
        if (!name.empty() && name[0] == u'#') {
            int64_t v = 0;
            bool ok = false;
            if (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) {
                v = 0;
                ok = name.size() > 2;
                for (size_t k = 2; k < name.size() && ok; ++k) {
                    const int h = HexValue(name[k]);
                    ok = h >= 0;
                    v = v * 16 + h;
                }
            } else {
                ok = ParseInt(name.substr(1), v);
            }
            if (ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = char32_t(v);
        } else if (EqualsNoCase(name, "amp")) {
            cp = u'&';
        } else if (EqualsNoCase(name, "lt")) {
            cp = u'<';
        } else if (EqualsNoCase(name, "gt")) {
            cp = u'>';
        } else if (EqualsNoCase(name, "quot")) {
            cp = u'"';
        } else if (EqualsNoCase(name, "apos")) {
            cp = u'\'';
        } else if (EqualsNoCase(name, "nbsp")) {
            cp = 0xA0;
        } else {
            cp = NamedChar(name);
        }
        // An unknown or refused reference keeps its '&' as text, and scanning goes on from the
        // next unit, so the rest of the reference is copied too.
        if (!cp) {
            out.push_back(s[i]);
            continue;
        }
        // Values past 16 bits become a surrogate pair: &#x1F600; leaves 0xF600 after subtracting
        // 0x10000, giving 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        // The loop's ++i then moves past the ';'.
        i = semi;
    }
    return out;
}

void AppendEscaped(u16& out, u16v s)
{
    // Only &, < and > are escaped; quotes are written as they are.
    for (char16_t c : s) {
        switch (c) {
        case u'&': out.append(u"&amp;"); break;
        case u'<': out.append(u"&lt;"); break;
        case u'>': out.append(u"&gt;"); break;
        default: out.push_back(c);
        }
    }
}

u16 HtmlToSys(u16v s, bool tags, const THtmlFlavour& flavour)
{
    u16 out;
    out.reserve(s.size());
    HtmlToSysAppend(s, tags, flavour, out);
    return out;
}

bool NeedsHtmlToSys(u16v s, const THtmlFlavour& flavour)
{
    // '<' always needs conversion; '&' needs it only when the flavour decodes entities.
    return FindChar(s, u'<') != u16v::npos || (flavour.entities && FindChar(s, u'&') != u16v::npos);
}

void HtmlToSysInPlace(u16& s, bool tags, const THtmlFlavour& flavour)
{
    if (!NeedsHtmlToSys(s, flavour))
        return;
    // The result is never longer than the markup, so it fits the text's own block.
    static thread_local u16 scratch;
    scratch.clear();
    HtmlToSysAppend(s, tags, flavour, scratch);
    s.assign(scratch);
}

void HtmlToSysAppend(u16v s, bool tags, const THtmlFlavour& flavour, u16& out)
{
    std::u16string fontStack; // per open <font>: C for a colour tag, V for one kept verbatim
    size_t i = 0;
    size_t plainStart = 0;
    // Copies the pending plain run [plainStart, end), decoding entities only when the run holds
    // '&'.
    const auto flushPlain = [&](size_t end) {
        if (end > plainStart) {
            if (flavour.entities && s.substr(plainStart, end - plainStart).find(u'&') != u16v::npos)
                out.append(DecodeEntities(s.substr(plainStart, end - plainStart)));
            else
                out.append(s.substr(plainStart, end - plainStart));
        }
    };
    TNextChar nextClose(s, u'>');
    TNextChar nextOpen(s, u'<');
    while (i < s.size()) {
        if (s[i] != u'<') {
            i = std::min(nextOpen.From(i), s.size());
            continue;
        }
        const size_t close = nextClose.From(i + 1);
        // With no '>' left, no further tag can close, and the rest is flushed as plain text after
        // the loop.
        if (close == u16v::npos)
            break;
        // A tag holds no '<': this '<' is text (and each span is looked at only once).
        if (nextOpen.From(i + 1) < close) {
            ++i;
            continue;
        }
        const u16v whole = s.substr(i, close - i + 1);
        u16v body = Trim(s.substr(i + 1, close - i - 1));
        bool closing = false;
        if (!body.empty() && body[0] == u'/') {
            closing = true;
            body = Trim(body.substr(1));
        }
        size_t nameEnd = 0;
        while (nameEnd < body.size() && ((body[nameEnd] >= u'a' && body[nameEnd] <= u'z') ||
                                           (body[nameEnd] >= u'A' && body[nameEnd] <= u'Z')))
            ++nameEnd;
        const u16v name = body.substr(0, nameEnd);
        // The name is the leading run of ASCII letters. It counts only when followed by the end, a
        // space, '.' or '/', as in <c.x> or <br/>. Anything else, such as "<3" or "< >", stays
        // text, since plainStart does not move.
        const bool isName = !name.empty() && (nameEnd == body.size() || IsSpace(body[nameEnd]) ||
                                                 body[nameEnd] == u'.' || body[nameEnd] == u'/');
        if (!isName) {
            ++i;
            continue;
        }
        // A recognised tag ends the pending plain run; the next run starts after its '>'.
        flushPlain(i);
        plainStart = close + 1;
        i = close + 1;
        char16_t kind = 0;
        if (EqualsNoCase(name, "i") || EqualsNoCase(name, "em"))
            kind = u'I';
        else if (EqualsNoCase(name, "b") || EqualsNoCase(name, "strong"))
            kind = u'B';
        else if (EqualsNoCase(name, "u"))
            kind = u'U';
        else if (EqualsNoCase(name, "s"))
            kind = u'S';
        // Only a bare name converts: "<i>" and "</i>" become {I} and {/I}, while "<i class=x>" or
        // "<b/>" fall through to the generic case below.
        if (kind && body.size() == name.size()) {
            if (tags)
                AppendSysTag(out, TSysTag{kind, closing, 0});
            continue;
        }
        if (EqualsNoCase(name, "font")) {
            // fontStack pairs each </font> with its opening tag. One opened as a colour closes
            // with {/C}; one kept verbatim is closed verbatim. Both are dropped when tags are off.
            if (closing) {
                // A stray closing tag (its opening outside this text) is dropped.
                if (fontStack.empty())
                    continue;
                const char16_t top = fontStack.back();
                fontStack.pop_back();
                if (tags && top == u'C')
                    AppendSysTag(out, TSysTag{u'C', true, 0});
                else if (tags)
                    out.append(whole);
                continue;
            }
            u16v value;
            bool others = false;
            uint32_t rgb = 0;
            // A colour becomes a system tag only when it is the sole attribute: <font color="red">
            // gives {C:#FF0000}, while <font color=red size=2> is kept as written.
            if (AttributeValue(body, "color", value, others) && !others && ParseHtmlColor(value, rgb)) {
                fontStack.push_back(u'C');
                if (tags)
                    AppendSysTag(out, TSysTag{u'C', false, rgb});
            } else {
                fontStack.push_back(u'V');
                if (tags)
                    out.append(whole);
            }
            continue;
        }
        // Other tags are kept as written when tags are on. When tags are off, styling names are
        // dropped and the rest, such as <br>, are kept.
        if (tags || !IsStylingTag(name))
            out.append(whole);
    }
    plainStart = std::min(plainStart, s.size());
    flushPlain(s.size());
}

u16 SysToHtml(u16v s, bool tags, const THtmlFlavour& flavour)
{
    u16 out;
    out.reserve(s.size() + 16);
    SysToHtmlAppend(s, tags, flavour, out);
    return out;
}

void SysToHtmlAppend(u16v s, bool tags, const THtmlFlavour& flavour, u16& out)
{
    TSysTag tag;
    size_t plainStart = 0;
    const auto flushPlain = [&](size_t end) {
        if (end > plainStart) {
            if (flavour.entities)
                AppendEscaped(out, s.substr(plainStart, end - plainStart));
            else
                out.append(s.substr(plainStart, end - plainStart));
        }
    };
    for (size_t i = 0; i < s.size();) {
        // Each well-formed system tag ends the pending plain run, which is escaped when the
        // flavour asks for entities. With tags off, system tags are only removed.
        const size_t n = s[i] == u'{' ? ParseSysTag(s, i, tag) : 0;
        if (!n) {
            ++i;
            continue;
        }
        flushPlain(i);
        i += n;
        plainStart = i;
        if (!tags)
            continue;
        if (tag.kind == u'C') {
            // A colour becomes <font color="#RRGGBB"> and </font> only when the flavour has font;
            // otherwise it is dropped, as S is dropped without strike.
            if (!flavour.font)
                continue;
            if (tag.closing) {
                out.append(u"</font>");
            } else {
                out.append(u"<font color=\"#");
                AppendHex(out, tag.rgb, 6);
                out.append(u"\">");
            }
            continue;
        }
        if (tag.kind == u'S' && !flavour.strike)
            continue;
        // Other kinds become lower-case tags: {B} gives <b>, {/I} gives </i>.
        out.push_back(u'<');
        if (tag.closing)
            out.push_back(u'/');
        out.push_back(LowerAscii(tag.kind));
        out.push_back(u'>');
    }
    flushPlain(s.size());
}

} // namespace cc

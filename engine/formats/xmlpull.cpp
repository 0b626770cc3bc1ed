/*
 * Pulls events one at a time from a UTF-16 range of a larger text. All positions are offsets into
 * the whole text. Next scans text nodes, comments and CDATA itself and hands tags to StartTag and
 * EndTag. StartTag keeps the tag's name and attribute names and values as views into the source,
 * and decodes a value into m_values only when Attr or AttrExact asks for it. A stack of open
 * element names checks each end tag against the innermost open element. Once any step returns
 * xeFail, every later Next returns xeFail.
 */
#include "xmlpull.h"

#include "tags.h"

namespace cc {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
// Only ASCII letters, '_' and ':' may start a name, so a name beginning with any non-ASCII
// character fails where this is tested.
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':'; }

// ASCII characters of names: 1 may start one, 2 only continue one.
constexpr auto kNameChars = [] {
    // The array sits in a struct so the constexpr lambda can return it by value.
    struct {
        uint8_t kind[128] = {};
    } table;
    for (int c = 0; c < 128; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':')
            table.kind[c] = 1;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            table.kind[c] = 2;
    }
    return table;
}();

// The c < 128 test keeps the index inside the table; every non-ASCII unit ends a name.
bool IsNameChar(char16_t c) { return c < 128 && kNameChars.kind[c] != 0; }
// The mask keeps the top six bits: D800 to DBFF are high surrogates and DC00 to DFFF low ones.
bool IsHigh(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool IsLow(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// A bit of a 64-bit filter for a name: tags record the bits of their attributes' names, so most
// lookups of an attribute a tag lacks end at one test.
template <typename TString>
uint64_t NameBit(const TString& name)
{
    // Example: "begin" has size 5 and ends in 'n' (110), so 5*7+110 = 145, and 145 & 63 = 17 gives
    // bit 17. Different names can share a bit, so a clear bit proves absence while a set bit only
    // allows a match. The name must not be empty because back() is read.
    return uint64_t(1) << ((name.size() * 7 + uint32_t(name.back())) & 63);
}

// Each byte is widened as unsigned, so a byte of 0x80 or more never matches a wide character by
// sign extension.
bool Is(std::u16string_view name, std::string_view ascii)
{
    if (name.size() != ascii.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != char16_t(uint8_t(ascii[i])))
            return false;
    }
    return true;
}

} // namespace

// Only to is clamped to the text; from is taken as given. m_state starts at xeDone.
TXmlPull::TXmlPull(std::u16string_view text, size_t from, size_t to)
    : m_all(text), m_s(text.data()), m_pos(from), m_end(to < text.size() ? to : text.size())
{
}

const char* TXmlPull::Attr(std::string_view local) const
{
    // The local-name filter is rebuilt once per tag, because StartTag clears m_localBitsMade.
    if (!m_localBitsMade) {
        m_localBitsMade = true;
        for (const TAttribute& a : m_attrs) {
            const size_t colon = a.name.rfind(u':');
            // A name ending in ':' has an empty local part and adds no bit.
            m_localBits |= colon == std::u16string_view::npos ? NameBit(a.name)
                : colon + 1 < a.name.size()                   ? NameBit(a.name.substr(colon + 1))
                                                              : 0;
        }
    }
    if (local.empty() || !(m_localBits & NameBit(local)))
        return nullptr;
    for (const TAttribute& a : m_attrs) {
        // The name's tail first: most attributes fail there.
        const std::u16string_view name = a.name;
        if (name.size() < local.size() || name.back() != char16_t(uint8_t(local.back())) ||
            !Is(name.substr(name.size() - local.size()), local))
            continue;
        // The unit before the matched tail must be ':', so "xbegin" does not match "begin" while
        // "tt:begin" does.
        if (name.size() > local.size() && name[name.size() - local.size() - 1] != u':')
            continue;
        if (name.substr(0, 6) == u"xmlns:" || name == u"xmlns")
            continue;
        // The local name is what follows the last ':'.
        if (name.find(u':', name.size() - local.size()) == std::u16string_view::npos)
            return Value(a);
    }
    return nullptr;
}

// With duplicate names the first attribute wins.
const TXmlPull::TAttribute* TXmlPull::FindExact(std::string_view name) const
{
    if (name.empty() || !(m_nameBits & NameBit(name)))
        return nullptr;
    for (const TAttribute& a : m_attrs) {
        if (Is(a.name, name))
            return &a;
    }
    return nullptr;
}

const char* TXmlPull::AttrExact(std::string_view name) const
{
    const TAttribute* a = FindExact(name);
    return a ? Value(*a) : nullptr;
}

// A plain value has no '&', tab, CR or LF, so its raw UTF-16 text is its decoded value.
bool TXmlPull::AttrExactRaw(std::string_view name, std::u16string_view& raw) const
{
    const TAttribute* a = FindExact(name);
    if (!a || !a->plain)
        return false;
    raw = a->raw;
    return true;
}

void TXmlPull::DecodeLineEnds() const
{
    // The flag is cleared first so Text decodes only once per node. CR LF becomes one LF, and a
    // lone CR also becomes LF.
    m_crPending = false;
    m_decoded.clear();
    const std::u16string_view raw = m_text;
    for (size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == u'\r') {
            m_decoded += u'\n';
            if (k + 1 < raw.size() && raw[k + 1] == u'\n')
                ++k;
        } else {
            m_decoded += raw[k];
        }
    }
    m_text = m_decoded;
}

// The value as pugixml's parse_wconv_attribute with parse_escapes gives it (CheckValue has
// accepted it).
const char* TXmlPull::Value(const TAttribute& a) const
{
    // A value already decoded is reused from its offset. Pointers stay valid until the next
    // StartTag clears m_values, because StartTag reserved enough room for all of them.
    if (a.value >= 0)
        return m_values.data() + a.value;
    a.value = int64_t(m_values.size());
    const std::u16string_view raw = a.raw;
    for (size_t i = 0; i < raw.size();) {
        const char16_t c = raw[i];
        // Fast path: a run of printable ASCII other than '&' is copied in one resize.
        if (c < 0x80 && c >= 0x20 && c != u'&') {
            size_t j = i + 1;
            while (j < raw.size() && raw[j] < 0x80 && raw[j] >= 0x20 && raw[j] != u'&')
                ++j;
            const size_t at = m_values.size();
            m_values.resize(at + (j - i)); // within the room reserved: nothing moves
            for (char* out = m_values.data() + at; i < j; ++i)
                *out++ = char(raw[i]);
        } else if (c < 0x80 && c != u'&' && c != u'\r' && c != u'\n' && c != u'\t') {
            m_values += char(c);
            ++i;
        } else if (c == u'&') {
            // Reference works on offsets into the whole text, so the index inside raw is converted
            // there and back.
            size_t at = size_t(raw.data() - m_s) + i;
            char32_t cp = 0;
            Reference(at, cp);
            i = at - size_t(raw.data() - m_s);
            Utf8(cp);
        } else if (c == u'\r') {
            // Each CR LF, lone CR, LF or tab becomes one space: "a&amp;b\r\nc" decodes to "a&b c".
            m_values += ' ';
            i += i + 1 < raw.size() && raw[i + 1] == u'\n' ? 2 : 1;
        } else if (c == u'\n' || c == u'\t') {
            m_values += ' ';
            ++i;
        } else if ((c & 0xFC00) == 0xD800) {
            // CheckValue guaranteed a low surrogate follows. Example: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            Utf8(0x10000 + ((char32_t(c) - 0xD800) << 10) + (raw[i + 1] - 0xDC00));
            i += 2;
        } else {
            Utf8(c);
            ++i;
        }
    }
    m_values += '\0';
    return m_values.data() + a.value;
}

// Standard UTF-8 in one to four bytes. Example: 0xE9 gives 0xC0|3 = C3 and then 0x80|0x29 = A9.
void TXmlPull::Utf8(char32_t cp) const
{
    if (cp < 0x80) {
        m_values += char(cp);
    } else if (cp < 0x800) {
        m_values += char(0xC0 | (cp >> 6));
        m_values += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        m_values += char(0xE0 | (cp >> 12));
        m_values += char(0x80 | ((cp >> 6) & 0x3F));
        m_values += char(0x80 | (cp & 0x3F));
    } else {
        m_values += char(0xF0 | (cp >> 18));
        m_values += char(0x80 | ((cp >> 12) & 0x3F));
        m_values += char(0x80 | ((cp >> 6) & 0x3F));
        m_values += char(0x80 | (cp & 0x3F));
    }
}

// A character reference at `at` (its '&'): the five named ones and numeric ones of a valid,
// non-zero character. Others (which pugixml keeps as text, or writes as bytes no text holds) fail.
bool TXmlPull::Reference(size_t& at, char32_t& cp) const
{
    // Twelve units hold the longest accepted reference, "&#x10FFFF;", which is ten. The window is
    // bounded by m_end and not by the value's end, so callers check where at lands.
    const std::u16string_view rest = std::u16string_view(m_s + at, m_end - at).substr(0, 12);
    static const struct {
        std::u16string_view name;
        char32_t cp;
    } kNamed[] = {{u"&lt;", '<'}, {u"&gt;", '>'}, {u"&amp;", '&'}, {u"&apos;", '\''}, {u"&quot;", '"'}};
    for (const auto& n : kNamed) {
        if (rest.substr(0, n.name.size()) == n.name) {
            at += n.name.size();
            cp = n.cp;
            return true;
        }
    }
    // "&#1;" is the shortest numeric form, at four units.
    if (rest.size() < 4 || rest[1] != u'#')
        return false;
    // Only a lowercase 'x' marks hex. "&#X41;" fails on the 'X' digit.
    const bool hex = rest[2] == u'x';
    size_t i = hex ? 3 : 2;
    const size_t first = i;
    char32_t value = 0;
    for (; i < rest.size() && rest[i] != u';'; ++i) {
        const char16_t c = rest[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && (c | 0x20) >= u'a' && (c | 0x20) <= u'f')
            digit = (c | 0x20) - u'a' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + digit;
        // Stopping past 0x10FFFF also keeps value from overflowing on a long run of digits.
        if (value > 0x10FFFF)
            return false;
    }
    // This rejects no digits, a ';' not found within the window, NUL and surrogate code points.
    if (i == first || i >= rest.size() || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    // at ends just past the ';'.
    at += i + 1;
    cp = value;
    return true;
}

// Whether the value text[from, end) reads as pugixml reads it: no NUL, no lone surrogate, only the
// references Reference knows.
bool TXmlPull::CheckValue(size_t from, size_t end) const
{
    for (size_t i = from; i < end; ++i) {
        const char16_t c = m_s[i];
        if (c == u'&') {
            char32_t cp = 0;
            size_t at = i;
            // A reference whose ';' lies beyond the closing quote fails the value.
            if (!Reference(at, cp) || at > end)
                return false;
            // The loop's increment then lands exactly past the ';'.
            i = at - 1;
        } else if (c == 0) {
            return false;
        } else if ((c & 0xF800) == 0xD800) {
            if (!IsHigh(c) || i + 1 >= end || !IsLow(m_s[i + 1]))
                return false;
            ++i;
        }
    }
    return true;
}

// m_pos is at '<' and Next has already seen a name start after it, so the name is never empty.
TXmlPull::TEvent TXmlPull::StartTag()
{
    m_tagBegin = m_pos;
    size_t i = m_pos + 1;
    while (i < m_end && IsNameChar(m_s[i]))
        ++i;
    // The unit after the name must be ASCII, so "<pé>" fails instead of yielding name "p".
    if (i >= m_end || m_s[i] >= 0x80)
        return Fail();
    m_name = std::u16string_view(m_s + m_pos + 1, i - m_pos - 1);
    m_attrs.clear();
    m_values.clear();
    m_empty = false;
    m_tagHasLt = false;
    m_nameBits = m_localBits = 0;
    m_localBitsMade = false;
    m_crPending = false;
    // Sum of the most UTF-8 bytes each value can decode to, used by the reserve below.
    size_t room = 0;
    if (m_s[i] == u'/') {
        if (i + 1 >= m_end || m_s[i + 1] != u'>')
            return Fail();
        m_empty = true;
        i += 2;
    } else if (m_s[i] == u'>') {
        ++i;
    } else if (IsBlank(m_s[i])) {
        for (;;) {
            while (i < m_end && IsBlank(m_s[i]))
                ++i;
            if (i >= m_end)
                return Fail();
            const char16_t c = m_s[i];
            if (c == u'>') {
                ++i;
                break;
            }
            if (c == u'/') {
                if (i + 1 >= m_end || m_s[i + 1] != u'>')
                    return Fail();
                m_empty = true;
                i += 2;
                break;
            }
            if (!IsNameStart(c))
                return Fail();
            const size_t name = i;
            while (i < m_end && IsNameChar(m_s[i]))
                ++i;
            const std::u16string_view attrName(m_s + name, i - name);
            while (i < m_end && IsBlank(m_s[i]))
                ++i;
            if (i >= m_end || m_s[i] != u'=')
                return Fail();
            ++i;
            while (i < m_end && IsBlank(m_s[i]))
                ++i;
            if (i >= m_end || (m_s[i] != u'"' && m_s[i] != u'\''))
                return Fail();
            const char16_t quote = m_s[i++];
            const size_t value = i;
            // NUL, '&', '<', tabs, line ends and surrogates need a closer look.
            constexpr uint64_t kMarks = (uint64_t(1) << 0) | (uint64_t(1) << '&') | (uint64_t(1) << '<') |
                (uint64_t(1) << '\t') | (uint64_t(1) << '\r') | (uint64_t(1) << '\n');
            bool special = false;
            for (; i < m_end; ++i) {
                const char16_t c = m_s[i];
                if (c == quote)
                    break;
                // The shift applies only to units below 64. Higher units are special only if they
                // are surrogates.
                if (c < 64 ? (kMarks >> c) & 1 : (c & 0xF800) == 0xD800)
                    special = true;
            }
            if (i >= m_end)
                return Fail();
            const std::u16string_view raw(m_s + value, i - value);
            bool plain = true;
            if (special) {
                // Only values that held a special unit are searched, and '<' is one of them.
                m_tagHasLt = m_tagHasLt || raw.find(u'<') != std::u16string_view::npos;
                if (!CheckValue(value, i))
                    return Fail();
                // '<' or a surrogate pair alone keeps a value plain; only '&', tab, CR or LF need
                // decoding.
                plain = raw.find_first_of(u"&\t\r\n") == std::u16string_view::npos;
            }
            m_attrs.push_back({attrName, raw, -1, plain});
            m_nameBits |= NameBit(attrName);
            // Each unit decodes to at most 3 bytes (a surrogate pair to 4 from 2 units), plus 1
            // for the NUL.
            room += (i - value) * 3 + 1;
            ++i;
            // pugixml refuses a name right after the closing quote.
            if (i >= m_end || IsNameStart(m_s[i]) || m_s[i] >= 0x80)
                return Fail();
        }
    } else {
        return Fail();
    }
    if (m_tagHasLt)
        ++m_irregular;
    if (m_name == m_watch)
        ++m_irregular;
    // Room for every value decoded (at most 3 bytes a unit), so values given out never move.
    m_values.reserve(room);
    m_pos = i;
    // An empty element is never pushed on the stack. Its xeEnd comes from m_pendingEnd on the next
    // call, with no markup read.
    if (m_empty)
        m_pendingEnd = true;
    else
        m_open.push_back(m_name);
    return m_state = xeStart;
}

TXmlPull::TEvent TXmlPull::EndTag()
{
    if (m_open.empty())
        return Fail();
    const std::u16string_view name = m_open.back();
    size_t i = m_pos + 2;
    // Requiring more room than the name guarantees that m_s[i] read below lies inside the range.
    if (m_end - i <= name.size() || std::u16string_view(m_s + i, name.size()) != name)
        return Fail();
    i += name.size();
    // "</pa>" does not close "p": the name must end where the end tag's name ends.
    if (IsNameChar(m_s[i]) || m_s[i] >= 0x80)
        return Fail();
    while (i < m_end && IsBlank(m_s[i]))
        ++i;
    if (i >= m_end || m_s[i] != u'>')
        return Fail();
    m_lastEndTag = m_pos;
    m_pos = i + 1;
    m_open.pop_back();
    return m_state = xeEnd;
}

TXmlPull::TEvent TXmlPull::Next()
{
    if (m_state == xeFail)
        return xeFail;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return m_state = xeEnd;
    }
    // A '<' that opens no markup (a blank, another '<' or a digit after it) is text, as the HTML
    // parsers of other caption tools take it in files that leave it unescaped.
    const auto opensMarkup = [&](size_t at) {
        const char16_t after = at + 1 < m_end ? m_s[at + 1] : 0;
        return after == u'/' || after == u'!' || after == u'?' || IsNameStart(after);
    };
    for (;;) {
        if (m_pos >= m_end)
            return m_open.empty() ? (m_state = xeDone) : Fail();
        if (m_s[m_pos] != u'<' || !opensMarkup(m_pos)) {
            // A text node: up to the next markup.
            const size_t from = m_pos;
            bool plain = true;
            size_t i = from;
            for (; i < m_end; ++i) {
                const char16_t c = m_s[i];
                // Letters and most text pass the first test alone.
                if (c >= 0x40 && (c & 0xF800) != 0xD800)
                    continue;
                if (c == u'<') {
                    if (opensMarkup(i))
                        break;
                    // A stray '<' stays in the text and is counted as irregular.
                    ++m_irregular;
                    continue;
                }
                if (c == u'&' || c == u'\r') {
                    plain = false;
                } else if (c == 0) {
                    return Fail();
                } else if ((c & 0xF800) == 0xD800) {
                    if (!IsHigh(c) || i + 1 >= m_end || !IsLow(m_s[i + 1]))
                        return Fail();
                    ++i;
                }
            }
            size_t blank = from;
            while (blank < i && IsBlank(m_s[blank]))
                ++blank;
            m_pos = i;
            m_cdata = false;
            m_blank = blank == i;
            // This looks in the whole text, so an end tag just past the range still counts.
            m_beforeEnd = i + 1 < m_all.size() && m_all[i] == u'<' && m_all[i + 1] == u'/';
            m_crPending = false;
            m_text = std::u16string_view(m_s + from, i - from);
            // Three cases follow: nothing to decode gives a view into the source; only CRs defers
            // decoding to Text; an '&' decodes now into m_decoded.
            if (plain)
                return m_state = xeText;
            if (m_text.find(u'&') == std::u16string_view::npos) {
                m_crPending = true;
                return m_state = xeText;
            }
            m_decoded.clear();
            for (size_t k = from; k < i;) {
                const char16_t c = m_s[k];
                if (c == u'&') {
                    char32_t cp = 0;
                    if (!Reference(k, cp)) {
                        // A reference the XML does not know is read as HTML names it ("&eacute;");
                        // an '&' that starts none stays as it is, as HTML parsers keep it.
                        ++m_irregular;
                        const size_t semi = std::u16string_view(m_s + k, std::min<size_t>(i - k, 12)).find(u';');
                        const u16 named = semi == std::u16string_view::npos ? u16() : DecodeEntities(std::u16string_view(m_s + k, semi + 1));
                        // The HTML reading is used only if it gives one or two units not starting
                        // with '&'. Otherwise just the '&' is copied, and the rest of the text
                        // after it is scanned normally.
                        if (!named.empty() && named.size() <= 2 && named[0] != u'&') {
                            m_decoded += named;
                            k += semi + 1;
                        } else {
                            m_decoded += c;
                            ++k;
                        }
                        continue;
                    }
                    if (k > i)
                        return Fail();
                    // Supplementary code points become a pair: 0x1F600 gives D83D DE00.
                    if (cp >= 0x10000) {
                        m_decoded += char16_t(0xD800 + ((cp - 0x10000) >> 10));
                        m_decoded += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
                    } else {
                        m_decoded += char16_t(cp);
                    }
                } else if (c == u'\r') {
                    m_decoded += u'\n';
                    k += k + 1 < i && m_s[k + 1] == u'\n' ? 2 : 1;
                } else {
                    m_decoded += c;
                    ++k;
                }
            }
            m_text = m_decoded;
            return m_state = xeText;
        }
        const char16_t next = m_pos + 1 < m_end ? m_s[m_pos + 1] : 0;
        if (next == u'/')
            return EndTag();
        if (IsNameStart(next))
            return StartTag();
        // Any other "<!" (such as a DOCTYPE) fails, and so does "<?", since opensMarkup counts it
        // as markup.
        if (next != u'!')
            return Fail();
        const std::u16string_view rest(m_s + m_pos, m_end - m_pos);
        const bool comment = rest.substr(0, 4) == u"<!--";
        if (!comment && rest.substr(0, 9) != u"<![CDATA[")
            return Fail();
        const size_t open = comment ? 4 : 9;
        const size_t close = rest.find(comment ? u"-->" : u"]]>", open);
        if (close == std::u16string_view::npos)
            return Fail();
        for (size_t k = open; k < close; ++k) {
            const char16_t c = rest[k];
            if (c == 0)
                return Fail();
            if ((c & 0xF800) == 0xD800) {
                if (!IsHigh(c) || k + 1 >= close || !IsLow(rest[k + 1]))
                    return Fail();
                ++k;
            }
        }
        // Both "-->" and "]]>" are three units long.
        m_pos += close + 3;
        ++m_irregular;
        if (comment)
            continue;
        // CDATA: no references, line ends as in text.
        m_decoded.clear();
        for (size_t k = open; k < close; ++k) {
            if (rest[k] == u'\r') {
                m_decoded += u'\n';
                if (k + 1 < close && rest[k + 1] == u'\n')
                    ++k;
            } else {
                m_decoded += rest[k];
            }
        }
        m_text = m_decoded;
        m_crPending = false;
        m_cdata = true;
        m_blank = false;
        m_beforeEnd = false;
        return m_state = xeText;
    }
}

// Valid only right after xeStart. For an empty element it only consumes the pending xeEnd.
bool TXmlPull::SkipElement()
{
    if (m_state != xeStart)
        return false;
    if (m_empty) {
        m_pendingEnd = false;
        m_state = xeEnd;
        return true;
    }
    // The stack size that the element's own end tag brings back.
    const size_t depth = m_open.size() - 1;
    for (;;) {
        const TEvent e = Next();
        if (e == xeFail || e == xeDone)
            return false;
        if (e == xeEnd && m_open.size() == depth)
            return true;
    }
}

} // namespace cc

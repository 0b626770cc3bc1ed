/*
 * Lets the XML subtitle readers hand the engine's UTF-16 text to pugixml, loading it in place
 * through UTF-8 when that reads the same and as UTF-16 otherwise. TXmlBodySplit cuts a large
 * document into the content of the element holding the cues, for the pull reader, and the rest,
 * for pugixml. Find must run first, because IsElement matches pugixml's node by the byte offset
 * that Find recorded.
 */
#include "xmlin.h"

#include <algorithm>

#include "formatglue.h"
#include "tags.h"
#include "textutil.h"
#include "xmlpull.h"

namespace cc {

pugi::xml_parse_result LoadXmlText(pugi::xml_document& doc, std::u16string_view text, unsigned options,
    std::string& storage)
{
    // A leading byte-order mark sends the text down pugixml's UTF-16 path. Otherwise each
    // 4096-unit block is scanned for any unit in 0xD800..0xDFFF, and the first block with one
    // stops the scan.
    bool plain = text.empty() || text.front() != u'\uFEFF';
    // Branch-free blocks the compiler can vectorise.
    for (size_t at = 0; plain && at < text.size(); at += 4096) {
        const size_t end = std::min(text.size(), at + 4096);
        unsigned surrogates = 0;
        for (size_t i = at; i < end; ++i)
            surrogates |= (text[i] & 0xF800) == 0xD800;
        plain = !surrogates;
    }
    if (!plain)
        return doc.load_buffer(text.data(), text.size() * sizeof(char16_t), options, pugi::encoding_utf16);
    // The UTF-8 bytes live in storage, which pugixml parses and modifies in place.
    storage.clear();
    AppendUtf8(storage, text);
    return doc.load_buffer_inplace(storage.data(), storage.size(), options, pugi::encoding_utf8);
}

TEngineText KeepCueText(std::u16string_view text, bool tags, TReadResult& out, std::u16string& scratch)
{
    // Untagged text, text ending in '\n' and text holding any '\r' go through the general
    // ToEngineText path. Any other text has each lone '\n' widened, so "a\nb" becomes "a\r\nb".
    if (!tags || (!text.empty() && text.back() == u'\n') || text.find(u'\r') != std::u16string_view::npos)
        return out.texts.Keep(ToEngineText(text, tags));
    scratch.clear();
    for (size_t at = 0;;) {
        const size_t nl = text.find(u'\n', at);
        scratch.append(text.substr(at, nl - at));
        if (nl == std::u16string_view::npos)
            break;
        scratch.append(u"\r\n");
        at = nl + 1;
    }
    return out.texts.Keep(scratch);
}

void ReserveCues(const TReadInput& in, TReadResult& out)
{
    // Adds one slot per 48 units of text, or per 48 raw bytes when no text was decoded, on top of
    // the cues already held: 96000 units add 2000.
    out.subtitles.reserve(out.subtitles.size() + (in.text.empty() ? in.bytes.size() : in.text.size()) / 48);
}

bool IsLocalName(std::u16string_view name, std::string_view local)
{
    const size_t colon = name.rfind(u':');
    const std::u16string_view tail = colon == std::u16string_view::npos ? name : name.substr(colon + 1);
    // Bytes are widened unsigned, so only equal ASCII matches. "tt:p" matches "p", and a name
    // without ':' is compared whole.
    return tail.size() == local.size() &&
        std::equal(tail.begin(), tail.end(), local.begin(), [](char16_t a, char b) { return a == char16_t(uint8_t(b)); });
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// UTF-8 length of UTF-16 text, as pugixml counts its offsets.
size_t Utf8Length(std::u16string_view text)
{
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A valid surrogate pair counts as four UTF-8 bytes; a lone surrogate counts as three,
        // like any other unit from 0x800 up.
        if ((c & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
            n += 4;
            ++i;
        } else {
            n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return n;
}

// Where the root element starts, past blanks, the declaration, comments, processing instructions
// and a DOCTYPE without declarations; npos on anything else.
size_t RootStart(std::u16string_view text)
{
    size_t at = 0;
    for (;;) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const std::u16string_view rest = text.substr(at);
        size_t end = std::u16string_view::npos;
        if (rest.substr(0, 2) == u"<?") {
            end = rest.find(u"?>");
            end = end == std::u16string_view::npos ? end : end + 2;
        } else if (rest.substr(0, 4) == u"<!--") {
            end = rest.find(u"-->", 4);
            end = end == std::u16string_view::npos ? end : end + 3;
        } else if (rest.substr(0, 9) == u"<!DOCTYPE") {
            end = rest.find(u'>');
            // A '[' before the DOCTYPE's '>' means an internal subset, which this scan does not
            // follow.
            if (end != std::u16string_view::npos && rest.substr(0, end).find(u'[') != std::u16string_view::npos)
                return std::u16string_view::npos;
            end = end == std::u16string_view::npos ? end : end + 1;
        } else {
            return rest.substr(0, 1) == u"<" ? at : std::u16string_view::npos;
        }
        if (end == std::u16string_view::npos)
            return end;
        at += end;
    }
}

} // namespace

bool TXmlBodySplit::Find(std::u16string_view text, std::string_view root, std::string_view body, bool local)
{
    auto named = [&](std::u16string_view name, std::string_view want) {
        return local ? IsLocalName(name, want)
                     : name.size() == want.size() && std::equal(name.begin(), name.end(), want.begin(),
                           [](char16_t a, char b) { return a == char16_t(uint8_t(b)); });
    };
    if (text.empty() || text.front() == u'\uFEFF')
        return false;
    const size_t rootAt = RootStart(text);
    if (rootAt == std::u16string_view::npos)
        return false;
    TXmlPull pull(text, rootAt, text.size());
    // The root must open as a start tag of the wanted name and must hold content.
    if (pull.Next() != TXmlPull::xeStart || !named(pull.Name(), root) || pull.EmptyElement())
        return false;
    while (!body.empty()) {
        const TXmlPull::TEvent e = pull.Next();
        // Only children at depth 2 are candidates. Reaching the root's end tag or the end of input
        // first means there is no such child.
        if (e == TXmlPull::xeFail || e == TXmlPull::xeDone || (e == TXmlPull::xeEnd && pull.Depth() == 0))
            return false;
        if (e == TXmlPull::xeStart && pull.Depth() == 2 && named(pull.Name(), body)) {
            if (pull.EmptyElement())
                return false;
            break;
        }
    }
    const std::u16string_view name = pull.Name();
    elementAt = pull.TagBegin();
    contentBegin = pull.Position();
    // Its end tag: the last one of that name in the text. The pull reader then proves the content
    // balanced, and pugixml reads everything around it.
    std::u16string close = u"</";
    close += name;
    // The close tag found must lie after the start tag and be followed, past any blanks, by '>';
    // otherwise the split is refused.
    const size_t at = text.rfind(close);
    if (at == std::u16string_view::npos || at < contentBegin)
        return false;
    size_t after = at + close.size();
    while (after < text.size() && IsBlank(text[after]))
        ++after;
    if (after >= text.size() || text[after] != u'>')
        return false;
    contentEnd = at;
    rest.reserve(contentBegin + text.size() - contentEnd);
    rest.assign(text.substr(0, contentBegin));
    rest.append(text.substr(contentEnd));
    // The text before elementAt is identical in rest, so its UTF-8 length plus one for '<' is the
    // byte where pugixml records the element, which IsElement checks.
    m_elementByte = Utf8Length(text.substr(0, elementAt)) + 1;
    return true;
}

bool TXmlBodySplit::IsElement(const pugi::xml_node& node) const
{
    return node && !node.first_child() && size_t(node.offset_debug()) == m_elementByte;
}

} // namespace cc

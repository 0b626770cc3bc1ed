#pragma once
// pugixml over the text the engine has decoded.
#include <cstddef>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "formatapi.h"

namespace cc {

// ToEngineText(text, tags) kept in out.texts. A cue text of the XML readers has '\n' alone
// between its lines and none at its end: its line breaks are widened here in a reused buffer,
// with no line reader and no string of its own.
TEngineText KeepCueText(std::u16string_view text, bool tags, TReadResult& out, std::u16string& scratch);

// Parses UTF-16 text. Text that reads the same in UTF-8 (no surrogate and no byte-order mark, where
// pugixml's own conversion could differ) is converted here and parsed in place, about twice as
// fast; storage keeps those bytes and must outlive the document.
pugi::xml_parse_result LoadXmlText(pugi::xml_document& doc, std::u16string_view text, unsigned options,
    std::string& storage);

// Room for as many cues as the text could hold (a cue takes some 48 units of markup at least),
// so the list of a large file is never copied to grow: pages of it never used cost nothing.
void ReserveCues(const TReadInput& in, TReadResult& out);

// The local name (after the last ':') equals the ASCII `local`.
bool IsLocalName(std::u16string_view name, std::string_view local);

// A large document read in two parts: the content of the element that holds the cues, for a pull
// reader (xmlpull.h), and the rest, which pugixml reads as a document in which that element is
// empty. Together they are the whole text: when pugixml accepts the rest and the pull reader the
// content, pugixml would have accepted the whole.
struct TXmlBodySplit {
    size_t elementAt = 0;                    // the element's '<'
    size_t contentBegin = 0, contentEnd = 0; // its content: after its start tag, up to its end tag
    std::u16string rest;                     // the text without that content

    // The element: the root element named `root` (`body` empty), or the first child of the root
    // named `body`; names compared whole, or by local name when `local`. False when the text does
    // not start as simply as that (a byte-order mark, a DOCTYPE with declarations ...).
    bool Find(std::u16string_view text, std::string_view root, std::string_view body, bool local);
    // Whether node, from the document parsed from rest, is that element (and it came out empty).
    bool IsElement(const pugi::xml_node& node) const;

private:
    size_t m_elementByte = 0; // where pugixml sees the element's name
};

} // namespace cc

#pragma once
// pugixml over the text the engine has decoded.
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace cc {

// Parses UTF-16 text. Text that reads the same in UTF-8 (no surrogate and no byte-order mark, where
// pugixml's own conversion could differ) is converted here and parsed in place, about twice as
// fast; storage keeps those bytes and must outlive the document.
pugi::xml_parse_result LoadXmlText(pugi::xml_document& doc, std::u16string_view text, unsigned options,
    std::string& storage);

} // namespace cc

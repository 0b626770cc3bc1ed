#include "xmlin.h"

#include <algorithm>

#include "textutil.h"

namespace cc {

pugi::xml_parse_result LoadXmlText(pugi::xml_document& doc, std::u16string_view text, unsigned options,
    std::string& storage)
{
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
    storage.clear();
    AppendUtf8(storage, text);
    return doc.load_buffer_inplace(storage.data(), storage.size(), options, pugi::encoding_utf8);
}

} // namespace cc

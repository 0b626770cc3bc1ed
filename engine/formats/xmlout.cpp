#include "xmlout.h"

#include <cstdint>

namespace cc {

std::string XmlEscape(std::string_view text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute)
                out += "&quot;";
            else
                out += c;
            break;
        case '\'':
            if (attribute)
                out += "&apos;";
            else
                out += c;
            break;
        default:
            // Control characters are not allowed in XML 1.0 at all.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;
            out += c;
        }
    }
    return out;
}

void TXmlWriter::Start(std::string_view name)
{
    m_out += '<';
    m_out += name;
}

void TXmlWriter::Attr(std::string_view name, std::string_view value)
{
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
    m_out += XmlEscape(value, true);
    m_out += '"';
}

void TXmlWriter::EndStart(bool empty)
{
    m_out += empty ? "/>" : ">";
}

void TXmlWriter::End(std::string_view name)
{
    m_out += "</";
    m_out += name;
    m_out += '>';
}

} // namespace cc

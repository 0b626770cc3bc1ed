#include "xmlout.h"

#include <cstdint>

#include "formatapi.h"
#include "textutil.h"

namespace cc {

std::string XmlEscape(std::string_view text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, attribute);
    return out;
}

void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute)
{
    // Runs of plain characters are appended whole.
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Everything past '>' (letters, UTF-8 bytes) is written as it is.
        if (static_cast<unsigned char>(c) > '>')
            continue;
        const char* escaped = nullptr;
        switch (c) {
        case '&': escaped = "&amp;"; break;
        case '<': escaped = "&lt;"; break;
        case '>': escaped = "&gt;"; break;
        case '"':
            if (!attribute)
                continue;
            escaped = "&quot;";
            break;
        case '\'':
            if (!attribute)
                continue;
            escaped = "&apos;";
            break;
        default:
            // Control characters are not allowed in XML 1.0 at all: they are dropped.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                continue;
            escaped = "";
        }
        out.append(text.substr(run, i - run));
        out += escaped;
        run = i + 1;
    }
    out.append(text.substr(run));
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
    AppendXmlEscaped(m_out, value, true);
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

bool TXmlWriter::Spill(TWriteOutput& out, bool last)
{
    constexpr size_t kPiece = size_t(1) << 17;
    // A writer asked for each cue's end keeps the whole text.
    if (!last && (m_out.size() < kPiece || !out.spill || out.cueEnds))
        return true;
    const size_t at = out.text.size();
    out.text.resize(at + m_out.size());
    out.text.resize(at + Utf8ToUtf16(m_out, out.text.data() + at));
    m_out.clear();
    // Whole elements hold whole characters: the piece ends on no half of a surrogate pair.
    return last || out.Spill(true);
}

} // namespace cc

#pragma once
// A small XML serialiser for the XML formats, escaping as hand-written subtitle files have it.
#include <string>
#include <string_view>

struct TWriteOutput;

namespace cc {

// Escapes & < > in text and also " ' in attribute values.
std::string XmlEscape(std::string_view text, bool attribute = false);
void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute = false);

// Builds an element: XmlOpen("p", {{"begin","1"}}) gives <p begin="1">.
class TXmlWriter {
public:
    void Raw(std::string_view text) { m_out += text; }
    void Text(std::string_view utf8) { AppendXmlEscaped(m_out, utf8); }
    void Start(std::string_view name);
    void Attr(std::string_view name, std::string_view value);
    // Ends the start tag; empty elements end with "/>".
    void EndStart(bool empty = false);
    void End(std::string_view name);
    void Indent(int level) { m_out.append(static_cast<size_t>(level) * 2, ' '); }
    void NewLine() { m_out += "\r\n"; }
    const std::string& Result() const { return m_out; }
    // Between elements: moves what is written so far to out.text, as UTF-16, and on to the file once
    // it is large enough, so a big document is never held whole. With last, the rest goes to
    // out.text. False when the file could not take a piece.
    bool Spill(TWriteOutput& out, bool last = false);

private:
    std::string m_out;
};

} // namespace cc

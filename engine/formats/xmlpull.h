#pragma once
// A pull reader over XML text the engine has decoded (UTF-16), for the long bodies of the XML
// formats: events one by one, no tree, no copy of the text. It reads a strict subset of what pugixml
// reads, and exactly as pugixml does with parse_default (elements with ASCII names, quoted
// attributes, text with the five named and the numeric character references, comments, CDATA
// sections; "\r\n" and "\r" read as "\n" outside references). Anything else (a processing
// instruction, a DOCTYPE, an unknown entity, a NUL, a lone surrogate, a mismatched end tag) is
// xeFail: the caller then reads the document with pugixml, so every file reads as it did.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cc {

class TXmlPull {
public:
    enum TEvent : uint8_t { xeStart, xeEnd, xeText, xeDone, xeFail };

    // Reads text[from, to), which must hold whole elements (the content of one element).
    TXmlPull(std::u16string_view text, size_t from, size_t to);

    TEvent Next();

    // After xeStart (an empty element's xeEnd follows at once).
    std::u16string_view Name() const { return m_name; }
    size_t TagBegin() const { return m_tagBegin; } // its '<'
    size_t Position() const { return m_pos; }      // past the last event's markup
    bool EmptyElement() const { return m_empty; }
    // The value (UTF-8, as pugixml gives it) of the first attribute whose local name is `local`,
    // xmlns declarations aside, or of the one named exactly `name`; null when there is none.
    const char* Attr(std::string_view local) const;
    const char* AttrExact(std::string_view name) const;
    // The attribute named exactly `name` as it stands in the text, when that is its value (no
    // reference, tab or line end to decode); false when there is none or it needs decoding.
    bool AttrExactRaw(std::string_view name, std::u16string_view& raw) const;

    // After xeText: the decoded text of one text node or CDATA section.
    std::u16string_view Text() const
    {
        if (m_crPending)
            DecodeLineEnds();
        return m_text;
    }
    bool IsCData() const { return m_cdata; }
    // A text node of blanks (' ', tab, CR, LF) only; one directly followed by an end tag.
    bool Blank() const { return m_blank; }
    bool BeforeEndTag() const { return m_beforeEnd; }

    // Counts the markup besides end tags where "</" may stand: comments, CDATA sections, attribute
    // values holding '<', and start tags of the name set by Watch. A count that stays the same
    // over an element (whose own start tag held no '<') proves that the first "</name>" after its
    // start is its own end tag.
    uint64_t Irregular() const { return m_irregular; }
    bool TagHasLt() const { return m_tagHasLt; }
    void Watch(std::u16string_view name) { m_watch = name; }
    std::u16string_view Watched() const { return m_watch; }
    size_t LastEndTag() const { return m_lastEndTag; } // the '<' of the last end tag read

    // Open elements inside the range.
    size_t Depth() const { return m_open.size(); }
    // Reads past the rest of the element whose xeStart was the last event: false on a failure.
    bool SkipElement();

private:
    struct TAttribute {
        std::u16string_view name;
        std::u16string_view raw; // between the quotes
        // Decoded when first asked for: offset of the NUL-terminated value in m_values, or -1.
        mutable int64_t value;
        bool plain; // raw is the value
    };
    const char* Value(const TAttribute& a) const;
    const TAttribute* FindExact(std::string_view name) const;
    void DecodeLineEnds() const;

    TEvent Fail() { return m_state = xeFail; }
    TEvent StartTag();
    TEvent EndTag();
    bool Reference(size_t& at, char32_t& cp) const;
    bool CheckValue(size_t from, size_t end) const;
    void Utf8(char32_t cp) const;

    std::u16string_view m_all;
    const char16_t* m_s;
    size_t m_pos, m_end;
    TEvent m_state = xeDone;
    bool m_pendingEnd = false;
    std::vector<std::u16string_view> m_open;
    std::u16string_view m_name;
    size_t m_tagBegin = 0;
    bool m_empty = false;
    std::vector<TAttribute> m_attrs;
    // Filters of the attributes' names (NameBit); that of local names is made on the first Attr.
    uint64_t m_nameBits = 0;
    mutable uint64_t m_localBits = 0;
    mutable bool m_localBitsMade = false;
    mutable std::string m_values;
    // A text node whose only decoding is its line ends is decoded when Text asks for it: most are
    // the blanks between elements, which readers skip.
    mutable std::u16string_view m_text;
    mutable std::u16string m_decoded;
    mutable bool m_crPending = false;
    bool m_cdata = false, m_blank = false, m_beforeEnd = false;
    bool m_tagHasLt = false;
    uint64_t m_irregular = 0;
    std::u16string_view m_watch;
    size_t m_lastEndTag = 0;
};

} // namespace cc

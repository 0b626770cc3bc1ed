#pragma once
// The system's formatting tags inside engine texts: {B} {I} {U} {S} {C:#RRGGBB} and their closings
// {/B} ... {/C}, and their mapping to and from HTML-like markup (SubRip, SAMI, WebVTT, RealText).

#include "textutil.h"

namespace cc {

struct TSysTag {
    char16_t kind = 0; // B I U S C
    bool closing = false;
    uint32_t rgb = 0;
};

// Length of the system tag at s[pos], 0 when none starts there.
size_t ParseSysTag(u16v s, size_t pos, TSysTag& tag);
void AppendSysTag(u16& out, const TSysTag& tag);
u16 StripSysTags(u16v s);
// Whether anything but blanks (and line breaks, unless they count) is left once the system tags are
// gone: Trim(StripSysTags(s)) without making either.
bool ShowsTextBesideSysTags(u16v s, bool lineBreaksShow = false);
// Names of the styling markup readers keep (verbatim, or as system tags) and drop when tag handling
// is off: HTML's and WebVTT's.
bool IsStylingTag(u16v name);
// Parses "#RRGGBB", "RRGGBB" or a basic colour name.
bool ParseHtmlColor(u16v s, uint32_t& rgb);
// Value of attribute `attr` inside a tag body such as `font color="#FF0000" face=Arial`; others:
// whether the tag has other attributes.
bool AttributeValue(u16v body, std::string_view attr, u16v& value, bool& others);
void AppendHex(u16& out, uint32_t value, int digits);

struct THtmlFlavour {
    bool font = true;      // <font color> for {C}
    bool strike = true;    // <s> for {S}
    bool entities = false; // &amp; &lt; &gt; (and &nbsp; ... when reading)
};

// Markup to system tags (tags on) or to plain text (tags off). Markup with no system tag stays
// verbatim when tags are on.
u16 HtmlToSys(u16v s, bool tags, const THtmlFlavour& flavour);
void HtmlToSysAppend(u16v s, bool tags, const THtmlFlavour& flavour, u16& out);
// Converts a text in its own block (the result is never longer than the markup).
void HtmlToSysInPlace(u16& s, bool tags, const THtmlFlavour& flavour);
// Whether the text holds anything HtmlToSys would change.
bool NeedsHtmlToSys(u16v s, const THtmlFlavour& flavour);
u16 SysToHtml(u16v s, bool tags, const THtmlFlavour& flavour);
void SysToHtmlAppend(u16v s, bool tags, const THtmlFlavour& flavour, u16& out);
u16 DecodeEntities(u16v s);
void AppendEscaped(u16& out, u16v s);

} // namespace cc

#pragma once
// Helpers of the broadcast writers, which walk every cue's text: system tags handed to callbacks
// as they are found, and the checks that let a writer skip a copy of the text.
#include "formatglue.h"
#include "systemtags.h"
#include "tags.h"

#include <string>
#include <string_view>

namespace cc {

// The pieces SplitSystemTags makes, without a list: a text piece may come in several consecutive
// runs. onText(std::u16string_view run), onTag(const TTagPiece& tag) in the text's order.
template <class TOnText, class TOnTag>
void WalkSystemTags(std::u16string_view text, TOnText&& onText, TOnTag&& onTag)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find(u'{', pos);
        if (open == std::u16string_view::npos) {
            onText(text.substr(pos));
            return;
        }
        if (open > pos)
            onText(text.substr(pos, open - pos));
        TSysTag tag;
        const size_t length = ParseSysTag(text, open, tag);
        if (length == 0) {
            onText(text.substr(open, 1));
            pos = open + 1;
            continue;
        }
        TTagPiece piece;
        piece.close = tag.closing;
        piece.color = tag.rgb;
        switch (tag.kind) {
        case u'B': piece.kind = tkBold; break;
        case u'I': piece.kind = tkItalic; break;
        case u'U': piece.kind = tkUnderline; break;
        case u'S': piece.kind = tkStrike; break;
        default: piece.kind = tkColor; break;
        }
        onTag(piece);
        pos = open + length;
    }
}

// True when WithNearestChars would return the text unchanged because every character is ASCII.
inline bool AllAscii(std::u16string_view text)
{
    char16_t any = 0;
    for (const char16_t ch : text)
        any |= ch;
    return any < 0x80;
}

// True for an engine text whose line breaks are all CR LF, none at its end: what FromEngineText
// makes of it differs only in having LF for CR LF, which writers that skip CR can take as it is.
inline bool CrLfOnly(std::u16string_view text)
{
    if (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' && text[i + 1] != u'\n')
            return false;
    return true;
}

// FromEngineText in one pass for the usual text: CR LF line breaks only and none at its end.
inline std::u16string EngineTextToLf(std::u16string_view text, bool tags)
{
    if (!tags || (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')))
        return FromEngineText(text, tags);
    std::u16string lf;
    lf.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(u'\r', from)) != std::u16string_view::npos; from = at + 2) {
        if (text[at + 1] != u'\n')
            return FromEngineText(text, tags); // a lone CR is a line break of its own
        lf.append(text, from, at - from);
        lf += u'\n';
    }
    lf.append(text, from);
    return lf;
}

} // namespace cc

#pragma once
// The pieces SplitSystemTags makes, handed to callbacks as they are found: writers that walk a
// text once per cue then allocate nothing. A text piece may come in several consecutive runs.
#include "systemtags.h"
#include "tags.h"

#include <string_view>

namespace cc {

// onText(std::u16string_view run), onTag(const TTagPiece& tag) in the text's order.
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

} // namespace cc

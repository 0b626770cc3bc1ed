#pragma once
// The system's formatting tags ({B} {I} {U} {S} {C:#RRGGBB} and their closing forms) as
// a sequence of pieces, for the writers of formats that code styling in their own way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cc {

enum TTagKind { tkText, tkBold, tkItalic, tkUnderline, tkStrike, tkColor };

struct TTagPiece {
    TTagKind kind = tkText;
    bool close = false;
    uint32_t color = 0;    // 0xRRGGBB of an opening colour tag
    std::u16string text;   // the text of a tkText piece
};

// Unknown braces stay in the text pieces, so nothing the user typed is lost.
std::vector<TTagPiece> SplitSystemTags(std::u16string_view text);
std::u16string SystemTag(TTagKind kind, bool close, uint32_t color = 0);
// "#RRGGBB" or "RRGGBB" (case-insensitive) to 0xRRGGBB.
bool ParseHexColor(std::u16string_view text, uint32_t& rgb);

// Styling in force at a point of a text; color -1 means the default colour. The open tags
// are remembered in order so that they close innermost first.
struct TTagState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int64_t color = -1;
    TTagKind open[5] = {};
    int openCount = 0;
    bool operator==(const TTagState& o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike
            && color == o.color;
    }
};

// Appends the closing and opening tags that turn the shown styling into the wanted one;
// readers call it just before each visible character so empty styling leaves no tags.
void SyncTagsChanged(std::u16string& out, TTagState& shown, const TTagState& wanted);
// Inline: readers call it once a character, and mostly nothing changes.
inline void SyncTags(std::u16string& out, TTagState& shown, const TTagState& wanted)
{
    if (!(shown == wanted))
        SyncTagsChanged(out, shown, wanted);
}
// Closes only the shown styling that is no longer wanted: readers call it before a space or a
// line break so that styling ending there closes before it.
void CloseUnwanted(std::u16string& out, TTagState& shown, const TTagState& wanted);
// Applies one tag piece to a state (for writers walking SplitSystemTags).
void ApplyTag(TTagState& state, const TTagPiece& piece);

} // namespace cc

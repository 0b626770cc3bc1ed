/*
 * Converts between the system's brace tags and either a list of pieces or a styling state.
 * SplitSystemTags walks the text with WalkSystemTags and merges consecutive text runs into single
 * text pieces, and writers fold each tag piece into a TTagState with ApplyTag. Readers work the
 * other way: they keep a shown state and a wanted state, and SyncTags or CloseUnwanted append the
 * closing and opening tags that SystemTag renders. shown.open keeps the opening order, so closing
 * always runs innermost first.
 */
#include "systemtags.h"

#include "tags.h"
#include "tagwalk.h"

namespace cc {

namespace {

// Appends to the last piece when it is text, so several runs for one stretch become a single
// piece; a '{' that is not a tag arrives as a run of its own. Empty runs add nothing.
void AppendText(std::vector<TTagPiece>& pieces, std::u16string_view text)
{
    if (text.empty())
        return;
    if (pieces.empty() || pieces.back().kind != tkText)
        pieces.push_back(TTagPiece{});
    pieces.back().text.append(text);
}

} // namespace

// Drops one leading '#' and then needs exactly six hex digits. Each digit adds four bits, so
// "#1A2b3C" gives 0x1A2B3C. On failure rgb is left untouched.
bool ParseHexColor(std::u16string_view text, uint32_t& rgb)
{
    if (!text.empty() && text[0] == u'#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return false;
    uint32_t value = 0;
    for (char16_t c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    rgb = value;
    return true;
}

std::vector<TTagPiece> SplitSystemTags(std::u16string_view text)
{
    std::vector<TTagPiece> pieces;
    WalkSystemTags(
        text, [&](std::u16string_view run) { AppendText(pieces, run); },
        [&](const TTagPiece& tag) { pieces.push_back(tag); });
    return pieces;
}

std::u16string SystemTag(TTagKind kind, bool close, uint32_t color)
{
    // Indexed by the TTagKind value: tkText at 0 has no letter and returns an empty string early,
    // and tkColor at 5 maps to 'C'.
    static const char16_t kKinds[] = {0, u'B', u'I', u'U', u'S', u'C'};
    if (kind == tkText)
        return {};
    TSysTag tag;
    tag.kind = kKinds[kind];
    tag.closing = close;
    tag.rgb = color;
    std::u16string out;
    AppendSysTag(out, tag);
    return out;
}

void SyncTagsChanged(std::u16string& out, TTagState& shown, const TTagState& wanted)
{
    auto stale = [&](TTagKind kind) {
        switch (kind) {
        case tkBold: return !wanted.bold;
        case tkItalic: return !wanted.italic;
        case tkUnderline: return !wanted.underline;
        case tkStrike: return !wanted.strike;
        case tkColor: return wanted.color != shown.color;
        case tkText: return false;
        }
        return false;
    };
    // keep counts the leading open tags that stay open. The first stale tag and every tag opened
    // after it are closed. For example, with italic, bold and colour open and only italic no
    // longer wanted, keep is 0: colour, bold and italic all close, and then bold and colour reopen
    // below.
    int keep = 0;
    while (keep < shown.openCount && !stale(shown.open[keep]))
        ++keep;
    // Closing one tag closes the tags opened inside it too; those still wanted reopen below.
    for (int i = shown.openCount - 1; i >= keep; --i) {
        out += SystemTag(shown.open[i], true);
        switch (shown.open[i]) {
        case tkBold: shown.bold = false; break;
        case tkItalic: shown.italic = false; break;
        case tkUnderline: shown.underline = false; break;
        case tkStrike: shown.strike = false; break;
        case tkColor: shown.color = -1; break;
        case tkText: break;
        }
    }
    shown.openCount = keep;
    auto open = [&](TTagKind kind, bool want, bool& has) {
        if (want && !has) {
            out += SystemTag(kind, false);
            has = true;
            shown.open[shown.openCount++] = kind;
        }
    };
    // Tags reopen in a fixed order (italic, bold, underline, strike, colour), not in the order the
    // source used. Each opened tag is recorded in shown.open.
    open(tkItalic, wanted.italic, shown.italic);
    open(tkBold, wanted.bold, shown.bold);
    open(tkUnderline, wanted.underline, shown.underline);
    open(tkStrike, wanted.strike, shown.strike);
    // A colour tag opens only for a non-default colour; a wanted default of -1 just leaves colour
    // closed.
    if (wanted.color >= 0 && shown.color != wanted.color) {
        out += SystemTag(tkColor, false, static_cast<uint32_t>(wanted.color));
        shown.color = wanted.color;
        shown.open[shown.openCount++] = tkColor;
    }
}

void CloseUnwanted(std::u16string& out, TTagState& shown, const TTagState& wanted)
{
    // The target keeps each shown style only if it is also wanted, and keeps the colour only if it
    // matches. SyncTags therefore adds no new styling, although closing an outer tag still reopens
    // the kept tags that were inside it.
    TTagState kept = shown;
    kept.italic = kept.italic && wanted.italic;
    kept.bold = kept.bold && wanted.bold;
    kept.underline = kept.underline && wanted.underline;
    kept.strike = kept.strike && wanted.strike;
    if (kept.color != wanted.color)
        kept.color = -1;
    SyncTags(out, shown, kept);
}

void ApplyTag(TTagState& state, const TTagPiece& piece)
{
    switch (piece.kind) {
    case tkBold: state.bold = !piece.close; break;
    case tkItalic: state.italic = !piece.close; break;
    case tkUnderline: state.underline = !piece.close; break;
    case tkStrike: state.strike = !piece.close; break;
    // A closing colour tag always restores the default, whatever colour was open.
    case tkColor: state.color = piece.close ? -1 : static_cast<int64_t>(piece.color); break;
    case tkText: break;
    }
}

} // namespace cc

#include "systemtags.h"

namespace cc {

namespace {

void AppendText(std::vector<TTagPiece>& pieces, std::u16string_view text)
{
    if (text.empty())
        return;
    if (pieces.empty() || pieces.back().kind != tkText)
        pieces.push_back(TTagPiece{});
    pieces.back().text.append(text);
}

bool ParseTag(std::u16string_view body, TTagPiece& piece)
{
    piece = TTagPiece{};
    if (!body.empty() && body[0] == u'/') {
        piece.close = true;
        body.remove_prefix(1);
    }
    if (body.size() == 1) {
        switch (body[0]) {
        case u'B': piece.kind = tkBold; return true;
        case u'I': piece.kind = tkItalic; return true;
        case u'U': piece.kind = tkUnderline; return true;
        case u'S': piece.kind = tkStrike; return true;
        case u'C':
            if (piece.close) {
                piece.kind = tkColor;
                return true;
            }
            return false;
        default: return false;
        }
    }
    if (!piece.close && body.size() > 2 && body.substr(0, 2) == u"C:") {
        piece.kind = tkColor;
        return ParseHexColor(body.substr(2), piece.color);
    }
    return false;
}

} // namespace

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
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find(u'{', pos);
        if (open == std::u16string_view::npos) {
            AppendText(pieces, text.substr(pos));
            break;
        }
        AppendText(pieces, text.substr(pos, open - pos));
        const size_t close = text.find(u'}', open + 1);
        TTagPiece piece;
        if (close != std::u16string_view::npos && ParseTag(text.substr(open + 1, close - open - 1), piece)) {
            pieces.push_back(piece);
            pos = close + 1;
        } else {
            AppendText(pieces, text.substr(open, 1));
            pos = open + 1;
        }
    }
    return pieces;
}

std::u16string SystemTag(TTagKind kind, bool close, uint32_t color)
{
    std::u16string tag = close ? u"{/" : u"{";
    switch (kind) {
    case tkBold: tag += u'B'; break;
    case tkItalic: tag += u'I'; break;
    case tkUnderline: tag += u'U'; break;
    case tkStrike: tag += u'S'; break;
    case tkColor:
        tag += u'C';
        if (!close) {
            static const char16_t kHex[] = u"0123456789ABCDEF";
            tag += u":#";
            for (int shift = 20; shift >= 0; shift -= 4)
                tag += kHex[(color >> shift) & 0xF];
        }
        break;
    case tkText: return {};
    }
    tag += u'}';
    return tag;
}

void SyncTags(std::u16string& out, TTagState& shown, const TTagState& wanted)
{
    if (shown == wanted)
        return;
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
    open(tkItalic, wanted.italic, shown.italic);
    open(tkBold, wanted.bold, shown.bold);
    open(tkUnderline, wanted.underline, shown.underline);
    open(tkStrike, wanted.strike, shown.strike);
    if (wanted.color >= 0 && shown.color != wanted.color) {
        out += SystemTag(tkColor, false, static_cast<uint32_t>(wanted.color));
        shown.color = wanted.color;
        shown.open[shown.openCount++] = tkColor;
    }
}

void CloseUnwanted(std::u16string& out, TTagState& shown, const TTagState& wanted)
{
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
    case tkColor: state.color = piece.close ? -1 : static_cast<int64_t>(piece.color); break;
    case tkText: break;
    }
}

} // namespace cc

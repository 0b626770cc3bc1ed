#include "foreignmarkup.h"
#include "formats/webvtt.h"
#include "timetext.h"

namespace cc {

namespace {

// Length of the WebVTT-only tag at s[i] ('<'), 0 when none starts there; a voice tag's name goes
// to `voice` when that is still empty. A ruby text is kept in brackets after its base, as plain
// text shows readings. `closes` finds the '>' of s: a text of many '<' is read once, not once each.
size_t VttSpanTag(u16v s, size_t i, bool spansKept, u16& voice, char16_t& replacement, TNextChar& closes)
{
    replacement = 0;
    const size_t close = closes.From(i + 1);
    if (close == u16v::npos)
        return 0;
    u16v body = s.substr(i + 1, close - i - 1);
    if (body.empty())
        return 0;
    if (IsDigit(body[0])) {
        size_t pos = 0;
        int64_t ms = 0;
        return ParseWebVttTimestamp(body, pos, ms) && pos == body.size() ? close - i + 1 : 0;
    }
    if (body[0] == u'/')
        body.remove_prefix(1);
    // No name looked for is longer than four units.
    size_t nameEnd = 0;
    while (nameEnd < body.size() && nameEnd < 5 && body[nameEnd] != u'.' && body[nameEnd] != u' ' && body[nameEnd] != u'\t')
        ++nameEnd;
    const u16v name = body.substr(0, nameEnd);
    if (name != u"v" && name != u"c" && name != u"lang" && name != u"ruby" && name != u"rt")
        return 0;
    if (spansKept && name != u"ruby" && name != u"rt")
        return 0;
    if (name == u"rt")
        replacement = s[i + 1] == u'/' ? u')' : u'(';
    if (name == u"v" && voice.empty() && s[i + 1] != u'/') {
        const size_t space = body.find_first_of(u" \t");
        if (space != u16v::npos)
            voice.assign(Trim(body.substr(space + 1)));
    }
    return close - i + 1;
}

// Length of the ASS override block at s[i] ('{' followed by '\\'), 0 when it is not closed; the
// block's first \an alignment goes to `numpad` when that is still 0.
size_t OverrideBlock(u16v s, size_t i, int& numpad)
{
    if (i + 1 >= s.size() || s[i + 1] != u'\\')
        return 0;
    const size_t close = s.find(u'}', i + 2);
    if (close == u16v::npos)
        return 0;
    for (size_t k = i + 1; numpad == 0 && k + 3 < close; ++k)
        if (s[k] == u'\\' && s[k + 1] == u'a' && s[k + 2] == u'n' && s[k + 3] >= u'1' && s[k + 3] <= u'9')
            numpad = s[k + 3] - u'0';
    return close - i + 1;
}

} // namespace

bool StripForeignMarkup(u16v text, const TForeignMarkup& keep, u16& out, u16& voice, int* numpad)
{
    if (numpad)
        *numpad = 0;
    // A target keeping both kinds of backslash markup needs no look for a backslash.
    const bool backslash = (!keep.assEscapes || !keep.assOverrides) && FindChar(text, u'\\') != u16v::npos;
    const bool escapes = !keep.assEscapes && backslash;
    const bool spans = !keep.vttSpans && FindChar(text, u'<') != u16v::npos;
    const bool overrides = !keep.assOverrides && backslash && FindChar(text, u'{') != u16v::npos;
    if (!escapes && !spans && !overrides)
        return false;
    out.clear();
    voice.clear();
    int alignment = 0;
    bool changed = false;
    TNextChar closes(text, u'>');
    for (size_t i = 0; i < text.size();) {
        const size_t next = FindAnyOf3(text, escapes ? u'\\' : u'\0', spans ? u'<' : u'\0', overrides ? u'{' : u'\0', i);
        if (next > i) {
            out.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        const char16_t c = text[i];
        if (c == u'\\' && escapes && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u'h')) {
            out.push_back(text[i + 1] == u'n' ? u' ' : char16_t(0xA0));
            i += 2;
            changed = true;
            continue;
        }
        if (c == u'{' && overrides) {
            if (const size_t n = OverrideBlock(text, i, alignment)) {
                i += n;
                changed = true;
                continue;
            }
        }
        if (c == u'<' && spans) {
            char16_t replacement = 0;
            if (const size_t n = VttSpanTag(text, i, keep.spansKept, voice, replacement, closes)) {
                if (replacement)
                    out.push_back(replacement);
                i += n;
                changed = true;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    if (numpad)
        *numpad = alignment;
    return changed;
}

} // namespace cc

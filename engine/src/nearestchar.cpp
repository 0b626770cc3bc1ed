/*
 * Replaces characters that a target table cannot write with plain forms from a fixed list. Also
 * keeps thread-local counts of unwritable characters and shortened subtitles, so saves on
 * different threads count separately.
 */
#include "nearestchar.h"

namespace cc {

namespace {

struct TNear {
    char16_t ch;
    const char16_t* plain;
};

const TNear kNear[] = {
    {0x00A0, u" "}, {0x2002, u" "}, {0x2003, u" "}, {0x2007, u" "}, {0x2009, u" "}, {0x200A, u" "},
    {0x202F, u" "}, {0x2018, u"'"}, {0x2019, u"'"}, {0x201A, u"'"}, {0x201B, u"'"}, {0x2032, u"'"},
    {0x201C, u"\""}, {0x201D, u"\""}, {0x201E, u"\""}, {0x201F, u"\""}, {0x2033, u"\""}, {0x00AB, u"\""},
    {0x00BB, u"\""}, {0x2039, u"<"}, {0x203A, u">"}, {0x2010, u"-"}, {0x2011, u"-"}, {0x2012, u"-"},
    {0x2013, u"-"}, {0x2014, u"-"}, {0x2015, u"-"}, {0x2212, u"-"}, {0x2026, u"..."}, {0x2022, u"*"},
    {0x00B7, u"."}, {0xFB00, u"ff"}, {0xFB01, u"fi"}, {0xFB02, u"fl"}, {0xFB03, u"ffi"}, {0xFB04, u"ffl"},
    {0xFB05, u"st"}, {0xFB06, u"st"}, {0x0152, u"OE"}, {0x0153, u"oe"}, {0x00C6, u"AE"}, {0x00E6, u"ae"},
    {0x266A, u"#"}, {0x266B, u"#"}, {0x2122, u"TM"}, {0x00A9, u"(C)"}, {0x00AE, u"(R)"},
    {0x200B, u""}, {0x200E, u""}, {0x200F, u""}, {0xFEFF, u""},
};

thread_local size_t tUnwritable = 0;
thread_local size_t tCut = 0;

} // namespace

u16 WithNearestChars(u16v text, const std::function<bool(char16_t)>& writable)
{
    u16 out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        // ASCII below 0x80 is kept without asking the table.
        if (ch < 0x80 || writable(ch)) {
            out.push_back(ch);
            continue;
        }
        bool found = false;
        for (const TNear& n : kNear)
            if (n.ch == ch) {
                found = true;
                const u16v plain = n.plain;
                bool all = true;
                for (char16_t p : plain)
                    all = all && writable(p);
                // A replacement is used only when every unit of it is writable. An empty plain
                // form passes this check, so the character is dropped.
                if (all)
                    out.append(plain);
                else
                    out.push_back(ch);
                break;
            }
        // Characters not in the list stay as they are, for the writer to handle.
        if (!found)
            out.push_back(ch);
    }
    return out;
}

void ResetUnwritable()
{
    // Resets both counters of this thread together.
    tUnwritable = 0;
    tCut = 0;
}
void NoteUnwritable() { ++tUnwritable; }
size_t UnwritableCount() { return tUnwritable; }
void NoteCut() { ++tCut; }
size_t CutCount() { return tCut; }

} // namespace cc

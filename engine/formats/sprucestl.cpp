// Spruce STL (.stl): "$Key = value" settings, "//" comments, then one cue per line
// "hh:mm:ss:ff , hh:mm:ss:ff , text|line" (frames); ^I ^B ^U toggle italic, bold, underline.
#include "sprucestl.h"

#include "dvdstudiopro.h"
#include "formatkit.h"
#include "tags.h"

namespace cc {

namespace {

// Each ^I, ^B or ^U flips its style's state, and with tags on it emits a system tag whose flag is
// true only when the flip turned the style off. Without tags the toggle is simply removed. A '^'
// before any other unit is kept as text. For example, "^Ihi^I" gives an opening italic tag, "hi",
// then a closing one.
u16 TogglesToSys(u16v text, bool tagsOn)
{
    u16 out;
    bool state[3] = {};
    static const char16_t kCodes[] = {u'I', u'B', u'U'};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'^' && i + 1 < text.size()) {
            int k = -1;
            for (int c = 0; c < 3; ++c)
                if (text[i + 1] == kCodes[c])
                    k = c;
            if (k >= 0) {
                state[k] = !state[k];
                if (tagsOn)
                    AppendSysTag(out, TSysTag{kCodes[k], !state[k], 0});
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    // Styles still on at the text's end get the turning-off tag, in the order underline, bold,
    // italic.
    for (int k = 2; k >= 0; --k)
        if (state[k] && tagsOn)
            AppendSysTag(out, TSysTag{kCodes[k], true, 0});
    return out;
}

// System tags are parsed and dropped. An I, B or U tag, opening or closing alike, becomes its ^
// toggle when tags are on, because one toggle serves both directions. A '{' that starts no tag
// (length 0) stays as text.
u16 SysToToggles(u16v text, bool tagsOn)
{
    u16 out;
    TSysTag tag;
    for (size_t i = 0; i < text.size();) {
        const size_t n = text[i] == u'{' ? ParseSysTag(text, i, tag) : 0;
        if (!n) {
            out.push_back(text[i++]);
            continue;
        }
        i += n;
        if (tagsOn && (tag.kind == u'I' || tag.kind == u'B' || tag.kind == u'U')) {
            out.push_back(u'^');
            out.push_back(tag.kind);
        }
    }
    return out;
}

} // namespace

bool ReadSpruceStl(const TReadInput& in, TReadResult& out)
{
    // Cues are read as in DVD Studio Pro's reader. Only the toggles in each text are converted
    // afterward.
    if (!ReadDvdStudioProLike(in, out))
        return false;
    for (TEngineSubtitle& s : out.subtitles)
        s.text = TogglesToSys(s.text, in.tags);
    return true;
}

bool WriteSpruceStl(const TWriteInput& in, TWriteOutput& out)
{
    u16& t = out.text;
    // A fixed settings header, the same for every file written.
    t.append(u"//Font select and font size\r\n$FontName       = Arial\r\n$FontSize       = 30\r\n\r\n"
             u"//Character attributes (global)\r\n$Bold           = FALSE\r\n$UnderLined     = FALSE\r\n"
             u"$Italic         = FALSE\r\n\r\n//Position Control\r\n$HorzAlign      = Center\r\n"
             u"$VertAlign      = Bottom\r\n$XOffset        = 0\r\n$YOffset        = 0\r\n\r\n"
             u"//Contrast Control\r\n$TextContrast           = 15\r\n$Outline1Contrast       = 8\r\n"
             u"$Outline2Contrast       = 15\r\n$BackgroundContrast     = 0\r\n\r\n//Effects Control\r\n"
             u"$ForceDisplay   = FALSE\r\n$FadeIn         = 0\r\n$FadeOut        = 0\r\n\r\n"
             u"//Other Controls\r\n$TapeOffset          = FALSE\r\n\r\n//Colors\r\n$ColorIndex1    = 0\r\n"
             u"$ColorIndex2    = 1\r\n$ColorIndex3    = 2\r\n$ColorIndex4    = 3\r\n\r\n//Subtitles\r\n");
    for (const TEngineSubtitle& s : in.subtitles) {
        AppendTime(t, s.initialTime, "hh:mm:ss:ff", in.fps);
        t.append(u" , ");
        AppendTime(t, s.finalTime, "hh:mm:ss:ff", in.fps);
        t.append(u" , ");
        // Line breaks become "|", since each cue must stay on one line.
        t.append(JoinLines(SysToToggles(s.text, in.tags), u"|"));
        t.append(kCrLf);
        if (!out.Spill())
            return false;
    }
    return true;
}

int ProbeSpruceStl(const TProbeInput& in) { return ProbeDvdStudioProLike(in, false); }

} // namespace cc

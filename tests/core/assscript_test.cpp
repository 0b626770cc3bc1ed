#include "core/assscript.h"

#include <gtest/gtest.h>

namespace {

// Where a line without \pos stands: by its style's alignment and margins, its own \an or \a override,
// the play resolution or, missing, the one renderers assume.
TEST(AssScript, ImpliedPositionFollowsAlignmentMarginsAndResolution)
{
    const TAssScript ass = ParseAssScript(QStringLiteral(
        "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 1920\r\nPlayResY: 1080\r\n\r\n[V4+ Styles]\r\n"
        "Format: Name, Fontname, Fontsize, Alignment, MarginL, MarginR, MarginV\r\n"
        "Style: Default,Arial,72,2,60,40,45\r\nStyle: Top,Arial,60,7,30,30,30\r\n\r\n[Events]\r\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
        "Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,note\r\n"
        "Dialogue: 0,0:00:00.50,0:00:02.20,Default,Anna,0,0,0,,Hi, there\r\nDialogue: short\r\n"
        "Dialogue: 1,0:00:03.00,0:00:04.00,Top,,0,0,0,,Sign\r\n"));
    ASSERT_EQ(ass.Events.size(), 2);
    EXPECT_EQ(ass.Events[0].Style, "Default");
    EXPECT_EQ(ass.Events[0].Actor, "Anna");
    EXPECT_EQ(ass.Events[1].Style, "Top");
    // SSA numbers its alignments its own way: 6 is top centre.
    const TAssScript ssa = ParseAssScript(QStringLiteral(
        "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Alignment, MarginL, MarginR, MarginV\n"
        "Style: Default,6,10,10,20\n"));
    const struct {
        const TAssScript* Script;
        const char* Style;
        const char* Text;
        QPoint Expected;
    } cases[] = {
        {&ass, "Default", "Hi", {970, 1035}},  // bottom centre between the margins
        {&ass, "Top", "Sign", {30, 30}},       // top left
        {&ass, "Missing", "Hi", {970, 1035}},  // an unknown style is drawn as Default
        {&ass, "Default", "{\\an6\\fad(1,2)}Hi", {1880, 540}},
        {&ass, "Default", "{\\a9}Hi", {60, 540}}, // legacy 9: middle left
        {&ssa, "Default", "Hi", {192, 20}},    // no resolution given: 384 x 288
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImpliedPosition(*c.Script, QString::fromLatin1(c.Style), QString::fromLatin1(c.Text)), c.Expected)
            << c.Style << " " << c.Text;
}

} // namespace

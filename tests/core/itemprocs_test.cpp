/*
 * Tests for the per-item subtitle procedures: tag toggling, colour and custom tags, transforms of
 * text and translation, alignment and position, time shifts, frame-rate conversion and extending a
 * subtitle toward the next one. Procedures that read the global Options run in ItemProcsTest,
 * which starts each test from DefaultOptions and restores the previous Options afterwards, so
 * changes do not leak into other tests. Item fills every other field too, so comparing whole items
 * shows any side effect.
 */
#include "core/itemprocs.h"

#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Sets marked flag, style, actor and an OCR error type besides times and text, so a whole-item
// comparison catches a procedure that touches more than it should.
TSubtitleItem Item(uint32_t initial, uint32_t final, const char* text, const char* translation = "")
{
    TSubtitleItem item;
    item.InitialTime = initial;
    item.FinalTime = final;
    item.Text = U(text);
    item.Translation = U(translation);
    item.Marked = true;
    item.Style = QStringLiteral("Style");
    item.Actor = QStringLiteral("Actor");
    item.ErrorType.Include(etOCR);
    return item;
}

class ItemProcsTest : public ::testing::Test {
protected:
    void SetUp() override { FSaved = Options; Options = DefaultOptions(); }
    void TearDown() override { Options = FSaved; }
    TOptions FSaved;
};

} // namespace

TEST(ItemProcs, ApplyTagTogglesOnlyAMatchingOuterPair)
{
    struct Case { const char* text; const char* tag; const char* expected; };
    // A pair is removed only when the text opens with the tag and ends with the close tag that
    // belongs to that same opening; otherwise the whole text is wrapped in a new pair. Tags
    // compare case-sensitively ({b} is not {B}). An empty pair "{I}{/I}" is removed, and empty
    // text stays empty.
    const Case cases[] = {
        {"Hi", "B", "{B}Hi{/B}"},
        {"{B}Hi{/B}", "B", "Hi"},
        {"", "B", ""},
        {"{B}a{/B} b", "B", "{B}{B}a{/B} b{/B}"},
        // The open and close tags at the ends are not one pair: a new pair keeps the text balanced.
        {"{B}a{/B} and {B}b{/B}", "B", "{B}{B}a{/B} and {B}b{/B}{/B}"},
        {"{B}{B}a{/B} and {B}b{/B}{/B}", "B", "{B}a{/B} and {B}b{/B}"},
        {"{B}{B}x{/B}{/B}", "B", "{B}x{/B}"},
        {"{b}Hi{/b}", "B", "{B}{b}Hi{/b}{/B}"},
        {"{I}{/I}", "I", ""},
        {"{I}", "I", "{I}{I}{/I}"},
        {"{I}שלום|עולם{/I}", "I", "שלום|עולם"},
        {"Привет 😀", "U", "{U}Привет 😀{/U}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyTag(U(c.text), U(c.tag)), U(c.expected)) << c.text;
}

TEST(ItemProcs, ColourAndCustomTags)
{
    // A colour tag is added rather than toggled, even over an existing colour tag. A custom tag
    // goes on both ends with a space on each side. Empty text stays empty in both cases.
    EXPECT_EQ(ApplyTagColor(U("Hi"), U("0000FF")), U("{C:#0000FF}Hi{/C}"));
    EXPECT_EQ(ApplyTagColor(U("{C:#0000FF}Hi{/C}"), U("FF0000")), U("{C:#FF0000}{C:#0000FF}Hi{/C}{/C}"));
    EXPECT_EQ(ApplyTagColor(U(""), U("0000FF")), U(""));
    EXPECT_EQ(ApplyCustomTag(U("la la"), U("♪")), U("♪ la la ♪"));
    EXPECT_EQ(ApplyCustomTag(U(""), U("♪")), U(""));
}

TEST_F(ItemProcsTest, TextProceduresChangeTextAndTranslationAndNothingElse)
{
    // TextColor 0xFF3366CC is written as "#3366CC". MaxLineLength 10 is what
    // ApplySetMaximumLineLength breaks to.
    Options.TextColor = 0xFF3366CC;
    Options.MaxLineLength = 10;
    struct Case { void (*proc)(TSubtitleItem&); const char* text; const char* translation; const char* newText;
                  const char* newTranslation; };
    // Text and translation are handled separately: bold toggles each on its own, the sing tag adds
    // another pair even when one is present, reversal works per line and keeps emoji whole, RTL
    // punctuation moves to the other end of each line, and the copy procedure overwrites the
    // translation.
    const Case cases[] = {
        {ApplyFontBold, "Hi", "", "{B}Hi{/B}", ""},
        {ApplyFontBold, "{B}Hi{/B}", "{B}Привет{/B}", "Hi", "Привет"},
        {ApplyFontItalic, "a", "b", "{I}a{/I}", "{I}b{/I}"},
        {ApplyFontUnderline, "a", "", "{U}a{/U}", ""},
        {ApplyFontStrikeOut, "a", "", "{S}a{/S}", ""},
        {ApplyFontColor, "Hi", "", "{C:#3366CC}Hi{/C}", ""},
        {ApplyFontClear, "{B}a{/B} {C:#FF0000}b{/C}", "{I}שלום{/I}", "a b", "שלום"},
        {ApplySingTag, "la la", "", "♪ la la ♪", ""},
        {ApplySingTag, "♪ la la ♪", "", "♪ ♪ la la ♪ ♪", ""},
        {ApplyUnbreakSubtitles, "Hello|world", "a | b", "Hello world", "a b"},
        {ApplyBreakSubtitles, "aaaa|bbbb cccc", "- Да. - Нет.", "aaaa|bbbb cccc", "- Да.|- Нет."},
        {ApplySetMaximumLineLength, "aaaa bbbb cccc", "short", "aaaa|bbbb cccc", "short"},
        {ApplyReverseText, "abc|de", "שלום|😀a", "cba|ed", "םולש|a😀"},
        {ApplyFixRTLPunctuation, "- Hi.|- Bye!", "", ".Hi -|!Bye -", ""},
        {ApplyCopyTextToTranslation, "Hi", "old", "Hi", "Hi"},
    };
    for (const Case& c : cases) {
        TSubtitleItem item = Item(1000, 2000, c.text, c.translation);
        TSubtitleItem expected = item;
        expected.Text = U(c.newText);
        expected.Translation = U(c.newTranslation);
        c.proc(item);
        // Compares whole items, so times, style, actor, flags and error types must come through
        // unchanged.
        EXPECT_EQ(item, expected) << c.text;
    }
}

TEST_F(ItemProcsTest, FontColorUsesTheRedGreenBlueBytes)
{
    // 0xFF0000FF gives 0000FF and 0x00ABCDEF gives ABCDEF: only the low three bytes are written,
    // and the top byte has no effect.
    for (auto [color, tag] : {std::pair{0xFF0000FFu, "{C:#0000FF}"}, std::pair{0x00ABCDEFu, "{C:#ABCDEF}"},
                              std::pair{0xFF000000u, "{C:#000000}"}}) {
        Options.TextColor = color;
        TSubtitleItem item = Item(0, 1, "Hi");
        ApplyFontColor(item);
        EXPECT_EQ(item.Text, U(tag) + U("Hi{/C}"));
    }
}

TEST(ItemProcs, AlignAndPosition)
{
    struct Case { bool left, center, right; int32_t expected; };
    // Align is 1 for left, 2 for center, 3 for right and 0 for none. When flags overlap, left wins
    // over right and center wins over right.
    const Case cases[] = {{true, false, true, 1}, {false, true, true, 2}, {false, false, true, 3}, {false, false, false, 0}};
    for (const Case& c : cases) {
        TSubtitleItem item = Item(0, 1, "a");
        ApplyAlign(item, c.left, c.center, c.right);
        EXPECT_EQ(item.Align, c.expected);
    }
    TSubtitleItem item = Item(0, 1, "a");
    // 10.9 and -3.7 truncate toward zero, to 10 and -3.
    ApplyXY(item, 10.9, -3.7, 200, 40);
    EXPECT_EQ(item.R, (TSubtitleRect{10, -3, 200, 40}));
    // Out-of-range values clamp to the int32 limits, and NaN and 0.5 both become 0.
    ApplyXY(item, 1e20, -1e20, std::nan(""), 0.5);
    EXPECT_EQ(item.R, (TSubtitleRect{INT32_MAX, INT32_MIN, 0, 0}));
}

TEST_F(ItemProcsTest, ShiftTimes)
{
    Options.ShiftTime = 500;
    struct Case { void (*proc)(TSubtitleItem&); uint32_t initial, final, newInitial, newFinal; };
    const Case cases[] = {
        {ApplyShiftTimeMore, 1000, 2000, 1500, 2500},
        {ApplyShiftTimeLess, 1000, 2000, 500, 1500},
        // Past 0 the subtitle stops at 0 and keeps its duration.
        {ApplyShiftTimeLess, 300, 2000, 0, 1700},
        {ApplyShiftTimeLess, 0, 100, 0, 100},
    };
    for (const Case& c : cases) {
        TSubtitleItem item = Item(c.initial, c.final, "a");
        c.proc(item);
        EXPECT_EQ(item.InitialTime, c.newInitial);
        EXPECT_EQ(item.FinalTime, c.newFinal);
        EXPECT_EQ(item.Text, U("a"));
    }
}

TEST_F(ItemProcsTest, ChangeFPSKeepsTheFrameCount)
{
    // Times scale by FPS / NewFPS to keep the frame number: 1000 × 25 / 23.976 is about 1042.7,
    // rounded to 1043, and 2000 gives about 2085.4, rounded to 2085.
    Options.FPS = 25;
    Options.NewFPS = 23.976f;
    TSubtitleItem item = Item(1000, 2000, "a");
    ApplyChangeFPS(item);
    EXPECT_EQ(item.InitialTime, 1043u);
    EXPECT_EQ(item.FinalTime, 2085u);
    // A rate of 0 would turn every time into 0: the item stays as it is.
    for (auto [fps, newFps] : {std::pair{25.0f, 0.0f}, std::pair{0.0f, 25.0f}, std::pair{-1.0f, 25.0f}}) {
        // A negative source rate leaves the item alone too.
        Options.FPS = fps;
        Options.NewFPS = newFps;
        TSubtitleItem unchanged = Item(1000, 2000, "a");
        ApplyChangeFPS(unchanged);
        EXPECT_EQ(unchanged.InitialTime, 1000u);
        EXPECT_EQ(unchanged.FinalTime, 2000u);
    }
}

TEST(ItemProcs, ExtendLengthNeverEndsBeforeTheStart)
{
    struct Case { uint32_t initial, final, nextInitial, expectedFinal; };
    // The end moves to one millisecond before the next start, which can shorten as well as
    // lengthen (7000 becomes 4999). A next start of 1001 gives an end of 1000, equal to the start.
    const Case cases[] = {
        {1000, 2000, 5000, 4999},
        {1000, 7000, 5000, 4999},
        {1000, 2000, 1001, 1000},
        // The next subtitle starts at 0, or at or before this one: nothing changes.
        {1000, 2000, 1000, 2000},
        {1000, 2000, 500, 2000},
        {0, 2000, 0, 2000},
    };
    for (const Case& c : cases) {
        TSubtitleItem item = Item(c.initial, c.final, "a");
        TSubtitleItem next = Item(c.nextInitial, c.nextInitial + 1000, "b");
        const TSubtitleItem nextBefore = next;
        ApplyExtendLength(item, next);
        EXPECT_EQ(item.FinalTime, c.expectedFinal) << c.nextInitial;
        EXPECT_EQ(item.InitialTime, c.initial);
        // The next subtitle is only read, never changed.
        EXPECT_EQ(next, nextBefore);
    }
}

/*
 * Checks the subtitle statistics: tag stripping with RemoveKNTags, characters per second from
 * GetSubtitleCPS, the colour band for a speed, the per-line length text, and the GetCharCountInfo
 * label that combines them. Lengths are UTF-16 units, so an emoji counts as two.
 */
#include "core/textstats.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}

TEST(TextStats, RemoveKNTagsTakesTheShortestBraceRuns)
{
    struct Case { const char* text; const char* expected; };
    // A brace opens a tag that ends at the first closing brace, so "{a{b}c" loses "{a{b}"; a stray
    // closing brace or an unclosed opening brace stays as text.
    const Case cases[] = {
        {"{B}a{/B} {C:#FF0000}b{/C}", "a b"},
        {"a { b", "a { b"},
        {"{a{b}c", "c"},
        {"}{x}{", "}{"},
        {"{}", ""},
        {"{B}a\r\nb{/B}", "a\r\nb"},
        // A line feed ends a tag that has not closed; a later brace may still start one.
        {"{a\nb}c", "{a\nb}c"},
        {"{a\n{b}c", "{a\nc"},
        {"{I}Привет{/I}", "Привет"},
        {"{B}שלום{/B} {U}مرحبا{/U}", "שלום مرحبا"},
        {"{C:#00FF00}你好{/C}😀", "你好😀"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveKNTags(U(c.text)), U(c.expected)) << c.text;
}

TEST(TextStats, GetSubtitleCPS)
{
    struct Case { const char* text; uint32_t initial, final; double expected; };
    // Visible characters, without tags and line breaks but with the bar, are divided by the shown
    // seconds. "Hello" over 1000 ms gives 5, and "Hello\r\nWorld" gives 10 over 2 s, also 5. One
    // emoji is 2 units over 0.5 s, giving 4, and a hide time of 0 gives 0.
    const Case cases[] = {
        {"Hello", 0, 2000, 2.5}, // a subtitle starting at 0 ms has its real speed
        {"Hello", 1000, 0, 0},
        {"Hello", 1000, 2000, 5},
        {"{I}Hello{/I}", 1000, 2000, 5},
        {"Hello\r\nWorld", 1000, 3000, 5},
        {"a|b", 1000, 2000, 3},
        {"Привет", 1000, 2000, 6},
        {"😀", 1000, 1500, 4},
        {"", 1000, 2000, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetSubtitleCPS(U(c.text), c.initial, c.final), c.expected) << c.text;
}

TEST(TextStats, GetSubtitleCPSWithoutAPositiveDurationIsInTheFastestBand)
{
    // Equal times, or a hide time before the show time: a finite speed in the fastest band.
    for (auto [initial, final] : {std::pair{1000u, 1000u}, std::pair{2000u, 1000u}, std::pair{1u, 0xFFFFFFFFu}}) {
        const double cps = GetSubtitleCPS(QStringLiteral("Hi"), initial, final);
        // The third pair has a positive duration and only runs the call; the checks apply to the
        // two pairs without one.
        if (final > initial)
            continue;
        EXPECT_TRUE(std::isfinite(cps));
        EXPECT_EQ(GetSubtitleCPSAsColor(cps, 0xFF000000), 0xFF9999FFu) << initial << " " << final;
    }
    EXPECT_EQ(GetSubtitleCPS(QString(), 1000, 1000), 0);
}

TEST(TextStats, GetSubtitleCPSAsColorBands)
{
    const uint32_t d = 0xFF123456;
    struct Case { double cps; uint32_t expected; };
    // Below 5, below 10 and below 13 each get their own colour, 13 up to below 27 returns the
    // given default, and 35 or more gets the fastest colour; 27 and 31 show the two bands in
    // between.
    const Case cases[] = {
        {0, 0xFFFF9999}, {4.99, 0xFFFF9999}, {5, 0xFFFFCC99}, {9.99, 0xFFFFCC99}, {10, 0xFFFFFF99},
        {12.99, 0xFFFFFF99}, {13, d}, {26.9, d}, {27, 0xFF99FFFF}, {31, 0xFF99CCFF}, {34.99, 0xFF99CCFF},
        {35, 0xFF9999FF}, {1e9, 0xFF9999FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSubtitleCPSAsColor(c.cps, d), c.expected) << c.cps;
}

TEST(TextStats, GetLengthForEachLine)
{
    struct Case { const char* text; const char* expected; };
    // Each line's length without tags is joined with "/", then "=" and the length of the whole
    // text with tags but without line breaks: 3+5+4+5 gives 17. A single line shows just its
    // length.
    const Case cases[] = {
        {"{B}Hello{/B}\r\nWorld", "5/5=17"},
        {"", "0"},
        {"abc", "3"},
        {"ab\r\n", "2/0=2"},
        {"{I}abc{/I}", "3"},
        {"a\r\nb\r\nc", "1/1/1=3"},
        {"a|b", "3"},
        {"Привет\r\nשלום", "6/4=10"},
        {"😀\r\n你好", "2/2=4"},
        {"\r\n", "0/0=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLengthForEachLine(U(c.text)), U(c.expected)) << c.text;
}

TEST(TextStats, GetCharCountInfo)
{
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    struct Case { const char* text; uint32_t initial, final; const char* label; uint32_t color; bool show; };
    // The label gives the lengths, the line count and the speed with two decimals. A speed in the
    // default band keeps 0xFF000000 with ShowColor false. Equal times turn 4 units into 4000.00,
    // the speed over 1 ms.
    const Case cases[] = {
        {"Hello\r\nWorld", 1000, 3000, "5/5=10 chars (2 lines) @5.00", 0xFFFFCC99, true},
        {"{B}Hello{/B}\r\nWorld", 1000, 1500, "5/5=17 chars (2 lines) @20.00", 0xFF000000, false},
        {"Привет", 1000, 1300, "6 chars (1 lines) @20.00", 0xFF000000, false},
        {"שלום", 0, 1000, "4 chars (1 lines) @4.00", 0xFFFF9999, true}, // starting at 0 ms: its real speed
        {"你好😀", 1000, 1000, "4 chars (1 lines) @4000.00", 0xFF9999FF, true},
    };
    for (const Case& c : cases) {
        const TCharCountInfo info = GetCharCountInfo(U(c.text), c.initial, c.final);
        EXPECT_EQ(info.Text, U(c.label)) << c.text;
        EXPECT_TRUE(info.ChangeColor);
        EXPECT_EQ(info.Color, c.color) << c.text;
        EXPECT_EQ(info.ShowColor, c.show) << c.text;
    }
    // An empty text gives no label and asks for no colour change.
    const TCharCountInfo empty = GetCharCountInfo(QString(), 1000, 3000);
    EXPECT_TRUE(empty.Text.isEmpty());
    EXPECT_FALSE(empty.ChangeColor);
    // The speed is written with the locale's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(GetCharCountInfo(U("Hello"), 1000, 3000).Text, U("5 chars (1 lines) @2,50"));
    QLocale::setDefault(saved);
}

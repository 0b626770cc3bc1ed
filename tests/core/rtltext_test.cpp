/*
 * Tests the right-to-left text helpers. ReverseText turns each line's characters around, and the
 * order of lines too unless told to keep it. FixSubString moves punctuation at a line's ends to
 * the opposite end. FixRTLPunctuation does the same for every line split by a given break. The
 * cases cover empty text, two-character breaks, several scripts, emoji sequences and combining
 * marks.
 */
#include "core/rtltext.h"

#include <gtest/gtest.h>

namespace {
// Converts from UTF-8 so that the Hebrew, Arabic, emoji and escaped-byte literals compare as
// proper QStrings.
QString U(const char* s) { return QString::fromUtf8(s); }
}

TEST(RtlText, ReverseText)
{
    // With keepLineOrder true only the characters within each line are reversed; with false the
    // lines swap too, so "abc|de" gives "ed|cba".
    struct Case { const char* text; const char* lineBreak; bool keepLineOrder; const char* expected; };
    const Case cases[] = {
        {"abc|de", "|", true, "cba|ed"},
        {"abc|de", "|", false, "ed|cba"},
        {"ab\r\ncd", "\r\n", false, "dc\r\nba"},
        {"ab\r\ncd", "\r\n", true, "ba\r\ndc"},
        {"", "|", true, ""},
        {"", "|", false, ""},
        {"|", "|", true, "|"},
        {"שלום|עולם", "|", true, "םולש|םלוע"},
        {"مرحبا", "|", true, "ابحرم"},
        {"Привет", "|", false, "тевирП"},
        {"你好|世界", "|", false, "界世|好你"},
        // Surrogate pairs and emoji sequences stay whole and in their own order.
        {"a😀b", "|", true, "b😀a"},
        {"👍🏽x|🇫🇷y", "|", true, "x👍🏽|y🇫🇷"},
        {"👨‍👩‍👧 ok", "|", false, "ko 👨‍👩‍👧"},
        // Combining marks stay after their base: Hebrew points, a combining acute.
        {"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", "|", true, "\u05DD\u05D5\u05B9\u05DC\u05E9\u05B8\u05C1"},
        {"e\xCC\x81tude", "|", true, "edute\xCC\x81"},
    };
    // Streaming the input text makes a failure name the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(ReverseText(U(c.text), U(c.lineBreak), c.keepLineOrder), U(c.expected)) << c.text;
}

TEST(RtlText, ReverseTextTwiceGivesTheTextBack)
{
    // Reversal must be its own inverse with either setting, across "\r\n" breaks, grapheme
    // clusters and combining marks.
    for (const char* text : {"שלום, עולם!|- כן?", "👍🏽🇫🇷\xCC\x81x", "a\r\nb\r\nc"})
        for (bool keep : {true, false})
            EXPECT_EQ(ReverseText(ReverseText(U(text), U("\r\n"), keep), U("\r\n"), keep), U(text)) << text;
}

TEST(RtlText, FixSubString)
{
    struct Case { const char* line; const char* expected; };
    // Punctuation inside a line, as in "a, b", stays put, and a line of nothing but dots is left
    // as it is.
    const Case cases[] = {
        {"- Hello?!", "!?Hello -"},
        {"Hello- ", "- Hello"},
        {"Hello.", ".Hello"},
        {"(Hi)", ")Hi("},
        {"...", "..."},
        {"- Yes", "Yes -"},
        {"a, b", "a, b"},
        {"", ""},
        {"שלום.", ".שלום"},
        {"- מה?", "?מה -"},
        {"،مرحبا!", "!،مرحبا"},
        {"😀!", "!😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixSubString(U(c.line)), U(c.expected)) << c.line;
}

TEST(RtlText, FixRTLPunctuation)
{
    EXPECT_EQ(FixRTLPunctuation(U("- Hi.|- Bye!"), U("|")), U(".Hi -|!Bye -"));
    EXPECT_EQ(FixRTLPunctuation(U("- שלום.|- להתראות!"), U("|")), U(".שלום -|!להתראות -"));
    // A two-character break still splits the text, so each line is fixed on its own.
    EXPECT_EQ(FixRTLPunctuation(U("Hi.\r\nBye?"), U("\r\n")), U(".Hi\r\n?Bye"));
    // A trailing break leaves an empty last line, which comes back empty.
    EXPECT_EQ(FixRTLPunctuation(U("a.|"), U("|")), U(".a|"));
    EXPECT_EQ(FixRTLPunctuation(U(""), U("|")), U(""));
}

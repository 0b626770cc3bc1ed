/*
 * Table-driven tests for the hearing-impaired text helpers. One helper decides whether a text
 * holds a bracketed or tagged annotation, others strip such annotations from one line or from a
 * whole text split at a given line break, and a last pair finds and collapses runs of listed
 * characters. Each table mixes Latin, Cyrillic, Hebrew, CJK and emoji text, and a failure prints
 * its input.
 */
#include "core/hearingimpaired.h"

#include <gtest/gtest.h>

namespace {
// Builds a QString from the UTF-8 literals in the tables.
QString U(const char* s) { return QString::fromUtf8(s); }
}

TEST(HearingImpaired, IsHearingImpairedLooksAtFirstOccurrencesOnly)
{
    struct Case { const char* text; bool expected; };
    // A text counts only when its first opening bracket comes before its first closing one, so ")a
    // (b)" and "]a[" fail; an unclosed "(", an empty text and full-width brackets do not count.
    const Case cases[] = {
        {"(LAUGHS) Hi", true},
        {"Hi :)", false},
        {"<i>Hi</i>", true},
        {")a (b)", false},
        {"[John]: Hi", true},
        {"]a[", false},
        {"(", false},
        {"", false},
        {"(СМЕЕТСЯ) Привет", true},
        {"[מוזיקה]", true},
        {"（笑）", false},
        {"😀 (😀)", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHearingImpaired(U(c.text)), c.expected) << c.text;
}

TEST(HearingImpaired, RHearingImpaired)
{
    struct Case { const char* line; const char* expected; };
    // Each "(" pairs with the first ")" after it without tracking nesting, so "((a)b)" leaves
    // "b)". A colon right after a removed pair goes as well. A line whose first ")" comes before
    // its first "(", or one with only tags, comes back unchanged.
    const Case cases[] = {
        {"[John]: Hello (laughs)", " Hello "},
        {"(a)(b)c", "c"},
        {"((a)b)", "b)"},
        {"(a):(b): c [d] (e", " c  (e"},
        {"<i>x</i>", "<i>x</i>"},
        {")a(b)", ")a(b)"},
        // Bounds: a closing bracket at the very end, with or without a colon.
        {"Hi (sighs)", "Hi "},
        {"(x):", ""},
        {"(x)", ""},
        {"[ДВЕРЬ ХЛОПАЕТ] Кто там?", " Кто там?"},
        {"(צוחק): שלום", " שלום"},
        {"[音楽]你好", "你好"},
        {"(😀) 😀", " 😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RHearingImpaired(U(c.line)), U(c.expected)) << c.line;
}

TEST(HearingImpaired, FixHearingImpaired)
{
    struct Case { const char* text; const char* lineBreak; const char* expected; };
    // A leading dash stays only where more than one line remains; a single remaining line loses
    // it. Spaces left behind by a removed annotation are squeezed or trimmed.
    const Case cases[] = {
        {"- (LAUGHS)|- Hello.", "|", "-|- Hello."},
        {"- Hello (SIGHS)", "|", "Hello"},
        {"(MUSIC)", "|", ""},
        {"", "|", ""},
        // A pair that spans two lines is removed by the pass over the whole text.
        {"Hi (long|sound) there", "|", "Hi there"},
        {"[MAN]: Come here.|- Why?", "|", "Come here.|- Why?"},
        {"- [SHOUTS]\r\n- Stop!", "\r\n", "-\r\n- Stop!"},
        {"- (ВЗДЫХАЕТ) Да.", "|", "Да."},
        {"- (מצחקק) כן|- לא", "|", "- כן|- לא"},
        {"(😀) 😀", "|", "😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixHearingImpaired(U(c.text), U(c.lineBreak)), U(c.expected)) << c.text;
}

TEST(HearingImpaired, HasRepeatedChar)
{
    struct Case { const char* text; const char* chars; bool expected; };
    // Only identical neighbours count, so "!?" does not, and emoji compare as whole characters. A
    // doubled "/" right after ":" is ignored but a third slash is not, and an empty character set
    // never matches.
    const Case cases[] = {
        {"Hi!!", "!?", true},
        {"see ab://cd", "/", false},
        {"a//b", "/", true},
        // Bounds: a doubled slash at the very start has no character before it.
        {"//x", "/", true},
        {"x//", "/", true},
        {"a:///b", "/", true},
        {"", "!", false},
        {"!", "!", false},
        {"Hi!?", "!?", false},
        {"Что??", "?", true},
        {"מה!!", "!", true},
        {"好好", "好", true},
        {"😀😀", "😀", true},
        {"😀😃", "😀😃", false},
        {"aa", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRepeatedChar(U(c.text), U(c.chars)), c.expected) << c.text << " / " << c.chars;
}

TEST(HearingImpaired, FixRepeatedChar)
{
    struct Case { const char* text; const char* chars; const char* expected; };
    const Case cases[] = {
        {"Hi!!!", "!", "Hi!"},
        {"ab://cd//", "/", "ab://cd/"},
        {"aa", "b", "aa"},
        {"//x", "/", "/x"},
        {"a:////b", "/", "a://b"},
        {"Да!!! Нет???", "!?", "Да! Нет?"},
        {"😀😀😀 ok", "😀", "😀 ok"},
        {"好好好", "好", "好"},
        {"", "!", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixRepeatedChar(U(c.text), U(c.chars)), U(c.expected)) << c.text;
}

TEST(HearingImpaired, FixRepeatedCharKeepsLoneSurrogates)
{
    // A high surrogate before the run and a low surrogate after it must each stay as single code
    // units; only the "!!" between them collapses.
    const QString text = QString(QChar(0xD83D)) + QStringLiteral("!!") + QChar(0xDE00);
    EXPECT_EQ(FixRepeatedChar(text, QStringLiteral("!")), QString(QChar(0xD83D)) + u'!' + QChar(0xDE00));
}

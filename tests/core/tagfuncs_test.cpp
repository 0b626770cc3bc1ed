/*
 * Table-driven checks of the text clean-up helpers FixTags, RemoveUnnecessaryDots,
 * RemoveUnnecessarySpaces, HasProhibitedChars and ViewerText, run on Hebrew, Cyrillic, CJK and
 * emoji text as well so that surrogate pairs must pass through untouched.
 */
#include "core/tagfuncs.h"

#include <gtest/gtest.h>

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}

TEST(TagFuncs, FixTagsRepairsOnlyTheListedSpacedForms)
{
    struct Case { const char* text; const char* open; const char* close; const char* expected; };
    // Spaces inside B, I, U and S tags are removed in the opening and closing forms shown, and an
    // empty tag pair is dropped with the blank between its halves. "</ i>" stays as written.
    const Case cases[] = {
        {"{ b }Hi{ /b }", "{", "}", "{b}Hi{/b}"},
        {"<i >x</ i>", "<", ">", "<i>x</ i>"},
        {"a {I} {/I} b", "{", "}", "a  b"},
        {"{U}{/U}", "{", "}", ""},
        {"{ B}x{B }y{ / B }z{ /B}w{/B }v{ /B }", "{", "}", "{B}x{B}y{/B}z{/B}w{/B}v{/B}"},
        // Each letter case is its own pass; other letters are not tags.
        {"{ B }a{ / B } { b }c{ / b }", "{", "}", "{B}a{/B} {b}c{/b}"},
        {"{ X }", "{", "}", "{ X }"},
        {"< s >Привет</s >", "<", ">", "<s>Привет</s>"},
        {"{I}שלום{/I} {S} {/S}😀", "{", "}", "{I}שלום{/I} 😀"},
        {"", "{", "}", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixTags(U(c.text), U(c.open), U(c.close)), U(c.expected)) << c.text;
}

TEST(TagFuncs, RemoveUnnecessaryDotsKeepsThree)
{
    struct Case { const char* text; const char* expected; };
    // Runs of four or more dots shrink to exactly three, while two dots are left alone.
    const Case cases[] = {
        {"Wait....... now..", "Wait... now.."},
        {"....", "..."},
        {"...", "..."},
        {"a....b.....c", "a...b...c"},
        {"Да.....", "Да..."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveUnnecessaryDots(U(c.text)), U(c.expected)) << c.text;
}

TEST(TagFuncs, RemoveUnnecessarySpaces)
{
    struct Case { const char* text; const char* lineBreak; const char* expected; };
    // Blanks collapse to one and are trimmed at both ends and around each line break; only one
    // line break goes from the very start and one from the very end. A tab inside the text is
    // kept, and an empty line-break string only collapses blanks.
    const Case cases[] = {
        {"  Hello   world |  again  ", "|", "Hello world|again"},
        {"|Hi|", "|", "Hi"},
        {"||Hi", "|", "|Hi"},
        {"||a||", "|", "|a|"},
        {"a \r\n b", "\r\n", "a\r\nb"},
        {"\r\na\r\n", "\r\n", "a"},
        {"a\t b", "|", "a\t b"},
        {"\t a \x01", "|", "a"},
        {"a | | b", "|", "a||b"},
        {" שלום  |  עולם ", "|", "שלום|עולם"},
        {"你好  世界", "|", "你好 世界"},
        {"😀  |  😀", "|", "😀|😀"},
        {"   ", "|", ""},
        {"a  b", "", "a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveUnnecessarySpaces(U(c.text), U(c.lineBreak)), U(c.expected)) << c.text;
}

TEST(TagFuncs, HasProhibitedChars)
{
    struct Case { const char* text; const char* list; bool expected; };
    // The list is split at commas and matched case-insensitively; empty items match nothing, and
    // an item keeps its leading space, so " b" matches "a b" but not "ab".
    const Case cases[] = {
        {"Hello World", "x,WOR", true},
        {"Hello", "", false},
        {"", "a", false},
        {"a,b", ",", false},
        {"see www.x", "@,http,www", true},
        {"a b", "x, b", true},
        {"ab", "x, b", false},
        // Only ASCII letters fold: Cyrillic case differs and does not match.
        {"ПРИВЕТ", "привет", false},
        {"привет", "привет", true},
        {"😀", "x,😀", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasProhibitedChars(U(c.text), U(c.list)), c.expected) << c.text << " / " << c.list;
}

// Other formats' markup goes, the system's own tags and plain angle brackets and braces stay.
TEST(TagFuncs, ViewerTextDropsOnlyForeignMarkup)
{
    // Voice, class and timestamp tags, a brace block starting with a backslash, <i>, and ruby
    // markup with its reading are removed, while {I} tags and braces holding plain words stay.
    const std::pair<const char*, const char*> cases[] = {
        {"<v Anna>- Fine.</v>", "- Fine."},
        {"<c.yellow>La</c> <00:00:06.500>la", "La la"},
        {"{\\an8\\fad(200,200)}CLOSED", "CLOSED"},
        {"{I}Out.{/I} <i>now</i>", "{I}Out.{/I} now"},
        {"a < b and c > d", "a < b and c > d"},
        {"{old line} I'm out.", "{old line} I'm out."},
        {"<ruby>\u65E5<rt>\u306B</rt></ruby>", "\u65E5"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ViewerText(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
}

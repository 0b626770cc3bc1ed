#include "core/linebreak.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}

TEST(LineBreak, UnbreakSubtitles)
{
    struct Case { const char* text; const char* lineBreak; const char* expected; };
    const Case cases[] = {
        {"Hello|world", "|", "Hello world"},
        {"a | b", "|", "a b"},
        {"a\r\nb", "\r\n", "a b"},
        {"Привет|мир", "|", "Привет мир"},
        {"|", "|", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnbreakSubtitles(U(c.text), U(c.lineBreak)), U(c.expected)) << c.text;
}

TEST(LineBreak, SmartLineAdjust)
{
    struct Case { const char* text; int maximum; const char* expected; };
    const Case cases[] = {
        {"aaaa bbbb cccc", 10, "aaaa|bbbb cccc"},
        {"short", 43, "short"},
        {"", 10, ""},
        // No space at all: the text as passed in, not cleaned.
        {"abcdefghijkl  ", 10, "abcdefghijkl  "},
        // No space before the search point, but one after it lets both lines fit.
        {"abcde fghij", 10, "abcde|fghij"},
        // Break between words of other scripts; more lines where two cannot keep within the limit.
        {"Это очень длинная строка", 12, "Это очень|длинная|строка"},
        {"זה משפט ארוך מאוד", 10, "זה משפט|ארוך מאוד"},
        {"😀😀😀 😀😀😀 😀😀😀", 10, "😀😀😀|😀😀😀|😀😀😀"},
        {"aaaa bbbb cccc dddd eeee", 10, "aaaa bbbb|cccc dddd|eeee"},
        // A word longer than the limit stands alone; the rest still fits.
        {"Supercalifragilistic is long", 10, "Supercalifragilistic|is long"},
        // A maximum below 1 leaves the text as it is.
        {"aaaa bbbb cccc", 0, "aaaa bbbb cccc"},
        {"- a - b", -5, "- a - b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmartLineAdjust(U(c.text), c.maximum, QStringLiteral("|")), U(c.expected))
            << c.text << " " << c.maximum;
}

// A "-" starts a line only as a speaker's dash: at the start, or after a sentence end and a space.
TEST(LineBreak, SmartLineAdjustDashes)
{
    struct Case { const char* text; int maximum; const char* expected; };
    const Case cases[] = {
        {"- Hi. - Hello.", 43, "- Hi.|- Hello."},
        {"Hi. - Hello.", 43, "Hi.|- Hello."},
        {"- Really? - Yes! - No... - Fine.", 43, "- Really?|- Yes!|- No...|- Fine."},
        {"- Where?\" - Here.", 43, "- Where?\"|- Here."},
        {"{I}- Where?{/I} {I}- Here.{/I}", 43, "{I}- Where?{/I}|{I}- Here.{/I}"},
        {"- Hi.  -   Hello.  ", 43, "- Hi.|- Hello."},
        // Hyphens inside words and dashes inside a sentence stay where they are.
        {"well-known", 43, "well-known"},
        {"It's a well-known fact", 43, "It's a well-known fact"},
        {"Hi - there", 43, "Hi - there"},
        {"- Just one speaker.", 43, "- Just one speaker."},
        // A long line with a hyphenated word breaks at a space, within the limit.
        {"This sentence is much longer than forty-three characters in all", 43,
         "This sentence is much longer than|forty-three characters in all"},
        {"A self-contained, well-thought-out and half-finished plan for the x-ray room", 43,
         "A self-contained, well-thought-out and|half-finished plan for the x-ray room"},
        // A spaced dash of the sentence never starts a line: it stays at the end of the line before.
        {"We could go to the beach or to the movies - whatever you like best.", 43,
         "We could go to the beach or to the|movies - whatever you like best."},
        {"We went to the beach \u2013 it rained", 22, "We went to the|beach \u2013 it rained"},
        {"aaaa bbbb - cccc dddd - eeee ffff", 10, "aaaa|bbbb -|cccc|dddd -|eeee ffff"},
        // A speaker's line too long for the limit is broken as well.
        {"- Are you coming to the party tomorrow night at the old house? - Sure.", 43,
         "- Are you coming to the party tomorrow|night at the old house?|- Sure."},
    };
    for (const Case& c : cases) {
        const QString got = SmartLineAdjust(U(c.text), c.maximum, QStringLiteral("|"));
        EXPECT_EQ(got, U(c.expected)) << c.text;
        // Within the limit wherever a space allows.
        for (const QString& line : got.split(u'|'))
            EXPECT_TRUE(line.size() <= c.maximum || !line.contains(u' ')) << c.text;
    }
}

TEST(LineBreak, SmartLineAdjustWithCrLf)
{
    EXPECT_EQ(SmartLineAdjust(QStringLiteral("aaaa bbbb cccc"), 10, QStringLiteral("\r\n")),
              QStringLiteral("aaaa\r\nbbbb cccc"));
    EXPECT_EQ(SmartLineAdjust(QStringLiteral("- Hi. - Ho."), 43, QStringLiteral("\r\n")),
              QStringLiteral("- Hi.\r\n- Ho."));
}

TEST(LineBreak, AutoBreakSubtitleUnbreaksFirst)
{
    EXPECT_EQ(AutoBreakSubtitle(QStringLiteral("aaaa|bbbb cccc"), 10, QStringLiteral("|"), true),
              QStringLiteral("aaaa|bbbb cccc"));
    EXPECT_EQ(AutoBreakSubtitle(QStringLiteral("aaaa bbbb|cccc"), 10, QStringLiteral("|"), true),
              QStringLiteral("aaaa|bbbb cccc"));
    // Without unbreaking, a text within the limit stays as it is.
    EXPECT_EQ(AutoBreakSubtitle(QStringLiteral("ab|cd"), 10, QStringLiteral("|"), false), QStringLiteral("ab|cd"));
}

TEST(LineBreak, SetMaximumLineLength)
{
    struct Case { const char* text; int maximum; const char* expected; };
    const Case cases[] = {
        {"aaaa bbbb cccc", 10, "aaaa|bbbb cccc"},
        {"aaaaaaaaaaaa", 10, "aaaaaaaaaaaa"},
        {"short", 10, "short"},
        {"", 10, ""},
        // Two parts: the first break stays before the middle, the next pass searches further on.
        {"aa bb cc dd ee ff gg hh", 10, "aa bb cc|dd ee ff gg|hh"},
        {"aaaa bbbb cccc", 0, "aaaa bbbb cccc"},
    };
    for (const Case& c : cases) {
        const QString result = SetMaximumLineLength(U(c.text), c.maximum);
        EXPECT_EQ(result, U(c.expected)) << c.text << " " << c.maximum;
        EXPECT_EQ(result.size(), U(c.text).size());
    }
}

TEST(LineBreak, SetMaximumLineLengthOnLongTextsOnlyTurnsSpacesIntoBars)
{
    const QString texts[] = {
        U("a b c d e f g h i j k l m n o p q r s t u v w x y z"),
        U("Это очень длинная строка для проверки разбиения на много частей"),
        U("😀 😀 😀 😀 😀 😀 😀 😀 😀 😀 😀 😀"),
        U("nospacesatallinthisverylongtextthatgoesonandon"),
        // Many passes over a long text (a whole file pasted into one row) still read it only a few times.
        QStringLiteral("ab ").repeated(1000) + QString(200000, u'b'),
    };
    for (const QString& text : texts) {
        for (int maximum : {1, 2, 3, 7}) {
            const QString result = SetMaximumLineLength(text, maximum);
            ASSERT_EQ(result.size(), text.size());
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (result.at(i) != text.at(i)) {
                    EXPECT_TRUE(text.at(i) == u' ' && result.at(i) == u'|') << text.toStdString();
                }
            }
            // The first break is the last space before the middle.
            const qsizetype middleSpace = text.lastIndexOf(u' ', text.size() / 2 - 2);
            if (middleSpace >= 0) {
                EXPECT_EQ(result.at(middleSpace), u'|') << text.toStdString() << " " << maximum;
            }
        }
    }
}

TEST(LineBreak, FastDivideLines)
{
    struct Case { const char* text; uint32_t initial, final; bool dots; const char* expected; };
    const Case cases[] = {
        {"One|Two", 1000, 2000, false, "1000||1500||One||1501||2000||Two||"},
        {"One|Two", 1000, 2000, true, "1000||1500||One...||1501||2000||...Two||"},
        {"Single", 1000, 2000, true, "1000||2000||Single...||"},
        {"One.|Two", 1000, 2000, true, "1000||1500||One.||1501||2000||Two||"},
        {"One|- Two", 1000, 2000, true, "1000||1500||One...||1501||2000||- Two||"},
        {"a|b|c", 0, 1000, true, "0||333||a...||334||666||...b||667||999||c||"},
        {"", 1000, 2000, true, ""},
        {"Один|Два", 0, 10, false, "0||5||Один||6||10||Два||"},
        // A hide time before the show time has nothing to share out: no time wraps.
        {"a|b", 2000, 1000, false, "2000||2000||a||2001||2000||b||"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastDivideLines(U(c.text), c.initial, c.final, c.dots, 43, QStringLiteral("|")), U(c.expected))
            << c.text;
}

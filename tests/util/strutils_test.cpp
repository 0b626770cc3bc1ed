/*
 * Pins the string helpers case by case. It covers replacing, counting and padding, reading
 * booleans and integers, and splitting words by delimiters. It also covers Unicode case changes,
 * regular-expression replace and split, HTML escaping and length-limited display. Most tests run a
 * table of inputs and expected outputs and tag each failure with the input text. Many rows sit at
 * an edge, such as an empty text, a lone surrogate or an overflowing number, so each row marks a
 * rule the helpers must keep.
 */
#include "util/strutils.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StrUtils, ReplaceString)
{
    // all chooses every occurrence over only the first, and ignoreCase decides whether "Cat" and
    // "CAT" match "cat".
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        bool all, ignoreCase;
        const char* expected;
    } cases[] = {
        {"a|b|c", "|", "\r\n", true, true, "a\r\nb\r\nc"},
        {"a|b|c", "|", "-", false, false, "a-b|c"},
        {"Cat cat CAT", "cat", "dog", true, true, "dog dog dog"},
        {"Cat cat CAT", "cat", "dog", true, false, "Cat dog CAT"},
        {"Cat cat CAT", "cat", "dog", false, true, "dog cat CAT"},
        {"abc", "", "x", true, true, "abc"}, // an empty search text changes nothing
        {"abc", "", "x", false, false, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceString(c.text, c.oldText, c.newText, c.all, c.ignoreCase), QString(c.expected)) << c.text;
    // Matching ignores case here, so "b" finds "B".
    EXPECT_EQ(ReplaceEnters("a|B|c", "b", "x"), "a|x|c");
    // Each '|' becomes "\r\n", including leading, doubled and trailing ones, and empty text stays
    // empty.
    for (const auto& [text, expected] : {std::pair{"", ""}, {"abc", "abc"}, {"|a||b|", "\r\na\r\n\r\nb\r\n"}})
        EXPECT_EQ(WithCrLf(QString::fromUtf8(text), u'|'), QString::fromUtf8(expected)) << text;
    // Past the 1,024 breaks a replace takes at a time.
    EXPECT_EQ(WithCrLf(QString(3000, u'|'), u'|'), QString(QStringLiteral("\r\n")).repeated(3000));
}

TEST(StrUtils, CountPadAndLines)
{
    // Matches overlap: "aa" in "aaaa" is found at 0, 1 and 2, which gives 3.
    EXPECT_EQ(StringCount("aa", "aaa"), 2);
    EXPECT_EQ(StringCount("aa", "aaaa"), 3);
    EXPECT_EQ(StringCount("h", "hh:mm:ss"), 2);
    // An empty search text counts 0.
    EXPECT_EQ(StringCount("", "abc"), 0);
    // Padding never shortens: a text longer than the width comes back whole.
    EXPECT_EQ(PadLeft("12345", '0', 3), "12345");
    EXPECT_EQ(PadRight("5", '0', 3), "500");
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    // An empty text still counts as one line, and n separators give n+1 lines.
    EXPECT_EQ(LineCount("", "|"), 1);
    EXPECT_EQ(LineCount("a|b|c", "|"), 3);
}

TEST(StrUtils, ReadingValues)
{
    struct BoolCase {
        const char* text;
        bool def, expected;
    } bools[] = {{"", true, true},   {"", false, false}, {"0", true, false},  {"FALSE", true, false},
                 {"off", false, true}, {"1", false, true}, {"x", false, true}, {"yes", false, true}, {"no", false, true}};
    // Only empty text falls back to the default. "0" and "FALSE" give false, and every other text,
    // "off" and "no" included, gives true.
    for (const BoolCase& c : bools)
        EXPECT_EQ(StringToBoolean(c.text, c.def), c.expected) << c.text;

    struct IntCase {
        const char* text;
        int32_t expected;
    } ints[] = {{"", 7},   {"42", 42},   {"  -5", -5},    {"$1F", 31},  {"0x10", 16},       {"x10", 16},
                {"4.2", 7}, {"42 ", 7},  {"-", 7},        {"abc", 7},   {"2147483647", 2147483647},
                {"2147483648", 7}, {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1}, {"$100000000", 7}};
    // Leading spaces are accepted, but trailing ones and fractions are not, and "$", "0x" and "x"
    // mark hex. Decimal 2147483648 overflows to the default 7. 32-bit hex wraps, so "$FFFFFFFF"
    // reads as -1, while nine hex digits fall back to the default.
    for (const IntCase& c : ints)
        EXPECT_EQ(StringToInt(c.text, 7), c.expected) << c.text;
}

TEST(StrUtils, DelimitersAndWords)
{
    // The listed punctuation and the two inverted marks count as delimiters.
    const QString delimiters = QStringLiteral("!\"(),-./:;<>?\\_|\u00A1\u00BF");
    for (const QChar c : delimiters)
        EXPECT_TRUE(IsDelimeter(c)) << int(c.unicode());
    // Every code unit up to 32, control characters and space, is a delimiter.
    for (char16_t u = 0; u <= 32; ++u)
        EXPECT_TRUE(IsDelimeter(QChar(u)));
    // The apostrophe, brackets, digits, letters and the em dash are not delimiters, so "don't"
    // stays one word.
    for (const QChar c : QStringLiteral("'=[]{}09aZ\u00E9\u2014"))
        EXPECT_FALSE(IsDelimeter(c)) << int(c.unicode());

    // Runs of delimiters at either end or between words add no empty words.
    EXPECT_EQ(WordCount("  hello,world  "), 2);
    EXPECT_EQ(WordCount(""), 0);
    EXPECT_EQ(WordCount("don't"), 1);
}

TEST(StrUtils, PopulateWordDictionaryKeepsLastWordAndDropsEmptyOnes)
{
    struct Case {
        const char* text;
        // Keys are 1-based start positions. In "Hi, there. Bye", "there" starts at index 4, so its
        // key is 5, and "Bye" starts at 11, so its key is 12.
        QMap<int, QString> expected;
    } cases[] = {
        {"ab  cd", {{1, "ab"}, {5, "cd"}}},
        {"hello", {{1, "hello"}}},
        {"", {}},
        {"  ", {}},
        {"Hi, there. Bye", {{1, "Hi"}, {5, "there"}, {12, "Bye"}}},
    };
    for (const Case& c : cases) {
        // The map starts with a stale entry to show the call clears it first.
        QMap<int, QString> words{{99, "stale"}};
        PopulateWordDictionary(c.text, words);
        EXPECT_EQ(words, c.expected) << c.text;
    }
}

TEST(StrUtils, CaseConversionsFollowUnicode)
{
    struct Case {
        // Each row names the helper to run, so one loop covers all five conversions.
        QString (*fn)(const QString&);
        QString text, expected;
    } cases[] = {
        {InvertCase, "Hello World", "hELLO wORLD"},
        {InvertCase, QStringLiteral("abC1\u00E9"), QStringLiteral("ABc1\u00C9")},
        {InvertCase, "", ""},
        {SentenceCase, "hELLO wORLD", "Hello world"},
        {SentenceCase, QStringLiteral("\u00E9LAN"), QStringLiteral("\u00C9lan")},
        {SentenceCase, "", ""},
        {TitleCase, "hello WORLD-foo bar's", "Hello World-Foo Bar's"},
        {TitleCase, "o'neil", "O'neil"},
        {TitleCase, QStringLiteral("\u00E9COLE \u0161kola"), QStringLiteral("\u00C9cole \u0160kola")},
        {LowerCase, QStringLiteral("\u0391\u0392\u0393 ABC"), QStringLiteral("\u03B1\u03B2\u03B3 abc")},
        {UpperCase, QStringLiteral("\u00FCber \U0001D41A"), QStringLiteral("\u00DCBER \U0001D41A")},
        // A letter outside the basic plane keeps its surrogate pair intact.
        {UpperCase, QStringLiteral("\U00010428"), QStringLiteral("\U00010400")},
    };
    // TitleCase raises the letter after a hyphen but not the one after an apostrophe, as "O'neil"
    // and "Bar's" show.
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.text), c.expected) << c.text.toStdString();

    // A text with no lower-case letter, such as digits or an empty text, counts as upper case.
    EXPECT_TRUE(IsUpperCase("123"));
    EXPECT_TRUE(IsUpperCase(""));
    EXPECT_TRUE(IsUpperCase(QStringLiteral("\u00C9T\u00C9")));
    EXPECT_FALSE(IsUpperCase(QStringLiteral("\u00E9t\u00E9")));
}

TEST(StrUtils, PreserveCase)
{
    struct Case {
        QString model, replacement, expected;
    } cases[] = {
        {"Cat", "dog", "Dog"},   {"CAT", "dog", "DOG"},   {"cat", "DOG", "dog"},
        {"CATS", "dog", "DOG"},  {"Cats", "dog", "dog"},  {"a b", "xyz", "xYz"},
        {QStringLiteral("\u00C9T\u00C9S"), QStringLiteral("\u00E9t\u00E9"), QStringLiteral("\u00C9T\u00C9")},
    };
    // All-capital models give capitals whatever their length. The mixed-case and differing-length
    // rows pin the exact results the helper gives.
    for (const Case& c : cases)
        EXPECT_EQ(PreserveCase(c.model, c.replacement), c.expected) << c.model.toStdString();
}

TEST(StrUtils, ReplaceWordStringScansEveryOccurrence)
{
    struct Case {
        QString text, word, newWord;
        bool all;
        QString expected;
    } cases[] = {
        {"teh cat", "teh", "the", false, "the cat"},
        {"teh teh teh", "teh", "the", true, "the the the"},
        {"teh teh teh", "teh", "the", false, "the teh teh"},
        {"tehx teh", "teh", "the", true, "tehx the"},  // a part-word occurrence is skipped, not a stop
        {"tehx teh teh", "teh", "the", false, "tehx the teh"},
        {"a-teh.", "teh", "the", false, "a-the."},
        {QStringLiteral("caf\u00E9teh"), "teh", "the", false, QStringLiteral("caf\u00E9the")},
        {"teh", "teh", "the", false, "the"},
        {"tehteh", "teh", "the", true, "tehteh"},
        {"abc", "", "x", true, "abc"},
        {"a a a", "a", "aa", true, "aa aa aa"}, // a new word holding the word is not replaced again
    };
    // Part-word hits such as "tehx" and "tehteh" are skipped and scanning goes on. The new word is
    // not scanned again, so "a" becoming "aa" happens once per occurrence. The "café" row pins
    // that the é before "teh" does not block the replacement.
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceWordString(c.text, c.word, c.newWord, c.all), c.expected) << c.text.toStdString();
}

TEST(StrUtils, ReplaceRegExpr)
{
    struct Case {
        // In replacements, $n and ${n} insert a group. "$$", "$name", a lone "$" and an unclosed
        // "${" stay literal, and a backslash is copied as is.
        QString pattern, text, replacement, expected;
    } cases[] = {
        {"\\{C:(.*?|var)\\}", "{C:#FF0000}red", "<font color=$1>", "<font color=#FF0000>red"},
        {"\\{.*?\\}", "{B}bold{/B} text", "", "bold text"},
        {"\\|", "a|b|c", "\\~", "a\\~b\\~c"},
        {"\\\\~", "a\\~b", "|", "a|b"},
        {"x*", "abc", "-", "abc"},               // never matches the empty string
        {"(a)(b)?", "ac", "[$2$1]", "[a]c"},     // an unset group gives ""
        {"(\\w+) (\\w+)", "one two", "$2 ${1}$$", "two one$$"},
        {"USD", "5 USD", "US$", "5 US$"},              // only "$" with a group number refers to a group
        {"(x)", "x", "$name ${x} $ ${1", "$name ${x} $ ${1"},
        {"(x)", "x", "[$9]", "[]"},                    // a group the pattern lacks is empty
        {"(a)(b)?", "ab a", "<$2>", "<b> <>"},          // a group unset in a later match is empty there
        {"rn", "corn", "m", "com"},
        {QStringLiteral("\u00E9"), QStringLiteral("caf\u00E9 \U0001F600"), "e", QStringLiteral("cafe \U0001F600")},
        {"b", "", "x", ""},
        {"c", QString("a") + QChar(0xDC00) + "c", "d", QString("a") + QChar(0xDC00) + "d"},
        {"z", QString("a") + QChar(0xDC00) + "c", "d", QString("a") + QChar(0xDC00) + "c"}, // no match: unchanged
    };
    // The lone-surrogate rows show that a damaged text is still searched and returned with the
    // surrogate in place. ok must come back true for every valid pattern, even when nothing
    // matched.
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(ReplaceRegExpr(c.pattern, c.text, c.replacement, &ok), c.expected) << c.pattern.toStdString();
        EXPECT_TRUE(ok);
    }
}

TEST(StrUtils, ReplaceRegExprReportsMalformedPatternAndGrowth)
{
    bool ok = true;
    // A malformed pattern returns the text unchanged and sets ok to false.
    EXPECT_EQ(ReplaceRegExpr("(unclosed", "unclosed text", "x", &ok), "unclosed text");
    EXPECT_FALSE(ok);
    // The ok pointer may be left out.
    EXPECT_EQ(ReplaceRegExpr("[", "abc", "x"), "abc");

    // A result much longer than the input takes the second, sized attempt.
    const QString text(1000, QChar('a'));
    // 1000 one-character matches each become ten characters, so the result is ten times the input.
    EXPECT_EQ(ReplaceRegExpr("a", text, "0123456789", &ok), QString("0123456789").repeated(1000));
    EXPECT_TRUE(ok);
}

TEST(StrUtils, ReplaceRegExprStopsRunawayBacktracking)
{
    // Nested quantifiers on a non-matching text explode without a match limit.
    bool ok = true;
    // Forty a's followed by '!' make ^(a+)+$ fail only after trying every way to split the a's.
    const QString text = QString(40, QChar('a')) + "!";
    // Hitting the match limit counts as a failure: the text comes back unchanged and ok is false.
    EXPECT_EQ(ReplaceRegExpr("^(a+)+$", text, "x", &ok), text);
    EXPECT_FALSE(ok);
}

TEST(StrUtils, SplitRegExpr)
{
    // Unlike SplitArguments, a trailing empty piece is kept, and so is a leading one.
    struct Case {
        QString pattern, text;
        QStringList expected;
    } cases[] = {
        {"\\|\\|", "1||2||a", {"1", "2", "a"}},
        {"\\|\\|", "1||2||", {"1", "2", ""}},
        {"\\|\\|", "||x", {"", "x"}},
        {"\\,", "no match", {"no match"}},
        {"\\-", "a-b-c", {"a", "b", "c"}},
        {"(-)", "a-b", {"a", "-", "b"}},              // the last group of each match is kept
        {"(x)|(-)", "a-b", {"a", "-", "b"}},
        {"(x)|(y)", "axb", {"a", "", "b"}},           // an unset last group gives an empty item
        {"x*", "abc", {"abc"}},                       // empty matches do not split
    };
    for (const Case& c : cases) {
        // A stale entry shows that the list is replaced on success.
        QStringList list{"stale"};
        EXPECT_TRUE(SplitRegExpr(c.pattern, c.text, list)) << c.pattern.toStdString();
        EXPECT_EQ(list, c.expected) << c.pattern.toStdString() << " / " << c.text.toStdString();
    }

    // A lone surrogate (from a damaged file) keeps the text searchable, positions unchanged.
    const QString damaged = QString("a||b||") + QChar(0xD800) + "c";
    QStringList pieces;
    EXPECT_TRUE(SplitRegExpr("\\|\\|", damaged, pieces));
    EXPECT_EQ(pieces, (QStringList{"a", "b", QString(QChar(0xD800)) + "c"}));

    QStringList untouched{"keep"};
    // An empty text leaves the list as it was and still reports success.
    EXPECT_TRUE(SplitRegExpr("\\|", "", untouched));
    EXPECT_EQ(untouched, QStringList{"keep"});
    // A malformed pattern also leaves the list as it was, but returns false.
    EXPECT_FALSE(SplitRegExpr("(", "a(b", untouched));
    EXPECT_EQ(untouched, QStringList{"keep"});
}

TEST(StrUtils, AnsiStringToAnsiChar)
{
    // The buffer's size, 4, limits the copy. Filling it with 'z' first shows which bytes the call
    // writes.
    char buffer[4];
    std::memset(buffer, 'z', sizeof buffer);
    AnsiStringToAnsiChar(buffer, QByteArray("ABCDEF"));
    // A longer source is cut to four bytes with no terminator.
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("ABCD"));
    AnsiStringToAnsiChar(buffer, QByteArray("AB"));
    // A shorter source is followed by zeros up to the end of the buffer.
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("AB\0\0", 4));
}

TEST(StrUtils, HtmlEncoding)
{
    // &, <, >, the double quote and the apostrophe are escaped, the apostrophe as a numeric
    // entity.
    EXPECT_EQ(StringToHTML("a<b & 'c'"), "a&lt;b &amp; &#39;c&#39;");
    EXPECT_EQ(StringToHTML("\"x\" > y"), "&quot;x&quot; &gt; y");

    struct Case {
        QString text, expected;
    } decode[] = {
        {"a&lt;b &amp; &#39;c&#39;", "a<b & 'c'"},
        {"&quot;&gt;", "\">"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#x1F600;", QStringLiteral("\U0001F600")},
        {"&amp;#39;", "&#39;"},                       // one pass: decoded text is not decoded again
        {"&amp;amp;", "&amp;"},
        {"&nbsp; &#; &#xZZ; &#0; &#xD800; &#99999999; & &lt", "&nbsp; &#; &#xZZ; &#0; &#xD800; &#99999999; & &lt"},
    };
    // Decimal entities, hex entities with either x case, and ones beyond the basic plane all
    // decode. Unknown names, empty or malformed numbers, zero, surrogates, out-of-range values and
    // a missing semicolon stay verbatim.
    for (const Case& c : decode)
        EXPECT_EQ(HTMLToString(c.text), c.expected) << c.text.toStdString();

    // Encoding then decoding gives back the original, even for texts that already look like
    // entities.
    for (const QString& text : {QString("&#39;"), QString("a<b & 'c' \"d\""), QString("&amp;lt;")})
        EXPECT_EQ(HTMLToString(StringToHTML(text)), text) << text.toStdString();
}

TEST(StrUtils, Iff)
{
    // Iff picks its second or third argument by the flag. The rows check that it keeps wide
    // integers, unsigned values and QChar intact, and that it takes C strings.
    EXPECT_EQ(Iff(true, QString("a"), QString("b")), "a");
    EXPECT_EQ(Iff(false, "a", "b"), QString("b"));
    EXPECT_EQ(Iff(false, int64_t(1) << 40, int64_t(2)), 2);
    EXPECT_EQ(Iff(true, uint32_t(4000000000u), uint32_t(1)), 4000000000u);
    EXPECT_EQ(Iff(false, QChar('x'), QChar('y')), QChar('y'));
}

TEST(StrUtils, CutForDisplay)
{
    const QString ellipsis(QChar(0x2026));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const struct {
        QString Text;
        // MaxChars counts UTF-16 units, and the ellipsis comes on top of that count.
        qsizetype MaxChars;
        // Only MaxLines lines are kept. When lines are dropped, the ellipsis replaces the line
        // break after the last kept line.
        int MaxLines;
        QString Shown;
    } cases[] = {
        {"short", 10, 2, "short"},
        {"exactly10!", 10, 2, "exactly10!"},
        {"eleven char", 10, 2, "eleven cha" + ellipsis},
        {"a\nb\nc", 10, 2, "a\nb" + ellipsis},
        {"a\nb", 10, 2, "a\nb"},
        {"abc" + emoji, 4, 1, "abc" + ellipsis}, // never half a character
    };
    // With MaxChars 4 the emoji would take units 3 and 4, so the cut falls before it, after 3
    // units.
    for (const auto& c : cases)
        EXPECT_EQ(CutForDisplay(c.Text, c.MaxChars, c.MaxLines), c.Shown) << c.Text.toStdString();
}

} // namespace

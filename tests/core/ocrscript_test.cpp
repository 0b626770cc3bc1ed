#include "core/ocrscript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Writes a script file of the given rules and returns its name.
class OcrScriptTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& content)
    {
        const QString name = FDir.filePath(QStringLiteral("script%1.ocr").arg(++FCount));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return name;
    }
    QString Rules(const QByteArray& rules) { return Write("<KN.OCR>" + rules + "</KN.OCR>"); }

    QTemporaryDir FDir;
    int FCount = 0;
};

} // namespace

TEST_F(OcrScriptTest, RulesByMethod)
{
    struct Case { const char* rule; const char* text; const char* expected; };
    const Case cases[] = {
        {R"(<ERROR Find="rn" ReplaceBy="m"/>)", "corn", "com"},
        {R"(<ERROR Find="(\w)rn\b" ReplaceBy="$1m"/>)", "frorn here", "from here"},
        {R"(<ERROR Find="l" ReplaceBy="I" Method="word" UseRE="false"/>)", "l am", "I am"},
        // The first whole-word occurrence is replaced, also after one inside a word.
        {R"(<ERROR Find="l" ReplaceBy="I" Method="Word" UseRE="false"/>)", "all l", "all I"},
        {R"(<ERROR Find="l" ReplaceBy="I" Method="WORD"/>)", "l l", "I l"},
        {R"(<ERROR Find="-" ReplaceBy="" Method="LINE"/>)", "-", ""},
        {R"(<ERROR Find="-" ReplaceBy="" Method="LINE"/>)", "- Hi", "- Hi"},
        {R"(<ERROR Find="- " ReplaceBy="-" Method="BEGIN"/>)", "- Hi", "-Hi"},
        {R"(<ERROR Find="- " ReplaceBy="-" Method="BEGIN"/>)", "Hi - ", "Hi - "},
        {R"(<ERROR Find=" ." ReplaceBy="." Method="END"/>)", "Yes .", "Yes."},
        {R"(<ERROR Find=" ." ReplaceBy="." Method="END"/>)", "Yes . no", "Yes . no"},
        {R"(<ERROR Find="a.b" ReplaceBy="x" UseRE="false"/>)", "a.b axb", "x axb"},
        {R"(<ERROR Find="a.b" ReplaceBy="x" UseRE="0"/>)", "a.b axb", "x axb"},
        {R"(<ERROR Find="a.b" ReplaceBy="x" UseRE="no"/>)", "a.b axb", "x x"},
        {R"(<ERROR Find="a" ReplaceBy="b" Method="other" UseRE="FALSE"/>)", "aa", "bb"},
        // A "$" that names no group is literal.
        {R"(<ERROR Find="USD" ReplaceBy="US$"/>)", "5 USD", "5 US$"},
        {R"(<ERROR Find="S" ReplaceBy="$x"/>)", "S", "$x"},
        {R"x(<ERROR Find="USD ?(\d+)" ReplaceBy="$$1"/>)x", "USD 100", "$100"},
        {R"x(<ERROR Find="(\d+) ?EUR" ReplaceBy="${1}$ "/>)x", "9 EUR", "9$ "},
        // Other scripts pass through unless a rule names them.
        {R"(<ERROR Find="ё" ReplaceBy="е"/>)", "Всё хорошо", "Все хорошо"},
        {R"(<ERROR Find="rn" ReplaceBy="m"/>)", "שלום 😀 你好", "שלום 😀 你好"},
    };
    for (const Case& c : cases) {
        const TQVOCRScript script(Rules(c.rule));
        ASSERT_EQ(script.OCR().size(), 1) << c.rule;
        EXPECT_EQ(script.Fix(U(c.text)), U(c.expected)) << c.rule << " on " << c.text;
        EXPECT_EQ(script.HasErrors(U(c.text)), U(c.text) != U(c.expected)) << c.rule;
    }
}

TEST_F(OcrScriptTest, ReadsTheAttributesOfEveryRule)
{
    const TQVOCRScript script(Rules(R"(<ERROR Find="x" ReplaceBy="y" UseRE="" Method="end" Other="1">text</ERROR>
                                       <ERROR Find="p"/>)"));
    ASSERT_EQ(script.OCR().size(), 2);
    EXPECT_EQ(script.OCR()[0].Find, U("x"));
    EXPECT_EQ(script.OCR()[0].ReplaceBy, U("y"));
    EXPECT_TRUE(script.OCR()[0].UseRE);
    EXPECT_EQ(script.OCR()[0].Method, rmEnd);
    EXPECT_EQ(script.OCR()[1].ReplaceBy, QString());
    EXPECT_TRUE(script.OCR()[1].UseRE);
    EXPECT_EQ(script.OCR()[1].Method, rmNone);
}

TEST_F(OcrScriptTest, RulesApplyInFileOrder)
{
    const TQVOCRScript script(Rules(R"(<ERROR Find="a" ReplaceBy="b"/><ERROR Find="b" ReplaceBy="c"/>)"));
    EXPECT_EQ(script.Fix(U("ab")), U("cc"));
    const TQVOCRScript reversed(Rules(R"(<ERROR Find="b" ReplaceBy="c"/><ERROR Find="a" ReplaceBy="b"/>)"));
    EXPECT_EQ(reversed.Fix(U("ab")), U("bc"));
}

TEST_F(OcrScriptTest, BrokenRulesAreDroppedAndTheOthersKept)
{
    const TQVOCRScript script(Rules(R"(<ERROR Find="(" ReplaceBy="x"/>
                                       <ERROR Find="" ReplaceBy="x"/>
                                       <ERROR ReplaceBy="x" Method="BEGIN"/>
                                       <ERROR Find="" ReplaceBy="x" Method="LINE"/>
                                       <ERROR Find="a" ReplaceBy="b"/>)"));
    ASSERT_EQ(script.OCR().size(), 1);
    EXPECT_EQ(script.Fix(U("")), U(""));
    EXPECT_EQ(script.Fix(U("(a)")), U("(b)"));
}

TEST_F(OcrScriptTest, CatastrophicPatternLeavesTheTextUnchanged)
{
    const TQVOCRScript script(Rules(R"(<ERROR Find="^(a+)+$" ReplaceBy="x"/><ERROR Find="b" ReplaceBy="c"/>)"));
    ASSERT_EQ(script.OCR().size(), 2);
    const QString text = QString(40, u'a') + u'!' + u'b';
    EXPECT_EQ(script.Fix(text), QString(40, u'a') + u'!' + u'c');
    EXPECT_EQ(script.Fix(U("aaa")), U("x"));
}

TEST_F(OcrScriptTest, UnreadableScriptsGiveNoRules)
{
    struct Case { const char* name; QByteArray content; };
    const Case cases[] = {
        {"no KN.OCR element", R"(<OCR><ERROR Find="a" ReplaceBy="b"/></OCR>)"},
        {"malformed XML", R"(<KN.OCR><ERROR Find="a" ReplaceBy="b"></KN.OCR>)"},
        {"empty file", ""},
        {"binary", QByteArray("\x00\xff\xfe<", 4)},
    };
    for (const Case& c : cases) {
        TQVOCRScript script;
        EXPECT_FALSE(script.Parse(Write(c.content))) << c.name;
        EXPECT_TRUE(script.OCR().isEmpty()) << c.name;
        EXPECT_FALSE(script.HasErrors(U("corn"))) << c.name;
    }
    TQVOCRScript missing(FDir.filePath(QStringLiteral("missing.ocr")));
    EXPECT_TRUE(missing.OCR().isEmpty());
    EXPECT_EQ(missing.Fix(U("l am")), U("l am"));
}

TEST_F(OcrScriptTest, AFailedParseKeepsTheRulesItHad)
{
    TQVOCRScript script(Rules(R"(<ERROR Find="a" ReplaceBy="b"/>)"));
    EXPECT_FALSE(script.Parse(Write("<Other/>")));
    EXPECT_EQ(script.OCR().size(), 1);
}

TEST_F(OcrScriptTest, FindsTheRulesAnywhereInTheDocument)
{
    const TQVOCRScript script(Write(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><Root><KN.OCR><ERROR Find=\"a\" ReplaceBy=\"b\"/></KN.OCR></Root>"));
    EXPECT_EQ(script.Fix(U("a")), U("b"));
}

TEST(EnglishOcrScript, CorrectsTypicalMisreadingsAndLeavesGoodTextAlone)
{
    // The shipped script, from the source tree (the build copies it beside the program).
    const TQVOCRScript script(QDir::cleanPath(QStringLiteral(CW_TEST_DATA "/../../data/OCR/English.ocr")));
    ASSERT_GT(script.OCR().size(), 10);
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"l am here.", "I am here."},
        {"l'm sure l've seen it.", "I'm sure I've seen it."},
        {"lt's fine, lsn't it?", "It's fine, Isn't it?"},
        {"We wiII see. ReaIIy?", "We will see. Really?"},
        {"HeIlo, you'II go.", "Hello, you'll go."},
        {"Come frorn tirne to tirne|sornething horne", "Come from time to time|something home"},
        {"rne and rny narne", "me and my name"},
        {"tliat's wliat tbe man said", "that's what the man said"},
        {"Ihe end of vvhat", "The end of what"},
        {"g0ing 0n t0p 0f it 0r n0t", "going on top of it or not"},
        {"Stop ! Why ?|Now .", "Stop! Why?|Now."},
        {"''Hi''", "\"Hi\""},
        {"a\xE2\x80\x9A b", "a, b"},
        // Correct texts stay as they are.
        {"I turn the corn in the modern barn.", "I turn the corn in the modern barn."},
        {"The client isn't here. Wait...", "The client isn't here. Wait..."},
        {"In 1990 it was 10:30.", "In 1990 it was 10:30."},
        {"I'll call Isabel at the Hilton.", "I'll call Isabel at the Hilton."},
        {"Привет, мир!|שלום|مرحبا|你好 😀", "Привет, мир!|שלום|مرحبا|你好 😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script.Fix(U(c.text)), U(c.expected)) << c.text;
}

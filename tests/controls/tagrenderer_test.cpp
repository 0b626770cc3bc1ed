#include "controls/tagrenderer.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const TTagNames kNames{QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("B"), QStringLiteral("I"),
                       QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("C")};

// The format of the character at a position, as one letter per style plus the colour.
std::string Style(const TTaggedText& tagged, int position)
{
    for (const QTextLayout::FormatRange& range : tagged.Formats) {
        if (position >= range.start && position < range.start + range.length) {
            const QFont font = range.format.font();
            std::string s;
            s += font.bold() ? "B" : "-";
            s += font.italic() ? "I" : "-";
            s += font.underline() ? "U" : "-";
            s += font.strikeOut() ? "S" : "-";
            s += " " + range.format.foreground().color().name().toStdString();
            return s;
        }
    }
    return "none";
}

} // namespace

TEST(TagRenderer, ParseAppliesAndDropsTags)
{
    struct Case { const char* text; const char* plain; std::vector<std::string> styles; };
    const Case cases[] = {
        {"{B}Hi{/B} t", "Hi t", {"B--- #000000", "B--- #000000", "---- #000000", "---- #000000"}},
        {"{C:#00FF00}g{/C}x", "gx", {"---- #00ff00", "---- #000000"}},
        {"{C:zz}x", "x", {"---- #000000"}},
        {"a{Bb", "a", {"---- #000000"}},
        {"{X}a", "a", {"---- #000000"}},
        {"one|two", "one|two", {}},
        {"a\tb\nc", "abc", {}},
        // Tags are matched without regard to case, styles are flags, one colour level is kept.
        {"{b}{i}x{/B}y{/i}", "xy", {"BI-- #000000", "-I-- #000000"}},
        {"{B}{B}x{/B}y", "xy", {"B--- #000000", "---- #000000"}},
        {"{u}{s}x", "x", {"--US #000000"}},
        {"{C:#FF0000}a{C:#00FF00}b{/C}c{/C}d", "abcd", {"---- #ff0000", "---- #00ff00", "---- #ff0000", "---- #ff0000"}},
        // A bad colour still saves the current one.
        {"{C:#FF0000}a{C:bad}b{/C}c", "abc", {"---- #ff0000", "---- #ff0000", "---- #ff0000"}},
        {"{I}שלום{/I} مرحبا", "שלום مرحبا", {"-I-- #000000", "-I-- #000000", "-I-- #000000", "-I-- #000000", "---- #000000"}},
        {"{B}😀{/B}你", "😀你", {"B--- #000000", "B--- #000000", "---- #000000"}},
    };
    for (const Case& c : cases) {
        const TTaggedText tagged = ParseTaggedText(U(c.text), kNames, QFont(), Qt::black);
        EXPECT_EQ(tagged.Text, U(c.plain)) << c.text;
        for (size_t i = 0; i < c.styles.size(); ++i)
            EXPECT_EQ(Style(tagged, int(i)), c.styles[i]) << c.text << " at " << i;
        int covered = 0;
        for (const QTextLayout::FormatRange& range : tagged.Formats)
            covered += range.length;
        EXPECT_EQ(covered, tagged.Text.size()) << c.text;
    }
}

TEST(TagRenderer, HTMLHex2Color)
{
    struct Case { const char* text; std::optional<QRgb> expected; };
    const Case cases[] = {
        {"", 0xFF000000}, {"#FF8000", 0xFFFF8000}, {"FF8000", 0xFFFF8000}, {"\"#ff8000\"", 0xFFFF8000},
        {"#00FF00xyz", 0xFF00FF00}, {"#FF80", std::nullopt}, {"#GG0000", std::nullopt}, {"+F0000", std::nullopt},
{"#", std::nullopt},
        {"#12345", 0xFF123405}, {"FF80F", 0xFFFF800F}, // five digits: the last pair is one digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTMLHex2Color(U(c.text)), c.expected) << c.text;
    EXPECT_EQ(CloseTag(QStringLiteral("B")), QStringLiteral("/B"));
    EXPECT_EQ(GetTagValue(QStringLiteral("C:#FF0000")), QStringLiteral("#FF0000"));
    EXPECT_EQ(GetTagValue(QStringLiteral("C:a:b")), QStringLiteral("a:b"));
    EXPECT_EQ(GetTagValue(QStringLiteral("B")), QString());
}

namespace {

QImage Render(const QString& text, const QRectF& rect, QSize size = QSize(300, 40))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    DrawHTMLTextEx(&painter, rect, text, QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("B"),
                   QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("C"),
                   QStringLiteral("|"));
    return image;
}

// Columns holding a pixel that is not white.
std::pair<int, int> InkedColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

bool HasPixel(const QImage& image, bool (*test)(QRgb))
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

} // namespace

TEST(TagRenderer, DrawsColouredRunsAndNoTags)
{
    const QImage image = Render(U("{C:#00FF00}green{/C}"), QRectF(0, 0, 300, 40));
    EXPECT_TRUE(HasPixel(image, [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; }));
    EXPECT_FALSE(HasPixel(image, [](QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }));
    // Tags take no room: the tagged and the plain text ink the same columns.
    EXPECT_EQ(InkedColumns(Render(U("{B}{/B}ab{X}c"), QRectF(0, 0, 300, 40))),
              InkedColumns(Render(U("abc"), QRectF(0, 0, 300, 40))));
}

TEST(TagRenderer, CutsAfterTheLastCharacterThatFits)
{
    const QString text = U("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    for (const QString& t : {text, U("שלום עולם שלום עולם שלום עולם שלום עולם"), U("😀😀😀😀😀😀😀😀😀😀😀😀😀😀")}) {
        const QImage image = Render(t, QRectF(10, 0, 100, 40));
        const auto [first, last] = InkedColumns(image);
        EXPECT_GE(first, 10) << t.toStdString();
        EXPECT_LE(last, 110) << t.toStdString();
        EXPECT_GT(last - first, 50) << t.toStdString();
    }
    // A single character wider than the rectangle draws nothing.
    EXPECT_EQ(InkedColumns(Render(U("W"), QRectF(0, 0, 2, 40))).first, -1);
    EXPECT_EQ(InkedColumns(Render(U("{B}{/B}"), QRectF(0, 0, 100, 40))).first, -1);
}

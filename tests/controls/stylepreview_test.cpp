#include "controls/stylepreview.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

namespace {

int CountColor(const QImage& Img, QRgb Color)
{
    int n = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            n += Img.pixel(x, y) == Color;
    return n;
}

QImage Render(Controls::TQVSubtitles& S)
{
    QImage img(S.size(), QImage::Format_RGB32);
    img.fill(0xFF808080);
    S.render(&img);
    return img;
}

TEST(StylePreview, SizeFollowsTextOutlineAndShadow)
{
    Controls::TQVSubtitles s;
    s.SetOutlineValue(3);
    s.SetShadowValue(4);
    s.SetText("Preview");
    const QFontMetricsF fm(s.Font());
    EXPECT_EQ(s.width(), int(std::ceil(fm.horizontalAdvance("Preview") + 14)));
    EXPECT_EQ(s.height(), int(std::ceil(fm.height() + 14)));
}

TEST(StylePreview, PassesDrawnByTheirSwitches)
{
    const QRgb red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    struct { bool Outline; int OV; bool Shadow; int SV; bool WantRed; bool WantBlue; } cases[] = {
        {true, 2, true, 2, true, true},
        {false, 2, true, 2, false, true},
        {true, 0, true, 2, false, true},
        {true, 2, false, 2, true, false},
        {true, 2, true, 0, true, false},
        {true, 40, true, 60, true, true}, // wide bands: one stroke each, not thousands of passes
    };
    for (const auto& c : cases) {
        Controls::TQVSubtitles s;
        s.SetOutlineColor(red);
        s.SetShadowColor(blue);
        s.SetOutline(c.Outline);
        s.SetOutlineValue(uint8_t(c.OV));
        s.SetShadow(c.Shadow);
        s.SetShadowValue(uint8_t(c.SV));
        s.UpdateRect();
        const QImage img = Render(s);
        EXPECT_EQ(CountColor(img, red) > 0, c.WantRed) << c.OV << "/" << c.SV;
        EXPECT_EQ(CountColor(img, blue) > 0, c.WantBlue) << c.OV << "/" << c.SV;
        EXPECT_GT(CountColor(img, white), 0) << c.OV << "/" << c.SV;
    }
}

TEST(StylePreview, SpacingSpreadsCharactersAndKeepsTheText)
{
    Controls::TQVSubtitles s;
    s.SetText("abc");
    const double plain = s.TextPath(QPointF(0, 0)).boundingRect().width();
    s.SetSpacing(10);
    const double spaced = s.TextPath(QPointF(0, 0)).boundingRect().width();
    EXPECT_NEAR(spaced - plain, 20, 2);
    Render(s);
    EXPECT_EQ(s.Text(), "abc");
}

} // namespace

/*
 * Draws one line of subtitle text as a style preview. Setters that go through Store only repaint,
 * while text, spacing, scale and rotation resize the control through UpdateRect. PlainSize
 * measures the unscaled box including the band margins, and Placement rotates and scales that box
 * about its centre into the control's rectangle. TextPath builds the glyphs either in one piece or
 * character by character. paintEvent strokes the shadow band and then the outline band, and fills
 * the text last.
 */
#include "controls/stylepreview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace Controls {

TQVSubtitles::TQVSubtitles(QWidget* Parent) : QWidget(Parent), FFont(QStringLiteral("Tahoma"))
{
    // A 24-pixel font, so the preview's size does not follow the screen's DPI.
    FFont.setPixelSize(24);
}

template <typename T>
void TQVSubtitles::Store(T& Field, T Value)
{
    // An unchanged value returns early so that no repaint is queued.
    if (Field == Value)
        return;
    Field = Value;
    update();
}

void TQVSubtitles::SetText(const QString& Value)
{
    if (Value == FText)
        return;
    FText = Value;
    UpdateRect();
}

void TQVSubtitles::SetFont(const QFont& Value)
{
    // There is no equality check here, and the font change only repaints; the size stays as it
    // was.
    FFont = Value;
    update();
}

void TQVSubtitles::SetOutline(bool Value) { Store(FOutline, Value); }
void TQVSubtitles::SetOutlineColor(QRgb Value) { Store(FOutlineColor, Value); }
void TQVSubtitles::SetOutlineValue(uint8_t Value) { Store(FOutlineValue, Value); }
void TQVSubtitles::SetShadow(bool Value) { Store(FShadow, Value); }
void TQVSubtitles::SetShadowColor(QRgb Value) { Store(FShadowColor, Value); }
void TQVSubtitles::SetShadowValue(uint8_t Value) { Store(FShadowValue, Value); }
void TQVSubtitles::SetTextColor(QRgb Value) { Store(FTextColor, Value); }
void TQVSubtitles::SetSpacing(uint8_t Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    UpdateRect();
}

void TQVSubtitles::SetScale(double X, double Y)
{
    // A zero factor would collapse the text and a negative one would mirror it, so both are
    // ignored.
    if (X <= 0 || Y <= 0 || (X == FScaleX && Y == FScaleY))
        return;
    FScaleX = X;
    FScaleY = Y;
    UpdateRect();
}

void TQVSubtitles::SetRotation(double Degrees)
{
    if (Degrees == FRotation)
        return;
    FRotation = Degrees;
    UpdateRect();
}

QSizeF TQVSubtitles::PlainSize() const
{
    const QFontMetricsF fm(FFont);
    // Outline and shadow widths are added on both sides. For example, OutlineValue 2 and
    // ShadowValue 2 give 2·(2+2) = 8 extra pixels in each direction.
    const double margin = 2.0 * (FOutlineValue + FShadowValue);
    double width = fm.horizontalAdvance(FText);
    if (FSpacing > 0 && !FText.isEmpty()) {
        // As TextPath places the characters: each one's whole advance and the spacing, the last in full.
        double x = 0;
        // Example: "AB" with spacing 3, where A advances 10.6, gives x = 10 + 3 = 13 and a width
        // of 13 plus B's advance. The max keeps the box no narrower than the unspaced text.
        for (qsizetype i = 0; i + 1 < FText.size(); ++i)
            x += std::trunc(fm.horizontalAdvance(FText[i])) + FSpacing;
        width = std::max(width, x + fm.horizontalAdvance(FText.back()));
    }
    return {std::ceil(width + margin), std::ceil(fm.height() + margin)};
}

QTransform TQVSubtitles::Placement() const
{
    const QSizeF plain = PlainSize();
    QTransform shape;
    // Points are scaled first and then rotated, the same order as in Placement, so these bounds
    // are the box that Placement later moves to the origin.
    shape.rotate(FRotation);
    shape.scale(FScaleX, FScaleY);
    const QRectF bounds = shape.mapRect(QRectF(QPointF(-plain.width() / 2, -plain.height() / 2), plain));
    QTransform placement;
    // Applied to points in reverse order: shift the plain box's centre to (0,0), scale, rotate,
    // then move the rotated bounds' top-left onto the control's corner. Example: a 100×40 box at
    // scale 2 gives bounds (-100,-40,200,80), so the plain corner (0,0) maps to
    // (-100,-40)+(100,40) = (0,0).
    placement.translate(-bounds.left(), -bounds.top());
    placement.rotate(FRotation);
    placement.scale(FScaleX, FScaleY);
    placement.translate(-plain.width() / 2, -plain.height() / 2);
    return placement;
}

QSize TQVSubtitles::sizeHint() const
{
    const QSizeF plain = PlainSize();
    // PlainSize is already rounded up, so truncating to int loses nothing on this identity path.
    if (FScaleX == 1.0 && FScaleY == 1.0 && FRotation == 0.0)
        return {int(plain.width()), int(plain.height())};
    // The transformed box is rounded up, so a rotated corner is never cut off.
    const QRectF box = Placement().mapRect(QRectF(QPointF(0, 0), plain));
    return {int(std::ceil(box.width())), int(std::ceil(box.height()))};
}

void TQVSubtitles::UpdateRect()
{
    // resize sets the size even outside a layout, and updateGeometry lets an enclosing layout pick
    // up the new hint.
    resize(sizeHint());
    updateGeometry();
    update();
}

QPainterPath TQVSubtitles::TextPath(QPointF Origin) const
{
    const QFontMetricsF fm(FFont);
    QPainterPath path;
    if (FSpacing == 0) {
        // The baseline sits one ascent below Origin, so Origin is the top-left of the text box.
        path.addText(Origin.x(), Origin.y() + fm.ascent(), FFont, FText);
        return path;
    }
    // Positions are truncated to whole pixels, matching the sum in PlainSize, so the measured and
    // drawn widths agree.
    double x = std::trunc(Origin.x());
    for (const QChar c : FText) {
        path.addText(x, Origin.y() + fm.ascent(), FFont, QString(c));
        x += std::trunc(fm.horizontalAdvance(c)) + FSpacing;
    }
    return path;
}

void TQVSubtitles::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The transform is skipped at scale 1 and rotation 0, where Placement would map the box onto
    // itself.
    if (FScaleX != 1.0 || FScaleY != 1.0 || FRotation != 0.0)
        p.setTransform(Placement());
    const double ov = FOutlineValue, sv = FShadowValue;
    // Each band (shadow, outline) is one stroke of the glyph path with a pen as wide as the band.
    auto band = [&p](const QPainterPath& glyphs, double width, QRgb color) {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        p.fillPath(stroker.createStroke(glyphs), QColor::fromRgba(color));
        p.fillPath(glyphs, QColor::fromRgba(color));
    };
    if (FShadow && sv > 0) {
        const double centre = 2.5 * sv + 1; // middle of the shadow's 2·SV+1 .. 3·SV+1 offsets
        // With SV = 2 the centre offset is 6 and the band reaches ±1, which covers offsets 5 to 7.
        band(TextPath(QPointF(centre, centre)), sv, FShadowColor);
    }
    // The text is offset by the outline width, so a 2·OV stroke, OV on each side, stays inside the
    // margin PlainSize reserved.
    const QPainterPath text = TextPath(QPointF(ov, ov));
    if (FOutline && ov > 0)
        band(text, 2 * ov, FOutlineColor);
    // The text colour is filled last and lies over both bands.
    p.fillPath(text, QColor::fromRgba(FTextColor));
}

} // namespace Controls

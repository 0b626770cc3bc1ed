/*
 * Draws the program's SVG logo turning about its vertical axis, tinted by a colour that fades
 * while the mouse is over it. Two animations drive the widget, and each value change repaints it.
 * FTurn sweeps FAngle and reverses itself at each end. FFade moves FDiffuse between the resting
 * and hover colours. paintEvent renders the SVG into a square image, washes it with the current
 * tint and squeezes it sideways by the cosine of the angle.
 */
#include "app/logoview.h"

#include <QEasingCurve>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariantAnimation>
#include <QtMath>

namespace {

const QColor RestingDiffuse(0xD4, 0x9B, 0x0B);
const QColor HoverDiffuse(Qt::red);
constexpr int TurnMs = 4000;
// Each hover fade lasts this long, even one begun part-way through the previous fade.
constexpr int FadeMs = 200;

}  // namespace

TLogoView::TLogoView(QWidget* parent)
    : QWidget(parent)
    , FRenderer(new QSvgRenderer(LogoResource(), this))
    , FTurn(new QVariantAnimation(this))
    , FFade(new QVariantAnimation(this))
    , FDiffuse(RestingDiffuse)
{
    setAttribute(Qt::WA_Hover);
    // -30 to 290 degrees and back, four seconds each way, for as long as the window is open.
    FTurn->setStartValue(-30.0);
    FTurn->setEndValue(290.0);
    FTurn->setDuration(TurnMs);
    // InOutBack overshoots a little at both ends, so the angle briefly goes beyond -30 and 290.
    FTurn->setEasingCurve(QEasingCurve::InOutBack);
    connect(FTurn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        FAngle = v.toDouble();
        update();
    });
    // At each end the direction flips and the animation restarts, so the turn runs back and forth
    // with no loop count. The start and end values stay the same, and the direction alone decides
    // which end is reached.
    connect(FTurn, &QVariantAnimation::finished, this, [this] {
        FTurn->setDirection(FTurn->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                             : QAbstractAnimation::Forward);
        FTurn->start();
    });
    FTurn->start();

    FFade->setDuration(FadeMs);
    connect(FFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        FDiffuse = v.value<QColor>();
        update();
    });
}

QString TLogoView::LogoResource()
{
    return QStringLiteral(":/cuewright/cuewright.svg");
}

void TLogoView::FadeTo(const QColor& colour)
{
    // Stopping first and starting from FDiffuse lets an interrupted fade go on from the colour on
    // screen, without a jump.
    FFade->stop();
    FFade->setStartValue(FDiffuse);
    FFade->setEndValue(colour);
    FFade->start();
}

void TLogoView::enterEvent(QEnterEvent* event)
{
    FadeTo(HoverDiffuse);
    QWidget::enterEvent(event);
}

void TLogoView::leaveEvent(QEvent* event)
{
    FadeTo(RestingDiffuse);
    QWidget::leaveEvent(event);
}

void TLogoView::paintEvent(QPaintEvent*)
{
    // Two pixels of margin on each side. A widget 4 pixels or less on a side, or an SVG that
    // failed to load, paints nothing.
    const int side = std::min(width(), height()) - 4;
    if (side <= 0 || !FRenderer->isValid())
        return;
    // The plane seen edge-on shrinks to a line; past 90 degrees its back shows, mirrored.
    QImage face(side, side, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        FRenderer->render(&p, QRectF(0, 0, side, side));
        // SourceAtop lays the 15% tint only where the logo already has pixels, so the transparent
        // background stays clear.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor tint = FDiffuse;
        tint.setAlphaF(0.15);
        p.fillRect(face.rect(), tint);
    }
    const double scale = std::cos(qDegreesToRadians(FAngle));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre makes the horizontal scale shrink the image toward the
    // middle, where it is drawn centred.
    painter.translate(width() / 2.0, height() / 2.0);
    // When |cos| falls under 0.02, as near 90 or 270 degrees, the scale becomes +0.02 so a sliver
    // stays visible. Otherwise a negative cosine, e.g. cos(180°) = -1, mirrors the image.
    painter.scale(std::abs(scale) < 0.02 ? 0.02 : scale, 1.0);
    painter.drawImage(QPointF(-side / 2.0, -side / 2.0), face);
}

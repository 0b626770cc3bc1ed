/*
 * Draws a horizontal track with a fill and a five-sided knob, mapping a 64-bit position in 0..FMax
 * onto the widget's width. The geometry is held in rectangles that are recomputed on resize, on
 * SetMax and SetValue, and while dragging, and paintEvent only draws them. OnChange fires after
 * SetValue and on mouse release, not during a drag.
 */
#include "controls/seekbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TQVSeekBar::TQVSeekBar(QWidget* Parent) : QWidget(Parent)
{
    CalculateBackRect();
    CalculateFillAndButtonRect();
}

void TQVSeekBar::SetMax(int64_t Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    CalculateFillAndButtonRect();
    update();
}

void TQVSeekBar::SetValue(int64_t Value)
{
    // The equality test uses the value before clamping, and every change, including a programmatic
    // one, reaches OnChange.
    if (Value == FPosition)
        return;
    FPosition = std::max<int64_t>(0, std::min(Value, FMax));
    CalculateFillAndButtonRect();
    update();
    if (OnChange)
        OnChange(this);
}

void TQVSeekBar::CalculateBackRect()
{
    const double w = width(), h = height();
    FBackRect = QRectF(QPointF(FButtonSize.x() / 2, 0), QPointF(w - FButtonSize.x() / 2, h / 2 + 1));
}

void TQVSeekBar::CalculateFillAndButtonRect()
{
    const double w = width(), h = height();
    // Knob travel is the width minus the knob: at position 250 of 1000, on a bar 216 wide with a
    // knob 16 wide, fx = 25% of 200 = 50.
    const double fx = FMax != 0 ? (double(FPosition) * 100 / double(FMax)) * (w - FButtonSize.x()) / 100 : 0;
    FFillRect = QRectF(QPointF(4, 0), QPointF(4 + fx, h / 2 + 1));
    const double top = h / 4;
    // Keeps the knob's bottom at or below its top and inside the widget, so a short widget gets a
    // flat knob rather than an inverted one.
    const double bottom = std::max(top, std::min(top + FButtonSize.y(), h - 1));
    FButtonRect = QRectF(QPointF(fx, top), QPointF(fx + FButtonSize.x(), bottom));
    const double l = FButtonRect.left(), t = FButtonRect.top(), r = FButtonRect.right(), b = FButtonRect.bottom();
    const double c = l + (r - l) / 2;
    const double m = (b - t) / 2 + 1;
    FPoints = QPolygonF({QPointF(l, b), QPointF(l, m), QPointF(c, t), QPointF(r, m), QPointF(r, b), QPointF(l, b)});
}

void TQVSeekBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    CalculateBackRect();
    CalculateFillAndButtonRect();
}

void TQVSeekBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(FBackRect, QColor::fromRgba(TrackColor));
    // The hook draws after the track but before the fill and knob, which cover whatever it paints
    // there.
    if (OnPaintSeekBar)
        OnPaintSeekBar(this, &p, FBackRect);
    p.fillRect(FFillRect, QColor::fromRgba(FillColor));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(FMouseIsDown ? KnobDownColor : KnobColor));
    p.drawPolygon(FPoints);
}

int64_t TQVSeekBar::ValueAt(double X) const
{
    const int64_t span = static_cast<int64_t>(width() - FButtonSize.x());
    if (span <= 0)
        return 0; // a bar no wider than its knob has no travel
    // Inverse of the fill mapping, allowing for the fill's 4-pixel start: X = 104 on that 216-wide
    // bar gives 100 * 1000 / 200 = 500.
    const int64_t v = static_cast<int64_t>(X - 4) * FMax / span;
    return std::max<int64_t>(0, std::min(v, FMax));
}

void TQVSeekBar::TakeValueAt(double X)
{
    FPosition = ValueAt(X);
    CalculateFillAndButtonRect();
    update();
}

void TQVSeekBar::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    TakeValueAt(Event->position().x());
    FMouseIsDown = true;
}

void TQVSeekBar::mouseMoveEvent(QMouseEvent* Event)
{
    if (FMouseIsDown)
        TakeValueAt(Event->position().x());
}

void TQVSeekBar::mouseReleaseEvent(QMouseEvent* Event)
{
    if (!FMouseIsDown)
        return;
    TakeValueAt(Event->position().x());
    FMouseIsDown = false;
    update();
    if (OnChange)
        OnChange(this);
}

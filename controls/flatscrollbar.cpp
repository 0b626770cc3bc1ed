/*
 * Keeps a position between FMin and FMax minus page plus one, and lays out the thumb from it.
 * LayoutThumb maps the position to pixels after each setter change or resize, and a thumb drag
 * maps pixels back to a position in mouseMoveEvent. A press on the track pages toward the pointer,
 * and the timer keeps paging until the thumb covers the last pointer x. User input fires
 * OnBeginScrolling on press, OnChange per step and OnEndScrolling on release; the Set* methods
 * fire nothing.
 */
#include "controls/flatscrollbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
int RoundEven(double v)
{
    // nearbyint follows the current rounding mode, round-half-to-even by default: 2.5 gives 2 and
    // 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

TQVFlatScrollBar::TQVFlatScrollBar(QWidget* Parent) : QWidget(Parent)
{
    FRepeatTimer.setInterval(RepeatInterval);
    connect(&FRepeatTimer, &QTimer::timeout, this, [this] { RepeatTimerTick(); });
    LayoutThumb();
}

void TQVFlatScrollBar::Fire(const TNotifyEvent& Event)
{
    if (Event)
        Event(this);
}

int TQVFlatScrollBar::ClampPosition(int Value, int Page) const
{
    // With Min 0, Max 100 and Page 10 the top is 91, so 95 becomes 91 and -5 becomes 0. If the top
    // falls below FMin, FMin wins.
    const int hi = FMax - std::max(Page - 1, 0);
    return std::max(std::min(Value, hi), FMin);
}

void TQVFlatScrollBar::SetMax(int Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    LayoutThumb();
}

void TQVFlatScrollBar::SetMin(int Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    LayoutThumb();
}

void TQVFlatScrollBar::SetPageSize(int Value)
{
    // The page is capped at the whole range: for Min 0 and Max 100 the page can be at most 101.
    Value = std::max(std::min(Value, FMax - FMin + 1), 0);
    if (Value == FPageSize)
        return;
    FPageSize = Value;
    LayoutThumb();
}

void TQVFlatScrollBar::SetPosition(int Value)
{
    Value = ClampPosition(Value, FPageSize);
    if (Value == FPosition)
        return;
    FPosition = Value;
    LayoutThumb();
}

void TQVFlatScrollBar::SetPositionAndPageSize(int NewPosition, int NewPageSize)
{
    NewPageSize = std::max(std::min(NewPageSize, FMax - FMin + 1), 0);
    NewPosition = ClampPosition(NewPosition, NewPageSize);
    if (NewPosition == FPosition && NewPageSize == FPageSize)
        return;
    FPosition = NewPosition;
    FPageSize = NewPageSize;
    LayoutThumb();
}

void TQVFlatScrollBar::LayoutThumb()
{
    const int w = width();
    const double range = double(FMax) - FMin + 1;
    int tw = FThumbMinSize;
    if (FPageSize != 0)
        tw = std::max(RoundEven(FPageSize * double(w) / range), FThumbMinSize);
    const int p = std::max(FPageSize, 1);
    // When the page covers the whole range there is nowhere to move; -1 is clamped to 0 on the
    // next line.
    int x = range - p == 0 ? -1 : RoundEven((double(FPosition) - FMin) * (w - tw) / (range - p));
    x = std::max(std::min(x, w - tw), 0);
    FThumbRect = QRect(x, 0, tw, height());
    update();
}

void TQVFlatScrollBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The thumb follows the new width rather than waiting for the next value change.
    if (!FTracking)
        LayoutThumb();
}

void TQVFlatScrollBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(TrackColor));
    if (ThumbVisible())
        p.fillRect(FThumbRect.adjusted(0, 0, 0, height() - FThumbRect.height()),
                   QColor::fromRgba(FThumbDown ? ColorDown : ColorNormal));
}

void TQVFlatScrollBar::mousePressEvent(QMouseEvent* Event)
{
    // A 0 to 0 range ignores all presses.
    if (FMax == 0 && FMin == 0)
        return;
    const double x = Event->position().x();
    if (ThumbVisible() && x >= FThumbRect.left() && x < FThumbRect.left() + FThumbRect.width()) {
        // Only the left button starts a thumb drag; other buttons on the thumb do nothing.
        if (Event->button() != Qt::LeftButton)
            return;
        FTracking = true;
        FThumbDown = true;
        // The pointer's offset inside the thumb is kept, so the thumb does not jump under the
        // pointer while dragging.
        FTrackStartPointX = x - FThumbRect.left();
        update();
        Fire(OnBeginScrolling);
        return;
    }
    if (FTracking)
        return;
    Fire(OnBeginScrolling);
    // The pointer x is kept for the repeat timer; mouseMoveEvent updates it while the button is
    // held on the track.
    FLastXOnMouse = x;
    PageToward(x);
    Fire(OnChange);
    FRepeatTimer.start();
}

void TQVFlatScrollBar::PageToward(double X)
{
    if (X > FThumbRect.left())
        SetPosition(FPosition + FPageSize);
    else if (X < FThumbRect.left())
        SetPosition(FPosition - FPageSize);
}

void TQVFlatScrollBar::RepeatTimerTick()
{
    // Repeating stops once the thumb has paged under the last pointer x.
    if (FLastXOnMouse >= FThumbRect.left() && FLastXOnMouse <= FThumbRect.left() + FThumbRect.width()) {
        FRepeatTimer.stop();
        return;
    }
    PageToward(FLastXOnMouse);
    Fire(OnChange);
}

void TQVFlatScrollBar::mouseMoveEvent(QMouseEvent* Event)
{
    const double mx = Event->position().x();
    if (!FTracking) {
        FLastXOnMouse = mx;
        return;
    }
    const int w = width();
    const int tw = FThumbRect.width();
    const int x = std::max(std::min(RoundEven(mx - FTrackStartPointX), w - tw), 0);
    if (x == FThumbRect.left())
        return;
    FThumbRect.moveLeft(x);
    const double range = double(FMax) - FMin + 1;
    const int p = std::max(FPageSize, 1);
    // This is the inverse of LayoutThumb: with the example above, x 180 gives round(180 × 91 /
    // 180) = 91. The thumb is moved directly and LayoutThumb is not called, so the thumb stays at
    // the pointer's pixel.
    const int pos = w - tw == 0 ? -1 + FMin : RoundEven(x * (range - p) / (w - tw)) + FMin;
    FPosition = ClampPosition(pos, FPageSize);
    update();
    Fire(OnChange);
}

void TQVFlatScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    // A release ends either a drag or a repeat, and each fires OnEndScrolling once.
    if (FTracking) {
        FTracking = false;
        FThumbDown = false;
        update();
        Fire(OnEndScrolling);
        return;
    }
    if (FRepeatTimer.isActive()) {
        FRepeatTimer.stop();
        Fire(OnEndScrolling);
    }
}

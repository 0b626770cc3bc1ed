/*
 * Declares the seek bar widget. It keeps a 64-bit maximum and position and caches the geometry the
 * private Calculate methods produce: track, filled part and knob as rectangles, plus the knob's
 * polygon. The public accessors return that cached geometry, and OnChange and OnPaintSeekBar are
 * callbacks an owner assigns.
 */
#pragma once
#include "controls/controlevents.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;
class TQVSeekBar;
using TQVPaintSeekBarEvent = std::function<void(QObject* Sender, QPainter* ACanvas, const QRectF& R)>;

// The media position bar: a flat track, the part played so far and a pentagonal knob. 64-bit values carry
// media times in 100-ns units. A drag reports its value once, at the release.
class TQVSeekBar : public QWidget
{
    Q_OBJECT
public:
    explicit TQVSeekBar(QWidget* Parent = nullptr);

    int64_t Max() const { return FMax; }
    int64_t Value() const { return FPosition; }
    void SetMax(int64_t Value);
    void SetValue(int64_t Value);
    bool IsMouseDown() const { return FMouseIsDown; }

    QRectF BackRect() const { return FBackRect; }
    QRectF FillRect() const { return FFillRect; }
    QRectF ButtonRect() const { return FButtonRect; }
    QPolygonF ButtonOutline() const { return FPoints; }
    int64_t ValueAt(double X) const;

    // TNotifyEvent comes from controlevents.h and is empty until an owner assigns it.
    TNotifyEvent OnChange;
    TQVPaintSeekBarEvent OnPaintSeekBar;

    // ARGB words with full alpha, meant for QColor::fromRgba.
    static constexpr QRgb TrackColor = 0xFFD3D3D3;
    static constexpr QRgb FillColor = 0xFF5E96D5;
    static constexpr QRgb KnobColor = 0xFF696969;
    static constexpr QRgb KnobDownColor = 0xFF778899;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void CalculateBackRect();
    void CalculateFillAndButtonRect();
    void TakeValueAt(double X);

    int64_t FMax = 1000;
    int64_t FPosition = 0;
    // The knob's outline, returned by value from ButtonOutline.
    QPolygonF FPoints;
    QRectF FBackRect;
    QRectF FFillRect;
    QRectF FButtonRect;
    // The knob's extent, with the width in x and the height in y.
    QPointF FButtonSize{8, 18};
    // Exposed through IsMouseDown, so an owner can tell whether a press is still in progress.
    bool FMouseIsDown = false;
};

/*
 * Declares the bar's range, page and position with their clamping setters, the thumb rectangle and
 * state queries, three notify callbacks, and its fixed colours and repeat interval; layout,
 * painting and mouse handling are in the .cpp.
 */
#pragma once
#include "controls/controlevents.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

// A thin flat horizontal scroll bar: a track, a thumb, no arrows. Pressing the track pages toward the
// pointer and repeats every 150 ms while held.
class TQVFlatScrollBar : public QWidget
{
    Q_OBJECT
public:
    explicit TQVFlatScrollBar(QWidget* Parent = nullptr);

    int Max() const { return FMax; }
    int Min() const { return FMin; }
    int PageSize() const { return FPageSize; }
    int Position() const { return FPosition; }
    void SetMax(int Value);
    void SetMin(int Value);
    void SetPageSize(int Value);
    void SetPosition(int Value);
    void SetPositionAndPageSize(int NewPosition, int NewPageSize);

    QRect ThumbRect() const { return FThumbRect; }
    // Equal bounds mean no thumb is painted; presses are ignored only for the 0 to 0 case.
    bool ThumbVisible() const { return FMax != FMin; }
    bool Tracking() const { return FTracking; }
    bool RepeatActive() const { return FRepeatTimer.isActive(); }

    // Fired only for user input; the Set* methods change the position without firing any callback.
    TNotifyEvent OnChange;
    TNotifyEvent OnBeginScrolling;
    TNotifyEvent OnEndScrolling;

    static constexpr QRgb TrackColor = 0xFF778899;
    static constexpr QRgb ColorNormal = 0xFF3A6EA5;
    static constexpr QRgb ColorDown = 0xFF5E96D5;
    static constexpr int RepeatInterval = 150;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void LayoutThumb();
    int ClampPosition(int Value, int Page) const;
    void PageToward(double X);
    void RepeatTimerTick();
    void Fire(const TNotifyEvent& Event);

    // True from a left press on the thumb until release; resizes do not re-lay the thumb
    // meanwhile.
    bool FTracking = false;
    bool FThumbDown = false;
    double FTrackStartPointX = 0;
    int FMax = 100;
    int FMin = 0;
    int FPageSize = 10;
    // Starts at 10 with page 10 over 0 to 100, inside the 0 to 91 clamp range.
    int FPosition = 10;
    int FThumbMinSize = 5;
    QTimer FRepeatTimer;
    double FLastXOnMouse = 0;
    QRect FThumbRect;
};

#include "controls/flatscrollbar.h"
#include "controls/seekbar.h"
#include "controls/ticktime.h"
#include "controls/timetext.h"
#include "mouse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(FlatScrollBar, ValuesAndThumbGeometry)
{
    TQVFlatScrollBar b;
    b.resize(202, 7);
    b.show();
    b.SetPosition(45);
    EXPECT_EQ(b.ThumbRect().width(), 20);
    EXPECT_EQ(b.ThumbRect().left(), 90);
    b.SetPosition(1000);
    EXPECT_EQ(b.Position(), 91);
    b.SetPosition(-5);
    EXPECT_EQ(b.Position(), 0);
    b.SetPageSize(500);
    EXPECT_EQ(b.PageSize(), 101);
    b.SetPageSize(0);
    EXPECT_EQ(b.ThumbRect().width(), 5);
    b.SetMax(0);
    EXPECT_FALSE(b.ThumbVisible());
    b.SetMax(100);
    b.SetPositionAndPageSize(50, 10);
    EXPECT_EQ(b.Position(), 50);
    // The thumb follows a resize at once.
    b.resize(404, 7);
    EXPECT_EQ(b.ThumbRect().width(), 40);
    EXPECT_EQ(b.ThumbRect().left(), 200);
    // Width 0 lays out without dividing by it.
    b.resize(0, 7);
    EXPECT_EQ(b.ThumbRect().left(), 0);
}

TEST(FlatScrollBar, SettersFireNothingAndPagingRepeats)
{
    TQVFlatScrollBar b;
    b.resize(202, 7);
    b.show();
    int changes = 0, begins = 0, ends = 0;
    b.OnChange = [&](QObject*) { ++changes; };
    b.OnBeginScrolling = [&](QObject*) { ++begins; };
    b.OnEndScrolling = [&](QObject*) { ++ends; };
    b.SetMax(200);
    b.SetPageSize(10);
    b.SetPosition(0);
    EXPECT_EQ(changes, 0);

    // A press right of the thumb pages at once, then every 150 ms while the pointer stays right of it.
    SendMouse(&b, QEvent::MouseButtonPress, QPointF(190, 3));
    EXPECT_EQ(b.Position(), 10);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(b.RepeatActive());
    RunEvents(2 * TQVFlatScrollBar::RepeatInterval + 60);
    EXPECT_GE(b.Position(), 30);
    SendMouse(&b, QEvent::MouseButtonRelease, QPointF(190, 3));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(b.RepeatActive());

    // Paging stops once the thumb is under the pointer; the release then reports no end of scrolling.
    b.SetPosition(0);
    ends = 0;
    SendMouse(&b, QEvent::MouseButtonPress, QPointF(15, 3));
    EXPECT_EQ(b.Position(), 10);
    RunEvents(TQVFlatScrollBar::RepeatInterval + 60);
    EXPECT_FALSE(b.RepeatActive());
    EXPECT_EQ(b.Position(), 10);
    SendMouse(&b, QEvent::MouseButtonRelease, QPointF(15, 3));
    EXPECT_EQ(ends, 0);

    // Dragging the thumb moves the position and reports each step.
    b.SetPosition(0);
    changes = 0;
    SendMouse(&b, QEvent::MouseButtonPress, QPointF(2, 3));
    EXPECT_TRUE(b.Tracking());
    SendMouse(&b, QEvent::MouseMove, QPointF(52, 3), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.ThumbRect().left(), 50);
    EXPECT_EQ(b.Position(), 50); // 50 × 191 / 192, rounded
    SendMouse(&b, QEvent::MouseButtonRelease, QPointF(52, 3));
    EXPECT_FALSE(b.Tracking());

    // Max = Min = 0: presses do nothing at all.
    TQVFlatScrollBar z;
    z.resize(100, 7);
    z.SetMax(0);
    int zc = 0;
    z.OnBeginScrolling = z.OnChange = [&](QObject*) { ++zc; };
    SendMouse(&z, QEvent::MouseButtonPress, QPointF(50, 3));
    SendMouse(&z, QEvent::MouseButtonRelease, QPointF(50, 3));
    EXPECT_EQ(zc, 0);
}

TEST(SeekBar, GeometryAndValueTable)
{
    TQVSeekBar s;
    s.resize(208, 24);
    s.show();
    struct { double X; int64_t Value; } cases[] = {{104, 500}, {0, 0}, {300, 1000}, {4, 0}, {204, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(s.ValueAt(c.X), c.Value) << c.X;
    EXPECT_EQ(s.BackRect(), QRectF(QPointF(4, 0), QPointF(204, 13)));
    EXPECT_EQ(s.ButtonRect().top(), 6);
    EXPECT_EQ(s.ButtonRect().bottom(), 23);
    EXPECT_DOUBLE_EQ(s.ButtonOutline()[1].y(), 9.5);
    // The knob follows a resize.
    s.SetMax(1000);
    s.SetValue(500);
    EXPECT_DOUBLE_EQ(s.ButtonRect().left(), 100);
    s.resize(408, 24);
    EXPECT_DOUBLE_EQ(s.ButtonRect().left(), 200);
    EXPECT_DOUBLE_EQ(s.FillRect().right(), 204);
    // Max 0: no fill, knob at the left; a bar no wider than the knob divides by nothing.
    s.SetMax(0);
    s.SetValue(0);
    EXPECT_DOUBLE_EQ(s.FillRect().width(), 0);
    EXPECT_DOUBLE_EQ(s.ButtonRect().left(), 0);
    s.SetMax(1000);
    s.resize(8, 24);
    EXPECT_EQ(s.ValueAt(5), 0);
}

TEST(SeekBar, ValueChangesAndDrag)
{
    TQVSeekBar s;
    s.resize(208, 24);
    int changes = 0;
    s.OnChange = [&](QObject*) { ++changes; };
    s.SetValue(2000);
    EXPECT_EQ(s.Value(), 1000);
    EXPECT_EQ(changes, 1);
    s.SetValue(1000);
    EXPECT_EQ(changes, 1);
    s.SetMax(100);
    EXPECT_EQ(s.Value(), 1000); // left as it is until the next change
    s.SetMax(1000);
    changes = 0;
    SendMouse(&s, QEvent::MouseButtonPress, QPointF(50, 10));
    EXPECT_TRUE(s.IsMouseDown());
    SendMouse(&s, QEvent::MouseMove, QPointF(150, 10), Qt::LeftButton);
    EXPECT_EQ(changes, 0);
    SendMouse(&s, QEvent::MouseButtonRelease, QPointF(150, 10));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.Value(), 730);
    EXPECT_FALSE(s.IsMouseDown());
    SendMouse(&s, QEvent::MouseButtonPress, QPointF(50, 10), Qt::RightButton);
    EXPECT_FALSE(s.IsMouseDown());
}

TEST(TickTime, LayoutTable)
{
    TQVTickTime t;
    std::vector<TQVTickTime::TTick> ticks;
    std::vector<int> subs;

    t.resize(400, 20);
    t.SetValue(6000000000LL); // 10 minutes
    t.LayoutTicks(ticks, subs);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].X, 386);
    EXPECT_TRUE(ticks[0].Label.isEmpty());
    EXPECT_EQ(ticks[1].X, 14);
    EXPECT_EQ(ticks[1].Label, "0:00:00");
    EXPECT_EQ(ticks[2].X, 200);
    EXPECT_EQ(ticks[2].Label, "0:05:00");
    EXPECT_EQ(ticks[3].X, 386);
    EXPECT_EQ(ticks[3].Label, "0:10:00");
    EXPECT_EQ(std::vector<int>(subs.begin(), subs.begin() + 4), std::vector<int>({51, 88, 125, 162}));
    EXPECT_EQ(subs.size(), 8u);

    t.SetValue(1);
    t.SetFakeStart(3600000);
    t.LayoutTicks(ticks, subs);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].Label, "1:00:00");
    EXPECT_TRUE(subs.empty());

    t.SetFakeStart(0);
    t.resize(80, 20);
    t.SetValue(6000000000LL);
    t.LayoutTicks(ticks, subs);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1].X, 14);
    EXPECT_EQ(ticks[2].X, 66);

    t.resize(140, 20); // n = 2, twelve hours: a 6 h step, not rounded up
    t.SetValue(432000000000LL);
    t.LayoutTicks(ticks, subs);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[2].Label, "6:00:00");

    // Zero length or zero width: laid out without dividing by zero.
    t.SetValue(0);
    t.LayoutTicks(ticks, subs);
    EXPECT_EQ(ticks.size(), 2u);
    t.resize(0, 20);
    t.SetValue(6000000000LL);
    t.LayoutTicks(ticks, subs);
    EXPECT_FALSE(ticks.empty());
}

TEST(TimeText, ShortLabelsKeepLeadingZeros)
{
    struct { uint32_t MS; uint32_t Precision; const char* Text; } cases[] = {
        {61050, 10, "1:01.05"}, {61500, 100, "1:01.5"}, {61500, 10, "1:01.50"}, {5000, 1000, "5.0"},
        {60000, 1000, "1:00"}, {70000, 10000, "1:10"}, {1005, 1, "1.005"}, {2000, 1000, "2.0"}, {0, 0, "0.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeMSToShortString(c.MS, c.Precision), c.Text) << c.MS << "/" << c.Precision;
}

} // namespace

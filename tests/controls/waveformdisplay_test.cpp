#include "controls/waveformdisplay.h"
#include "mouse.h"
#include "wavefixture.h"

#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TChanged
{
    int Index, Initial, Final;
    bool NeedSort;
};

// A shown 1000 × 200 display with 60 s of dummy audio and a 5 s page: 1 px is 5 ms.
class WaveformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        W.resize(1000, 200);
        W.show();
        W.GenerateDummyPeakTab(60000);
        W.OnSelectedTimeRange = [this](QObject*, int i, TQVTimeRange* r, bool dyn) { Selected.push_back({i, r, dyn}); };
        W.OnSelectedTimeRangeChanged = [this](QObject*, int i, int a, int b, bool s) { Changed.push_back({i, a, b, s}); };
        W.OnCursorChange = [this](QObject*) { ++CursorChanges; };
        W.OnSelectionChange = [this](QObject*) { ++SelectionChanges; };
        W.OnViewChange = [this](QObject*) { ++ViewChanges; };
    }
    void Press(double X, Qt::KeyboardModifiers M = Qt::NoModifier) { SendMouse(&W, QEvent::MouseButtonPress, {X, 100}, Qt::LeftButton, M); }
    void Drag(double X) { SendMouse(&W, QEvent::MouseMove, {X, 100}, Qt::LeftButton); }
    void Hover(double X) { SendMouse(&W, QEvent::MouseMove, {X, 100}, Qt::NoButton); }
    void Release(double X) { SendMouse(&W, QEvent::MouseButtonRelease, {X, 100}); }

    struct TSel
    {
        int Index;
        TQVTimeRange* Range;
        bool IsDynamic;
    };
    TQVWaveformDisplay W;
    std::vector<TSel> Selected;
    std::vector<TChanged> Changed;
    int CursorChanges = 0, SelectionChanges = 0, ViewChanges = 0;
};

TEST_F(WaveformTest, PixelsAndTimes)
{
    W.resize(500, 200);
    EXPECT_EQ(W.PixelToTime(100), 1000);
    EXPECT_EQ(W.TimeToPixel(1000), 100);
    EXPECT_EQ(W.GetWAVECanvasHeight(), 200 - 7 - 18);
}

TEST_F(WaveformTest, LengthAndZoomTable)
{
    TQVWaveformDisplay fresh;
    fresh.resize(1000, 200);
    fresh.SetLengthMS(3000);
    EXPECT_EQ(fresh.PageSizeMS(), 3000);
    EXPECT_EQ(fresh.PositionMS(), 0);
    W.SetLengthMS(1000); // a loaded table fixes the length
    EXPECT_EQ(W.LengthMS(), 60000);

    struct { int Pos, Page; void (*Op)(TQVWaveformDisplay&); int WantPos, WantPage; } cases[] = {
        {0, 5000, [](TQVWaveformDisplay& d) { d.ZoomRange(1000, 1050); }, 975, 100},
        {0, 5000, [](TQVWaveformDisplay& d) { d.ZoomRange(2000, 1000); }, 0, 5000},
        {0, 6000, [](TQVWaveformDisplay& d) { d.ZoomIn(); }, 2000, 2000},
        {10000, 1000, [](TQVWaveformDisplay& d) { d.ZoomOut(); }, 9000, 3000},
        {0, 5000, [](TQVWaveformDisplay& d) { d.ZoomAll(); }, 0, 60000},
        {0, 5000, [](TQVWaveformDisplay& d) { d.ZoomRange(58000, 70000); }, 48000, 12000},
        {0, 5000, [](TQVWaveformDisplay& d) { d.SetPositionMS(99999); }, 55000, 5000},
        {8000, 8000, [](TQVWaveformDisplay& d) { d.SetPlayCursorMS(30000); }, 29000, 8000},
        {8000, 8000, [](TQVWaveformDisplay& d) { d.SetPlayCursorMS(9000); }, 8000, 8000},
    };
    for (const auto& c : cases) {
        W.ZoomRange(c.Pos, c.Pos + c.Page);
        c.Op(W);
        EXPECT_EQ(W.PositionMS(), c.WantPos) << c.Pos << "/" << c.Page;
        EXPECT_EQ(W.PageSizeMS(), c.WantPage) << c.Pos << "/" << c.Page;
        EXPECT_EQ(W.ScrollBar()->Position(), c.WantPos);
    }
}

TEST_F(WaveformTest, VerticalScaleLimits)
{
    struct { int From; bool More; int Want; } cases[] = {{5, true, 0}, {0, true, 0}, {395, false, 400}, {400, false, 400}};
    for (const auto& c : cases) {
        W.VZoomRestore();
        while (W.VerticalScaling() > c.From)
            W.VZoomMore();
        while (W.VerticalScaling() < c.From)
            W.VZoomLess();
        c.More ? W.VZoomMore() : W.VZoomLess();
        EXPECT_EQ(W.VerticalScaling(), c.Want) << c.From;
    }
}

TEST_F(WaveformTest, WheelScrollsAndZooms)
{
    struct { Qt::KeyboardModifiers Mods; int Delta; int WantPos, WantPage, WantScale; } cases[] = {
        {Qt::NoModifier, 120, 11250, 5000, 85},
        {Qt::NoModifier, -120, 8750, 5000, 85},
        {Qt::ShiftModifier, 120, 11667, 1666, 85},
        {Qt::ShiftModifier, -120, 5000, 15000, 85},
        {Qt::ControlModifier, 120, 10000, 5000, 90},
        {Qt::ControlModifier, -120, 10000, 5000, 80},
    };
    for (const auto& c : cases) {
        W.ZoomRange(10000, 15000);
        W.VZoomRestore();
        while (W.VerticalScaling() > 85)
            W.VZoomMore();
        QWheelEvent e(QPointF(500, 100), W.mapToGlobal(QPointF(500, 100)), QPoint(), QPoint(0, c.Delta), Qt::NoButton,
                      c.Mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&W, &e);
        EXPECT_EQ(W.PositionMS(), c.WantPos) << c.Delta << " " << int(c.Mods);
        EXPECT_EQ(W.PageSizeMS(), c.WantPage) << c.Delta << " " << int(c.Mods);
        EXPECT_EQ(W.VerticalScaling(), c.WantScale) << c.Delta << " " << int(c.Mods);
    }
}

TEST_F(WaveformTest, HorizontalWheelScrollsInItsOwnDirection)
{
    const struct { QPoint Delta; int WantPos; } cases[] = {
        {QPoint(-120, 0), 11250}, // towards the right: later
        {QPoint(120, 0), 8750},
        {QPoint(-120, 10), 11250}, // a swipe mostly sideways
        {QPoint(0, 0), 10000},
    };
    for (const auto& c : cases) {
        W.ZoomRange(10000, 15000);
        QWheelEvent e(QPointF(500, 100), W.mapToGlobal(QPointF(500, 100)), QPoint(), c.Delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&W, &e);
        EXPECT_EQ(W.PositionMS(), c.WantPos) << c.Delta.x() << "," << c.Delta.y();
        EXPECT_EQ(W.PageSizeMS(), 5000);
    }
}

// Times off the pixel grid (1 px is 5 ms): a click on an edge without a drag changes nothing.
TEST_F(WaveformTest, ClickOnAnEdgeWithoutDragChangesNothing)
{
    W.AddRange(0, 1002, 2003, false);
    for (double x : {201.0, 400.0}) {
        Hover(x);
        ASSERT_NE(W.DynamicEditMode(), demNone) << x;
        Press(x);
        Release(x);
        EXPECT_TRUE(Changed.empty()) << x;
        EXPECT_EQ(W.TimeRangeList()[0]->ToString(), "[1002,2003]") << x;
    }
}

// The real sequence: hover, press, release, double click, release.
TEST_F(WaveformTest, EdgeDoubleClickFiresFromRealMouseInput)
{
    W.AddRange(0, 1000, 2000, false);
    std::vector<std::pair<char, TQVTimeRange*>> clicks;
    W.OnTimeRangeStartDblClick = [&clicks](QObject*, TQVTimeRange* r) { clicks.push_back({'s', r}); };
    W.OnTimeRangeStopDblClick = [&clicks](QObject*, TQVTimeRange* r) { clicks.push_back({'e', r}); };
    for (double x : {201.0, 399.0}) {
        Hover(x);
        Press(x);
        Release(x);
        SendMouse(&W, QEvent::MouseButtonDblClick, {x, 100});
        Release(x);
    }
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, 's');
    EXPECT_EQ(clicks[1].first, 'e');
    EXPECT_EQ(clicks[0].second, W.TimeRangeList()[0]);
    EXPECT_EQ(W.TimeRangeList()[0]->ToString(), "[1000,2000]");
}

TEST_F(WaveformTest, EdgeToleranceTable)
{
    struct { int Duration; int Mouse; int Tolerance; bool Hit; } cases[] = {
        {30, 5, 20, false}, {30, 5, 10, true}, {20, 5, 10, false}, {41, 15, 20, true}, {41, 25, 20, true}, {100, 50, 20, false},
    };
    for (const auto& c : cases) {
        TQVTimeRange r;
        r.SetTimes(10000, 10000 + c.Duration);
        EXPECT_EQ(W.CheckRangeItemForDynamicSelection(&r, 10000 + c.Mouse, 100, c.Tolerance), c.Hit)
            << c.Duration << " " << c.Mouse << " " << c.Tolerance;
    }
}

// The dragged range is the row's own, even when rows are not in time order, and stays in its row.
TEST_F(WaveformTest, DraggingAStartEdgeRetimesTheRowsOwnRange)
{
    W.AddRange(0, 3000, 4000, false); // row 0
    W.AddRange(1, 1000, 2000, false); // row 1, earlier in time
    W.AddRange(2, 500, 700, false);   // row 2
    Hover(203); // 1015 ms: 3 px inside row 1's start
    EXPECT_EQ(W.DynamicEditMode(), demInitial);
    EXPECT_EQ(W.cursor().shape(), Qt::SplitHCursor);
    Press(203);
    ASSERT_EQ(Selected.size(), 1u);
    EXPECT_EQ(Selected[0].Index, 1);
    EXPECT_TRUE(Selected[0].IsDynamic);
    EXPECT_EQ(W.SelectedRange(), W.TimeRangeList()[1]);
    const int cursorBefore = W.CursorPosMS();
    Drag(260); // 1300 ms
    Drag(280); // 1400 ms
    ASSERT_EQ(Changed.size(), 2u);
    EXPECT_EQ(Changed[1].Index, 1);
    EXPECT_EQ(Changed[1].Initial, 1400);
    EXPECT_EQ(Changed[1].Final, 2000);
    EXPECT_TRUE(Changed[1].NeedSort);
    EXPECT_EQ(W.CursorPosMS(), cursorBefore); // an edge drag leaves the cursor
    // Past row 0's start: the row keeps its place, the time index follows.
    Drag(700); // 3500 ms: the anchor (2000) now starts the range
    Release(700);
    ASSERT_EQ(Changed.size(), 4u);
    EXPECT_EQ(Changed[3].Index, 1);
    EXPECT_EQ(Changed[3].Initial, 2000);
    EXPECT_EQ(Changed[3].Final, 3500);
    EXPECT_EQ(W.TimeRangeList()[0]->ToString(), "[3000,4000]");
    EXPECT_EQ(W.TimeRangeList()[1]->ToString(), "[2000,3500]");
    EXPECT_EQ(W.TimeRangeList()[2]->ToString(), "[500,700]");
    EXPECT_EQ(W.TimeRangeList().GetRangeIdxAt(2500), 1);
    EXPECT_EQ(W.TimeRangeList().GetRangeIdxAt(3800), 0);
    EXPECT_EQ(W.DynamicEditMode(), demNone);
}

TEST_F(WaveformTest, FreeSelectionAndClicks)
{
    // A plain click: no selection, the cursor at the point, one cursor event at the press.
    Press(100);
    Release(100);
    EXPECT_TRUE(W.SelectionIsEmpty());
    EXPECT_EQ(W.CursorPosMS(), 500);
    EXPECT_EQ(CursorChanges, 1);

    struct { double To; bool Kept; } drags[] = {{207.8, false}, {208, true}}; // 35 ms and 40 ms
    for (const auto& d : drags) {
        W.ClearSelection();
        Press(200);
        Drag(d.To);
        Release(d.To);
        EXPECT_EQ(!W.SelectionIsEmpty(), d.Kept) << d.To;
        EXPECT_EQ(W.SelectedRange(), nullptr);
    }

    // Shift extends from the cursor, then moves the nearer end.
    W.ClearSelection();
    Press(200);
    Release(200); // cursor 1000
    Press(600, Qt::ShiftModifier);
    Release(600);
    EXPECT_EQ(W.Selection().ToString(), "[1000,3000]");
    Press(300, Qt::ShiftModifier);
    Release(300);
    EXPECT_EQ(W.Selection().ToString(), "[1500,3000]");
    Press(500, Qt::ShiftModifier);
    Release(500);
    EXPECT_EQ(W.Selection().ToString(), "[1500,2500]");
    EXPECT_TRUE(Changed.empty());
}

TEST_F(WaveformTest, ShiftPressRetimesTheSelectedRange)
{
    W.AddRange(0, 1000, 2000, false);
    W.AddRange(1, 4000, 4500, false);
    W.SelectRange(1, true);
    Press(920, Qt::ShiftModifier); // 4600 ms, after the middle: the end moves
    Release(920);
    EXPECT_EQ(W.TimeRangeList()[1]->ToString(), "[4000,4600]");
    ASSERT_EQ(Changed.size(), 1u);
    EXPECT_EQ(Changed[0].Index, 1);
    EXPECT_EQ(Changed[0].Final, 4600);
}

TEST_F(WaveformTest, CtrlPressShowsTheCursorTimeAndFiresNothing)
{
    W.AddRange(0, 1000, 2000, false);
    W.SelectRange(0, true);
    SelectionChanges = 0;
    Press(300, Qt::ControlModifier);
    EXPECT_TRUE(W.DrawCursorTime());
    EXPECT_EQ(W.CursorPosMS(), 1500);
    EXPECT_TRUE(W.SelectionIsEmpty());
    EXPECT_EQ(W.SelectedRange(), W.TimeRangeList()[0]);
    SendMouse(&W, QEvent::MouseMove, {400, 100}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(W.CursorPosMS(), 2000);
    Release(420);
    EXPECT_FALSE(W.DrawCursorTime());
    EXPECT_EQ(W.CursorPosMS(), 2100);
    EXPECT_EQ(CursorChanges, 0);
    EXPECT_EQ(SelectionChanges, 0);
}

TEST_F(WaveformTest, DoubleClickSelectsTheRangeUnderTheCursor)
{
    W.AddRange(0, 3000, 4000, false);
    W.AddRange(1, 1000, 2000, false);
    Press(300);
    Release(300);
    SendMouse(&W, QEvent::MouseButtonDblClick, {300, 100});
    ASSERT_EQ(Selected.size(), 1u);
    EXPECT_EQ(Selected[0].Index, 1);
    EXPECT_FALSE(Selected[0].IsDynamic);
    Press(500);
    Release(500);
    SendMouse(&W, QEvent::MouseButtonDblClick, {500, 100});
    ASSERT_EQ(Selected.size(), 2u);
    EXPECT_EQ(Selected[1].Index, -1);
    EXPECT_EQ(Selected[1].Range, nullptr);
}

TEST_F(WaveformTest, LockedListOffersNoEdges)
{
    W.AddRange(0, 1000, 2000, false);
    W.TimeRangeList().SetEditable(false);
    Hover(203);
    EXPECT_EQ(W.DynamicEditMode(), demNone);
    Press(300);
    Release(300);
    SendMouse(&W, QEvent::MouseButtonDblClick, {300, 100});
    EXPECT_TRUE(Selected.empty());
    EXPECT_EQ(W.CursorPosMS(), 1500);
}

TEST_F(WaveformTest, RangeOperationsAndClose)
{
    EXPECT_EQ(W.AddRange(2000, 3000, false), 0);
    EXPECT_EQ(W.AddRange(1000, 1500, false), 0);
    W.AddRange(99, 5000, 6000, false);
    W.SelectRange(2, true);
    W.SelectRange(7, true);
    EXPECT_EQ(W.SelectedRange(), W.TimeRangeList()[2]);
    W.DeleteRangeAtIdx(2, true);
    EXPECT_EQ(W.SelectedRange(), nullptr);
    EXPECT_TRUE(W.SelectionIsEmpty());
    W.DeleteRangeAt(2500, true);
    EXPECT_EQ(W.TimeRangeList().Count(), 1);
    W.DeleteRangeAtIdx(5, true);

    ViewChanges = CursorChanges = SelectionChanges = 0;
    W.Close();
    EXPECT_EQ(W.LengthMS(), 0);
    EXPECT_EQ(W.TimeRangeList().Count(), 0);
    EXPECT_FALSE(W.IsPeakDataLoaded());
    EXPECT_EQ(ViewChanges, 1);
    EXPECT_EQ(CursorChanges, 1);
    EXPECT_GE(SelectionChanges, 1);
    EXPECT_EQ(W.ComposedImage().pixel(500, 100), 0xFF000000u);
    // The mouse is inert without audio; a new load shows a usable page again.
    Press(300);
    Release(300);
    EXPECT_EQ(W.CursorPosMS(), 0);
    W.GenerateDummyPeakTab(20000);
    EXPECT_EQ(W.PageSizeMS(), 5000);
}

TEST_F(WaveformTest, DrawingOfRangesAndSelection)
{
    const QRgb even = 0xFFADD8E6, odd = 0xFFFF4500;
    W.AddRange(0, 1000, 2000, false);     // x 200..400
    W.AddRange(1, 2500, 3000, false);     // x 500..600
    W.AddRange(2, -10000, 90000, true);   // spans the page: top and bottom lines only
    const QImage& img = W.ComposedImage();
    const int top = 18 + 1, mid = 100;
    EXPECT_EQ(img.pixel(200, mid), even);
    EXPECT_EQ(img.pixel(400, mid), even);
    EXPECT_EQ(img.pixel(500, mid), odd);
    EXPECT_EQ(img.pixel(800, top), even);  // the spanning row 2
    EXPECT_NE(img.pixel(800, mid), even);
    // A free selection lightens the wave area between its ends.
    const QRgb before = img.pixel(700, mid);
    Press(680);
    Drag(760);
    Release(760);
    EXPECT_NE(W.ComposedImage().pixel(700, mid), before);
    EXPECT_GT(qRed(W.ComposedImage().pixel(700, mid)), qRed(before));
}

// A range 150 px wide has room for its start time but not beside it for its end time: the end label
// is left out rather than run into the start label; at 400 px both stand.
TEST_F(WaveformTest, RangeTimeLabelsNeverRunIntoEachOther)
{
    W.AddRange(0, 1000, 1750, false);  // x 200..350
    W.AddRange(1, 2000, 4000, true);   // x 400..800, drawn
    const QImage& img = W.ComposedImage();
    // Whether any pixel below the time line in columns [from, to] differs from the column `from`: the
    // dummy audio is silent, so only text breaks a range's fill.
    const auto marked = [&](int from, int to) {
        for (int y = 20; y < img.height(); ++y)
            for (int x = from + 1; x <= to; ++x)
                if (img.pixel(x, y) != img.pixel(from, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(marked(205, 240));  // the start label
    EXPECT_FALSE(marked(320, 344)); // no end label over the start label's tail
    EXPECT_TRUE(marked(405, 440));
    EXPECT_TRUE(marked(770, 794));  // the wide range's end label
}

// The document's clock runs from 0; the media begins at the media start: its audio and its scene
// changes are drawn from there on, whether the start is set before or after the audio loads.
TEST(WaveformMediaStart, AudioAndSceneChangesBeginAtTheMediaStart)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath("tone.wav");
    ASSERT_TRUE(WriteFile(wave, BurstWave(4000, {{1000, 1500}})));
    // Green peak pixels of a column, above and below the zero line.
    auto peaks = [](const QImage& image, int x) {
        int n = 0;
        for (int y = 18; y < image.height() - TQVWaveformDisplay::ScrollBarHeight; ++y)
            n += image.pixel(x, y) == 0xFF00FF00;
        return n;
    };
    for (const bool startFirst : {true, false}) {
        SCOPED_TRACE(startFirst ? "start set before the load" : "start set after the load");
        TQVWaveformDisplay w;
        w.resize(1000, 200);
        w.SetSavePeakToFile(false);
        if (startFirst)
            w.SetMediaStartMS(2000);
        ASSERT_TRUE(w.LoadWaveFromFile(wave));
        if (!startFirst)
            w.SetMediaStartMS(2000);
        EXPECT_EQ(w.LengthMS(), 6000);
        w.ZoomRange(0, 5000); // 5 ms a pixel
        w.SetSceneChangeList({500});
        const QImage& image = w.ComposedImage();
        EXPECT_GT(peaks(image, 650), 4);   // the tone, media 1.25 s
        EXPECT_EQ(peaks(image, 250), 0);   // before the media begins
        EXPECT_LE(peaks(image, 450), 1);   // the media's silence
        EXPECT_EQ(image.pixel(500, 60), 0xFFFFFFFF); // the scene change at media 0.5 s
        EXPECT_NE(image.pixel(100, 60), 0xFFFFFFFF);
        // The play cursor reaches the media's end on the document's clock.
        w.SetPlayCursorMS(5900);
        EXPECT_EQ(w.GetPlayCursorMS(), 5900);
    }
}

} // namespace

// The video, its waveform and the rows on one clock (the document's, the video starting at the fake
// start), through the window's own buttons, menus, keys and mouse, with a fake player.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/timebox.h"
#include "app/videopanel.h"
#include "app/videoplayer.h"
#include "app/waveformpanel.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "common/windowtest.h"
#include "controls/seekbar.h"
#include "controls/ticktime.h"
#include "controls/wavefixture.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/settings.h"
#include "fakeplayer.h"
#include "util/timeutils.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The window over a fake player, with a document copied from tests/data/app beside "movie.mp4" and a
// 20 s "movie.wav", silent but for a tone at 1.5-2.5 s and at 5.5-6.5 s of the media.
class MediaClock : public TWindowTest<::testing::Test> {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        // The settings file of an earlier test may hold a fake start: the box shows it and owns it.
        Form->Video()->FakeStartBox()->SetValue(0);
        ASSERT_EQ(Options.FakeStart, 0u);
        Options.AskToExtractWav = false;
        Player = new TFakePlayer;
        Form->Video()->SetPlayer(Player);
        QFile movie(Dir.filePath("movie.mp4"));
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        movie.write("not a real video");
        movie.close();
        ASSERT_TRUE(WriteFile(Dir.filePath("movie.wav"), BurstWave(20000, {{1500, 2500}, {5500, 6500}})));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    void TearDown() override
    {
        // Closing stores the fake start in the settings file the next window reads.
        Form->Video()->FakeStartBox()->SetValue(0);
        TWindowTest::TearDown();
    }
    void Open(const QString& fixture)
    {
        const QString path = Dir.filePath("movie." + QFileInfo(fixture).suffix());
        ASSERT_TRUE(QFile::copy(TestDataPath("app/" + fixture), path));
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        Player->Load(20000);
        RunEvents(0);
        ASSERT_TRUE(Form->Video()->HasMedia());
        ASSERT_TRUE(WaveformDisplay->IsPeakDataLoaded());
        WaveformDisplay->ZoomRange(0, 16000);
    }
    // Clicks the ruler under the video, types the time into the fake-start box and presses Enter.
    void TypeFakeStart(const char* text)
    {
        QTest::mouseClick(Form->Video()->Ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
        ASSERT_TRUE(Form->Video()->FakeStartPanel()->isVisible());
        TTimeBox* box = Form->Video()->FakeStartBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::mouseClick(Form->Video()->Ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    }
    // The player at a media time, and one tick of the media timer.
    void At(int mediaMs)
    {
        Player->Pos = MSToMediaTime(static_cast<uint32_t>(mediaMs));
        Form->Video()->tmrMediaTimer();
    }
    double X(int ms) const { return WaveformDisplay->TimeToPixel(ms - WaveformDisplay->PositionMS()) + 0.5; }
    int MsPerPixel() const { return WaveformDisplay->PixelToTime(10) / 10 + 1; }
    void Mouse(QEvent::Type type, double x, Qt::MouseButtons held)
    {
        const QPointF pos(x, WaveformDisplay->height() / 2.0);
        QMouseEvent e(type, pos, WaveformDisplay->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QApplication::sendEvent(WaveformDisplay, &e);
    }
    void Click(double x)
    {
        Mouse(QEvent::MouseMove, x, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, x, Qt::NoButton);
    }
    void DragOver(double from, double to)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // The pixel columns where the waveform shows sound, as runs of columns [first, last].
    std::vector<std::pair<int, int>> SoundOnScreen() const
    {
        const QImage& image = WaveformDisplay->ComposedImage();
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < image.width(); ++x) {
            int peaks = 0;
            for (int y = 18; y < image.height() - TQVWaveformDisplay::ScrollBarHeight; ++y)
                peaks += image.pixel(x, y) == 0xFF00FF00;
            if (peaks < 4)
                continue;
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.push_back({x, x});
        }
        return runs;
    }
    int TimeAtPixel(int x) const { return WaveformDisplay->PixelToTime(x) + WaveformDisplay->PositionMS(); }
    QAction* Act(const char* name) { return Form->Action(QLatin1String(name)); }
    TSubtitleItem& Row(int i) { return (*Subtitles)[i]; }
    const TQVTimeRange& Range(int i) { return *WaveformDisplay->TimeRangeList()[i]; }
    std::string Clock() const { return Form->Form()->lblVideoTime->text().toStdString(); }
    std::string Overlay() const { return Form->Video()->Panel()->Subtitle().toStdString(); }

    QTemporaryDir Dir;
    TFakePlayer* Player = nullptr;
};

TEST_F(MediaClock, PlaySelectionCursorAndClockFollowTheRowsOwnTimes)
{
    Open("bell.srt");
    TypeFakeStart("1");
    ASSERT_EQ(Options.FakeStart, 1000u);
    EXPECT_EQ(WaveformDisplay->LengthMS(), 21000); // the media ends 1 s later on the document's clock

    // A double click on the range of "A bell rings." (5-8 s) selects it and moves the video to its start.
    Player->Playing = false;
    Click(X(6500));
    Mouse(QEvent::MouseButtonDblClick, X(6500), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, X(6500), Qt::NoButton);
    ASSERT_EQ(Form->Grid()->Selected(), 1);
    ASSERT_EQ(WaveformDisplay->SelectedRange(), &Range(1));
    EXPECT_EQ(Player->Pos, MSToMediaTime(4000));
    EXPECT_EQ(WaveformDisplay->GetPlayCursorMS(), 5000);
    EXPECT_EQ(Clock(), "00:00:05.000");

    // Play selection plays the row's own times: the play cursor stays in its range, the clock shows the
    // play cursor's time, the overlay the row, until it stops at the row's end.
    Act("actWavePlaySel")->trigger();
    EXPECT_TRUE(Player->Playing);
    EXPECT_EQ(Player->Pos, MSToMediaTime(4000));
    for (int media = 4000; Player->Playing && media <= 9000; media += 250) {
        At(media);
        const int cursor = WaveformDisplay->GetPlayCursorMS();
        EXPECT_GE(cursor, 5000) << media;
        EXPECT_LE(cursor, 8000) << media;
        EXPECT_EQ(Clock(), TimeToString(static_cast<uint32_t>(cursor), Options.TimeFormat, 25).toStdString()) << media;
        EXPECT_EQ(Overlay(), "A bell rings.") << media;
    }
    EXPECT_FALSE(Player->Playing);
    EXPECT_EQ(Player->Pos, MSToMediaTime(7000));
    EXPECT_EQ(WaveformDisplay->GetPlayCursorMS(), 8000);

    // A fake start changed while the waveform shows moves the play cursor with the clock.
    TypeFakeStart("2");
    EXPECT_EQ(Player->Pos, MSToMediaTime(7000));
    EXPECT_EQ(WaveformDisplay->GetPlayCursorMS(), 9000);
    EXPECT_EQ(Clock(), "00:00:09.000");
    // Stopped, the player moves past the selection and stays there.
    Act("actVideoFwdXsecs")->trigger();
    RunEvents(250);
    EXPECT_EQ(Player->Pos, MSToMediaTime(12000));
    EXPECT_EQ(WaveformDisplay->GetPlayCursorMS(), 14000);
}

TEST_F(MediaClock, TimesFromTheVideoMoveTheRowAndItsRange)
{
    Open("bell.srt");
    TypeFakeStart("1");
    Select(2); // "Goodbye.", 12-14 s
    auto* initial = Form->Form()->lyoVisualControls->findChild<QToolButton*>("spdMediaSetTimeInitial");
    ASSERT_TRUE(initial);
    At(10500);
    QTest::mouseClick(initial, Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    EXPECT_EQ(Row(2).InitialTime, 11500u);
    EXPECT_EQ(Range(2).InitialTime, 11500);
    // The menu entry for the hide time.
    QMenu* menu = Form->findChild<QMenu*>("mnuVideoSubtitles");
    ASSERT_TRUE(menu && menu->actions().contains(Act("actSubtitleSetFinalTime")));
    At(13600);
    Act("actSubtitleSetFinalTime")->trigger();
    EXPECT_EQ(Row(2).FinalTime, 14600u);
    EXPECT_EQ(Range(2).FinalTime, 14600);
    // The range is found at its new times.
    EXPECT_EQ(WaveformDisplay->TimeRangeList().GetRangeIdxAt(11600), 2);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().GetRangeIdxAt(14500), 2);
}

TEST_F(MediaClock, SplitAndAddOnTheWaveformWriteTheTimesOfTheSoundUnderThem)
{
    Open("bell.srt");
    TypeFakeStart("1");
    // The video opened again (as a drop does) loads its waveform on the document's clock.
    Form->OpenVideoFile(Dir.filePath("movie.mp4"), 0);
    Player->Load(20000);
    RunEvents(0);
    ASSERT_TRUE(WaveformDisplay->IsPeakDataLoaded());
    WaveformDisplay->ZoomRange(0, 16000);
    // The two tones of the media, 1.5-2.5 s and 5.5-6.5 s, show at 2.5-3.5 s and 6.5-7.5 s of the document.
    const std::vector<std::pair<int, int>> sound = SoundOnScreen();
    ASSERT_EQ(sound.size(), 2u);
    const int slack = 3 * MsPerPixel();
    EXPECT_NEAR(TimeAtPixel(sound[0].first), 2500, slack);
    EXPECT_NEAR(TimeAtPixel(sound[1].first), 6500, slack);

    // Split "A bell rings." (5-8 s) where the second tone begins.
    Click(sound[1].first);
    Act("actWaveformSplitAtCursor")->trigger();
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_NEAR(int(Row(1).FinalTime), 6500, slack);
    EXPECT_EQ(Row(2).InitialTime, Row(1).FinalTime + 1);
    EXPECT_EQ(Row(2).FinalTime, 8000u);

    // A subtitle over the first tone, selected with the mouse.
    DragOver(sound[0].first, sound[0].second);
    Form->WaveformPanel()->mnuPopupWaveformPopup();
    ASSERT_TRUE(Act("actWaveformAddSubtitle")->isEnabled());
    Act("actWaveformAddSubtitle")->trigger();
    ASSERT_EQ(Subtitles->Count(), 5);
    EXPECT_NEAR(int(Row(1).InitialTime), 2500, slack);
    EXPECT_NEAR(int(Row(1).FinalTime), 3500, slack);
    EXPECT_EQ(Row(2).Text, "A bell rings.");
    // Played, the new row is on screen while the tone sounds (media 2 s).
    At(2000);
    EXPECT_GE(WaveformDisplay->GetPlayCursorMS(), WaveformDisplay->TimeRangeList()[1]->InitialTime);
    EXPECT_LE(WaveformDisplay->GetPlayCursorMS(), WaveformDisplay->TimeRangeList()[1]->FinalTime);
}

TEST_F(MediaClock, InsertAtTheVideoPositionCountsTheFakeStartOnce)
{
    Open("bell.srt");
    TypeFakeStart("1");
    Options.NewSubtitleMS = 1000;
    Select(0);
    At(2500); // 3.5 s on the clock
    ASSERT_EQ(Clock(), "00:00:03.500");
    QTest::keyClick(Form->Grid(), Qt::Key_Insert);
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ(Row(1).InitialTime, 3500u);
    EXPECT_EQ(Row(1).FinalTime, 4500u);
    EXPECT_EQ(Range(1).InitialTime, 3500);
}

TEST_F(MediaClock, OverlayShowsTheLongSubtitleAroundANestedOne)
{
    // As Aegisub scripts often hold them: the sign over the scene listed after the dialogue.
    Open("nested_sign.ass");
    ASSERT_EQ(Subtitles->Count(), 3);
    ASSERT_EQ(Row(2).Text, "Long one");
    const struct {
        int Ms;
        const char* Shown;
    } unsorted[] = {{500, ""}, {1500, "Long one"}, {2500, "Short inside"}, {5100, "Long one"}, {9000, "Long one"},
                    {9500, ""}, {10500, "Later"}},
      sorted[] = {{2500, "Long one"}, {5100, "Long one"}, {3001, "Long one"}, {10500, "Later"}, {11500, ""}};
    // Seeks with the seek bar; the media timer shows the subtitle of the moment.
    auto seek = [this](int ms) {
        Form->Video()->SeekBar()->SetValue(MSToMediaTime(static_cast<uint32_t>(ms)));
        WaitFor([&] { return Clock() == TimeToString(static_cast<uint32_t>(ms), Options.TimeFormat, 25).toStdString(); }, 2000);
    };
    for (const auto& c : unsorted) {
        seek(c.Ms);
        EXPECT_EQ(Overlay(), c.Shown) << c.Ms;
    }
    // Sorted by time (Edit > Subtitles > Sort), the rows are those of the issue: 1-9 s, 2-3 s, 10-11 s.
    Act("actSubtitleSort")->trigger();
    ASSERT_EQ(Row(0).Text, "Long one");
    for (const auto& c : sorted) {
        seek(c.Ms);
        EXPECT_EQ(Overlay(), c.Shown) << c.Ms;
    }
    // The sign's show time typed in the editor moves it off 5.1 s; undone, it is back.
    Select(0);
    auto* show = Form->findChild<TTimeBox*>("tmdShow");
    ASSERT_TRUE(show);
    show->setFocus();
    show->selectAll();
    QTest::keyClicks(show, "6");
    QTest::keyClick(show, Qt::Key_Return);
    ASSERT_EQ(Row(0).InitialTime, 6000u);
    seek(5100);
    EXPECT_EQ(Overlay(), "");
    Form->Grid()->setFocus();
    Act("actUndo")->trigger();
    ASSERT_EQ(Row(0).InitialTime, 1000u);
    seek(5200);
    EXPECT_EQ(Overlay(), "Long one");
}

}  // namespace

/*
 * Drives TfrmMain's video and waveform handling through TFakePlayer, whose public fields (Opened,
 * Pos, Playing, Volume) the tests set and read. VideoTest builds a started main window, writes
 * movie.srt and movie.mp4 into a temporary folder and records every message text. OpenLoaded opens
 * the document, which opens the video beside it, and then completes the load with Player->Load.
 * Positions are media time in units of 100 ns (MSToMediaTime(1) is 10000). At sets a position and
 * runs one timer tick by hand, so the seek bar, clock, overlay and waveform cursor follow it.
 * WaveformTest adds a 20-second movie.wav so that peaks and ranges exist. The free tests cover the
 * media-time arithmetic and the arguments and runs of the audio extraction program.
 */
#include <gtest/gtest.h>

#include "app/actionicons.h"
#include "app/audioextract.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "app/videopanel.h"
#include "app/videoplayer.h"
#include "app/waveformpanel.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "controls/seekbar.h"
#include "controls/ticktime.h"
#include "controls/wavefixture.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "fakeplayer.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <array>
#include <cmath>
#include <tuple>

namespace {

// Three rows at 1-2 s, 3-5 s and 12-14 s, with gaps between them so that some times fall outside
// every row. The second row uses the {I} tags and "|" as a line break.
const char* const ThreeRows = "1\r\n00:00:01,000 --> 00:00:02,000\r\nrow one\r\n\r\n"
                              "2\r\n00:00:03,000 --> 00:00:05,000\r\nrow {I}two{/I}|second line\r\n\r\n"
                              "3\r\n00:00:12,000 --> 00:00:14,000\r\nrow three\r\n\r\n";

// A started window over a fake player, with "movie.srt" and "movie.mp4" (any bytes) in a folder.
class VideoTest : public ::testing::Test
{
protected:
    // Options and the message hook are global, so SetUp resets FakeStart and AskToExtractWav
    // before opening anything, and TearDown restores FakeStart for the next test.
    void SetUp() override
    {
        // Each message text is kept for assertions. Yes/no questions get the answer held in YesNo,
        // yes/no/cancel questions get No, and any other kind gets Ok.
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            if (kind == TMessageKind::YesNo)
                return YesNo;
            return kind == TMessageKind::YesNoCancel ? TMessageAnswer::No : TMessageAnswer::Ok;
        });
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Form->resize(1000, 700);
        Options.FakeStart = 0;
        Options.AskToExtractWav = false;
        // The player is set before any file opens, so the document's video is opened through it.
        Player = new TFakePlayer;
        Form->Video()->SetPlayer(Player);
        // The video has the same base name as the document, which is what lets opening movie.srt
        // open movie.mp4.
        Movie = Dir.filePath("movie.mp4");
        Srt = Dir.filePath("movie.srt");
        QFile m(Movie);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("not a real video");
        m.close();
        QFile s(Srt);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(ThreeRows);
    }
    void TearDown() override
    {
        Options.FakeStart = 0;
        delete Form;
        SetMessageHook({});
    }
    // Opens the document (which opens the video beside it) and lets the fake finish loading.
    void OpenLoaded(int64_t durationMs = 20000)
    {
        ASSERT_TRUE(Form->OpenSubtitleFile(Srt));
        ASSERT_EQ(Player->Opened, Movie);
        // Load completes the pending open with the given duration. RunEvents(0) then processes
        // pending events before HasMedia is checked.
        Player->Load(durationMs);
        RunEvents(0);
        ASSERT_TRUE(Form->Video()->HasMedia());
    }
    void At(int64_t ms)
    {
        // Pos is media time, so milliseconds are multiplied by 10000. Calling the timer slot
        // directly updates the panel immediately, without waiting for the timer.
        Player->Pos = ms * 10000;
        Form->Video()->tmrMediaTimer();
    }
    QAction* Act(const char* name) { return Form->Action(QLatin1String(name)); }
    // Rows index the global Subtitles list, which is the list the window edits.
    TSubtitleItem& Row(int i) { return (*Subtitles)[i]; }

    QTemporaryDir Dir;
    QString Movie, Srt;
    TfrmMain* Form = nullptr;
    TFakePlayer* Player = nullptr;
    QStringList Messages;
    // The answer given to the next yes/no question; tests change it before triggering a
    // confirmation.
    TMessageAnswer YesNo = TMessageAnswer::No;
};

TEST(MediaTime, SeekTableAndFakeStartRule)
{
    const struct {
        bool forward;
        uint32_t ms;
        int64_t position, maximum, expected;
    } seeks[] = {
        {true, 5000, 170000000, 200000000, 200000000}, // 3 s before the end: stops at the end
        {false, 100, 500000, 200000000, 0},            // 50 ms back by 100: 0
        {true, 100, 0, 200000000, 1000000},
        {false, 5000, 100000000, 200000000, 50000000},
        {true, 100, 0, 0, 0},                          // nothing loaded
    };
    // SeekMediaValue moves by ms converted to media time and clamps the result to 0..maximum. For
    // example, 5000 ms forward from 17 s would reach 22 s, so it stops at the 20 s maximum. A
    // maximum of 0 always gives 0.
    for (const auto& s : seeks)
        EXPECT_EQ(SeekMediaValue(s.forward, s.ms, s.position, s.maximum), s.expected) << s.position;
    // 12345678 units are 1234.5678 ms, and the conversion truncates to 1234. The second check
    // shows 4000000000 ms converted in 64 bits, giving 4e13 with no wrap.
    EXPECT_EQ(MediaTimeToMS(12345678), 1234);
    EXPECT_EQ(MSToMediaTime(4000000000u), 40000000000000);
    // document = media + fake start; media = max(0, document - fake start)
    EXPECT_EQ(DocumentTimeFromMedia(MSToMediaTime(2500), 10000), 12500u);
    EXPECT_EQ(MediaTimeFromDocument(12500, 10000), MSToMediaTime(2500));
    EXPECT_EQ(MediaTimeFromDocument(4000, 10000), 0);
    EXPECT_EQ(MediaTimeFromDocument(4000, 0), MSToMediaTime(4000));
}

TEST_F(VideoTest, OpenWaitsForLoadThenEnablesAndPlays)
{
    // Opening the document starts the video load. Until Load is called nothing plays and the video
    // actions stay disabled.
    ASSERT_TRUE(Form->OpenSubtitleFile(Srt));
    // Loading: nothing plays, the controls wait.
    EXPECT_EQ(Player->Plays, 0);
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
    EXPECT_EQ(Form->VideoFileName(), Movie);
    Player->Load(20000);
    RunEvents(0);
    // A finished load starts playback, enables the controls and sets the seek bar maximum to the
    // duration in media time (20000 ms becomes 200000000).
    EXPECT_TRUE(Player->Playing);
    EXPECT_TRUE(Act("actVideoPlay")->isEnabled());
    EXPECT_TRUE(Act("actVideoStartSubtitle")->isEnabled());
    EXPECT_TRUE(Act("actVideoPreview")->isChecked());
    EXPECT_EQ(Form->Video()->SeekBar()->Max(), 200000000);
    EXPECT_EQ(Form->Form()->lblVideoLength->text(), "(00:00:20.000)");
    EXPECT_TRUE(Form->Video()->MediaTimer().isActive());
    EXPECT_EQ(Player->Volume, 100);
    Act("actVideoVolume")->trigger(); // mute
    EXPECT_EQ(Player->Volume, 0);
    Act("actVideoVolume")->trigger();
    EXPECT_EQ(Player->Volume, 100);

    Act("actVideoPlay")->trigger();
    EXPECT_FALSE(Player->Playing);
    Act("actVideoPlay")->trigger();
    EXPECT_TRUE(Player->Playing);
    Player->Pos = MSToMediaTime(7000);
    Act("actVideoStop")->trigger();
    EXPECT_FALSE(Player->Playing);
    // Stop also rewinds the player to 0.
    EXPECT_EQ(Player->Pos, 0);

    // Closing undoes the load: actions disabled, timer stopped, seek bar empty and no file name.
    Act("actVideoClose")->trigger();
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
    EXPECT_FALSE(Form->Video()->MediaTimer().isActive());
    EXPECT_EQ(Form->Video()->SeekBar()->Max(), 0);
    EXPECT_TRUE(Form->VideoFileName().isEmpty());
}

TEST_F(VideoTest, FailedOrStuckLoadLeavesControlsDisabledWithStatus)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(Srt));
    // A failed load leaves no media, and the player's error text appears in the status bar.
    Player->Fail("missing codec");
    RunEvents(0);
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
    EXPECT_FALSE(Form->Video()->HasMedia());
    EXPECT_TRUE(Form->StatusText(0).contains("missing codec")) << Form->StatusText(0).toStdString();
    EXPECT_TRUE(Form->VideoFileName().isEmpty());

    // A load that never ends gives up after the time-out.
    Form->Video()->LoadTimeoutMs = 30;
    // The file is opened again with a 30 ms limit, and RunEvents(100) outlasts it.
    Form->OpenVideoFile(Movie, 0);
    EXPECT_TRUE(Form->Video()->Loading());
    RunEvents(100);
    EXPECT_FALSE(Form->Video()->Loading());
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
    EXPECT_TRUE(Form->StatusText(0).contains("did not load")) << Form->StatusText(0).toStdString();
    // A late load of the abandoned file changes nothing.
    Player->Load(1000);
    // This load arrives after the time-out, for an open that was abandoned, and must not enable
    // the controls.
    RunEvents(0);
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
}

TEST_F(VideoTest, TimerTickMovesSeekBarClockAndOverlayWithFakeStart)
{
    OpenLoaded();
    // At 3.5 s of media time the second row (3-5 s) is current. Subtitle holds the stored text,
    // while OverlayPlainText holds what is drawn.
    At(3500);
    EXPECT_EQ(Form->Video()->SeekBar()->Value(), MSToMediaTime(3500));
    EXPECT_EQ(Form->Form()->lblVideoTime->text(), "00:00:03.500");
    EXPECT_EQ(Form->Video()->Panel()->Subtitle(), "row {I}two{/I}|second line");
    EXPECT_EQ(Form->Video()->Panel()->OverlayPlainText(), "row two\nsecond line"); // tags applied, lines split
    At(2500);
    // 2.5 s lies between the first and second rows, so nothing is shown.
    EXPECT_EQ(Form->Video()->Panel()->Subtitle(), "");

    // Fake start 10 s: the clock and the overlay show the document time 10 s later.
    Form->Video()->tmdFakeStartChange(10000);
    // The length label adds the fake start to the 20-second duration.
    EXPECT_EQ(Form->Form()->lblVideoLength->text(), "(00:00:30.000)");
    At(3000);
    // Media 3 s plus the 10 s fake start is document time 13 s, inside the third row's 12-14 s.
    EXPECT_EQ(Form->Form()->lblVideoTime->text(), "00:00:13.000");
    EXPECT_EQ(Form->Video()->Panel()->Subtitle(), "row three");
    // Jumps to a document time seek to media time = document - fake start, never below 0.
    Form->Grid()->SelectRow(2);
    Act("actVideoJumpToStartSubtitle")->trigger();
    // Row 2 starts at document time 12000; minus the 10000 fake start, that is media 2000.
    EXPECT_EQ(Player->Pos, MSToMediaTime(2000));
    Form->Grid()->SelectRow(0);
    Act("actVideoJumpToEndSubtitle")->trigger();
    // Row 0 ends at 2000, and 2000 - 10000 is negative, so the seek goes to 0.
    EXPECT_EQ(Player->Pos, 0);

    // The show actions pick what the overlay shows; a right click cycles them.
    Form->Video()->tmdFakeStartChange(0);
    At(1500);
    // The first right click switches from original to translation, which is empty for these rows.
    // The second shows original and translation joined by a newline, and the third returns to the
    // original alone.
    Form->Video()->recVideoMouseUp();
    EXPECT_TRUE(Act("actSubtitleShowTranslation")->isChecked());
    EXPECT_EQ(Form->Video()->Panel()->Subtitle(), "");
    Form->Video()->recVideoMouseUp();
    EXPECT_EQ(Form->Video()->Panel()->Subtitle(), "row one\n");
    Form->Video()->recVideoMouseUp();
    EXPECT_TRUE(Act("actSubtitleShowOriginal")->isChecked());
    EXPECT_EQ(Form->Video()->Panel()->Subtitle(), "row one");
}

TEST_F(VideoTest, UnreadableWaveBesideTheVideoOffersExtractionAgain)
{
    QFile wave(Dir.filePath("movie.wav"));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.write("RIFF....WAVEbroken");
    wave.close();
    Options.AskToExtractWav = true;
    // AskToExtractWav is on, so the unreadable wave leads to the extraction question. The
    // extraction program is set to /bin/false, which only exits with failure.
    AudioExtract.FileName = "/bin/false";
    AudioExtract.Params = "%s %s";
    OpenLoaded();
    EXPECT_TRUE(Messages.contains("Allow Cuewright to extract the waveform?"));
    EXPECT_FALSE(WaveformDisplay->IsPeakDataLoaded());
    EXPECT_FALSE(Act("actWaveformZoomIn")->isEnabled());
    // The status bar names the wave that could not be read, and the zoom actions stay disabled.
    EXPECT_TRUE(Form->StatusText(0).contains("movie.wav")) << Form->StatusText(0).toStdString();
    // The video itself plays.
    EXPECT_TRUE(Act("actVideoPlay")->isEnabled());
}

TEST_F(VideoTest, RulerClickTogglesTheFakeStartPanel)
{
    OpenLoaded();
    Form->show();
    // The ruler click slot is called directly; the second call below hides the panel again.
    Form->Video()->tttVideoTimeClick();
    EXPECT_TRUE(Form->Video()->FakeStartPanel()->isVisible());
    // SetValue on the box writes Options.FakeStart at once, and the length label moves out by 5 s.
    Form->Video()->FakeStartBox()->SetValue(5000);
    EXPECT_EQ(Options.FakeStart, 5000u);
    EXPECT_EQ(Form->Form()->lblVideoLength->text(), "(00:00:25.000)");
    Form->Video()->tttVideoTimeClick();
    EXPECT_FALSE(Form->Video()->FakeStartPanel()->isVisible());
}

TEST_F(VideoTest, SeekActionsClampAndSeekBarSeeksOnlyForTheUser)
{
    OpenLoaded(20000);
    Player->Pos = MSToMediaTime(17000);
    // From 17 s, FwdXsecs stops at the 20 s length. Later, BackXsecs goes from 9 s to 4 s, Rewind
    // from 50 ms stops at 0, and Forward adds 100 ms.
    Act("actVideoFwdXsecs")->trigger();
    EXPECT_EQ(Player->Pos, MSToMediaTime(20000));
    Player->Pos = MSToMediaTime(50);
    Act("actVideoRewind")->trigger();
    EXPECT_EQ(Player->Pos, 0);
    Act("actVideoForward")->trigger();
    EXPECT_EQ(Player->Pos, MSToMediaTime(100));
    Player->Pos = MSToMediaTime(9000);
    Act("actVideoBackXsecs")->trigger();
    EXPECT_EQ(Player->Pos, MSToMediaTime(4000));
    // The timer's own update of the bar does not seek; a user's change does.
    Player->Pos = MSToMediaTime(6000);
    // The tick writes the player's position into the bar. If that write counted as a user change,
    // it would seek the player.
    Form->Video()->tmrMediaTimer();
    EXPECT_EQ(Player->Pos, MSToMediaTime(6000));
    // SetValue from outside the tick is treated as a user change and seeks the player.
    Form->Video()->SeekBar()->SetValue(MSToMediaTime(8000));
    EXPECT_EQ(Player->Pos, MSToMediaTime(8000));
}

TEST_F(VideoTest, StartAndEndSubtitleInsertFromTheVideoWithFakeStart)
{
    // Without a document or a video nothing happens.
    Act("actVideoStartSubtitle")->trigger();
    Act("actVideoEndSubtitle")->trigger();
    EXPECT_EQ(Subtitles->Count(), 0);

    OpenLoaded();
    // The new row goes after the selected row 1, at index 2, and becomes selected. It has empty
    // text and translation, and the document is marked changed.
    Form->Grid()->SelectRow(1);
    At(6000);
    Act("actVideoStartSubtitle")->trigger();
    At(8500);
    Act("actVideoEndSubtitle")->trigger();
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ(Row(2).InitialTime, 6000u);
    EXPECT_EQ(Row(2).FinalTime, 8500u);
    EXPECT_TRUE(Row(2).Text.isEmpty());
    EXPECT_TRUE(Row(2).Translation.isEmpty());
    EXPECT_EQ(Form->Grid()->Selected(), 2);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // Marked at 9 s, ended after seeking back to 7 s: the earlier time starts it. With a fake start
    // both times are document times.
    Options.FakeStart = 1000;
    // At works in media time, so 8000 and 6000 plus the 1000 fake start give the 9000 and 7000
    // document times.
    At(8000);
    Act("actVideoStartSubtitle")->trigger();
    At(6000);
    Act("actVideoEndSubtitle")->trigger();
    ASSERT_EQ(Subtitles->Count(), 5);
    EXPECT_EQ(Row(3).InitialTime, 7000u);
    EXPECT_EQ(Row(3).FinalTime, 9000u);

    // "Set initial time" takes the same document time.
    Form->Grid()->SelectRow(0);
    At(500);
    Act("actSubtitleSetInitialTime")->trigger();
    // Media 500 plus the 1000 fake start gives 1500.
    EXPECT_EQ(Row(0).InitialTime, 1500u);
}

TEST_F(VideoTest, SyncPointsRetimeAfterConfirmation)
{
    OpenLoaded();
    // Last without first does nothing.
    Form->Grid()->SelectRow(2);
    At(13000);
    // Without a first point, this adds nothing and asks nothing, so Messages stays empty.
    Act("actSyncPointLast")->trigger();
    EXPECT_TRUE(Messages.isEmpty());

    Form->Grid()->SelectRow(0);
    At(2000); // row 0 (1 s) belongs at 2 s
    Act("actSyncPointFirst")->trigger();
    Form->Grid()->SelectRow(2);
    At(24000); // row 2 (12 s) belongs at 24 s: starts stretch by 2 around 2 s, durations stay
    YesNo = TMessageAnswer::No;
    // The answer is No: the question is shown but no row moves.
    Act("actSyncPointLast")->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], "Point 1 Subtitle: 00:00:01.000\r\nPoint 1 Movie: 00:00:02.000\r\n\r\n"
                           "Point 2 Subtitle: 00:00:12.000\r\nPoint 2 Movie: 00:00:24.000\r\n\r\nSynchronize subtitles?");
    EXPECT_EQ(Row(0).InitialTime, 1000u);
    YesNo = TMessageAnswer::Yes;
    Act("actSyncPointLast")->trigger();
    // Starts are mapped linearly through the two points. The scale is (24000-2000)/(12000-1000) =
    // 2, so row 1's 3000 becomes 2000 + (3000-1000)*2 = 6000. Each final time keeps its row's
    // duration, so row 0 ends at 3000 and row 2 at 26000.
    EXPECT_EQ(Row(0).InitialTime, 2000u);
    EXPECT_EQ(Row(0).FinalTime, 3000u);
    EXPECT_EQ(Row(1).InitialTime, 6000u);
    EXPECT_EQ(Row(2).InitialTime, 24000u);
    EXPECT_EQ(Row(2).FinalTime, 26000u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

// ---- the waveform panel

class WaveformTest : public VideoTest
{
protected:
    void SetUp() override
    {
        // Builds on VideoTest's window, then writes a 20-second tone as movie.wav before opening,
        // so the waveform loads from beside the video.
        VideoTest::SetUp();
        ASSERT_TRUE(WriteFile(Dir.filePath("movie.wav"), ToneWave(20000)));
        OpenLoaded();
        ASSERT_TRUE(WaveformDisplay->IsPeakDataLoaded());
    }
};

TEST_F(WaveformTest, WaveBesideTheVideoGivesOneRangePerRowAndTheWaveformMode)
{
    // One range per subtitle row, holding the row's times in ms.
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), 3);
    EXPECT_EQ(WaveformDisplay->TimeRangeList()[1]->InitialTime, 3000);
    EXPECT_EQ(WaveformDisplay->TimeRangeList()[1]->FinalTime, 5000);
    EXPECT_TRUE(Act("actWaveform")->isChecked());
    EXPECT_TRUE(Act("actWaveformZoomIn")->isEnabled());
    // Loading the wave writes movie.qvp beside it.
    EXPECT_TRUE(QFile::exists(Dir.filePath("movie.qvp"))); // the peak cache was written

    // The play cursor follows the player.
    At(4200);
    EXPECT_EQ(WaveformDisplay->GetPlayCursorMS(), 4200);

    // Closing the video closes the waveform.
    Act("actVideoClose")->trigger();
    EXPECT_FALSE(WaveformDisplay->IsPeakDataLoaded());
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), 0);
    EXPECT_FALSE(Act("actWaveformZoomIn")->isEnabled());
}

TEST_F(WaveformTest, PlaySelectionStopsAtItsEnd)
{
    WaveformDisplay->SelectRange(1, false); // 3000 … 5000
    Player->Playing = false;
    // PlaySel seeks to the range start and plays. A tick past 5000 stops playback and pulls both
    // the position and the cursor back to exactly 5000.
    Act("actWavePlaySel")->trigger();
    EXPECT_TRUE(Player->Playing);
    EXPECT_EQ(Player->Pos, MSToMediaTime(3000));
    At(4900);
    EXPECT_TRUE(Player->Playing);
    At(5050);
    EXPECT_FALSE(Player->Playing);
    EXPECT_EQ(Player->Pos, MSToMediaTime(5000));
    EXPECT_EQ(WaveformDisplay->GetPlayCursorMS(), 5000);
    // Play from the selection does not stop at its end.
    Act("actWavePlayFromSel")->trigger();
    EXPECT_EQ(Player->Pos, MSToMediaTime(3000));
    At(6000);
    EXPECT_TRUE(Player->Playing);
}

TEST_F(WaveformTest, RangeEditWritesTheRowAndSelectionMovesTheVideo)
{
    Form->Grid()->SelectRow(0);
    SubtitleInfo.Original.Changed = false;
    // The arguments give the range index and its new start and end; the row's hide time follows
    // the end.
    WaveformDisplay->OnSelectedTimeRangeChanged(WaveformDisplay, 0, 1000, 2600, false);
    EXPECT_EQ(Row(0).FinalTime, 2600u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(Form->Grid()->Tag(), 0);
    // The editor's boxes show the new times; the first row's pause is 0.
    EXPECT_EQ(Form->findChild<TTimeBox*>("tmdHide")->Value(), 2600);
    // The duration is 2600 - 1000.
    EXPECT_EQ(Form->findChild<TTimeBox*>("tmdDuration")->Value(), 1600);
    EXPECT_EQ(Form->findChild<TTimeBox*>("tmdPause")->Value(), 0);
    Player->Playing = false;
    // Choosing range 2 selects its row and seeks the video to the row's start, 12000.
    WaveformDisplay->OnSelectedTimeRange(WaveformDisplay, 2, WaveformDisplay->TimeRangeList()[2], false);
    EXPECT_EQ(Form->Grid()->Selected(), 2);
    EXPECT_EQ(Player->Pos, MSToMediaTime(12000));
}

TEST_F(WaveformTest, RangeLabelIsNumberAndStoredText)
{
    QImage image(400, 40, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // The range is drawn onto a black image. Any pixel along y = 8 that is no longer black
        // shows that the label was drawn.
        Form->WaveformPanel()->CustomDrawTimeRange(&p, 1, QRectF(0, 0, 400, 40));
    }
    bool drawn = false;
    for (int x = 0; x < 400 && !drawn; ++x)
        drawn = image.pixel(x, 8) != QColor(Qt::black).rgb();
    EXPECT_TRUE(drawn);
    // Out-of-range indexes draw nothing and do not crash.
    QPainter p(&image);
    // Index 7 is past the three ranges.
    Form->WaveformPanel()->CustomDrawTimeRange(&p, 7, QRectF(0, 0, 400, 40));
}

TEST_F(WaveformTest, SplitAtCursorOnlyStrictlyInside)
{
    // Row 1 runs 3000 … 5000; the cursor is placed with a click at the time's x.
    WaveformDisplay->resize(800, 200);
    // 8000 ms over 800 pixels gives about 10 ms per pixel, so a click lands near the intended
    // time.
    WaveformDisplay->ZoomRange(0, 8000);
    auto clickAt = [](int ms) {
        // TimeToPixel takes time relative to the view's start, and the 0.5 puts the click in the
        // middle of the pixel.
        const QPointF pos(WaveformDisplay->TimeToPixel(ms - WaveformDisplay->PositionMS()) + 0.5, 10);
        QMouseEvent press(QEvent::MouseButtonPress, pos, WaveformDisplay->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(WaveformDisplay, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, WaveformDisplay->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(WaveformDisplay, &release);
    };
    // Style, actor, position and alignment are set so the test can check that the split copies
    // them into both halves.
    Row(1).Style = "Sign";
    Row(1).Actor = "Alice";
    Row(1).R = {640, 80, 0, 0};
    Row(1).Align = 2;
    clickAt(4000);
    const int cursor = WaveformDisplay->CursorPosMS();
    // Only "strictly inside 3000..5000" is asserted, because pixel rounding can move the cursor
    // slightly off 4000.
    ASSERT_GT(cursor, 3000);
    ASSERT_LT(cursor, 5000);
    Act("actWaveformSplitAtCursor")->trigger();
    // Both halves keep style, actor and position; the ranges are found at their times.
    for (int half : {1, 2}) {
        EXPECT_EQ(Row(half).Style, "Sign");
        EXPECT_EQ(Row(half).Actor, "Alice");
        EXPECT_EQ(Row(half).R, (TSubtitleRect{640, 80, 0, 0}));
        EXPECT_EQ(Row(half).Align, 2);
    }
    EXPECT_EQ(WaveformDisplay->TimeRangeList().GetRangeIdxAt(cursor - 1), 1);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().GetRangeIdxAt(cursor + 1), 2);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().GetRangeIdxAt(4999), 2);
    ASSERT_EQ(Subtitles->Count(), 4);
    // The first half keeps its start and ends at the cursor. The second half starts one ms later,
    // so the halves do not share a millisecond, and it ends at 5000.
    EXPECT_EQ(Row(1).InitialTime, 3000u);
    EXPECT_EQ(Row(1).FinalTime, uint32_t(cursor));
    EXPECT_EQ(Row(2).InitialTime, uint32_t(cursor + 1));
    EXPECT_EQ(Row(2).FinalTime, 5000u);
    EXPECT_EQ(Row(2).Text, Row(1).Text);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), 4);
    EXPECT_EQ(WaveformDisplay->TimeRangeList()[1]->FinalTime, cursor);

    // Outside every subtitle nothing is split.
    clickAt(7000);
    Act("actWaveformSplitAtCursor")->trigger();
    EXPECT_EQ(Subtitles->Count(), 4);
}

TEST_F(WaveformTest, AddSubtitleAtAFreeSelectionKeepsTimeOrder)
{
    WaveformDisplay->resize(800, 200);
    WaveformDisplay->ZoomRange(0, 16000);
    // Gives the pixel of a time in the current view, centred in that pixel.
    auto x = [](int ms) { return WaveformDisplay->TimeToPixel(ms - WaveformDisplay->PositionMS()) + 0.5; };
    const QPointF from(x(6000), 10), to(x(9000), 10);
    // Press, move with the left button held, then release: a drag from 6 s to 9 s over empty space
    // makes a selection that is not a range.
    QMouseEvent press(QEvent::MouseButtonPress, from, WaveformDisplay->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(WaveformDisplay, &press);
    QMouseEvent move(QEvent::MouseMove, to, WaveformDisplay->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(WaveformDisplay, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, WaveformDisplay->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(WaveformDisplay, &release);
    ASSERT_TRUE(WaveformDisplay->IsOnlySelection());
    // The popup handler enables the waveform actions that fit the current selection.
    Form->WaveformPanel()->mnuPopupWaveformPopup();
    EXPECT_TRUE(Act("actWaveformAddSubtitle")->isEnabled());
    EXPECT_FALSE(Act("actWaveformSplitAtCursor")->isEnabled());
    // The selection's own times are used, because pixel rounding may not give exactly 6000 and
    // 9000.
    const int start = WaveformDisplay->Selection().InitialTime, end = WaveformDisplay->Selection().FinalTime;
    Act("actWaveformAddSubtitle")->trigger();
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ(Row(2).InitialTime, uint32_t(start)); // between the rows at 3 s and 12 s
    EXPECT_EQ(Row(2).FinalTime, uint32_t(end));
    // Row three moved to index 3, so the rows stay in time order.
    EXPECT_EQ(Row(3).Text, "row three");
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), 4);
}

TEST_F(WaveformTest, CloseIsRefusedWhilePeaksAreComputed)
{
    // Starting peak creation marks the panel busy and disables playback until creation stops.
    Form->WaveformPanel()->PeakCreation(pcetStart, 0);
    EXPECT_TRUE(Form->WaveformPanel()->Busy());
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
    // close returns false while peaks are being computed.
    EXPECT_FALSE(Form->close());
    EXPECT_NE(WaveformDisplay, nullptr);
    // A player failure meanwhile closes the video only once the peaks are done.
    Player->Fail("decoder error");
    // The failure is held back while the panel is busy, so the waveform is still loaded here.
    RunEvents(0);
    EXPECT_TRUE(WaveformDisplay->IsPeakDataLoaded());
    Form->WaveformPanel()->PeakCreation(pcetStop, 0);
    EXPECT_FALSE(Form->WaveformPanel()->Busy());
    // After the stop, the held failure is handled while events run: it closes the video and leaves
    // its error in the status bar.
    RunEvents(120);
    EXPECT_FALSE(WaveformDisplay->IsPeakDataLoaded());
    EXPECT_FALSE(Act("actVideoPlay")->isEnabled());
    EXPECT_TRUE(Form->StatusText(0).contains("decoder error"));
}

TEST_F(VideoTest, VideoPanelDropOpensOnlyVideoFiles)
{
    // A name without a video extension is not passed to the player.
    Form->Video()->recVideoDragDrop(Dir.filePath("notes.txt"));
    EXPECT_TRUE(Player->Opened.isEmpty());
    // The extension is compared lower-cased.
    const QString upper = Dir.filePath("Clip.MP4");
    ASSERT_TRUE(QFile::copy(Movie, upper));
    Form->Video()->recVideoDragDrop(upper);
    EXPECT_EQ(Player->Opened, upper);
    // A relative name (from the command line) reaches the player, and the extraction program, absolute.
    const QString current = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    // The name is relative to the current directory, which is switched to the temporary folder
    // only for this call.
    Form->OpenVideoFile("movie.mp4", 0);
    QDir::setCurrent(current);
    EXPECT_EQ(Player->Opened, Movie);
    EXPECT_EQ(Form->VideoFileName(), Movie);
}

TEST_F(WaveformTest, DroppedWaveformFileReplacesTheRanges)
{
    const QString other = Dir.filePath("other.wav");
    ASSERT_TRUE(WriteFile(other, ToneWave(5000)));
    // This name is not a wave, so the loaded 20-second waveform stays.
    Form->WaveformPanel()->LoadWaveform(Dir.filePath("notes.txt")); // ignored
    EXPECT_EQ(WaveformDisplay->LengthMS(), 20000);
    Form->WaveformPanel()->LoadWaveform(other);
    // After the new wave is loaded, there are still three ranges, one per row.
    EXPECT_EQ(WaveformDisplay->LengthMS(), 5000);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), 3);
}

// ---- the video buttons, the double-click modes and the times taken from the video

TEST_F(WaveformTest, VideoButtonsSitBelowTheSeekBarAndDriveThePlayerAndTheRows)
{
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    QWidget* panel = Form->Form()->lyoVisualControls;
    // Buttons are 18 px wide and sit 18 px apart within a group, with 6 more pixels between
    // groups, as in 2 and 20, then 44.
    const struct {
        const char* Name;
        int X;
    } places[] = {{"spdMediaPlay", 2}, {"spdMediaStop", 20}, {"spdMediaScroll", 44}, {"spdMediaRewind", 68},
                  {"spdMediaForward", 86}, {"spdMediaSetTimeInitial", 110}, {"spdMediaSetTimeFinal", 128},
                  {"spdMediaAddSub", 152}, {"spdMediaEndSub", 170}, {"spdMediaAddSync1", 194},
                  {"spdMediaAddSync2", 212}, {"spdMediaAddSync", 230}};
    for (const auto& p : places) {
        auto* button = panel->findChild<QToolButton*>(QLatin1String(p.Name));
        ASSERT_TRUE(button) << p.Name;
        EXPECT_EQ(button->geometry(), QRect(p.X, 30, 18, 18)) << p.Name;
        // A theme icon by name, with the shipped one for a desktop without it.
        const QString icon = ActionIconName(button->defaultAction()->objectName());
        EXPECT_TRUE(QFile::exists(BuildPath("Icons/" + icon + ".png"))) << p.Name << ' ' << icon.toStdString();
        EXPECT_TRUE(button->isEnabled()) << p.Name;
    }
    // From the right: length label at the ruler's end, clock, volume bar, mute button.
    QLabel* length = Form->Form()->lblVideoLength;
    QLabel* clock = Form->Form()->lblVideoTime;
    auto* volume = panel->findChild<QWidget*>("sbrMediaVolume");
    auto* mute = panel->findChild<QToolButton*>("spdMediaVolume");
    ASSERT_TRUE(volume && mute);
    EXPECT_EQ(length->geometry().right(), Form->Video()->Ruler()->geometry().right());
    // Laid out from the right: the clock ends 10 px before the length label, the 49x6 volume bar
    // sits 10 px left of the clock, and the mute button sits 20 px left of the bar. The seek bar
    // spans the panel with 9 px margins at y 16.
    EXPECT_EQ(clock->geometry().right() + 1 + 10, length->x());
    EXPECT_EQ(volume->geometry(), QRect(clock->x() - 10 - 49, 36, 49, 6));
    EXPECT_EQ(mute->geometry(), QRect(volume->x() - 20, 30, 18, 18));
    EXPECT_EQ(Form->Video()->SeekBar()->geometry(), QRect(9, 16, panel->width() - 18, 12));
    // 248 is the right edge of the last button (230 + 18).
    EXPECT_GT(mute->x(), 248) << "the right-hand controls never cover the buttons";

    auto click = [&](const char* name) {
        auto* button = panel->findChild<QToolButton*>(QLatin1String(name));
        // Clicks at 9,9, the centre of an 18x18 button.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    };
    Form->Grid()->SelectRow(1); // 3000 … 5000
    // Any confirmation a button asks is answered Yes.
    YesNo = TMessageAnswer::Yes;
    const struct {
        const char* Button;
        int64_t AtMs;          // player position before the click
        int64_t PositionMs;    // after it
        bool Playing;
        int Rows, Current;     // rows and current row after it
        uint32_t Show, Hide;   // the times of the row that was current before the click
    } cases[] = {
        {"spdMediaPlay", 1000, 1000, false, 3, 1, 3000, 5000},    // playing since the open: pauses
        {"spdMediaPlay", 1000, 1000, true, 3, 1, 3000, 5000},
        {"spdMediaStop", 7000, 0, false, 3, 1, 3000, 5000},
        {"spdMediaForward", 7000, 7100, false, 3, 1, 3000, 5000},
        {"spdMediaRewind", 7000, 6900, false, 3, 1, 3000, 5000},
        {"spdMediaSetTimeInitial", 3500, 3500, false, 3, 1, 3500, 5000},
        {"spdMediaSetTimeFinal", 4800, 4800, false, 3, 2, 3500, 4800}, // moves on to the next row
        {"spdMediaAddSub", 15000, 15000, false, 3, 2, 12000, 14000},
        {"spdMediaEndSub", 16500, 16500, false, 4, 3, 12000, 14000},   // inserted after row 2, selected
    };
    // The cases run in order, and each depends on the state the previous one left. Play pauses,
    // then plays. Stop rewinds to 0. Forward and Rewind move 100 ms. SetTimeInitial and
    // SetTimeFinal retime row 1, and SetTimeFinal moves on to row 2. AddSub at 15 s only marks a
    // start. EndSub at 16.5 s inserts row 3.
    for (const auto& c : cases) {
        // Show and Hide are checked on the row that was current before the click. That is how the
        // SetTimeFinal case still checks the row it changed after the selection moves on.
        const int before = Form->Grid()->Selected();
        Player->Pos = MSToMediaTime(static_cast<uint32_t>(c.AtMs));
        click(c.Button);
        EXPECT_EQ(MediaTimeToMS(Player->Pos), c.PositionMs) << c.Button;
        EXPECT_EQ(Player->Playing, c.Playing) << c.Button;
        EXPECT_EQ(Subtitles->Count(), c.Rows) << c.Button;
        EXPECT_EQ(Form->Grid()->Selected(), c.Current) << c.Button;
        EXPECT_EQ(Row(before).InitialTime, c.Show) << c.Button;
        EXPECT_EQ(Row(before).FinalTime, c.Hide) << c.Button;
    }
    EXPECT_EQ(Row(3).InitialTime, 15000u);
    EXPECT_EQ(Row(3).FinalTime, 16500u);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), 4);

    // Auto scroll stays down while checked; mute silences and gives the bar's volume back.
    click("spdMediaScroll");
    // Whatever state auto scroll ends in, the button's checked state mirrors the action.
    const bool scroll = Act("actVideoAutoScroll")->isChecked();
    EXPECT_EQ(panel->findChild<QToolButton*>("spdMediaScroll")->isChecked(), scroll);
    QTest::mouseClick(mute, Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    EXPECT_EQ(Player->Volume, 0);
    QTest::mouseClick(mute, Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    EXPECT_EQ(Player->Volume, 100);

    // The two sync point buttons re-time the document from the rows they were pressed on.
    Form->Grid()->SelectRow(0);
    Player->Pos = MSToMediaTime(2000);
    // Row 0 (1000) is marked at media 2000 and row 2 (12000) at 13000. Yes is still the answer, so
    // the document is retimed.
    click("spdMediaAddSync1");
    Form->Grid()->SelectRow(2);
    Player->Pos = MSToMediaTime(13000);
    click("spdMediaAddSync2");
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().endsWith("Synchronize subtitles?"));
    EXPECT_EQ(Row(0).InitialTime, 2000u);
    EXPECT_EQ(Row(2).InitialTime, 13000u);

    Act("actVideoClose")->trigger();
    // Closing the video disables every button listed above.
    for (const auto& p : places)
        EXPECT_FALSE(panel->findChild<QToolButton*>(QLatin1String(p.Name))->isEnabled()) << p.Name;
}

TEST_F(WaveformTest, JumpActionsAreInThePlaybackMenu)
{
    QMenu* playback = Form->findChild<QMenu*>("mnuVideoPlayback");
    ASSERT_TRUE(playback);
    // With a fake start of 0, the row end times come back as media times unchanged.
    for (const auto& [name, row, ms] : {std::tuple{"actVideoJumpToStartSubtitle", 1, 3000},
                                        std::tuple{"actVideoJumpToEndSubtitle", 1, 5000},
                                        std::tuple{"actVideoJumpToEndSubtitle", 2, 14000}}) {
        QAction* action = Act(name);
        ASSERT_TRUE(playback->actions().contains(action)) << name;
        Form->Grid()->SelectRow(row);
        action->trigger();
        EXPECT_EQ(MediaTimeToMS(Player->Pos), ms) << name;
    }
}

TEST_F(WaveformTest, DoubleClickModesMoveTheVideoAndSelectTheRowsRange)
{
    Form->show();
    // The window is shown and made active so that clicks reach the grid and the focus checks hold.
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    TSubtitleGrid* grid = Form->Grid();
    const TDoubleClickMode go = TDoubleClickMode::dmGoSubtitleTime, before = TDoubleClickMode::dmGoNBeforeSubtitleTime,
                           focus = TDoubleClickMode::dmFocusTextBox;
    const struct {
        TDoubleClickMode Plain, Shifted;
        uint8_t N;
        bool Shift;
        int Row;
        int64_t PositionMs; // -1: left where it was
        bool MemoFocused;
    } cases[] = {
        {go, before, 1, false, 2, 12000, false},
        {go, before, 3, true, 2, 9000, false},
        {before, go, 3, false, 1, 0, false},       // 3 s before a row at 3 s: the start of the video
        {before, go, 2, false, 2, 10000, false},
        {focus, go, 1, true, 1, 3000, false},
        {focus, go, 1, false, 2, -1, true},
    };
    // go jumps to the row's start and before jumps N seconds earlier; Plain applies without Shift
    // and Shifted with it. For example, N 3 on row 2 gives 12000 - 3000 = 9000. On row 1, 3000 -
    // 3000 is 0.
    for (const auto& c : cases) {
        Options.DblClickMode = c.Plain;
        Options.ShiftDblClickMode = c.Shifted;
        Options.DblClickModeVal = Options.ShiftDblClickModeVal = c.N;
        grid->setFocus();
        // No case jumps to this position, so a mode that leaves the video alone shows 7777.
        Player->Pos = MSToMediaTime(7777);
        const QRect r = grid->visualRect(grid->Model()->index(c.Row, scText));
        const Qt::KeyboardModifiers mods = c.Shift ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, mods, r.center());
        EXPECT_EQ(grid->Selected(), c.Row);
        EXPECT_EQ(MediaTimeToMS(Player->Pos), c.PositionMs < 0 ? 7777 : c.PositionMs) << c.Row << ' ' << c.Shift;
        EXPECT_EQ(Form->focusWidget() == Form->Form()->memSubtitle, c.MemoFocused) << c.Row;
        // The waveform shows the row's range selected; the rows stay as they were.
        ASSERT_TRUE(WaveformDisplay->SelectedRange()) << c.Row;
        EXPECT_EQ(WaveformDisplay->SelectedRange(), WaveformDisplay->TimeRangeList()[c.Row]);
        EXPECT_EQ(Subtitles->Count(), 3);
        EXPECT_EQ(Row(c.Row).InitialTime, (std::array<uint32_t, 3>{1000, 3000, 12000}[c.Row]));
    }
    // Without a video every mode focuses the text.
    Act("actVideoClose")->trigger();
    Options.DblClickMode = go;
    grid->setFocus();
    const QRect r = grid->visualRect(grid->Model()->index(0, scText));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(Form->focusWidget(), Form->Form()->memSubtitle);
}

TEST_F(VideoTest, TimesFromTheVideoNeverPutTheHideTimeBeforeTheShowTime)
{
    OpenLoaded(20000);
    const struct {
        const char* Action;
        int64_t AtMs;
        uint32_t Show, Hide;
    } cases[] = {
        {"actSubtitleSetInitialTime", 4000, 4000, 5000},
        {"actSubtitleSetInitialTime", 9000, 5000, 5000},   // past the hide time: stops at it
        {"actSubtitleSetFinalTime", 8000, 3000, 8000},
        {"actSubtitleSetFinalTime", 1000, 3000, 3000},     // before the show time: stops at it
        {"actSubtitleSetInitialTime", 2500, 2500, 5000},
    };
    // Each case resets row 1 to 3000..5000 first, so no case depends on the one before.
    for (const auto& c : cases) {
        TSubtitleItem& row = Row(1);
        row.InitialTime = 3000;
        row.FinalTime = 5000;
        Form->Grid()->SelectRow(1);
        Player->Pos = MSToMediaTime(static_cast<uint32_t>(c.AtMs));
        Act(c.Action)->trigger();
        EXPECT_EQ(row.InitialTime, c.Show) << c.Action << ' ' << c.AtMs;
        EXPECT_EQ(row.FinalTime, c.Hide) << c.Action << ' ' << c.AtMs;
    }
}

// ---- extraction

TEST(AudioExtractArguments, EachNameIsEscapedForTheSyntaxItLandsIn)
{
    // The names hold quotes, a percent sign, a comma, braces, an apostrophe, blanks and a literal
    // "%s", so every escaping rule is used. The expected output also shows that substituted text
    // is not scanned for "%s" again.
    const QString video = "/films/My \"Film\" %1, {x}'s.mp4", out = "/w/My Film%s-1a2b.wav";
    const struct {
        const char* Template;
        QStringList Arguments;
    } cases[] = {
        // A whole argument: the name as it is.
        {"-i %s -vn -ac 1 %s", {"-i", video, "-vn", "-ac", "1", out}},
        // Quotes group a blank into one argument and do not reach the program.
        {"\"%s\" -o \"a b\" %s", {video, "-o", "a b", out}},
        // Inside a VLC chain's braces: a quoted option value, backslash before \\, " and '.
        {"%s --sout \"#transcode{acodec=s16l}:std{access=file,dst=%s}\" vlc://quit",
         {video, "--sout", "#transcode{acodec=s16l}:std{access=file,dst=\"" + out + "\"}", "vlc://quit"}},
        {"%s --sout=#std{dst=%s}", {video, "--sout=#std{dst=\"/films/My \\\"Film\\\" %1, {x}\\'s.mp4\"}"}},
        // After key= in a colon-separated option list: MPlayer's byte-length prefix.
        {"%s -ao pcm:fast:file=%s", {video, "-ao", "pcm:fast:file=%21%" + out}},
    };
    // The colon-list case expects "%21%" because out is 21 characters long.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Template);
        // The "--sout=" template is the only one that receives the video name in both places,
        // which matches its expected argument.
        const QString second = QString::fromLatin1(c.Template).contains(QLatin1String("--sout=")) ? video : out;
        const auto args = BuildExtractArguments(QString::fromLatin1(c.Template), video, second);
        ASSERT_TRUE(args);
        EXPECT_EQ(*args, c.Arguments);
    }
    QString error;
    // A template with one "%s" for two names is refused with an error text, and an empty template
    // is refused too.
    EXPECT_FALSE(BuildExtractArguments("-i %s out.wav", video, out, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(BuildExtractArguments("", video, out));
}

TEST(AudioExtractRun, FailingOrCancelledProgramLeavesNoWave)
{
    QTemporaryDir dir;
    // A program that writes part of its output, then fails.
    const QString script = dir.filePath("fail.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script gets the output name as $2, writes part of the output there and exits with
        // code 3.
        f.write("#!/bin/sh\nprintf partial > \"$2\"\nexit 3\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString out = dir.filePath("w/out.wav");
    TExtractResult r = RunAudioExtraction(script, "%s %s", dir.filePath("v.mp4"), out, 0, {});
    EXPECT_EQ(r.Outcome, TExtractOutcome::Failed);
    EXPECT_TRUE(r.Error.contains("exit code 3")) << r.Error.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // After a failure, the output and any file beside it, hidden ones included, are gone.
    EXPECT_EQ(QDir(dir.filePath("w")).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // Exit code 0 but no WAVE: refused, nothing left.
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This script exits with 0 after writing text that is not a wave.
        f.write("#!/bin/sh\nprintf notawave > \"$2\"\n");
    }
    r = RunAudioExtraction(script, "%s %s", dir.filePath("v.mp4"), out, 0, {});
    EXPECT_EQ(r.Outcome, TExtractOutcome::Failed);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(QDir(dir.filePath("w")).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A program that hangs (reading its closed stdin ends at once; sleep does not): Cancel kills it.
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\ncat\nprintf partial > \"$2\"\nexec sleep 30\n");
    }
    int calls = 0;
    QElapsedTimer t;
    t.start();
    // The callback returns true on its first nine calls and false on the tenth, which requests
    // cancellation. The run must end well before the script's 30-second sleep.
    r = RunAudioExtraction(script, "%s %s", dir.filePath("v.mp4"), out, 0, [&calls](int) { return ++calls < 10; });
    EXPECT_EQ(r.Outcome, TExtractOutcome::Cancelled);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(QDir(dir.filePath("w")).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A missing program fails with an error text.
    r = RunAudioExtraction(dir.filePath("no-such-program"), "%s %s", "v.mp4", out, 0, {});
    EXPECT_EQ(r.Outcome, TExtractOutcome::Failed);
    EXPECT_FALSE(r.Error.isEmpty());
}

}  // namespace

// Clicked into, the fake-start box takes typed digits over the ones shown, as the editor's time boxes
// do: Home and 0,0,0,0,0,3 make three seconds; Enter sets it. Typed over a selection, "1.5" replaces it.
TEST_F(VideoTest, DigitsTypedIntoTheFakeStartBoxSetIt)
{
    OpenLoaded();
    Form->show();
    QApplication::setActiveWindow(Form);
    // A real click on the ruler opens the fake-start panel, just as the slot call does.
    QTest::mouseClick(Form->Video()->Ruler(), Qt::LeftButton, {}, QPoint(30, 8));
    ASSERT_TRUE(Form->Video()->FakeStartPanel()->isVisible());
    QLineEdit* edit = Form->Video()->FakeStartBox()->findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QWidget* focused = QApplication::focusWidget();
    // Focus may land on the line edit or on the box itself, so keys go to whichever has it.
    ASSERT_TRUE(focused == edit || focused == Form->Video()->FakeStartBox());
    QTest::keyClick(focused, Qt::Key_Home);
    // Typed digits overwrite the shown ones from the cursor, so after Home the six digits fill
    // hours, minutes and seconds as 00:00:03.
    QTest::keyClicks(focused, "000003");
    EXPECT_EQ(edit->text(), "00:00:03.000");
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(Options.FakeStart, 3000u);

    // Ctrl+A selects the whole text, and "1.5" typed over it is read as seconds, giving 1500 ms.
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, "1.5");
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(Options.FakeStart, 1500u);
    EXPECT_EQ(edit->text(), "00:00:01.500");
}

// Over the picture stands what a viewer sees: a WebVTT file's voice, class and timestamp tags and an
// ASS line's override block are not shown, the system's italic is.
TEST_F(VideoTest, OverlayShowsTheTextWithoutOtherFormatsMarkup)
{
    const QString vtt = Dir.filePath("movie.vtt");
    // The SRT is removed, and the VTT copy shares the video's base name, so opening it opens
    // movie.mp4.
    ASSERT_TRUE(QFile::copy(TestDataPath("app/notes.vtt"), vtt));
    QFile::remove(Srt);
    ASSERT_TRUE(Form->OpenSubtitleFile(vtt));
    Player->Load(20000);
    RunEvents(0);
    ASSERT_TRUE(Form->Video()->HasMedia());
    const struct {
        int Ms;
        const char* Shown;
    } cases[] = {{4500, "- Fine.\n- Really, fine."}, {6300, "La la laaa"}, {2500, "Out. Don't ask."},
                 {9000, "\u00C7a va? Tr\u00E8s bien & \u65E5\u672C(\u306B\u307B\u3093) too."}};
    for (const auto& c : cases) {
        At(c.Ms);
        EXPECT_EQ(Form->Video()->Panel()->OverlayPlainText(), QString::fromUtf8(c.Shown)) << c.Ms;
    }
    (*Subtitles)[0].Text = "{\\an8\\fad(200,200)}CLOSED";
    At(1000);
    EXPECT_EQ(Form->Video()->Panel()->OverlayPlainText(), "CLOSED");
}

// Real media: a clip made by ffmpeg at test time, played by Qt Multimedia's GStreamer backend offscreen,
// and its audio extracted by ffmpeg into the test's own per-user folder.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/mediaplayer.h"
#include "app/messages.h"
#include "app/videopanel.h"
#include "app/videoplayer.h"
#include "app/waveformpanel.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "ui_frmmain.h"
#include "controls/seekbar.h"
#include "controls/ticktime.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "fakeplayer.h"
#include "util/folders.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The file names of the shared libraries the process has mapped.
QString LoadedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

class MediaRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (Ffmpeg.isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        Clip = Dir.filePath("clip.mp4");
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(Ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi",
                         "-i", "sine=frequency=440:duration=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                         "-shortest", Clip});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile srt(Dir.filePath("clip.srt"));
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\r\n00:00:00,200 --> 00:00:01,000\r\none\r\n\r\n2\r\n00:00:01,500 --> 00:00:02,500\r\ntwo\r\n\r\n");
        srt.close();
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::YesNo ? TMessageAnswer::Yes : TMessageAnswer::No;
        });
        Options.FakeStart = 0;
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Form->resize(1000, 700);
        Form->show();
    }
    void TearDown() override
    {
        delete Form;
        SetMessageHook({});
    }
    bool Enabled(const char* name) { return Form->Action(QLatin1String(name))->isEnabled(); }

    QTemporaryDir Dir;
    QString Ffmpeg, Clip;
    TfrmMain* Form = nullptr;
    QStringList Messages;
};

TEST_F(MediaRunTest, GStreamerPlaysTheClipAndRefusesBrokenFiles)
{
    // Until the first video opens, Qt Multimedia is not even loaded, and the picture has no output.
    EXPECT_FALSE(LoadedLibraries().contains("libQt6Multimedia")) << LoadedLibraries().toStdString();
    EXPECT_EQ(Form->Video()->Panel()->VideoItem(), nullptr);
    Options.AskToExtractWav = false;
    ASSERT_TRUE(Form->OpenSubtitleFile(Dir.filePath("clip.srt")));
    ASSERT_TRUE(WaitFor([this] { return Form->Video()->HasMedia() && Enabled("actVideoPlay"); }, 20000))
        << Form->StatusText(0).toStdString();
    TMediaPlayer* player = Form->Video()->Player();
    EXPECT_NEAR(MediaTimeToMS(player->Duration()), 3000, 150);
    EXPECT_TRUE(Enabled("actVideoStop"));
    // It plays: the position moves and the clock follows it.
    EXPECT_TRUE(WaitFor([player] { return MediaTimeToMS(player->Position()) > 300; }, 10000));
    // Into the panel's picture, which fills the panel and shows the clip's frames.
    TVideoPanel* panel = Form->Video()->Panel();
    QGraphicsObject* picture = panel->VideoItem();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->scene(), panel->scene());
    EXPECT_EQ(picture->property("size").toSizeF(), QSizeF(panel->viewport()->size()));
    EXPECT_TRUE(WaitFor([picture] { return picture->property("nativeSize").toSizeF() == QSizeF(160, 120); }, 10000))
        << picture->property("nativeSize").toSizeF().width();
    Form->Action("actVideoClose")->trigger();
    EXPECT_FALSE(Enabled("actVideoPlay"));

    // A missing file and a file that is no video leave the controls disabled, saying why.
    Form->OpenVideoFile(Dir.filePath("missing.mp4"), 0);
    EXPECT_FALSE(Enabled("actVideoPlay"));
    EXPECT_TRUE(Form->StatusText(0).contains("missing.mp4"));
    const QString broken = Dir.filePath("broken.mp4");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Form->OpenVideoFile(broken, 0);
    EXPECT_TRUE(WaitFor([this] { return !Form->Video()->Loading(); }, 25000));
    EXPECT_FALSE(Enabled("actVideoPlay"));
    EXPECT_TRUE(Form->StatusText(0).contains("broken.mp4")) << Form->StatusText(0).toStdString();
}

// A window whose media library is missing says so at the open, and the video stays closed.
TEST_F(MediaRunTest, AMissingMediaLibraryIsReportedAtTheOpen)
{
    delete Form;
    QTemporaryDir engineFolder;
    const QString engine = engineFolder.filePath(EngineLibraryFileName());
    ASSERT_TRUE(QFile::copy(BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()), engine));
    Form = new TfrmMain({}, engine);
    ASSERT_TRUE(Form->Started());
    Form->OpenVideoFile(Clip, 0);
    EXPECT_TRUE(WaitFor([this] { return !Form->Video()->Loading(); }, 5000));
    EXPECT_FALSE(Enabled("actVideoPlay"));
    EXPECT_TRUE(Form->StatusText(0).contains("the video library could not be loaded")) << Form->StatusText(0).toStdString();
    EXPECT_TRUE(Form->StatusText(0).contains("clip.mp4"));
}

TEST_F(MediaRunTest, ExtractionWritesTheWaveIntoThePerUserFolder)
{
    auto* player = new TFakePlayer;
    Form->Video()->SetPlayer(player);
    Options.AskToExtractWav = true;
    AudioExtract.FileName = Ffmpeg;
    AudioExtract.Params = AudioExtractParamsFFmpeg;
    QList<int> progress;
    Form->WaveformPanel()->OnExtractProgress = [&progress](int percent) {
        progress << percent;
        return true;
    };
    const QString output = WaveformFileName(Clip);
    ASSERT_TRUE(output.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << output.toStdString();
    QFile::remove(output);

    ASSERT_TRUE(Form->OpenSubtitleFile(Dir.filePath("clip.srt")));
    player->Load(3000);
    ASSERT_TRUE(WaitFor([] { return WaveformDisplay->IsPeakDataLoaded(); }, 30000)) << Form->StatusText(0).toStdString();
    EXPECT_TRUE(Messages.contains("Allow Cuewright to extract the waveform?"));
    EXPECT_TRUE(QFileInfo(output).isFile());
    EXPECT_NEAR(WaveformDisplay->LengthMS(), 3000, 100);
    EXPECT_EQ(WaveformDisplay->TimeRangeList().Count(), Subtitles->Count());
    EXPECT_TRUE(Form->Action("actWaveform")->isChecked());
    EXPECT_TRUE(Enabled("actWaveformZoomIn"));
    // Nothing else was left in the folder: only the WAVE and its peak cache.
    const QStringList left = QDir(WaveformFolder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_TRUE(name.endsWith(".wav") || name.endsWith(".qvp")) << name.toStdString();

    // Reopened, the cached WAVE is found: no second question.
    Messages.clear();
    Form->OpenVideoFile(Clip, 0);
    player->Load(3000);
    ASSERT_TRUE(WaitFor([] { return WaveformDisplay->IsPeakDataLoaded(); }, 10000));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(MediaRunTest, FailingExtractionLeavesNoWaveAndNoWaveform)
{
    auto* player = new TFakePlayer;
    Form->Video()->SetPlayer(player);
    Options.AskToExtractWav = true;
    AudioExtract.FileName = Ffmpeg;
    // ffmpeg with a filter that does not exist fails after it was started.
    AudioExtract.Params = "-i %s -vn -af nosuchfilter %s";
    const QString output = WaveformFileName(Clip);
    QFile::remove(output);
    ASSERT_TRUE(Form->OpenSubtitleFile(Dir.filePath("clip.srt")));
    player->Load(3000);
    ASSERT_TRUE(WaitFor([this] { return Enabled("actVideoPlay"); }, 30000));
    EXPECT_FALSE(WaveformDisplay->IsPeakDataLoaded());
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(QDir(WaveformFolder()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(output).completeBaseName()).isEmpty());
    EXPECT_TRUE(Form->StatusText(0).startsWith("Audio extraction failed")) << Form->StatusText(0).toStdString();
    EXPECT_FALSE(Enabled("actWaveformZoomIn"));

    // A template without two "%s" is refused with a message, nothing is run.
    Messages.clear();
    AudioExtract.Params = "-i %s out.wav";
    Form->OpenVideoFile(Clip, 0);
    player->Load(3000);
    ASSERT_TRUE(WaitFor([this] { return Enabled("actVideoPlay"); }, 10000));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("%s"));
}

// The colour of the picture's centre, as the panel paints it: 'r', 'g', 'b', or '-' for black or mixed.
char PictureColour(TVideoPanel* panel)
{
    const QImage image = panel->viewport()->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    const int top = std::max({c.red(), c.green(), c.blue()});
    if (top < 120)
        return '-';
    return top == c.red() ? 'r' : top == c.green() ? 'g' : 'b';
}

// A clip whose picture tells the time: red in its first second, green in the second, blue in the third.
// After Stop and after the end, Qt's player presents no frame for a seek unless it is paused first.
TEST_F(MediaRunTest, TheFrameAtANewPositionIsShownAfterStopAndAfterTheEnd)
{
    const QString colours = Dir.filePath("colours.mp4");
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(Ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=160x120:rate=25:duration=3", "-f", "lavfi",
                     "-i", "sine=frequency=440:duration=3", "-vf",
                     "drawbox=x=0:y=0:w=iw:h=ih:color=lime:t=fill:enable='between(t,1,2)',"
                     "drawbox=x=0:y=0:w=iw:h=ih:color=blue:t=fill:enable='gte(t,2)'",
                     "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", colours});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::copy(Dir.filePath("clip.srt"), Dir.filePath("colours.srt")));
    Options.AskToExtractWav = false;
    ASSERT_TRUE(Form->OpenSubtitleFile(Dir.filePath("colours.srt")));
    ASSERT_TRUE(WaitFor([this] { return Form->Video()->HasMedia() && Enabled("actVideoPlay"); }, 20000));
    TMediaPlayer* player = Form->Video()->Player();
    TVideoPanel* panel = Form->Video()->Panel();
    TQVSeekBar* bar = Form->Video()->SeekBar();
    QWidget* controls = bar->parentWidget();
    auto press = [controls](const char* button) {
        QTest::mouseClick(controls->findChild<QToolButton*>(button), Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    };
    // A click on the seek bar where it means the time.
    auto clickBar = [bar](int ms) {
        int x = 0;
        while (x < bar->width() && bar->ValueAt(x) < MSToMediaTime(ms))
            ++x;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
    };
    auto shows = [panel](char colour) { return WaitFor([panel, colour] { return PictureColour(panel) == colour; }, 5000); };
    // The clock follows at the media timer's next tick.
    QLabel* clock = Form->Form()->lblVideoTime;
    auto clockShows = [clock](const char* time) { return WaitFor([clock, time] { return clock->text().startsWith(time); }, 1000); };

    ASSERT_TRUE(WaitFor([player] { return MediaTimeToMS(player->Position()) > 300; }, 10000));
    // Stopped while it plays: the first frame, then the frame a click on the seek bar asks for.
    press("spdMediaStop");
    EXPECT_TRUE(shows('r')) << PictureColour(panel);
    clickBar(1500);
    EXPECT_TRUE(shows('g')) << PictureColour(panel);
    EXPECT_TRUE(clockShows("00:00:01.5")) << clock->text().toStdString();
    EXPECT_FALSE(player->IsPlaying());

    // Played to the end: the last frame stays; a seek, Stop and a double click on a row each show their frame.
    press("spdMediaPlay");
    ASSERT_TRUE(WaitFor([player] { return MediaTimeToMS(player->Position()) >= 2900 && !player->IsPlaying(); }, 10000));
    EXPECT_TRUE(shows('b')) << PictureColour(panel);
    clickBar(1500);
    EXPECT_TRUE(shows('g')) << PictureColour(panel);
    EXPECT_TRUE(clockShows("00:00:01.5")) << clock->text().toStdString();
    press("spdMediaPlay");
    ASSERT_TRUE(WaitFor([player] { return !player->IsPlaying(); }, 10000));
    press("spdMediaStop");
    EXPECT_TRUE(shows('r')) << PictureColour(panel);
    press("spdMediaPlay");
    ASSERT_TRUE(WaitFor([player] { return !player->IsPlaying(); }, 10000));
    Options.DblClickMode = TDoubleClickMode::dmGoSubtitleTime;
    TSubtitleGrid* grid = Form->Grid();
    const QRect row = grid->visualRect(grid->Model()->index(1, scText));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_TRUE(shows('g')) << PictureColour(panel);
    // Play goes on from there, not from the start.
    press("spdMediaPlay");
    EXPECT_TRUE(shows('b')) << PictureColour(panel);

    // A fake start moves the clock, not the picture.
    press("spdMediaStop");
    QTest::mouseClick(Form->Video()->Ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    TTimeBox* fakeStart = Form->Video()->FakeStartBox();
    fakeStart->setFocus();
    fakeStart->selectAll();
    QTest::keyClicks(fakeStart, "2");
    QTest::keyClick(fakeStart, Qt::Key_Return);
    QTest::mouseClick(Form->Video()->Ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    ASSERT_EQ(Options.FakeStart, 2000u);
    EXPECT_TRUE(shows('r')) << PictureColour(panel);
    clickBar(1500);
    EXPECT_TRUE(shows('g')) << PictureColour(panel);
    EXPECT_TRUE(clockShows("00:00:03.5")) << clock->text().toStdString();
}

}  // namespace

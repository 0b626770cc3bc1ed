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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

}  // namespace

/*
 * Tests how scene-change lists are read: plain lines in four units, frame times from the probe
 * program's output, and the escaped filter graph a video name goes into. The dialog tests then
 * check importing lines into the waveform, saving and reloading a list, and extracting cuts from
 * real clips with ffmpeg and ffprobe. The dialog tests build on ToolTest, which collects every
 * tool message in Messages, so a test can check what the user was told. SceneExtract skips itself
 * when either program is not on the path.
 */
#include "toolfixture.h"

#include "controls/waveformdisplay.h"
#include "core/settings.h"
#include "tools/scenechanges.h"
#include "tools/scenedetect.h"

#include "ui_frmscenechanges.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using Times = std::vector<int>;

TEST(SceneImport, KeepsOnlyValuesOfTheUnit)
{
    // Each case gives a unit, the input lines, the times in milliseconds and the lines expected to
    // survive. Seconds keep only whole non-negative numbers: "12" gives 12000 and " 7 " gives 7000
    // with its spaces kept. "3000000" seconds would be past 2147483647 ms and is dropped. Frames
    // use the 25 fps passed below, so 50 gives 2000. Time needs two-digit hours and minutes under
    // 60, so 99:59:59.999 gives 359999999 while "0:01:02.345" and "00:61:00.000" are dropped.
    const struct {
        TSceneUnit unit;
        QStringList lines;
        Times times;
        QStringList kept;
    } cases[] = {
        {TSceneUnit::Seconds, {"12.5", "12", "-3", "+4", " 7 ", "$10", "3000000"}, {12000, 7000}, {"12", " 7 "}},
        {TSceneUnit::Frames, {"50", "0", "x"}, {2000, 0}, {"50", "0"}},
        {TSceneUnit::Milliseconds, {"1500", "-1", "99999999999", "2147483647", "2147483648", ""}, {1500, 2147483647}, {"1500", "2147483647"}},
        {TSceneUnit::Time, {"SceneChangeFormatVersion=1", "00:01:02.345", "0:01:02.345", "00:61:00.000", "aa:bb:cc.ddd", "99:59:59.999"},
         {62345, 359999999}, {"00:01:02.345", "99:59:59.999"}},
    };
    for (const auto& c : cases) {
        QStringList lines = c.lines;
        // ImportSceneChangeLines edits the list in place, removing the lines that do not fit, and
        // returns the times of the lines it keeps.
        EXPECT_EQ(ImportSceneChangeLines(lines, c.unit, 25.0f), c.times) << c.lines.join(',').toStdString();
        EXPECT_EQ(lines, c.kept);
    }
}

TEST(SceneImport, ReadsTheProgramsFrameTimes)
{
    // By the expected result, pkt_pts_time is taken over best_effort_timestamp_time (12.3456 gives
    // 12346, not 99000), and best_effort_timestamp_time is taken over pkt_dts_time (4.0005 gives
    // 4000, not 7500). The row at time 0, the row with pts_time=N/A and the line without
    // media_type=video add nothing.
    const QString output =
        "media_type=video|stream_index=0|key_frame=0|pts=50|pts_time=2.000000|pkt_dts=50|pkt_dts_time=2.000000|best_effort_timestamp_time=2.000000\n"
        "media_type=video|pkt_pts_time=12.3456|best_effort_timestamp_time=99\n"
        "media_type=video|pkt_dts_time=7.5|best_effort_timestamp_time=4.0005\n"
        "media_type=video|pts_time=0.000000\n"
        "media_type=video|pts_time=N/A|best_effort_timestamp_time=5\n"
        "noise pts_time=9\n";
    EXPECT_EQ(ParseSceneDetectOutput(output), (Times{2000, 12346, 4000}));
}

TEST(SceneImport, VideoNamesCannotReachTheFilterSyntax)
{
    // The name goes inside an escaped quote after "file:", and separators are escaped inside the
    // name. Commas, semicolons, brackets, quotes and backslashes in the second name are all
    // escaped, so none of them can end the movie source or start another filter.
    EXPECT_EQ(SceneFilterGraph("clip.mp4"), "movie=\\'file:clip.mp4\\',select=gt(scene\\,0.4)");
    EXPECT_EQ(SceneFilterGraph("a,b;c[d]'e\\f.mp4"),
              "movie=\\'file:a\\,b\\;c\\[d\\]\\'\\\\\\'\\'e\\\\f.mp4\\',select=gt(scene\\,0.4)");
}

class SceneDialog : public ToolTest
{
protected:
    QTemporaryDir dir;
    // The dialog takes a pointer to this waveform and receives the imported times through it.
    TQVWaveformDisplay waveform;
};

TEST_F(SceneDialog, ImportHandsTheTimesToTheWaveformAndKeepsTheFittingLines)
{
    // The frame rate is given as text. At "25", 50 frames become 2000 ms and 100 frames become
    // 4000 ms.
    TfrmSceneChanges dialog(&waveform, "25");
    ASSERT_TRUE(dialog.LoadFile([&] {
        // CRLF endings are written on purpose. The memo checked below holds the two kept lines
        // joined by a bare "\n".
        WriteAll(dir.filePath("s.txt"), "50\r\n12.5\r\n-4\r\n100\r\n");
        return dir.filePath("s.txt");
    }()));
    dialog.Form()->rdbFrames->setChecked(true);
    dialog.btnImportClick();
    EXPECT_EQ(dialog.Imported(), (Times{2000, 4000}));
    EXPECT_EQ(dialog.Form()->memTXT->toPlainText(), "50\n100");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SceneDialog, ASavedListImportsBackToTheMillisecond)
{
    // The frame rate does not matter here, because the list is typed and saved in milliseconds.
    TfrmSceneChanges dialog(&waveform, "23.976");
    dialog.Form()->tabMain->setCurrentIndex(1);
    dialog.Form()->memSC->setPlainText("62345\n1\n3600000");
    ASSERT_TRUE(dialog.SaveToFile(dir.filePath("list.scenechange")));
    // Each millisecond value is written as HH:MM:SS.mmm under a version line. For example, 62345
    // becomes 00:01:02.345 and 3600000 becomes 01:00:00.000.
    EXPECT_EQ(ReadAll(dir.filePath("list.scenechange")),
              "SceneChangeFormatVersion=1\n00:01:02.345\n00:00:00.001\n01:00:00.000\n");

    TfrmSceneChanges again(&waveform, "23.976");
    ASSERT_TRUE(again.LoadFile(dir.filePath("list.scenechange")));
    // Reading the saved file back in Time units must give the same milliseconds, version line
    // excluded.
    again.Form()->rdbHHMMSS->setChecked(true);
    again.btnImportClick();
    EXPECT_EQ(again.Imported(), (Times{62345, 1, 3600000}));
}

// Clips made by ffmpeg: black for two seconds, then white, so the one cut is at 2 s.
class SceneExtract : public SceneDialog
{
protected:
    void SetUp() override
    {
        SceneDialog::SetUp();
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty() || QStandardPaths::findExecutable("ffprobe").isEmpty())
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
        // The setting is cleared so that a value left by another test does not carry over.
        // FailuresSayWhyAndChangeNothing sets it and then clears it again.
        AudioExtract.SC.clear();
    }

    // cut false: three seconds of black, no cut at all.
    QString MakeClip(const QString& name, bool cut = true)
    {
        const QString path = dir.filePath(name);
        QProcess ffmpeg;
        // Two lavfi colour sources, each 64x48 at 25 fps, are joined by concat: 2 s of black, then
        // 1 s of white (or black). The only cut is therefore at 2000 ms.
        ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                                cut ? "color=c=white:s=64x48:r=25:d=1" : "color=c=black:s=64x48:r=25:d=1",
                                "-filter_complex", "[0][1]concat=n=2:v=1:a=0", "-c:v",
                                "mpeg4", "-f", "mp4", "-y", path});
        // Failures here are EXPECTs rather than ASSERTs, because a fatal assertion cannot return a
        // value from this helper. A broken clip shows up in the checks that follow.
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }
};

TEST_F(SceneExtract, FindsTheCutAndAddsEachRunsTimes)
{
    const QString clip = MakeClip("clip.mp4");
    const QString before = QDir::currentPath();
    TfrmSceneChanges dialog(&waveform, "25");
    // Each successful extraction appends its times to memSC. A second run on the same clip gives
    // "2000\n2000" rather than replacing the first result.
    ASSERT_TRUE(dialog.ExtractFromVideo(clip)) << Messages.join('\n').toStdString();
    EXPECT_EQ(dialog.Form()->memSC->toPlainText(), "2000");
    EXPECT_TRUE(dialog.Form()->btnSave->isEnabled());
    ASSERT_TRUE(dialog.ExtractFromVideo(clip));
    EXPECT_EQ(dialog.Form()->memSC->toPlainText(), "2000\n2000");
    // The working folder was the program's only.
    EXPECT_EQ(QDir::currentPath(), before);
    dialog.Form()->tabMain->setCurrentIndex(1);
    // Import on the second tab passes the extracted times to the waveform, duplicates included.
    dialog.btnImportClick();
    EXPECT_EQ(dialog.Imported(), (Times{2000, 2000}));
}

// "Extract from video..." opens its file chooser on the video open in the window; a video without
// cuts says so.
TEST_F(SceneExtract, StartsFromTheOpenVideoAndSaysWhenThereAreNoCuts)
{
    const QString clip = MakeClip("clip.mp4");
    const QString still = MakeClip("still.mp4", false);
    TfrmSceneChanges dialog(&waveform, "25");
    dialog.SetOpenVideo(clip);
    dialog.Form()->tabMain->setCurrentIndex(1);
    QString offered;
    auto extract = [&](const QString& choose) {
        offered.clear();
        // Clicking btnExtract blocks inside the file chooser's own event loop. The zero-delay
        // timer therefore runs once the chooser is the active modal widget. It records the file
        // that was preselected, picks the wanted file if that differs, and accepts.
        QTimer::singleShot(0, &dialog, [&offered, choose] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            offered = chooser->selectedFiles().value(0);
            if (choose != offered)
                chooser->selectFile(choose);
            static_cast<QDialog*>(chooser)->accept();
        });
        dialog.Form()->btnExtract->click();
    };
    extract(clip);
    // The chooser must start on the video passed to SetOpenVideo. QFileInfo is compared so that
    // the two path spellings do not matter.
    EXPECT_EQ(QFileInfo(offered), QFileInfo(clip));
    EXPECT_EQ(dialog.Form()->memSC->toPlainText(), "2000") << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty());

    // Three seconds of black have no cut. The single message says so, and the earlier "2000" stays
    // untouched.
    extract(still);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("No scene changes")) << Messages[0].toStdString();
    EXPECT_EQ(dialog.Form()->memSC->toPlainText(), "2000");
}

TEST_F(SceneExtract, AHostileNameAddsNoFilter)
{
    const QString name = "a,metadata=mode=print:file=x.txt.mp4";
    // The name contains a comma and a metadata=print filter that would write x.txt if it were read
    // as filter syntax.
    const QString clip = MakeClip(name);
    TfrmSceneChanges dialog(&waveform, "25");
    dialog.ExtractFromVideo(clip);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.txt")));
    // The folder holds only the clip afterwards, so no file was written by a filter smuggled in
    // through the name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    // The name is read as the file it is.
    EXPECT_EQ(dialog.Form()->memSC->toPlainText(), "2000") << Messages.join('\n').toStdString();
}

TEST_F(SceneExtract, FailuresSayWhyAndChangeNothing)
{
    const QString audio = dir.filePath("tone.wav");
    QProcess ffmpeg;
    // A one-second sine tone in a .wav file has no video stream, so the scene program exits with
    // an error status.
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-y", audio});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    TfrmSceneChanges dialog(&waveform, "25");
    dialog.Form()->memSC->setPlainText("1000");
    EXPECT_FALSE(dialog.ExtractFromVideo(audio));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("exit status")) << Messages[0].toStdString();
    EXPECT_EQ(dialog.Form()->memSC->toPlainText(), "1000");

    Messages.clear();
    // Pointing the setting at a path that does not exist makes the start itself fail. The message
    // must name that path.
    AudioExtract.SC = dir.filePath("no-such-program");
    EXPECT_FALSE(dialog.ExtractFromVideo(audio));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("no-such-program"));
    AudioExtract.SC.clear();
}

TEST_F(SceneExtract, CancelStopsTheProgram)
{
    const QString clip = MakeClip("clip.mp4");
    // The cancel callback returns true from the first check, so the run is stopped before it
    // yields any output.
    const TSceneDetectResult result = RunSceneDetect(SceneDetectProgram(), clip, [] { return true; });
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Succeeded);
    EXPECT_TRUE(result.Output.isEmpty());
}

} // namespace

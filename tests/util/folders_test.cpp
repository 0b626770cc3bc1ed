/*
 * Tests where the program's files and folders are placed. Written files go in the per-user data
 * folder, which the test main points at a temporary place through XDG_DATA_HOME. Bundled data
 * folders are looked up beside the executable first and in the user folder second. The tests also
 * check the names of automatic backups and cached waveforms, and that a cached waveform is found
 * for a video. Finally, the debug log must escape control characters and keep whole lines when
 * many threads write to it.
 */
#include "util/folders.h"
#include "util/log.h"

#include "printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

void Touch(const QString& name)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
}

TEST(Folders, WrittenFilesLiveInThePerUserFolder)
{
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/";
    ASSERT_TRUE(user.endsWith("/cuewright/"));
    // The test main points the per-user folders at a temporary folder.
    ASSERT_TRUE(user.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_EQ(UserDataFolder(), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
    struct Case {
        QString (*fn)();
        const char* name;
    } cases[] = {{StylesFileName, "CUDR.kns"}, {ActorsFileName, "CUDR.act"}, {ShortcutFileName, "CUDR.key"},
                 {SettingsFileName, "CUDR.xml"}, {MRUFileName, "CUDR.mru"},    {DebugFileName, "CUDR.log"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(), user + c.name);

    // The folder is removed first, so the check below proves that WaveformFolder creates it.
    QDir(user + "Waveforms").removeRecursively();
    EXPECT_EQ(WaveformFolder(), user + "Waveforms/");
    EXPECT_TRUE(QFileInfo(user + "Waveforms").isDir()); // created even when nothing is written
}

TEST(Folders, DataFoldersBesideTheExecutableThenInstalled)
{
    const QString beside = QCoreApplication::applicationDirPath() + "/OCR";
    const QString installed = UserDataFolder() + "OCR";
    QDir(beside).removeRecursively();
    QDir(installed).removeRecursively();

    // When neither folder exists, the path beside the executable is returned without being
    // created. Once both exist, the one beside the executable wins.
    EXPECT_EQ(OCRFolder(), beside + "/"); // none present: the folder beside the executable, not created
    EXPECT_FALSE(QFileInfo::exists(beside));

    ASSERT_TRUE(QDir().mkpath(installed));
    EXPECT_EQ(OCRFolder(), installed + "/");
    ASSERT_TRUE(QDir().mkpath(beside));
    EXPECT_EQ(OCRFolder(), beside + "/");
    QDir(beside).removeRecursively();
    QDir(installed).removeRecursively();

    EXPECT_TRUE(LanguageFolder().endsWith("/Languages/"));
    EXPECT_EQ(LanguageFileName("en-US"), LanguageFolder() + "en-US.xml");
    for (const QString& folder : {CCORFolder(), CustomFormatFolder(), DictionariesFolder()})
        EXPECT_TRUE(folder.endsWith("/"));
}

TEST(Folders, AutoBackupAndWaveformNames)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 3));
    const QString backups = UserDataFolder() + "AutoBackup/";
    QDir(backups).removeRecursively();
    // The name is built from day, month and year, then hours, minutes and seconds, then the file
    // name without its folder. An empty name becomes "untitled". The backup folder is created as a
    // side effect.
    EXPECT_EQ(AutoBackupFileName("/films/Movie.srt", when), backups + "07032026_090503_Movie.srt");
    EXPECT_EQ(AutoBackupFileName(QString(), when), backups + "07032026_090503_untitled");
    EXPECT_TRUE(QFileInfo(backups).isDir());
    // Two backups in the same second share the name.
    EXPECT_EQ(AutoBackupFileName("Movie.srt", when), AutoBackupFileName("/other/Movie.srt", when));

    // The cache name carries a hash of the full path: same-named videos in two folders never share it.
    const QString cached = WaveformFileName("/videos/clip.final.mp4");
    EXPECT_TRUE(cached.startsWith(WaveformFolder() + "clip.final-")) << cached.toStdString();
    EXPECT_TRUE(cached.endsWith(".wav"));
    // The base name must be as long as the sample, which has eight characters after the dash.
    EXPECT_EQ(QFileInfo(cached).completeBaseName().size(), QString("clip.final-12345678").size());
    EXPECT_EQ(cached, WaveformFileName("/videos/clip.final.mp4"));
    EXPECT_NE(cached, WaveformFileName("/other/clip.final.mp4"));

    const QTemporaryDir videos;
    const QString video = videos.filePath("cw_folders_test_clip.wav");
    QFile::remove(WaveformFolder() + "cw_folders_test_clip.wav");
    // With no cached copy and no file at the video's path, the result is empty. The cached copy is
    // found next. Once a .wav exists at the video's own path, that path is returned in preference
    // to the cached copy.
    EXPECT_EQ(FindWaveformFile(video), "");
    Touch(WaveformFolder() + "cw_folders_test_clip.wav");
    EXPECT_EQ(FindWaveformFile(video), WaveformFolder() + "cw_folders_test_clip.wav");
    Touch(video);
    EXPECT_EQ(FindWaveformFile(video), video);
}

TEST(Log, LineFormat)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 3));
    // The time stamp uses the same day-first form as backup names, followed by ": ".
    EXPECT_EQ(DebugLine(when, "Load settings"), "07032026_090503: Load settings");
    EXPECT_EQ(DebugLine(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), ""), "31122026_235959: ");
    // A name cannot split its line or forge another.
    EXPECT_EQ(DebugLine(when, "Open subitle: /a\n07032026_090503: Close\r.srt"),
              "07032026_090503: Open subitle: /a\\x0a07032026_090503: Close\\x0d.srt");
    // Escapes use lowercase hex with as many digits as the code needs: ESC becomes \x1b and U+2028
    // becomes \x2028.
    EXPECT_EQ(DebugLine(when, QString("x") + QChar(0x2028) + QChar(0x1B) + "y"), "07032026_090503: x\\x2028\\x1by");
}

TEST(Log, AppendsWholeLinesFromManyThreads)
{
    // The log is removed first, so the file holds only this test's 1 + 8 × 50 = 401 lines.
    QFile::remove(DebugFileName());
    Debug("first");
    constexpr int kThreads = 8, kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Debug(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    for (std::thread& thread : threads)
        thread.join();

    QFile file(DebugFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + kThreads * kLines);
    // Every line must match whole. Two writes interleaved inside one line would break the match or
    // change the line count.
    const QRegularExpression shape("^\\d{8}_\\d{6}: (first|thread \\d line \\d+)$");
    for (const QString& line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines.first().endsWith(": first"));
}

} // namespace

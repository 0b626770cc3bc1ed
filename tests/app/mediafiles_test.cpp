#include <gtest/gtest.h>

#include "app/mediafiles.h"
#include "app/version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(MediaFiles, VideoExtensions)
{
    EXPECT_TRUE(isVideoFile(".avi"));
    EXPECT_TRUE(isVideoFile(".mkv"));
    EXPECT_TRUE(isVideoFile(".wav"));
    EXPECT_FALSE(isVideoFile(".AVI"));   // callers lower-case first
    EXPECT_FALSE(isVideoFile(".srt"));
    EXPECT_FALSE(isVideoFile("avi"));
}

TEST(MediaFiles, MediaBesideSubtitle)
{
    QTemporaryDir dir;
    auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
    };
    QDir(dir.path()).mkdir("a.b");
    const QString srt = dir.filePath("a.b/Movie.en.srt");
    EXPECT_EQ(MediaExists(srt), QString());
    touch("a.b/Movie.mp4");
    EXPECT_EQ(MediaExists(srt), dir.filePath("a.b/Movie.mp4"));
    touch("a.b/Movie.avi");                      // .avi is tried before .mp4
    EXPECT_EQ(MediaExists(srt), dir.filePath("a.b/Movie.avi"));
    touch("a.b/Movie.en.mkv");                   // the longer name is tried first
    EXPECT_EQ(MediaExists(srt), dir.filePath("a.b/Movie.en.mkv"));
    touch("a.mpg");                              // once the file name has no dot, the folder's is cut
    EXPECT_EQ(MediaExists(dir.filePath("a.b/NoDot")), dir.filePath("a.mpg"));
    EXPECT_EQ(MediaExists("NoDotAtAll"), QString());
}

TEST(Version, Texts)
{
    EXPECT_EQ(VersionText(ProgramVersion), "6.01");
    EXPECT_EQ(KN_VerSTR(ProgramVersion), "r7");
    EXPECT_EQ(KN_VerSTR(6020), "");
    EXPECT_EQ(VersionText(6020), "6.02");
    EXPECT_EQ(CCOR_VER(0x123), "1.23");
    EXPECT_EQ(CCOR_VER(0x1000), "10.00");
    EXPECT_EQ(CCOR_VER(0x100), "1.00");
    EXPECT_EQ(CCOR_VER(0x5), "0.05");
}

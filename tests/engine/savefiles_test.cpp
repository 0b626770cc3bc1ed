// What a save does to the file system around the file it replaces.
#include "enginetestutil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSubtitleWorkWithTags(1);
        FillDocument({{1000, 2000, u"New text"}});
        subRip = GetFormatIndex(u"SubRip");
    }
    void TearDown() override { CloseSubtitleFile(); }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    static QByteArray Local(const QString& s) { return QFile::encodeName(s); }

    QTemporaryDir dir;
    int32_t subRip = 0;
};

TEST_F(SaveFiles, SymbolicLinkStaysALinkAndItsTargetIsWritten)
{
    ASSERT_TRUE(WriteBytes(Path("target.srt"), "old"));
    ASSERT_EQ(::symlink("target.srt", Local(Path("link.srt")).constData()), 0);
    ASSERT_TRUE(SaveFile(Path("link.srt"), subRip));
    EXPECT_TRUE(QFileInfo(Path("link.srt")).isSymLink());
    EXPECT_TRUE(ReadBytes(Path("target.srt")).contains("New text"));
}

TEST_F(SaveFiles, ModeAndHardLinksAreKept)
{
    ASSERT_TRUE(WriteBytes(Path("a.srt"), "old"));
    ASSERT_EQ(::chmod(Local(Path("a.srt")).constData(), 0640), 0);
    ASSERT_EQ(::link(Local(Path("a.srt")).constData(), Local(Path("b.srt")).constData()), 0);
    ASSERT_TRUE(SaveFile(Path("a.srt"), subRip));
    struct stat st {};
    ASSERT_EQ(::stat(Local(Path("a.srt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(ReadBytes(Path("b.srt")), ReadBytes(Path("a.srt")));
    EXPECT_TRUE(ReadBytes(Path("b.srt")).contains("New text"));
    // Nothing of the save is left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A save killed mid-write leaves ".name.XXXXXX"; the next save or open of that file removes it,
// unless a running save still holds it.
TEST_F(SaveFiles, StaleTemporaryFilesGoOnTheNextSaveOrOpen)
{
    const auto hidden = [&] { return QDir(dir.path()).entryList({".x.srt.*"}, QDir::Files | QDir::Hidden); };
    ASSERT_TRUE(WriteBytes(Path(".x.srt.Ab12Cd"), "partial"));
    ASSERT_TRUE(WriteBytes(Path(".x.srt.notours"), "other"));  // seven characters: not ours
    ASSERT_TRUE(WriteBytes(Path(".x.srt.Held99"), "running"));
    const int held = ::open(Local(Path(".x.srt.Held99")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(SaveFile(Path("x.srt"), subRip));
    EXPECT_EQ(hidden(), (QStringList{".x.srt.Held99", ".x.srt.notours"}));
    ::close(held);

    ASSERT_TRUE(WriteBytes(Path(".x.srt.Zz9876"), "partial"));
    ASSERT_TRUE(LoadFile(Path("x.srt")));
    EXPECT_EQ(hidden(), QStringList{".x.srt.notours"});
}

}  // namespace

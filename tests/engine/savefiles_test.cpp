// What a save does to the file system around the file it replaces.
#include "enginetestutil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <random>
#include <sys/wait.h>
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

// A file with other names is replaced whole, as any other: its mode stays, its other names keep the
// old text (a rewrite in place would be half done at a kill).
TEST_F(SaveFiles, ModeIsKeptAndOtherHardLinksKeepTheOldText)
{
    ASSERT_TRUE(WriteBytes(Path("a.srt"), "old"));
    ASSERT_EQ(::chmod(Local(Path("a.srt")).constData(), 0640), 0);
    ASSERT_EQ(::link(Local(Path("a.srt")).constData(), Local(Path("b.srt")).constData()), 0);
    ASSERT_TRUE(SaveFile(Path("a.srt"), subRip));
    struct stat st {};
    ASSERT_EQ(::stat(Local(Path("a.srt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_TRUE(ReadBytes(Path("a.srt")).contains("New text"));
    EXPECT_EQ(ReadBytes(Path("b.srt")), "old");
    // Nothing of the save is left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Partial texts of killed saves go on the next save or open of any file in their folder (a killed
// Save As names a file that never came to be), unless a running save still holds them; a finished
// text a kill kept from its rename, and hidden files of the user that merely look alike, stay.
TEST_F(SaveFiles, StaleTemporaryFilesGoOnTheNextSaveOrOpen)
{
    const auto hidden = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    const QStringList staying = {".bashrc.backup", ".new.srt.cw-saved-Qw12Er", ".x.srt.Held99", ".x.srt.cw-partial-Held88",
                                 ".x.srt.notours", ".y.srt.cw-partial-toolong7"};
    const QStringList going = {".x.srt.Ab12Cd", ".x.srt.cw-partial-Ab12Cd", ".saved-as.ass.cw-partial-Zz9876"};
    for (const QString& name : staying + going)
        ASSERT_TRUE(WriteBytes(Path(qPrintable(name)), "partial"));
    std::vector<int> held;
    for (const char* name : {".x.srt.Held99", ".x.srt.cw-partial-Held88"}) {
        held.push_back(::open(Local(Path(name)).constData(), O_RDONLY));
        ASSERT_GE(held.back(), 0);
        ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
    }
    ASSERT_TRUE(SaveFile(Path("x.srt"), subRip));
    QStringList expected = staying + QStringList{"x.srt"};
    expected.sort();
    EXPECT_EQ(hidden(), expected);
    for (int fd : held)
        ::close(fd);

    ASSERT_TRUE(WriteBytes(Path(".saved-as.ass.cw-partial-Yy1234"), "partial"));
    ASSERT_TRUE(LoadFile(Path("x.srt")));
    expected.removeAll(".x.srt.Held99");
    expected.removeAll(".x.srt.cw-partial-Held88");
    EXPECT_EQ(hidden(), expected);
}

// A child process saving a large file that has a second name is killed at random moments of the
// save, many times. Whenever it dies, the file is its old text or its new one, never a part; the
// second name keeps the old text; a finished text the kill kept beside the file holds the whole new
// text and outlives the next open, which removes every partial one.
TEST_F(SaveFiles, AKillAtAnyMomentLeavesTheOldOrTheNewText)
{
    std::vector<TCue> oldCues, newCues;
    for (int i = 0; i < 80000; ++i) {
        const std::u16string number = U16(QString::number(i));
        oldCues.push_back({i * 2000, i * 2000 + 1500, u"Line " + number + u"\r\nof the first version"});
        newCues.push_back({i * 2000 + 100, i * 2000 + 1400, u"Line " + number + u" edited\r\nin the second one"});
    }
    const QString file = Path("big.srt"), other = Path("same file.srt");
    FillDocument(oldCues);
    ASSERT_TRUE(SaveFile(file, subRip));
    const QByteArray oldText = ReadBytes(file);

    const auto finishedTexts = [&] { return QDir(dir.path()).entryList({".big.srt.cw-saved-*"}, QDir::Files | QDir::Hidden); };
    const auto partialTexts = [&] { return QDir(dir.path()).entryList({"*.cw-partial-*"}, QDir::Files | QDir::Hidden); };
    // One round: the old text with a second name, a child saving the new one, killed after `killNs`
    // (never when negative); the nanoseconds from the start of the child to its end.
    const auto round = [&](qint64 killNs) {
        QFile::remove(file);
        QFile::remove(other);
        EXPECT_TRUE(WriteBytes(file, oldText));
        EXPECT_EQ(::link(Local(file).constData(), Local(other).constData()), 0);
        FillDocument(newCues);
        QElapsedTimer clock;
        clock.start();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(SaveFile(file, subRip) ? 0 : 1);
        if (killNs >= 0) {
            const timespec wait{time_t(killNs / 1000000000), long(killNs % 1000000000)};
            ::nanosleep(&wait, nullptr);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return clock.nsecsElapsed();
    };
    // The child's whole save, unkilled, gives the span the kills fall in.
    qint64 span = round(-1);
    const QByteArray newText = ReadBytes(file);
    ASSERT_NE(oldText, newText);
    ASSERT_TRUE(newText.contains("Line 79999 edited"));

    std::mt19937 random(12345);
    int sawOld = 0, sawNew = 0, kept = 0, rounds = 0;
    QElapsedTimer spent;
    spent.start();
    // At least 12 rounds however slow each is (a sanitizer build on a loaded machine), then while time is left.
    while (rounds < 60 && (rounds < 12 || spent.elapsed() < 30000) && !(rounds >= 12 && sawOld && sawNew)) {
        ++rounds;
        round(std::uniform_int_distribution<qint64>(0, span * 5 / 4)(random));
        const QByteArray now = ReadBytes(file);
        ASSERT_TRUE(now == oldText || now == newText) << "round " << rounds << ": " << now.size() << " bytes";
        (now == oldText ? sawOld : sawNew)++;
        EXPECT_EQ(ReadBytes(other), oldText) << "round " << rounds;
        ASSERT_TRUE(LoadFile(file));
        EXPECT_TRUE(partialTexts().isEmpty()) << "round " << rounds;
        for (const QString& name : finishedTexts()) {
            EXPECT_EQ(ReadBytes(Path(qPrintable(name))), newText) << "round " << rounds;
            ++kept;
            QFile::remove(Path(qPrintable(name)));
        }
        // A machine slower or faster than the first round showed: the span follows what the kills found.
        if (rounds % 5 == 0 && !sawNew)
            span = span * 3 / 2;
        if (rounds % 5 == 0 && !sawOld)
            span = span * 2 / 3;
    }
    std::printf("%d kills: %d left the old text, %d the new one, %d kept a finished text beside it\n", rounds, sawOld,
                sawNew, kept);
    // The kills fell before and after the rename, not only on one side of it.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace

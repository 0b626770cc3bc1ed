// Saves in a row through the main window: the second save, which starts from what the first one left
// in the engine, writes exactly what a save after opening the first one's file afresh writes.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "common/windowtest.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/rowloops.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SavesInARow : public TWindowTest<::testing::TestWithParam<const char*>> {
protected:
    void TypeAtEnd(int row, const QString& text)
    {
        Select(row);
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }
    // Before the first save: row 0 typed in, row 2 deleted, a row inserted.
    void FirstEdits()
    {
        TypeAtEnd(0, QStringLiteral("X"));
        DeleteSubtitle(2);
        InsertSubtitle(2, 8400, 8800, QStringLiteral("Inserted cue"), QString(), true);
    }
    // Before the second: row 0 typed in again, the inserted row and the last one typed in, row 1
    // deleted, a row inserted at the top.
    void SecondEdits()
    {
        TypeAtEnd(0, QStringLiteral("Y"));
        TypeAtEnd(2, QStringLiteral("Z"));
        TypeAtEnd(Subtitles->Count() - 1, QStringLiteral("W"));
        DeleteSubtitle(1);
        InsertSubtitle(0, 100, 400, QStringLiteral("First of all"), QString(), true);
    }
    void Save()
    {
        ASSERT_TRUE(SubtitleInfo.Original.Changed);
        Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
    }

    QTemporaryDir Dir;
};

TEST_P(SavesInARow, TheSecondSaveWritesWhatASaveAfterReopeningWrites)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString inARow = Dir.filePath(name), reopened = Dir.filePath(QStringLiteral("reopened-") + name);
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/") + name), inARow));
    QFile::setPermissions(inARow, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(inARow));
    ASSERT_GE(Subtitles->Count(), 4);
    FirstEdits();
    Save();
    ASSERT_TRUE(QFile::copy(inARow, reopened));
    SecondEdits();
    Save();

    ASSERT_TRUE(Form->OpenSubtitleFile(reopened));
    SecondEdits();
    Save();
    EXPECT_EQ(ReadAll(inARow), ReadAll(reopened));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, SavesInARow,
    ::testing::Values("styled.ass", "old.ssa", "sample.vtt", "coords_lf.srt", "czech_1250.srt", "utf16.srt", "frames.sub",
                      "bilingual.smi", "styled.ttml"),
    [](const auto& info) { return QString::fromLatin1(info.param).replace(u'.', u'_').toStdString(); });

// A file changed on disk between two saves is not overwritten from what the engine still holds of it.
TEST_F(SavesInARow, AFileChangedOnDiskBetweenSavesIsNotTakenFromTheEngine)
{
    const QString file = Dir.filePath(QStringLiteral("styled.ass"));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/styled.ass")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(file));
    FirstEdits();
    Save();
    {
        // Another program adds a style line to the header.
        QByteArray bytes = ReadAll(file);
        const qsizetype at = bytes.indexOf("[Events]");
        ASSERT_GT(at, 0);
        bytes.insert(at, "Style: Added,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
                         "1,2,1,2,10,10,10,1\r\n\r\n");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    SecondEdits();
    Save();
    // The save says it could not keep the file, and writes the rows the plain way.
    EXPECT_TRUE(Form->StatusText(0).startsWith(QStringLiteral("Formatting from the original file could not be kept")))
        << Form->StatusText(0).toStdString();
    EXPECT_TRUE(ReadAll(file).contains("First of all"));
}

// Ctrl+S on a file with a second name replaces it whole, as any save does, and says that the second
// name keeps the previous text.
TEST_F(SavesInARow, AHardLinkedFileIsSavedAsAFileOfItsOwnAndSaysSo)
{
    const QString file = Dir.filePath(QStringLiteral("styled.ass")), other = Dir.filePath(QStringLiteral("other.ass"));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/styled.ass")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = ReadAll(file);
    ASSERT_TRUE(Form->OpenSubtitleFile(file));
    QApplication::setActiveWindow(Form);
    TypeAtEnd(0, QStringLiteral("X"));
    QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(Form->StatusText(0),
              QStringLiteral("Saved styled.ass apart from its other hard links, which keep the previous text"));
    EXPECT_NE(ReadAll(file), before);
    EXPECT_EQ(ReadAll(other), before);
    // Now a file of its own, the next save says nothing of links.
    TypeAtEnd(0, QStringLiteral("Y"));
    QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_NE(Form->StatusText(0).left(6), QStringLiteral("Saved "));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

// Ctrl+S with the grid focused on a hard-linked SCC file whose edited caption is written anew: the
// status bar says both, releasing the keys in the grid leaves the notice standing, and it shows whole
// in a window 1024 wide. Choosing another row brings the neighbour times back.
TEST_F(SavesInARow, ASavesNoticeStandsWholeAfterTheKeysAreReleasedInTheGrid)
{
    const QString file = Dir.filePath(QStringLiteral("broadcast.scc")), other = Dir.filePath(QStringLiteral("other.scc"));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/broadcast.scc")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    Form->resize(1024, 740);
    ASSERT_TRUE(Form->OpenSubtitleFile(file));
    QApplication::setActiveWindow(Form);
    TypeAtEnd(3, QString());
    QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_Return);
    QTest::keyClicks(Form->Form()->memSubtitle, QStringLiteral("now"));
    Form->Grid()->setFocus();
    QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    const QString notice = QStringLiteral("1 of the 4 subtitles written anew, not as they stood. Saved broadcast.scc apart "
                                          "from its other hard links, which keep the previous text");
    EXPECT_EQ(Form->StatusText(0), notice);
    QLabel* left = Form->Form()->lblStatusLeft;
    QApplication::processEvents();
    EXPECT_GE(left->width(), left->sizeHint().width());
    EXPECT_LE(Form->width(), 1024);

    QTest::keyClick(Form->Grid(), Qt::Key_Up);
    EXPECT_EQ(Form->Grid()->Selected(), 2);
    EXPECT_TRUE(Form->StatusText(0).startsWith(QStringLiteral("<<"))) << Form->StatusText(0).toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

}  // namespace

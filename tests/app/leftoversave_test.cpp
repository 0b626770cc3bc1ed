// A save stopped after its whole text was on disk but before the rename leaves that text beside the
// file; opening the file says so and lets the user choose.
#include <gtest/gtest.h>

#include "common/windowtest.h"
#include "common/filebytes.h"
#include "core/document.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The file's modification time `seconds` from now.
void SetModified(const QString& path, int seconds)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec + seconds, now.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class LeftoverSave : public TWindowTest<::testing::Test> {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        File = Dir.filePath(QStringLiteral("styled.ass"));
        Leftover = Dir.filePath(QStringLiteral(".styled.ass.cw-saved-Ab12Cd"));
        OldText = ReadAll(TestDataPath(QStringLiteral("engine/fidelity/styled.ass")));
    }
    // What a save killed between writing its text and the rename leaves: the file as it was, and
    // beside it, newer, the whole text the save wrote (here a real Ctrl+S's).
    void LeaveAStoppedSave()
    {
        ASSERT_TRUE(WriteAll(File, OldText));
        ASSERT_TRUE(Form->OpenSubtitleFile(File));
        QApplication::setActiveWindow(Form);
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("X"));
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(SubtitleInfo.Original.Changed);
        NewText = ReadAll(File);
        ASSERT_NE(NewText, OldText);
        Form->Action(QStringLiteral("actClose"))->trigger();
        ASSERT_TRUE(QFile::rename(File, Leftover));
        ASSERT_TRUE(WriteAll(File, OldText));
        SetModified(File, -3600);
        Written = QFileInfo(Leftover).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // File > Recent files > the file.
    void OpenFromRecentFiles()
    {
        for (QAction* item : Form->Form()->mnuMainFileRecent->actions())
            if (item->data().toString() == File) {
                item->trigger();
                return;
            }
        ADD_FAILURE() << "not in the recent files";
    }
    // The answer to the question: Yes, No and Cancel press its first, second and third button.
    void AnswerWith(TMessageAnswer answer)
    {
        SetMessageHook([this, answer](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::Choice ? answer : TMessageAnswer::No;
        });
    }
    QString Question() const
    {
        return QStringLiteral("A newer text of \"%1\", written %2, is beside it in \".styled.ass.cw-saved-Ab12Cd\": a save of "
                              "it stopped before it could replace the file.\nDo you want to open the newer text, keep the "
                              "file as it is, or delete the leftover?")
            .arg(File, Written);
    }

    QTemporaryDir Dir;
    QString File, Leftover, Written;
    QByteArray OldText, NewText;
};

TEST_F(LeftoverSave, OpeningTheFileOffersTheNewerTextAndDoesWhatTheUserChooses)
{
    struct TCase {
        const char* choice;
        TMessageAnswer answer;
        bool fileIsNew;
        bool leftoverStays;
    };
    const TCase cases[] = {
        {"open the newer text", TMessageAnswer::Yes, true, false},
        {"keep the file as it is", TMessageAnswer::No, false, true},
        {"delete the leftover", TMessageAnswer::Cancel, false, false},
        {"the question closed", TMessageAnswer::Ok, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.choice);
        QFile::remove(Leftover);
        LeaveAStoppedSave();
        Messages.clear();
        AnswerWith(c.answer);
        OpenFromRecentFiles();
        ASSERT_EQ(Messages.join(u'\n').toStdString(), Question().toStdString());
        EXPECT_EQ(ReadAll(File), c.fileIsNew ? NewText : OldText);
        EXPECT_EQ(QFile::exists(Leftover), c.leftoverStays);
        ASSERT_GT(Subtitles->Count(), 0);
        EXPECT_EQ((*Subtitles)[0].Text.endsWith(u'X'), c.fileIsNew);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        // Opened again: a leftover kept is offered again, never passed over.
        Messages.clear();
        OpenFromRecentFiles();
        EXPECT_EQ(Messages.size(), c.leftoverStays ? 1 : 0);
    }
}

// Only a finished text of this very file, newer than it, is offered: not one older than the file
// (saved since), nor a partial text, nor another file's, nor a name that merely looks alike.
TEST_F(LeftoverSave, OnlyANewerFinishedTextOfTheFileIsOffered)
{
    LeaveAStoppedSave();
    const QStringList others = {".styled.ass.cw-partial-Ab12Cd", ".styled.ass.cw-saved-toolong7", ".styled.ass.cw-saved-Ab1",
                                ".other.ass.cw-saved-Ab12Cd", "styled.ass.cw-saved-Ab12Cd"};
    for (const QString& name : others)
        ASSERT_TRUE(WriteAll(Dir.filePath(name), NewText));
    SetModified(Leftover, -7200);
    AnswerWith(TMessageAnswer::Yes);
    Messages.clear();
    OpenFromRecentFiles();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(ReadAll(File), OldText);
    EXPECT_TRUE(QFile::exists(Leftover));
}

// A translation read into the open rows is a file opened too.
TEST_F(LeftoverSave, ATranslationReadIntoTheRowsIsOfferedItsNewerText)
{
    LeaveAStoppedSave();
    const QString other = Dir.filePath(QStringLiteral("other.ass"));
    ASSERT_TRUE(WriteAll(other, OldText));
    ASSERT_TRUE(Form->OpenSubtitleFile(other));
    if (!Form->Action(QStringLiteral("actTranslatorMode"))->isChecked())
        Form->Action(QStringLiteral("actTranslatorMode"))->trigger();
    AnswerWith(TMessageAnswer::Yes);
    Messages.clear();
    Form->DropFiles({File});
    ASSERT_EQ(Messages.join(u'\n').toStdString(), Question().toStdString());
    EXPECT_EQ(ReadAll(File), NewText);
    EXPECT_TRUE((*Subtitles)[0].Translation.endsWith(u'X'));
}

} // namespace

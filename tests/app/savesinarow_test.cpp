// Saves in a row through the main window: the second save, which starts from what the first one left
// in the engine, writes exactly what a save after opening the first one's file afresh writes.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "common/windowtest.h"
#include "common/filebytes.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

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
    // Before the second, edits that leave every text alone: row 1's show time, row 2's position.
    void EditsLeavingTheTexts()
    {
        Select(1);
        auto* show = Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
        ASSERT_NE(show, nullptr);
        show->SetValue(show->Value() + 200);
        Select(2);
        Form->findChild<QSpinBox*>(QStringLiteral("numX"))->setValue(321);
        Form->findChild<QSpinBox*>(QStringLiteral("numY"))->setValue(45);
        ASSERT_EQ((*Subtitles)[2].R.Left, 321);
    }
    void Save()
    {
        ASSERT_TRUE(SubtitleInfo.Original.Changed);
        Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
    }

    // The fixture opened and saved after FirstEdits, saved again after `second`; a copy of the first
    // save, opened afresh and saved after the same edits, is the same file.
    void SaveTwiceBesideAReopenedCopy(const std::function<void()>& second)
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
        const QByteArray first = ReadAll(inARow);
        second();
        Save();
        EXPECT_NE(ReadAll(inARow), first);

        ASSERT_TRUE(Form->OpenSubtitleFile(reopened));
        second();
        Save();
        EXPECT_EQ(ReadAll(inARow), ReadAll(reopened));
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    }

    QTemporaryDir Dir;
};

TEST_P(SavesInARow, TheSecondSaveWritesWhatASaveAfterReopeningWrites)
{
    SaveTwiceBesideAReopenedCopy([this] { SecondEdits(); });
}

// The same when the second save's edits change no text: the rows the user left alone since the first
// save are not read back from the engine, the others are.
TEST_P(SavesInARow, TheSecondSaveAfterEditsOfTimesAndPositionsWritesWhatASaveAfterReopeningWrites)
{
    SaveTwiceBesideAReopenedCopy([this] { EditsLeavingTheTexts(); });
}

INSTANTIATE_TEST_SUITE_P(Formats, SavesInARow,
    ::testing::Values("styled.ass", "old.ssa", "sample.vtt", "coords_lf.srt", "czech_1250.srt", "utf16.srt", "frames.sub",
                      "bilingual.smi", "styled.ttml"),
    [](const auto& info) { return QString::fromLatin1(info.param).replace(u'.', u'_').toStdString(); });

// Ctrl+S on a file another program changed since the last save asks before replacing it, whether the
// change shows in its size or hides behind the same size and a modification time set back: No keeps
// the other program's text and the document modified; Yes writes the rows the plain way, never from
// what the engine still holds of the old file. A file merely touched is saved as usual, unasked.
TEST_F(SavesInARow, AFileChangedOnDiskSinceTheLastSaveIsReplacedOnlyWhenTheUserSaysSo)
{
    struct TCase {
        const char* change;
        bool sameSize;
        bool sameBytes;
        bool yes;
    };
    const TCase cases[] = {
        {"style line added", false, false, false},
        {"style line added", false, false, true},
        {"one letter changed, size and time kept", true, false, false},
        {"one letter changed, size and time kept", true, false, true},
        {"touched", true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.change) + (c.yes ? ", answered Yes" : ", answered No"));
        const QString file = Dir.filePath(QStringLiteral("styled.ass"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/styled.ass")), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(Form->OpenSubtitleFile(file));
        QApplication::setActiveWindow(Form);
        FirstEdits();
        QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(SubtitleInfo.Original.Changed);

        QByteArray other = ReadAll(file);
        if (c.sameSize) {
            const qsizetype at = other.indexOf("Inserted cue");
            ASSERT_GT(at, 0);
            if (!c.sameBytes)
                other[at] = 'i';
        } else {
            const qsizetype at = other.indexOf("[Events]");
            ASSERT_GT(at, 0);
            other.insert(at, "Style: Added,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,"
                             "100,0,0,1,2,1,2,10,10,10,1\r\n\r\n");
        }
        {
            struct stat before {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(other), other.size());
            f.close();
            // touch -d: the time as it was, or a second later for a file merely touched.
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {before.st_mtim.tv_sec + (c.sameBytes ? 1 : 0), before.st_mtim.tv_nsec}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        }

        Messages.clear();
        SetMessageHook([&](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::YesNo && c.yes ? TMessageAnswer::Yes : TMessageAnswer::No;
        });
        SecondEdits();
        QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_S, Qt::ControlModifier);
        if (c.sameBytes) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
            EXPECT_FALSE(SubtitleInfo.Original.Changed);
            EXPECT_FALSE(Form->StatusText(0).startsWith(QStringLiteral("Formatting from the original file")));
            continue;
        }
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages[0], QStringLiteral("\"%1\" has changed on disk since it was opened or last saved.\nDo you "
                                              "want to replace it with the text in the editor?").arg(file));
        if (!c.yes) {
            EXPECT_EQ(ReadAll(file), other);
            EXPECT_TRUE(SubtitleInfo.Original.Changed);
            continue;
        }
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_TRUE(Form->StatusText(0).startsWith(QStringLiteral("Formatting from the original file could not be kept")))
            << Form->StatusText(0).toStdString();
        EXPECT_TRUE(ReadAll(file).contains("First of all"));
        EXPECT_TRUE(ReadAll(file).contains("Inserted cue"));
        EXPECT_FALSE(ReadAll(file).contains("Style: Added"));
        // Saved now: the next Ctrl+S asks nothing.
        Messages.clear();
        TypeAtEnd(0, QStringLiteral("V"));
        QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
    }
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
              QStringLiteral("Other hard links of styled.ass keep the previous text"));
    EXPECT_NE(ReadAll(file), before);
    EXPECT_EQ(ReadAll(other), before);
    // Now a file of its own, the next save says nothing of links.
    TypeAtEnd(0, QStringLiteral("Y"));
    QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("hard links"))) << Form->StatusText(0).toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

// Ctrl+S with the grid focused on a hard-linked SCC file whose edited caption is written anew: the
// status bar says both, releasing the keys in the grid leaves the notice standing, and it shows whole
// in a window 1024 wide, in English and in Spanish. Choosing another row brings the neighbour times back.
TEST_F(SavesInARow, ASavesNoticeStandsWholeAfterTheKeysAreReleasedInTheGrid)
{
    QDir().mkpath(UserDataFolder() + QStringLiteral("Languages"));
    QFile::copy(BuildPath(QStringLiteral("Languages/es-ES.xml")), UserDataFolder() + QStringLiteral("Languages/es-ES.xml"));
    const struct {
        const char* Language;
        const char* Notice;
    } cases[] = {
        {"en-US", "1 of the 4 subtitles of the original file were written anew. Other hard links of %1 keep the previous text"},
        {"es-ES", "1 de los 4 subtítulos del archivo original se han reescrito. Otros enlaces duros de %1 conservan el texto "
                  "anterior"},
    };
    Form->resize(1024, 740);
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        Options.Language = QLatin1String(c.Language);
        const QString name = QStringLiteral("broadcast-%1.scc").arg(QLatin1String(c.Language));
        const QString file = Dir.filePath(name), other = Dir.filePath(QStringLiteral("other-") + name);
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/broadcast.scc")), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        ASSERT_TRUE(Form->OpenSubtitleFile(file));
        TypeAtEnd(3, QString());
        QTest::keyClick(Form->Form()->memSubtitle, Qt::Key_Return);
        QTest::keyClicks(Form->Form()->memSubtitle, QStringLiteral("now"));
        Form->Grid()->setFocus();
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_EQ(Form->StatusText(0), QString::fromUtf8(c.Notice).arg(name));
        QLabel* left = Form->Form()->lblStatusLeft;
        QApplication::processEvents();
        EXPECT_GE(left->width(), left->sizeHint().width());
        EXPECT_LE(Form->width(), 1024);

        QTest::keyClick(Form->Grid(), Qt::Key_Up);
        EXPECT_EQ(Form->Grid()->Selected(), 2);
        EXPECT_TRUE(Form->StatusText(0).startsWith(QStringLiteral("<<"))) << Form->StatusText(0).toStdString();
    }
    Options.Language = QStringLiteral("en-US");
    QFile::remove(UserDataFolder() + QStringLiteral("Languages/es-ES.xml"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

}  // namespace

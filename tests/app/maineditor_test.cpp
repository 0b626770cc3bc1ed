#include <gtest/gtest.h>

#include "app/autobackup.h"
#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/saveroads.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/undo.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString ReadText(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The main window with a copy of a SubRip file open, its message boxes and save dialogs answered here.
class MainEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::YesNoCancel ? Answer : TMessageAnswer::Ok;
        });
        SetSaveDialogHook([this](const TSaveDialogRequest& request) -> std::optional<TSaveDialogChoice> {
            if (Choice.isEmpty())
                return std::nullopt;
            return TSaveDialogChoice{Choice, static_cast<int>(request.FormatIndexes.indexOf(25))};
        });
        file = dir.filePath("four.srt");
        ASSERT_TRUE(QFile::copy(TestDataPath("app/four.srt"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(form->Started());
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(form->OpenSubtitleFile(file));
        memo = form->Form()->memSubtitle;
    }
    void TearDown() override
    {
        Answer = TMessageAnswer::No;
        form->close();
        delete form;
        SetSaveDialogHook({});
        SetMessageHook({});
    }

    QTemporaryDir dir;
    QString file;
    TfrmMain* form = nullptr;
    QPlainTextEdit* memo = nullptr;
    QStringList Messages;
    TMessageAnswer Answer = TMessageAnswer::Cancel;
    QString Choice;
};

TEST_F(MainEditor, TypedTextIsUndoneByTheWindowAndSavedByItsKey)
{
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, "!?");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(form->Action("actUndo")->isEnabled());
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form->Action("actRedo")->isEnabled());
    EXPECT_EQ((*Subtitles)[0].Text, "{I}First{/I} line|second line!");

    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(ReadText(file).contains("second line!\r\n") || ReadText(file).contains("second line!\n"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Closing the document empties the history; the undo key then does nothing.
    form->Action("actClose")->trigger();
    EXPECT_EQ(UndoCount(ulUndo), 0);
    EXPECT_EQ(UndoCount(ulRedo), 0);
}

TEST_F(MainEditor, SaveQuestionOnCloseRunsSaveAs)
{
    memo->setFocus();
    QTest::keyClicks(memo, "x");
    Answer = TMessageAnswer::Yes;
    Choice = dir.filePath("answer.txt");
    form->Action("actClose")->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("File \"" + file + "\" has changed."));
    EXPECT_TRUE(ReadText(dir.filePath("answer.srt")).contains("linex"));
    EXPECT_EQ(Subtitles->Count(), 0); // closed after the save
    // Closing cleared the editor without recording or storing anything.
    EXPECT_EQ(UndoCount(ulUndo), 0);
}

TEST_F(MainEditor, BackupTimerRunsFromTheSettings)
{
    EXPECT_TRUE(form->Editor()->Backup()->tmrAutoBackup()->isActive());
    EXPECT_EQ(form->Editor()->Backup()->tmrAutoBackup()->interval(), 5 * 60000);
}


// Opening the document's own file again after saving it from the close question shows what was saved.
TEST_F(MainEditor, ReopeningOwnFileAfterTheCloseSaveShowsTheSavedText)
{
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, "!");
    Answer = TMessageAnswer::Yes;
    Choice = file;
    ASSERT_TRUE(form->OpenSubtitleFile(file));
    EXPECT_TRUE(ReadText(file).contains("second line!"));
    EXPECT_EQ((*Subtitles)[0].Text, "{I}First{/I} line|second line!");
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}


TEST_F(MainEditor, ClosingEmptiesTheTimeBoxesAndTheSpeedMarker)
{
    TEditorPanel* panel = form->Editor()->Panel();
    (*Subtitles)[1].FinalTime = (*Subtitles)[1].InitialTime + 100; // far too fast
    form->Grid()->SelectRow(1);
    form->UpdateSubtitlesValue();
    ASSERT_NE(panel->tmdShow->Value(), 0);
    ASSERT_TRUE(panel->recTimeDuration->isVisibleTo(form));
    form->Action("actClose")->trigger();
    for (TTimeBox* box : {panel->tmdShow, panel->tmdHide, panel->tmdDuration, panel->tmdPause})
        EXPECT_EQ(box->Value(), 0);
    EXPECT_FALSE(panel->recTimeDuration->isVisibleTo(form));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

}  // namespace

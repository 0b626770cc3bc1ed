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
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/undo.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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


// Typing in the editor colours the duration box's own background by the reading speed; no marker
// stands beside it.
TEST_F(MainEditor, TypingColoursTheDurationBoxByTheReadingSpeed)
{
    TEditorPanel* panel = form->Editor()->Panel();
    const QColor plain = panel->tmdShow->palette().color(QPalette::Active, QPalette::Base);
    form->Grid()->SelectRow(0);
    form->grdSubtitlesClick();
    panel->tmdShow->SetValue(1000);
    panel->tmdHide->SetValue(3000);
    memo->setFocus();
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Hello"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("World"));
    EXPECT_EQ(form->Form()->lblSubtitleLen->text(), QStringLiteral("5/5=10 chars (2 lines) @%1").arg(QLocale().toString(5.0, 'f', 2)));
    EXPECT_EQ(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), QColor::fromRgba(0xFFFFCC99u)); // light orange
    // Eighty characters in two seconds: the comfortable band keeps the box as it is.
    QTest::keyClicks(memo, QString(30, QLatin1Char('x')));
    EXPECT_EQ(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), plain);
    for (QLabel* label : panel->tmdDuration->parentWidget()->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisibleTo(form) && label->size() == QSize(10, 10)) << label->objectName().toStdString();
}

TEST_F(MainEditor, ClosingEmptiesTheTimeBoxesAndTheSpeedMarker)
{
    TEditorPanel* panel = form->Editor()->Panel();
    (*Subtitles)[1].FinalTime = (*Subtitles)[1].InitialTime + 100; // far too fast
    form->Grid()->SelectRow(1);
    form->UpdateSubtitlesValue();
    ASSERT_NE(panel->tmdShow->Value(), 0);
    const QColor plain = panel->tmdShow->palette().color(QPalette::Active, QPalette::Base);
    ASSERT_NE(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), plain);
    form->Action("actClose")->trigger();
    for (TTimeBox* box : {panel->tmdShow, panel->tmdHide, panel->tmdDuration, panel->tmdPause})
        EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), plain);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

}  // namespace

// Tab goes round the grid, the free time boxes and the memo (the locked duration box and the hidden
// translation memo are passed), Shift+Tab the other way; a tab never lands in the text.
TEST_F(MainEditor, TabWalksTheGridTheTimeBoxesAndTheMemos)
{
    const std::vector<QString> ring = {"grdSubtitles", "tmdShow", "tmdHide", "tmdPause", "memSubtitle"};
    const QString text = memo->toPlainText();
    form->Grid()->setFocus();
    for (size_t i = 1; i <= ring.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), ring[i % ring.size()]) << i;
    }
    for (size_t i = ring.size(); i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), ring[i]) << i;
    }
    EXPECT_EQ(memo->toPlainText(), text);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    // With the translation shown it joins the ring after the text.
    form->Action("actTranslatorMode")->trigger();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Form()->memTranslation);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Grid());
}

// Ctrl+G, a row number and Enter: the grid is on that row.
TEST_F(MainEditor, EnterInTheGoToBoxGoesToTheRow)
{
    form->Grid()->setFocus();
    bool typed = false;
    QTimer::singleShot(0, [&typed] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* box = dialog ? dialog->findChild<QSpinBox*>("numGoTo") : nullptr;
        if (!box) {
            if (dialog)
                dialog->close();
            return;
        }
        box->selectAll();
        QTest::keyClicks(box, "3");
        QTest::keyClick(box, Qt::Key_Return);
        typed = true;
    });
    QTest::keyClick(form, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(typed);
    EXPECT_EQ(form->Grid()->Selected(), 2);
    EXPECT_EQ(memo->toPlainText(), QString((*Subtitles)[2].Text).replace('|', '\n'));
}

// The boxes show what the opened file has: a binary file names no text encoding, and a frame rate
// the file states is the rate shown, without converting a time.
TEST_F(MainEditor, EncodingAndFrameRateBoxesShowTheOpenedFile)
{
    const QByteArray reel = ReadAll(TestDataPath("engine/fidelity/reel.stl"));
    ASSERT_EQ(reel.mid(3, 8), "STL25.01");
    QByteArray reel30 = reel;
    reel30.replace(3, 8, "STL30.01");
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Encoding;   // the encoding box's text; empty: none selected
        QString Rate;       // both frame-rate boxes
    } cases[] = {
        {"reel.stl", reel, "", "25"},
        {"czech.srt", ReadAll(TestDataPath("engine/fidelity/czech_1250.srt")), "1250: windows-1250", "25"},
        {"reel30.stl", reel30, "", "30"},
        {"four.srt", ReadAll(TestDataPath("app/four.srt")), "65001: utf-8", "30"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.Name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        f.close();
        ASSERT_TRUE(form->OpenSubtitleFile(path)) << c.Name;
        EXPECT_EQ(form->Form()->cboEncoding->currentText(), c.Encoding) << c.Name;
        EXPECT_EQ(form->Form()->cboInputFPS->currentText(), c.Rate) << c.Name;
        EXPECT_EQ(form->Form()->cboFPS->currentText(), c.Rate) << c.Name;
        EXPECT_FALSE(SubtitleInfo.Original.Changed) << c.Name;
    }
}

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
#include <QDir>
#include <QFile>
#include <QListView>
#include <QFileInfo>
#include <QFileDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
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
            Suggested << request.FileName;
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
    QStringList Suggested; // the file names the save dialogs opened with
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

// An empty row has no reading speed: the blank row of File › New and a row inserted empty show the
// duration box as it is, whatever row was shown before.
TEST_F(MainEditor, AnEmptyRowLeavesTheDurationBoxUncoloured)
{
    TEditorPanel* panel = form->Editor()->Panel();
    const QColor plain = panel->tmdShow->palette().color(QPalette::Active, QPalette::Base);
    Answer = TMessageAnswer::No;
    for (const char* action : {"actSubtitleNew", "actSubtitleInsert"}) {
        ASSERT_TRUE(form->OpenSubtitleFile(file)) << action;
        (*Subtitles)[0].FinalTime = (*Subtitles)[0].InitialTime + 100; // far too fast
        form->Grid()->SelectRow(0);
        form->UpdateSubtitlesValue();
        ASSERT_NE(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), plain) << action;
        form->Action(QLatin1String(action))->trigger();
        ASSERT_TRUE(memo->toPlainText().isEmpty()) << action;
        EXPECT_EQ(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), plain) << action;
        EXPECT_EQ(panel->DurationBand(), 0xFF000000u) << action;
    }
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

// The controls Tab passes through from the grid until it comes back to it.
static QStringList TabWalk(TfrmMain* form, bool forward)
{
    QStringList walk;
    form->Grid()->setFocus();
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(form->windowHandle(), forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused == form->Grid())
            break;
        walk << focused->objectName();
    }
    return walk;
}

// Tab reaches every control of the window, in the order of the layout: the video's and waveform's
// controls on top, the grid, then the editor (times and positions on the left, the lists and colour
// boxes above the memos, the memos, the buttons beside them); Shift+Tab the other way. A locked time
// box is passed; a tab never lands in the text.
TEST_F(MainEditor, TabReachesEveryControlInTheOrderOfTheLayout)
{
    for (const char* mode : {"actTranslatorMode", "actVideoPreview", "actWaveform"})
        if (!form->Action(mode)->isChecked())
            form->Action(mode)->trigger();
    // As once a video and its waveform are loaded.
    form->EnableVideoControls(true);
    form->EnableWaveformControls(true);
    const QString text = memo->toPlainText();
    const QStringList visual = {"spdWaveformZoomIn", "spdWaveformZoomOut", "spdWaveformZoomSel", "spdWavePlaySel",
        "spdWavePlayFromSel", "spdMediaPlay", "spdMediaStop", "spdMediaScroll", "spdMediaRewind", "spdMediaForward",
        "spdMediaSetTimeInitial", "spdMediaSetTimeFinal", "spdMediaAddSub", "spdMediaEndSub", "spdMediaAddSync1",
        "spdMediaAddSync2", "spdMediaAddSync", "spdMediaVolume", "sbrMediaVolume"};
    const QStringList editor = {"spdTimeShow", "tmdShow", "spdTimeHide", "tmdHide", "spdTimeDuration", "tmdPause",
        "numX", "numY", "numW", "numH", "cboFormat", "cboEncoding", "cboInputFPS", "cboFPS", "cboStyle",
        "spdStyleManager", "cboActor", "spdActorManager", "recColor1", "recColor2", "recColor3", "recColor4",
        "recColor5", "recColor6", "memSubtitle", "memTranslation", "spdBold", "spdItalic", "spdUnderline",
        "spdStrikeout", "spdColor", "spdClear", "spdSing", "spdAlignLeft", "spdAlignCenter", "spdAlignRight",
        "spdAlignNone", "spdExtendToPrevious", "spdExtendToNext", "spdAutomaticDuration", "spdSetDefaultPause",
        "spdTextCopyTo"};
    const QStringList classic = editor + visual;
    EXPECT_EQ(TabWalk(form, true), classic);
    QStringList back = classic;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(TabWalk(form, false), back);
    EXPECT_EQ(memo->toPlainText(), text);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    // Every control that takes the keyboard is on the walk, none twice.
    QStringList reachable;
    for (QWidget* w : form->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && !w->parentWidget()->inherits("QAbstractSpinBox") && !w->parentWidget()->inherits("QComboBox"))
            reachable << w->objectName();
    reachable.removeOne(QStringLiteral("grdSubtitles"));
    std::sort(reachable.begin(), reachable.end());
    QStringList walked = classic;
    walked.removeOne(QStringLiteral("tmdDuration"));
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(reachable, walked);

    // The other workspace: the video on the left, then the grid and the editor, then the video's
    // controls above the waveform below them.
    form->Action("actViewWorkspaceAlternative")->trigger();
    QTest::qWait(10);
    const QStringList controls = visual.mid(5) + visual.mid(0, 5);
    EXPECT_EQ(TabWalk(form, true), editor + controls);
    form->Action("actViewWorkspaceClassic")->trigger();
    QTest::qWait(10);
    EXPECT_EQ(TabWalk(form, true), classic);
}

// Ctrl+Z and Ctrl+Y put the caret (or the selection) back where the edit was, so the next key goes
// there and not into the middle of a word.
TEST_F(MainEditor, UndoAndRedoLeaveTheCaretWhereTheEditWas)
{
    const struct {
        const char* Name;
        int Start, Length;  // the selection before typing; the memo shows "{I}First{/I} line\nsecond line"
        const char* Typed;
        int Undos, Redos;
        const char* Then;
        const char* Text;   // the row's text afterwards
    } cases[] = {
        {"undo a letter", 8, 0, "X", 1, 0, "Y", "{I}FirstY{/I} line|second line"},
        {"undo three letters", 8, 0, "abc", 3, 0, "Y", "{I}FirstY{/I} line|second line"},
        {"undo on the second line", 24, 0, "s", 1, 0, "Y", "{I}First{/I} line|secondY line"},
        {"undo a backspace", 8, 0, "\b", 1, 0, "Y", "{I}FirstY{/I} line|second line"},
        {"undo a typed-over word", 13, 4, "row", 3, 0, "Z", "{I}First{/I} Z|second line"},
        {"redo a letter", 8, 0, "X", 1, 1, "Y", "{I}FirstXY{/I} line|second line"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(form->OpenSubtitleFile(file)) << c.Name;
        memo->setFocus();
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(c.Start);
        cursor.setPosition(c.Start + c.Length, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        for (const char* k = c.Typed; *k; ++k)
            QTest::keyClick(form->windowHandle(), *k);
        for (int i = 0; i < c.Undos; ++i)
            QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        for (int i = 0; i < c.Redos; ++i)
            QTest::keyClick(form->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        for (const char* k = c.Then; *k; ++k)
            QTest::keyClick(form->windowHandle(), *k);
        EXPECT_EQ((*Subtitles)[0].Text, QLatin1String(c.Text)) << c.Name;
        Answer = TMessageAnswer::No;
        form->Action("actClose")->trigger();
    }
}

// With two rows selected, a value typed into a position box goes into both rows when the box is
// left; each row keeps its other position values, which the emptied panel does not show.
TEST_F(MainEditor, PositionBoxWritesEverySelectedRow)
{
    const QString signs = dir.filePath("signs.ass");
    ASSERT_TRUE(QFile::copy(TestDataPath("app/signs.ass"), signs));
    ASSERT_TRUE(form->OpenSubtitleFile(signs));
    ASSERT_EQ(Subtitles->Count(), 3);
    const TSubtitleRect third = (*Subtitles)[2].R;
    ASSERT_EQ((*Subtitles)[0].R.Left, 320);
    ASSERT_EQ((*Subtitles)[1].R.Top, 300);
    QTest::keyClick(form->windowHandle(), Qt::Key_Down, Qt::ShiftModifier); // rows 1 and 2 of the grid
    ASSERT_EQ(form->Grid()->GetSelectedRows().Count(), 2);
    TEditorPanel* panel = form->Editor()->Panel();
    QTest::mouseDClick(panel->numX->findChild<QLineEdit*>(), Qt::LeftButton);
    ASSERT_TRUE(panel->numX->hasFocus());
    panel->numX->selectAll();
    QTest::keyClick(form->windowHandle(), Qt::Key_7);
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(panel->numX->value(), 7); // the box shows what was typed
    EXPECT_EQ((*Subtitles)[0].R.Left, 7);
    EXPECT_EQ((*Subtitles)[1].R.Left, 7);
    EXPECT_EQ((*Subtitles)[0].R.Top, 50);
    EXPECT_EQ((*Subtitles)[1].R.Top, 300);
    EXPECT_EQ((*Subtitles)[2].R, third);
    EXPECT_EQ((*Subtitles)[0].Text, "Station");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // Saved, both signs stand at the new place; the row not selected is as it was.
    QTest::keyClick(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    const QString saved = ReadText(signs);
    EXPECT_TRUE(saved.contains("{\\pos(7,50)}Station")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("{\\pos(7,300)}Platform 9")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("0,0:00:07.00,0:00:09.00,Default,Anna,0,0,0,,Over there!\r\n"));
}

// With two rows selected the position boxes show 0; a 0 typed there still goes into both rows.
TEST_F(MainEditor, ZeroTypedIntoAPositionBoxShowingZeroWritesEverySelectedRow)
{
    const QString signs = dir.filePath("signs.ass");
    ASSERT_TRUE(QFile::copy(TestDataPath("app/signs.ass"), signs));
    ASSERT_TRUE(form->OpenSubtitleFile(signs));
    QTest::keyClick(form->windowHandle(), Qt::Key_Down, Qt::ShiftModifier); // rows 1 and 2 of the grid
    ASSERT_EQ(form->Grid()->GetSelectedRows().Count(), 2);
    TEditorPanel* panel = form->Editor()->Panel();
    for (QSpinBox* box : {panel->numX, panel->numY}) {
        ASSERT_EQ(box->value(), 0);
        QTest::mouseDClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClick(form->windowHandle(), Qt::Key_0);
        QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    }
    EXPECT_EQ((*Subtitles)[0].R.Left, 0);
    EXPECT_EQ((*Subtitles)[0].R.Top, 0);
    EXPECT_EQ((*Subtitles)[1].R.Left, 0);
    EXPECT_EQ((*Subtitles)[1].R.Top, 0);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    // Leaving a box without typing writes nothing.
    (*Subtitles)[0].R.Left = 320;
    QTest::mouseDClick(panel->numX->findChild<QLineEdit*>(), Qt::LeftButton);
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ((*Subtitles)[0].R.Left, 320);
}

// File › Save › Project as… with a name typed without the project's extension writes "name.stp", which
// File › Load › Project… lists and opens.
TEST_F(MainEditor, ProjectSavedWithoutExtensionIsFoundByTheOpenDialog)
{
    if (!form->Action("actTranslatorMode")->isChecked())
        form->Action("actTranslatorMode")->trigger();
    Choice = dir.filePath("four.es.srt");
    form->Action("actSubtitleSaveTranslationAs")->trigger();
    Choice = dir.filePath("proj");
    form->Action("actSubtitleSaveProjectAs")->trigger();
    EXPECT_TRUE(QFileInfo(dir.filePath("proj.stp")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("proj")));
    EXPECT_EQ(SubtitleInfo.Project, dir.filePath("proj.stp"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The first project's dialog suggested the subtitle's name; the next one the project's own.
    EXPECT_EQ(Suggested.value(Suggested.size() - 1), dir.filePath("four.stp"));
    form->Action("actSubtitleSaveProjectAs")->trigger();
    EXPECT_EQ(Suggested.value(Suggested.size() - 1), dir.filePath("proj.stp"));
    // A dot of the name's own is no extension: "ep1.final" is saved as "ep1.final.stp".
    Choice = dir.filePath("ep1.final");
    form->Action("actSubtitleSaveProjectAs")->trigger();
    EXPECT_TRUE(QFileInfo(dir.filePath("ep1.final.stp")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ep1.final")));
    EXPECT_EQ(SubtitleInfo.Project, dir.filePath("ep1.final.stp"));

    form->Action("actClose")->trigger();
    ASSERT_EQ(form->Grid()->RowCount(), 0);
    QStringList listed;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (dialog->directory().absolutePath() != QDir(dir.path()).absolutePath())
            dialog->setDirectory(dir.path());
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (!view || !view->model())
            return;
        listed.clear();
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
            listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
        if (!listed.contains(QStringLiteral("proj.stp")) || !listed.contains(QStringLiteral("ep1.final.stp")))
            return; // the folder is still being read
        poll.stop();
        // The name typed and Enter, as a user chooses it.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("proj.stp"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(20);
    QTimer::singleShot(5000, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    form->Action("actSubtitleLoadProject")->trigger();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"ep1.final.stp", "proj.stp"})); // only the project files of the folder
    EXPECT_EQ(SubtitleInfo.Original.FileName, file);
    EXPECT_EQ(form->Grid()->RowCount(), 4);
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

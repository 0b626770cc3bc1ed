/*
 * Drives the main window's edit actions through a real TfrmMain showing four.srt, and checks what
 * each action changes depending on where the focus is: the grid, the text memo, the translation
 * memo or neither. The fixture starts every window from the built-in settings, opens the four-row
 * document, shows and activates the window, and then clears the undo list, so each test counts its
 * undo steps from zero. SelectRows and Focus set up the same state a user's clicks would before an
 * action is triggered. Three tables cover formatting and row actions by focus, every way of
 * pasting into a text box, and memo actions on non-breaking spaces and long text. The remaining
 * tests cover the clipboard, timing, alignment, sorting, inserting, shortcuts and the waveform
 * ranges.
 */
#include <gtest/gtest.h>

#include "app/actions.h"
#include "app/editactions.h"
#include "app/languages.h"
#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/subtitlegrid.h"
#include "controls/waveformdisplay.h"
#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "core/undo.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMap>
#include <QMimeData>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace {

// None puts the focus on the format combo box, which is neither the grid nor a memo, so Focus
// returns null and no memo check runs.
enum class TFocus { Grid, Memo, Translation, None };

// One row of the focus table: the action, where the focus is and which rows and memo text are
// selected, and what the document, the undo list and the modified flag must show afterwards.
struct TActionCase {
    const char* name;
    const char* action;
    TFocus focus;
    // The first row is clicked plainly and the others are Ctrl-clicked, so the first one becomes
    // the current row.
    QList<int> rows;           // selected rows, the first one current
    // Ignored when the focus is not on a memo, because Focus then returns null and the selection
    // is never applied.
    int selStart = -1;         // the memo's selection, when a memo is focused
    int selLength = 0;
    QStringList texts;         // every row's text afterwards
    QString memo = {};         // the focused memo's text afterwards (memo cases)
    // Compared with UndoCount(ulUndo), which SetUp clears after the file is opened.
    int undoSteps = 0;         // steps recorded
    bool modified = false;
    // -1 skips the caret check.
    int caret = -1;            // the memo's caret afterwards, when checked
};

// Gives gtest the case's name, so failures and listings show it instead of a byte dump.
void PrintTo(const TActionCase& c, std::ostream* os) { *os << c.name; }

// The first two rows' texts as four.srt holds them; "|" is the stored line break, which the memo
// shows as a newline, as the ClearInMemo case shows with "First line\nsecond line".
const QString Row0 = QStringLiteral("{I}First{/I} line|second line");
const QString Row1 = QStringLiteral("ALL CAPS|TWO LINES");

// The real main window over a four-row document, shown so focus behaves as for a user.
class EditActionsWindow : public ::testing::Test {
protected:
    // Removing the settings file before DefaultValues keeps one test's saved options from reaching
    // the next window. The message hook answers No to every prompt, so no modal box blocks a test.
    void SetUp() override
    {
        // Each window starts from the built-in settings, not from what an earlier test left.
        QFile::remove(SettingsFileName());
        SetSecretStore(NewSessionStore());
        DefaultValues();
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        // The window loads the engine library from the build tree. It must report Started before
        // anything else is used.
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Form->resize(1000, 700);
        // The file is opened before show and activateWindow. ClearUndoList comes last, so nothing
        // done while loading counts as a recorded step.
        ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        Form->activateWindow();
        ClearUndoList(ulUndo);
    }
    // The window is closed before it is deleted. TextColor is reset because several tests set it
    // to 0xFF12AB34 and it would otherwise carry over.
    void TearDown() override
    {
        Form->close();
        delete Form;
        SetMessageHook({});
        QFile::remove(SettingsFileName());
        Options.TextColor = 0;
    }
    // Builds the selection as a user's clicks would. Afterwards, UpdateSubtitlesValue is called
    // while the grid's tag is 1, and the tag goes back to 0 once it returns.
    void SelectRows(const QList<int>& rows)
    {
        TSubtitleGrid* grid = Form->Grid();
        for (int k = 0; k < rows.size(); ++k)
            grid->SelectCell(scText, rows[k], k ? Qt::ControlModifier : Qt::NoModifier);
        grid->SetTag(1);
        Form->UpdateSubtitlesValue();
        grid->SetTag(0);
    }
    // Returns the memo that now has the focus, or null for the grid and for None, since
    // qobject_cast fails on those widgets. processEvents lets the focus change land before an
    // action reads it.
    QPlainTextEdit* Focus(TFocus focus)
    {
        Ui::frmMain* ui = Form->Form();
        QWidget* target = focus == TFocus::Grid ? static_cast<QWidget*>(Form->Grid())
            : focus == TFocus::Memo             ? static_cast<QWidget*>(ui->memSubtitle)
            : focus == TFocus::Translation      ? static_cast<QWidget*>(ui->memTranslation)
                                                : static_cast<QWidget*>(ui->cboFormat);
        target->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        return qobject_cast<QPlainTextEdit*>(target);
    }
    // Every row's Text from the global Subtitles list, in document order.
    QStringList Texts() const
    {
        QStringList t;
        for (const TSubtitleItem& item : *Subtitles)
            t << item.Text;
        return t;
    }

    // Created in SetUp and deleted in TearDown; each test gets a fresh window.
    TfrmMain* Form = nullptr;
};

class EditActionByFocus : public EditActionsWindow, public ::testing::WithParamInterface<TActionCase> {};

// With TextColor 0xFF12AB34, the colour action writes "#12AB34", leaving the top byte out of the
// tag. The modified flag is cleared after the selection is made, so only the action itself can set
// it.
TEST_P(EditActionByFocus, ChangesWhatTheFocusChooses)
{
    const TActionCase& c = GetParam();
    Options.TextColor = 0xFF12AB34;
    SelectRows(c.rows);
    QPlainTextEdit* memo = Focus(c.focus);
    if (memo) {
        ASSERT_TRUE(memo->hasFocus());
        QTextCursor cursor = memo->textCursor();
        // The anchor goes to selStart and the cursor is then dragged selLength characters, so the
        // selection covers [selStart, selStart+selLength).
        cursor.setPosition(c.selStart);
        cursor.setPosition(c.selStart + c.selLength, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    SubtitleInfo.Original.Changed = false;
    Form->Action(QLatin1String(c.action))->trigger();

    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(UndoCount(ulUndo), c.undoSteps);
    EXPECT_EQ(SubtitleInfo.Original.Changed, c.modified);
    if (memo) {
        EXPECT_EQ(memo->toPlainText(), c.memo);
        if (c.caret >= 0) {
            EXPECT_EQ(memo->textCursor().position(), c.caret);
        }
    }
}

// Worked carets: in BoldInMemo, "Case" at 6..10 becomes "Mixed {B}Case{/B}" and the caret ends at
// 6+3=9, just after "{B}". In ItalicAtCaret, an empty selection at 5 gives empty tags and a caret
// at 5+3=8. In ColourInMemo, the caret ends after the 11 characters of "{C:#12AB34}". In
// SingInMemo, it ends after "♪ " at 6+2=8. The grid cases expect no recorded undo step, and
// marking rows is not a modification.
INSTANTIATE_TEST_SUITE_P(Table, EditActionByFocus,
    ::testing::Values(
        TActionCase{"BoldInMemo", "actSetFormatBold", TFocus::Memo, {3}, 6, 4, {Row0, Row1, "12345", "Mixed {B}Case{/B}"},
            "Mixed {B}Case{/B}", 1, true, 9},
        TActionCase{"BoldOnRows", "actSetFormatBold", TFocus::Grid, {2, 3}, -1, 0,
            {Row0, Row1, "{B}12345{/B}", "{B}Mixed Case{/B}"}, {}, 0, true},
        TActionCase{"ItalicAtCaret", "actSetFormatItalic", TFocus::Memo, {3}, 5, 0,
            {Row0, Row1, "12345", "Mixed{I}{/I} Case"}, "Mixed{I}{/I} Case", 1, true, 8},
        TActionCase{"ColourInMemo", "actSetFormatColor", TFocus::Memo, {2}, 0, 1,
            {Row0, Row1, "{C:#12AB34}1{/C}2345", "Mixed Case"}, "{C:#12AB34}1{/C}2345", 1, true, 11},
        TActionCase{"SingInMemo", "actSetSing", TFocus::Memo, {3}, 6, 4,
            {Row0, Row1, "12345", QString::fromUtf8("Mixed \u266A Case \u266A")}, QString::fromUtf8("Mixed \u266A Case \u266A"),
            1, true, 8},
        TActionCase{"ClearInMemo", "actSetFormatClear", TFocus::Memo, {0}, 0, 0,
            {"First line|second line", Row1, "12345", "Mixed Case"}, "First line\nsecond line", 1, true},
        TActionCase{"ClearOnRows", "actSetFormatClear", TFocus::Grid, {0}, -1, 0,
            {"First line|second line", Row1, "12345", "Mixed Case"}, {}, 0, true},
        TActionCase{"DeleteInMemo", "actSubtitleDelete", TFocus::Memo, {3}, 0, 6, {Row0, Row1, "12345", "Case"}, "Case",
            1, true},
        TActionCase{"DeleteRows", "actSubtitleDelete", TFocus::Grid, {1, 3}, -1, 0, {Row0, "12345"}, {}, 0, true},
        TActionCase{"DeleteWithNothingFocused", "actSubtitleDelete", TFocus::None, {2}, -1, 0, {Row0, Row1, "Mixed Case"},
            {}, 0, true},
        TActionCase{"UnbreakInMemo", "actTextUnbreak", TFocus::Memo, {1}, 0, 0,
            {Row0, "ALL CAPS TWO LINES", "12345", "Mixed Case"}, "ALL CAPS TWO LINES", 1, true},
        TActionCase{"UnbreakRows", "actTextUnbreak", TFocus::Grid, {0, 1}, -1, 0,
            {"{I}First{/I} line second line", "ALL CAPS TWO LINES", "12345", "Mixed Case"}, {}, 0, true},
        TActionCase{"CopyToTranslationMemoNeedsTranslationFocus", "actTextCopyTo", TFocus::Memo, {2}, 0, 0,
            {Row0, Row1, "12345", "Mixed Case"}, "12345", 0, true},
        TActionCase{"CombineRows", "actCombineSubtitles", TFocus::Grid, {2, 3}, -1, 0,
            {Row0, Row1, "12345|Mixed Case"}, {}, 0, true},
        TActionCase{"DivideRows", "actFastDivideSubtitles", TFocus::Grid, {1}, -1, 0,
            {Row0, "ALL CAPS", "TWO LINES", "12345", "Mixed Case"}, {}, 0, true},
        TActionCase{"MarkRowsIsNoModification", "actSubtitleMark", TFocus::Grid, {1}, -1, 0,
            {Row0, Row1, "12345", "Mixed Case"}, {}, 0, false},
        TActionCase{"InsertAfterCurrent", "actSubtitleInsert", TFocus::Grid, {1}, -1, 0,
            {Row0, Row1, "", "12345", "Mixed Case"}, {}, 0, true},
        TActionCase{"InsertBeforeCurrent", "actSubtitleInsertBefore", TFocus::Grid, {1}, -1, 0,
            {Row0, "", Row1, "12345", "Mixed Case"}, {}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C on rows 2 and 3 puts each row's start, end and text on the clipboard, separated by "||".
// Copying does not change the document.
TEST_F(EditActionsWindow, ClipboardRowsBetweenGridAndMemo)
{
    SelectRows({2, 3});
    Focus(TFocus::Grid);
    QTest::keyClick(Form->Grid(), Qt::Key_C, Qt::ControlModifier); // the key, as a user copies
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "7000||8000||12345||||9000||10500||Mixed Case||||");
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    // Pasting rows with row 0 current inserts them before it and selects the pasted pair, which is
    // why the texts show them at indexes 0 and 1.
    SelectRows({0});
    Focus(TFocus::Grid);
    Form->Action("actPaste")->trigger();
    EXPECT_EQ(Texts(), (QStringList{"12345", "Mixed Case", Row0, Row1, "12345", "Mixed Case"}));
    EXPECT_EQ(Form->Grid()->GetSelectedRows().Items(), (QList<int>{0, 1}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // In a memo the same keys work on text: a foreign clipboard pastes as text, no rows appear.
    SelectRows({5});
    QPlainTextEdit* memo = Focus(TFocus::Memo);
    memo->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(" pasted");
    Form->Action("actPaste")->trigger();
    EXPECT_EQ(memo->toPlainText(), "Mixed Case pasted");
    EXPECT_EQ(Subtitles->Count(), 6);
    EXPECT_EQ((*Subtitles)[5].Text, "Mixed Case pasted");

    // Plain text that is not in the row format adds no rows when pasted into the grid, and does
    // not mark the document modified.
    Focus(TFocus::Grid);
    QGuiApplication::clipboard()->setText("not rows at all");
    SubtitleInfo.Original.Changed = false;
    Form->Action("actPaste")->trigger();
    EXPECT_EQ(Subtitles->Count(), 6);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

// Every way a user pastes into a subtitle's text box, with nothing on the clipboard and with text.
// (Shift+Insert is the insert-before action's key, in a text box too.)
enum class TPasteRoad { CtrlV, ToolbarButton, PopupMenu, MiddleClick };

// One way of pasting into a memo: the route, which memo has the focus, and whether the clipboard
// holds text.
struct TPasteCase {
    const char* name;
    TPasteRoad road;
    TFocus focus;
    bool withText;
};

void PrintTo(const TPasteCase& c, std::ostream* os) { *os << c.name; }

class PasteIntoTextBox : public EditActionsWindow, public ::testing::WithParamInterface<TPasteCase> {};

// The middle click reads the selection clipboard, so the test is skipped on platforms without one.
// The translation memo is only in use once translator mode is on.
TEST_P(PasteIntoTextBox, PastesTextAndNothingFromAnEmptyClipboard)
{
    const TPasteCase& c = GetParam();
    const QClipboard::Mode mode = c.road == TPasteRoad::MiddleClick ? QClipboard::Selection : QClipboard::Clipboard;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        GTEST_SKIP() << "no selection to paste from on " << QGuiApplication::platformName().toStdString();
    // On a real X server the keys reach the memo once the window is active.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }
    if (c.focus == TFocus::Translation)
        Form->Action(QStringLiteral("actTranslatorMode"))->trigger();
    SelectRows({2});
    QPlainTextEdit* memo = Focus(c.focus);
    ASSERT_TRUE(memo && memo->hasFocus());
    const QString before = memo->toPlainText();
    memo->moveCursor(QTextCursor::End);
    // An empty clipboard is made two ways: cleared on xcb, or on other platforms given a mime-data
    // object with no formats at all.
    if (c.withText)
        clipboard->setText(QStringLiteral(" pasted"), mode);
    else if (QGuiApplication::platformName() == QLatin1String("xcb"))
        clipboard->clear(mode); // no owner: what a fresh X session has
    else
        clipboard->setMimeData(new QMimeData, mode); // what X11 hands over then: data with no format at all
    SubtitleInfo.Original.Changed = false;
    SubtitleInfo.Translation.Changed = false;

    switch (c.road) {
    case TPasteRoad::CtrlV:
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        break;
    case TPasteRoad::ToolbarButton: {
        QWidget* button = Form->Form()->tlbMain->widgetForAction(Form->Action(QStringLiteral("actPaste")));
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    }
    case TPasteRoad::PopupMenu: {
        auto* paste = Form->findChild<QAction*>(QStringLiteral("mnuPopupMemoPaste"));
        ASSERT_TRUE(paste);
        paste->trigger();
        break;
    }
    case TPasteRoad::MiddleClick: {
        // Below the text, so the paste lands at its end.
        const QPoint below(memo->viewport()->width() - 4, memo->viewport()->height() - 4);
        QTest::mouseClick(memo->viewport(), Qt::MiddleButton, Qt::NoModifier, below);
        break;
    }
    }
    QApplication::processEvents();

    // An empty paste must change nothing: the memo, the row, both modified flags and the undo list
    // all stay as they were. In every case the row count stays 4 and the focus stays in the memo.
    const bool translation = c.focus == TFocus::Translation;
    const TSubtitleItem& row = (*Subtitles)[2];
    if (c.withText) {
        EXPECT_EQ(memo->toPlainText(), before + " pasted");
        EXPECT_EQ(translation ? row.Translation : row.Text, before + " pasted");
        EXPECT_TRUE(translation ? SubtitleInfo.Translation.Changed : SubtitleInfo.Original.Changed);
    } else {
        EXPECT_EQ(memo->toPlainText(), before);
        EXPECT_EQ(translation ? row.Translation : row.Text, before);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_FALSE(SubtitleInfo.Translation.Changed);
        EXPECT_EQ(UndoCount(ulUndo), 0);
    }
    EXPECT_EQ(Subtitles->Count(), 4);
    EXPECT_TRUE(memo->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Roads, PasteIntoTextBox,
    ::testing::Values(TPasteCase{"CtrlVEmpty", TPasteRoad::CtrlV, TFocus::Memo, false},
        TPasteCase{"CtrlVText", TPasteRoad::CtrlV, TFocus::Memo, true},
        TPasteCase{"ToolbarEmpty", TPasteRoad::ToolbarButton, TFocus::Memo, false},
        TPasteCase{"ToolbarText", TPasteRoad::ToolbarButton, TFocus::Memo, true},
        TPasteCase{"PopupMenuEmpty", TPasteRoad::PopupMenu, TFocus::Memo, false},
        TPasteCase{"MiddleClickEmpty", TPasteRoad::MiddleClick, TFocus::Memo, false},
        TPasteCase{"MiddleClickText", TPasteRoad::MiddleClick, TFocus::Memo, true},
        TPasteCase{"TranslationCtrlVEmpty", TPasteRoad::CtrlV, TFocus::Translation, false},
        TPasteCase{"TranslationMiddleClickEmpty", TPasteRoad::MiddleClick, TFocus::Translation, false},
        TPasteCase{"TranslationCtrlVText", TPasteRoad::CtrlV, TFocus::Translation, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With the memo focused, select-all selects the memo's text and leaves the grid at one selected
// row. Ctrl+A in the grid selects all four rows.
TEST_F(EditActionsWindow, SelectAllByFocus)
{
    SelectRows({1});
    QPlainTextEdit* memo = Focus(TFocus::Memo);
    Form->Action("actSubtitleSelectAll")->trigger();
    EXPECT_EQ(memo->textCursor().selectedText().size(), memo->toPlainText().size());
    EXPECT_EQ(Form->Grid()->GetSelectedRows().Count(), 1);
    Focus(TFocus::Grid);
    QTest::keyClick(Form->Grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Form->Grid()->GetSelectedRows().Count(), 4);
}

// Worked numbers with a 200 ms pause: the next row starts at 7000, so the end becomes
// 7000-200=6800. The previous row ends at 3500, so the start becomes 3500+200=3700.
TEST_F(EditActionsWindow, TimingStepsOnTheCurrentRow)
{
    Options.SubtitlePause = 200;
    SelectRows({1});
    SubtitleInfo.Original.Changed = false;
    Form->Action("actExtendToNext")->trigger(); // next starts at 7000
    EXPECT_EQ((*Subtitles)[1].FinalTime, 6800u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    Form->Action("actExtendToPrevious")->trigger(); // previous ends at 3500
    EXPECT_EQ((*Subtitles)[1].InitialTime, 3700u);
    EXPECT_EQ(Form->Form()->memSubtitle->toPlainText(), "ALL CAPS\nTWO LINES");

    // A next row closer than the pause never puts the hide time before the show time.
    (*Subtitles)[2].InitialTime = 3750;
    // The next row now starts at 3750, and 3750-200=3550 is before the start of 3700, so the end
    // stops at 3700.
    Form->Action("actExtendToNext")->trigger();
    EXPECT_EQ((*Subtitles)[1].FinalTime, 3700u);

    // A previous row that ends after this one: the show time stops at the hide time.
    (*Subtitles)[0].FinalTime = 5000;
    (*Subtitles)[1].InitialTime = 3000;
    (*Subtitles)[1].FinalTime = 3700;
    // The previous row ends at 5000, and 5000+200=5200 is past this row's end of 3700, so the
    // start stops at 3700.
    Form->Action("actExtendToPrevious")->trigger();
    EXPECT_EQ((*Subtitles)[1].InitialTime, 3700u);
    EXPECT_EQ((*Subtitles)[1].FinalTime, 3700u);

    SelectRows({3});
    Form->Action("actExtendToNext")->trigger(); // the last row: nothing
    EXPECT_EQ((*Subtitles)[3].FinalTime, 10500u);

    SubtitleInfo.Original.Changed = false;
    Form->Action("actSetAutomaticDuration")->trigger();
    EXPECT_NE((*Subtitles)[3].FinalTime, 10500u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

// An alignment set while the memo has the focus is a change the save must know of.
TEST_F(EditActionsWindow, AlignmentFromTheMemoMarksModified)
{
    SelectRows({2});
    Focus(TFocus::Memo);
    const std::pair<const char*, int> aligns[] = {{"actSubtitleAlignLeft", 1}, {"actSubtitleAlignRight", 3},
                                                  {"actSubtitleAlignNone", 0}};
    for (const auto& [action, value] : aligns) {
        SubtitleInfo.Original.Changed = false;
        Form->Action(action)->trigger();
        EXPECT_EQ((*Subtitles)[2].Align, value) << action;
        EXPECT_TRUE(SubtitleInfo.Original.Changed) << action;
    }
}

// One memo action applied to row 2 after its text has been replaced directly.
struct TMemoReadCase {
    const char* name;
    const char* action;
    TFocus focus;
    int selStart;
    int selLength;
    QString text;     // the row's text before
    QString expected; // the row's text (or translation, from the translation memo) afterwards
};

void PrintTo(const TMemoReadCase& c, std::ostream* os) { *os << c.name; }

class MemoReadByActions : public EditActionsWindow, public ::testing::WithParamInterface<TMemoReadCase> {};

// Every action that rewrites a memo reads the text as it is: non-breaking spaces stay, and a text too
// long for the memo to show is taken whole.
TEST_P(MemoReadByActions, KeepsEveryCharacter)
{
    const TMemoReadCase& c = GetParam();
    Options.TextColor = 0xFF12AB34;
    if (!Form->Action("actTranslatorMode")->isChecked())
        Form->Action("actTranslatorMode")->trigger();
    (*Subtitles)[2].Text = c.text;
    SelectRows({2});
    QPlainTextEdit* memo = Focus(c.focus);
    ASSERT_TRUE(memo && memo->hasFocus());
    if (c.selStart >= 0) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(c.selStart);
        cursor.setPosition(c.selStart + c.selLength, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    Form->Action(QLatin1String(c.action))->trigger();
    const TSubtitleItem& item = (*Subtitles)[2];
    // From the translation memo, only Translation changes; the original Text must keep the text
    // the case started with.
    EXPECT_EQ(c.focus == TFocus::Translation ? item.Translation : item.Text, c.expected);
    EXPECT_EQ(item.Text, c.focus == TFocus::Translation ? c.text : c.expected);
}

// As the memo shows it, this is "Mon ami," and "10 km" with non-breaking spaces: 3+1+4, a newline,
// then 2+1+2, which is 14 characters, and that is why the Sing case selects 0..14 to cover the
// whole text.
const QString Nbsp = QStringLiteral("Mon\u00A0ami,|10\u00A0km");
// 6000 + 1 + 1 + 6000 = 12002 memo characters; all of them must come through.
const QString Long = QString(6000, QLatin1Char('a')) + QStringLiteral("|\u00A0") + QString(6000, QLatin1Char('b'));

INSTANTIATE_TEST_SUITE_P(Table, MemoReadByActions,
    ::testing::Values(
        TMemoReadCase{"Bold", "actSetFormatBold", TFocus::Memo, 0, 3, Nbsp, "{B}Mon{/B}\u00A0ami,|10\u00A0km"},
        TMemoReadCase{"Italic", "actSetFormatItalic", TFocus::Memo, 4, 3, Nbsp, "Mon\u00A0{I}ami{/I},|10\u00A0km"},
        TMemoReadCase{"Colour", "actSetFormatColor", TFocus::Memo, 0, 3, Nbsp,
                      "{C:#12AB34}Mon{/C}\u00A0ami,|10\u00A0km"},
        TMemoReadCase{"Sing", "actSetSing", TFocus::Memo, 0, 14, Nbsp, "\u266A Mon\u00A0ami,|10\u00A0km \u266A"},
        TMemoReadCase{"Clear", "actSetFormatClear", TFocus::Memo, -1, 0, "{I}Mon\u00A0ami,{/I}|10\u00A0km", Nbsp},
        TMemoReadCase{"Break", "actTextBreak", TFocus::Memo, -1, 0, "Mon\u00A0ami, 10\u00A0km", "Mon\u00A0ami, 10\u00A0km"},
        TMemoReadCase{"Unbreak", "actTextUnbreak", TFocus::Memo, -1, 0, Nbsp, "Mon\u00A0ami, 10\u00A0km"},
        TMemoReadCase{"CopyToTranslation", "actTextCopyTo", TFocus::Translation, -1, 0, Nbsp, Nbsp},
        TMemoReadCase{"CopyLongToTranslation", "actTextCopyTo", TFocus::Translation, -1, 0, Long, Long}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 0 is moved to 9000–9500, so it shares its start with the last row, which ends at 10500. The
// earlier end sorts first, which places Row0 before "Mixed Case".
TEST_F(EditActionsWindow, SortOrdersByEndOnEqualStartsAndMarksModified)
{
    (*Subtitles)[0].InitialTime = 9000;
    (*Subtitles)[0].FinalTime = 9500;
    SubtitleInfo.Original.Changed = false;
    Form->Action("actSubtitleSort")->trigger();
    EXPECT_EQ(Texts(), (QStringList{Row1, "12345", Row0, "Mixed Case"}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

// The first row in an empty document starts at 0 and lasts NewSubtitleMS, even with a fake start
// of 500. The next row starts 1 ms after the previous end: 1000+1=1001.
TEST_F(EditActionsWindow, InsertInEmptyDocumentStartsAtZero)
{
    Options.FakeStart = 500;
    Options.NewSubtitleMS = 1000;
    SelectRows({0, 1, 2, 3});
    Focus(TFocus::Grid);
    Form->Action("actSubtitleDelete")->trigger();
    ASSERT_EQ(Subtitles->Count(), 0);
    Form->Action("actSubtitleInsert")->trigger();
    ASSERT_EQ(Subtitles->Count(), 1);
    EXPECT_EQ((*Subtitles)[0].InitialTime, 0u);
    EXPECT_EQ((*Subtitles)[0].FinalTime, 1000u);
    // Times taken from the document get no fake start.
    Form->Action("actSubtitleInsert")->trigger();
    EXPECT_EQ((*Subtitles)[1].InitialTime, 1001u);
    Options.FakeStart = 0;
}

TEST_F(EditActionsWindow, EditorButtonKeepsTheMemoFocused)
{
    SelectRows({2});
    QPlainTextEdit* memo = Focus(TFocus::Memo);
    memo->selectAll();
    auto* bold = Form->findChild<QToolButton*>(QStringLiteral("spdBold"));
    ASSERT_TRUE(bold);
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), "{B}12345{/B}");
    EXPECT_EQ((*Subtitles)[2].Text, "{B}12345{/B}");
    // The keys reach the window's actions from the memo too.
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "{I}{B}12345{/B}{/I}");
    // The button-only actions are reachable: each has its button.
    for (const char* name : {"spdSing", "spdExtendToPrevious", "spdExtendToNext", "spdAutomaticDuration",
             "spdSetDefaultPause", "spdTextCopyTo", "spdAlignLeft"})
        EXPECT_TRUE(Form->findChild<QToolButton*>(QLatin1String(name))) << name;
}

// For each platform binding of a standard edit command, the action holds the key unless some
// action's built-in shortcut claims it, in which case only that action's own built-in key is kept.
// This is why Shift+Ins stays with insert-before alone.
TEST_F(EditActionsWindow, StandardEditKeysOfThePlatform)
{
    // Every key the platform gives a standard edit command, unless another action has it built in.
    QList<QKeySequence> builtIn;
    for (const TActionDef& d : MainActionTable())
        if (*d.Shortcut)
            builtIn << QKeySequence(QString::fromLatin1(d.Shortcut));
    const std::pair<const char*, QKeySequence::StandardKey> standard[] = {{"actUndo", QKeySequence::Undo},
        {"actRedo", QKeySequence::Redo}, {"actCut", QKeySequence::Cut}, {"actCopy", QKeySequence::Copy},
        {"actPaste", QKeySequence::Paste}, {"actSubtitleSelectAll", QKeySequence::SelectAll}};
    for (const auto& [name, key] : standard)
        for (const QKeySequence& k : QKeySequence::keyBindings(key))
            EXPECT_EQ(Form->Action(QLatin1String(name))->shortcuts().contains(k), !builtIn.contains(k) ||
                          FindActionDef(QLatin1String(name))->Shortcut == k.toString())
                << name << " " << k.toString().toStdString();
    EXPECT_EQ(Form->Action("actRedo")->shortcut(), QKeySequence("Ctrl+Y")); // the built-in key stays first
    EXPECT_EQ(Form->Action("actSubtitleInsertBefore")->shortcuts(), QList<QKeySequence>{QKeySequence("Shift+Ins")});
}

// Qt fires no action for a key two of the window's shortcuts share ("Ambiguous shortcut overload"):
// every key belongs to one action or menu title, in either language.
TEST_F(EditActionsWindow, NoKeyIsSharedByTwoActions)
{
    for (const char* language : {"en-US", "es-ES"}) {
        ASSERT_EQ(ReadLanguageForMain(Form, Form->Grid()->Model(), LanguageFileName(QLatin1String(language))), QStringList());
        QMap<QKeySequence, QStringList> owners;
        for (QAction* a : Form->findChildren<QAction*>())
            if (a->shortcutContext() != Qt::WidgetShortcut)
                for (const QKeySequence& k : a->shortcuts())
                    owners[k] << a->objectName();
        // The menu bar's titles answer Alt and their mnemonic letter.
        for (QAction* title : Form->menuBar()->actions())
            if (const QKeySequence k = QKeySequence::mnemonic(title->text()); !k.isEmpty())
                owners[k] << title->text();
        // More than 40 keys shows that the map was actually filled, so the uniqueness check is not
        // passing on an empty set.
        int keys = 0;
        for (auto it = owners.cbegin(); it != owners.cend(); ++it, ++keys)
            EXPECT_EQ(it.value().size(), 1) << language << " " << it.key().toString().toStdString() << ": "
                                            << it.value().join(", ").toStdString();
        EXPECT_GT(keys, 40) << language;
    }
}

// Shift+Ins in the grid inserts an empty row before the current one, as Edit › Insert before shows.
TEST_F(EditActionsWindow, ShiftInsInsertsARowBefore)
{
    // The key goes to the window handle, as a real key press does, so the window's shortcut
    // handling routes it. The empty row appears at index 2 and becomes the selected row.
    SelectRows({2});
    Form->Grid()->setFocus();
    QTest::keyClick(Form->windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(Subtitles->Count(), 5);
    EXPECT_EQ((*Subtitles)[2].Text, QString());
    EXPECT_EQ((*Subtitles)[3].Text, QStringLiteral("12345"));
    EXPECT_EQ(Form->Grid()->Selected(), 2);
    // The menu entry shows the key it answers.
    EXPECT_EQ(Form->Action("actSubtitleInsertBefore")->shortcut().toString(), QStringLiteral("Shift+Ins"));
}

// A click on a button beside the editor leaves the focus where it was (the memo, for the format
// actions); only Tab gives it the focus.
TEST_F(EditActionsWindow, EditorButtonsTakeNoFocusWhenClicked)
{
    // TabFocus means a mouse click does not take the focus, while Tab still reaches each button.
    for (QWidget* area : {static_cast<QWidget*>(Form->Form()->lyoEditorToolLeft),
             static_cast<QWidget*>(Form->Form()->lyoEditorToolTop),
             Form->findChild<QWidget*>(QStringLiteral("lyoEditorButtons"))})
        for (QAbstractButton* button : area->findChildren<QAbstractButton*>())
            EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << button->objectName().toStdString();
}

TEST_F(EditActionsWindow, EveryEditActionIsEnabledWithADocument)
{
    // With a document open and no special selection, each of these actions must be enabled.
    for (const char* name : {"actCut", "actCopy", "actPaste", "actSubtitleInsert", "actSubtitleInsertBefore",
             "actSubtitleDelete", "actSubtitleSelectAll", "actSubtitleMark", "actSubtitleUnmark", "actSubtitleSort",
             "actTextBreak", "actTextUnbreak", "actTextCopyTo", "actFixPunctuation", "actSetMaxLineLength",
             "actReverseText", "actShiftMore", "actShiftLess", "actExtendLength", "actSetDefaultPause",
             "actFastDivideSubtitles", "actCombineSubtitles", "actExtendToPrevious", "actExtendToNext",
             "actSetAutomaticDuration", "actSetFormatBold", "actSetFormatItalic", "actSetFormatUnderline",
             "actSetFormatStrikeout", "actSetFormatColor", "actSetFormatClear", "actSetSing",
             "actSubtitleAlignLeft", "actSubtitleAlignCenter", "actSubtitleAlignRight", "actSubtitleAlignNone"})
        EXPECT_TRUE(Form->Action(QLatin1String(name))->isEnabled()) << name;
}

} // namespace

namespace {

// The waveform's ranges as (start, end) pairs, in list order, for comparison with RowTimes.
std::vector<std::pair<int, int>> RangeTimes()
{
    std::vector<std::pair<int, int>> t;
    for (int i = 0; i < WaveformDisplay->TimeRangeList().Count(); ++i)
        t.push_back({WaveformDisplay->TimeRangeList()[i]->InitialTime, WaveformDisplay->TimeRangeList()[i]->FinalTime});
    return t;
}

// The rows' times cast to int, so they compare directly with the waveform's range times.
std::vector<std::pair<int, int>> RowTimes()
{
    std::vector<std::pair<int, int>> t;
    for (const TSubtitleItem& item : *Subtitles)
        t.push_back({static_cast<int>(item.InitialTime), static_cast<int>(item.FinalTime)});
    return t;
}

} // namespace

// A dummy peak table of 60000 ms lets ranges be added without audio. One range is added per row,
// and after each action the ranges must match the rows one for one.
TEST_F(EditActionsWindow, WaveformRangesFollowTheRows)
{
    WaveformDisplay->GenerateDummyPeakTab(60000);
    ASSERT_TRUE(WaveformDisplay->IsPeakDataLoaded());
    WaveformDisplay->TimeRangeList().Clear();
    for (const TSubtitleItem& item : *Subtitles)
        WaveformDisplay->AddRange(-1, static_cast<int>(item.InitialTime), static_cast<int>(item.FinalTime), false);

    SelectRows({1});
    Focus(TFocus::Grid);
    Form->Action("actFastDivideSubtitles")->trigger();
    EXPECT_EQ(RangeTimes(), RowTimes());
    SelectRows({0, 3});
    Form->Action("actSubtitleDelete")->trigger();
    EXPECT_EQ(RangeTimes(), RowTimes());
    SelectRows({0, 1});
    Form->Action("actCopy")->trigger();
    Form->Action("actPaste")->trigger();
    EXPECT_EQ(RangeTimes(), RowTimes());
    Form->Action("actCombineSubtitles")->trigger();
    EXPECT_EQ(RangeTimes(), RowTimes());
    SelectRows({1});
    Options.SubtitlePause = 300;
    Form->Action("actSetDefaultPause")->trigger();
    Form->Action("actExtendToNext")->trigger();
    (*Subtitles)[0].InitialTime = 50000;
    (*Subtitles)[0].FinalTime = 51000;
    // Row 0 is moved to 50000–51000, so sorting puts it last, and a hit test at 50500 must then
    // return the last index.
    Form->Action("actSubtitleSort")->trigger();
    EXPECT_EQ(RangeTimes(), RowTimes());
    // The time index follows too: a hit test finds the row that now covers the time.
    EXPECT_EQ(WaveformDisplay->TimeRangeList().GetRangeIdxAt(50500), Subtitles->Count() - 1);
}

/*
 * Exercises TEditorPanel through real Qt widgets and key clicks, then checks the document rows,
 * the undo and redo history counts, the Changed flag and the state of the controls. The fixture
 * builds a window that holds a subtitle grid over four rows, both memos, the combo boxes and a set
 * of named actions. It hands these to the panel and registers the grid, the panel and a recording
 * host through SetDocumentUI. Options, document, undo engine and SubtitleInfo are global and are
 * rebuilt in SetUp, then torn down in reverse order in TearDown. A last test covers TTimeBox's
 * time texts, parsing and clamping on its own.
 */
#include <gtest/gtest.h>

#include "app/editorpanel.h"
#include "app/subtitlegrid.h"
#include "controls/timebox.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/settings.h"
#include "core/undo.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// Host stub that answers every question with false or No and stores each status text under its
// panel index. It passes undo and redo enablement on to the two fixture actions, so Undo and Redo
// must be assigned before the panel first reports its history state.
class THost : public TDocumentHostUI
{
public:
    bool TranslatorMode() const override { return false; }
    bool VideoAutoScroll() const override { return false; }
    TSaveAnswer MsgSaveSubtitle(const QString&) override { return TSaveAnswer::No; }
    bool SaveSubtitleAs(int) override { return false; }
    void RestoreWorkArea() override {}
    void EnableWorkArea(bool) override {}
    // Status has three slots, so panel must be 0, 1 or 2; the tests read slot 0 for the previous
    // row's hide time and slot 1 for the next row's show time.
    void SetStatusText(const QString& text, int panel) override { Status[panel] = text; }
    void SetUndoEnabled(bool value) override { Undo->setEnabled(value); }
    void SetRedoEnabled(bool value) override { Redo->setEnabled(value); }
    void SetFindNextEnabled(bool) override {}

    QAction* Undo = nullptr;
    QAction* Redo = nullptr;
    QString Status[3];
};

// A window with the panel's controls, a grid over a four-row document and the undo and redo actions
// with their keys, as the main window holds them.
class EditorPanel : public ::testing::Test
{
protected:
    // Order matters: options, document and undo engine exist before any widget, the panel is built
    // before SetDocumentUI registers it, and rows are added only after the grid is bound to
    // Subtitles.
    void SetUp() override
    {
        DefaultValues();
        InitializeDocument(QString());
        InitializeUndoEngine();
        // Clearing SubtitleInfo keeps a Changed flag left by an earlier test from leaking into
        // this one.
        SubtitleInfo = {};
        auto* layout = new QVBoxLayout(&window);
        grid = new TSubtitleGrid(&window);
        memSubtitle = new QPlainTextEdit(&window);
        memTranslation = new QPlainTextEdit(&window);
        tools = new QWidget(&window);
        new QHBoxLayout(tools);
        times = new QWidget(&window);
        // Each control sits in one visible layout so it gets geometry and can take focus and key
        // events once the window is shown.
        for (QWidget* w : std::initializer_list<QWidget*>{grid, memSubtitle, memTranslation, &lblSubtitleLen, &cboStyle, &cboActors,
                                                          &cbeFPS, &cbeInputFPS, tools, times})
            layout->addWidget(w);
        cboStyle.addItems({"Default", "Italic"});
        cboActors.addItems({"Ann", "Bob"});
        cbeFPS.setEditable(true);
        cbeInputFPS.setEditable(true);
        // Actions are looked up by these names, and only the four alignment actions are checkable.
        // Adding each one to the window lets its shortcut fire while the window is active.
        for (const char* name : {"actUndo", "actRedo", "actLockShowTime", "actLockHideTime", "actLockDurationTime",
                                 "actSubtitleAlignLeft", "actSubtitleAlignCenter", "actSubtitleAlignRight",
                                 "actSubtitleAlignNone", "actSetFormatColor"}) {
            auto* a = new QAction(QLatin1String(name), &window);
            a->setObjectName(QLatin1String(name));
            a->setCheckable(QByteArray(name).startsWith("actSubtitleAlign"));
            window.addAction(a);
            actions.insert(QLatin1String(name), a);
        }
        // Ctrl+Z and Ctrl+Y reach the global undo engine through the window's actions, so a key
        // click in a memo takes the same path as in the main window.
        actions["actUndo"]->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        actions["actRedo"]->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
        QObject::connect(actions["actUndo"], &QAction::triggered, [] { SetUndo(); });
        QObject::connect(actions["actRedo"], &QAction::triggered, [] { SetRedo(); });
        host.Undo = actions["actUndo"];
        host.Redo = actions["actRedo"];
        dictionaries.setTitle("Dictionary");
        // Two checkable dictionary entries; only the entry that equals Options.HunspellLang starts
        // checked, and none does if the language matches neither.
        for (const char* d : {"en_US", "de_DE"}) {
            QAction* item = dictionaries.addAction(QLatin1String(d));
            item->setCheckable(true);
            item->setChecked(Options.HunspellLang == QLatin1String(d));
        }

        // The action lookup returns nullptr for any name not created above, because QHash::value
        // yields a default-constructed value.
        panel = new TEditorPanel({memSubtitle, memTranslation, &lblSubtitleLen, nullptr, &cboStyle, &cboActors, &cbeFPS,
                                  &cbeInputFPS, times, tools, &dictionaries,
                                  [this](const QString& name) { return actions.value(name); }},
                                 &window);
        SetDocumentUI({grid, panel, nullptr, &host});
        grid->SetSubtitles(Subtitles);
        // Row i runs from 1000 + 3000·i to 3000 + 3000·i, giving 1000..3000, 4000..6000,
        // 7000..9000 and 10000..12000. That leaves a 1000 ms pause before each later row, and
        // every row gets position values {1, 2, 3, 4}.
        const char* texts[] = {"Hello", "Second", "Third", "Fourth"};
        for (int i = 0; i < 4; ++i) {
            TSubtitleItem item;
            item.InitialTime = 1000 + 3000 * i;
            item.FinalTime = 3000 + 3000 * i;
            item.Text = QLatin1String(texts[i]);
            item.R = {1, 2, 3, 4};
            Subtitles->Add(item);
        }
        // Multi-select lets a Ctrl click add a row to the selection instead of replacing it.
        grid->SetMultiSelect(true);
        grid->SetRowCount(4);
        window.resize(800, 700);
        window.show();
        // Without an active window the Ctrl+Z and Ctrl+Y shortcuts would not fire and memo focus
        // would not stick.
        QApplication::setActiveWindow(&window);
        Select(0);
        // Select(0) fills the panel from the first row; the flag is cleared afterwards so every
        // test starts from an unchanged document.
        SubtitleInfo.Original.Changed = false;
    }
    void TearDown() override
    {
        // The UI is detached and the grid is unbound before the document and undo engine are
        // finalized, so neither widget is told about rows that are being destroyed.
        SetDocumentUI({});
        grid->SetSubtitles(nullptr);
        FinalizeUndoEngine();
        FinalizeDocument();
    }

    // A click on a row: the grid's current row and a refill with the busy flag at 1.
    void Select(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The tag is put back to 0 after the refill, so edits made later in a test run with the
        // grid no longer busy.
        grid->SelectCell(scText, row, modifiers);
        grid->SetTag(1);
        panel->UpdateSubtitlesValue();
        grid->SetTag(0);
    }

    QWidget window;
    TSubtitleGrid* grid = nullptr;
    QPlainTextEdit* memSubtitle = nullptr;
    QPlainTextEdit* memTranslation = nullptr;
    QLabel lblSubtitleLen;
    QComboBox cboStyle, cboActors, cbeFPS, cbeInputFPS;
    QWidget* tools = nullptr;
    QWidget* times = nullptr;
    QMenu dictionaries;
    QHash<QString, QAction*> actions;
    THost host;
    TEditorPanel* panel = nullptr;
};

TEST_F(EditorPanel, KeystrokesAreUndoStepsThatTheWindowKeysTakeBackAndRedo)
{
    memSubtitle->setFocus();
    // Each of the three keystrokes is its own undo step. Row 0 lasts 2000 ms, so "Helloabc" gives
    // 8 characters over 2 s, which the label shows as 4.00.
    QTest::keyClicks(memSubtitle, "abc");
    EXPECT_EQ((*Subtitles)[0].Text, "Helloabc");
    EXPECT_EQ(UndoCount(ulUndo), 3);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(actions["actUndo"]->isEnabled());
    EXPECT_EQ(lblSubtitleLen.text(), QStringLiteral("8 chars (1 lines) @%1").arg(QLocale().toString(4.0, 'f', 2)));

    // Another row is current when undo is pressed: the step's row comes back and is selected.
    Select(2);
    memSubtitle->setFocus();
    SubtitleInfo.Original.Changed = false;
    // Undo runs while row 2 is current and takes back only the last keystroke.
    QTest::keyClick(memSubtitle, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ((*Subtitles)[0].Text, "Helloab");
    EXPECT_EQ(grid->Selected(), 0);
    EXPECT_EQ(memSubtitle->toPlainText(), "Helloab");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(memSubtitle->hasFocus());
    // Two more undos empty the undo list, so the host disables actUndo and all three steps sit in
    // the redo list.
    QTest::keyClick(memSubtitle, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(memSubtitle, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ((*Subtitles)[0].Text, "Hello");
    EXPECT_FALSE(actions["actUndo"]->isEnabled());
    EXPECT_EQ(UndoCount(ulRedo), 3);

    // Redo puts back the first keystroke, 'a', in both the row and the memo.
    QTest::keyClick(memSubtitle, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ((*Subtitles)[0].Text, "Helloa");
    EXPECT_EQ(memSubtitle->toPlainText(), "Helloa");
    // A new keystroke empties the redo history.
    QTest::keyClicks(memSubtitle, "z");
    EXPECT_EQ(UndoCount(ulRedo), 0);
    EXPECT_FALSE(actions["actRedo"]->isEnabled());
}

TEST_F(EditorPanel, CodeRewritingAMemoIsOneEdit)
{
    // The whole memo text is replaced, and the callback then places the cursor. The test expects
    // one undo step and a cursor position of 3 that survives the write-back.
    panel->ReplaceMemoText(memSubtitle, "{B}Hello{/B}", [](QPlainTextEdit* m) {
        QTextCursor c = m->textCursor();
        c.setPosition(3);
        m->setTextCursor(c);
    });
    EXPECT_EQ((*Subtitles)[0].Text, "{B}Hello{/B}");
    EXPECT_EQ(UndoCount(ulUndo), 1);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(memSubtitle->textCursor().position(), 3);
    SetUndo();
    EXPECT_EQ((*Subtitles)[0].Text, "Hello");
}

TEST_F(EditorPanel, FillingFromRowsRecordsNothingAndMarksNothing)
{
    // Rows are visited out of order and the loop ends on row 2. Its neighbours are row 1, which
    // hides at 6000, and row 3, which shows at 10000, so the pause is 7000 − 6000 = 1000 and the W
    // box shows the third position value.
    for (int row : {1, 3, 0, 2}) {
        Select(row);
        EXPECT_EQ(memSubtitle->toPlainText(), (*Subtitles)[row].Text);
    }
    EXPECT_EQ(UndoCount(ulUndo), 0);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    // Neighbour times of a middle row.
    EXPECT_EQ(host.Status[0], "<<00:00:06.000");
    EXPECT_EQ(host.Status[1], "00:00:10.000>>");
    EXPECT_EQ(panel->tmdPause->Value(), 1000);
    EXPECT_EQ(panel->numW->value(), 3);
}

// With several rows selected the emptied text and time boxes write nothing; a position box writes its
// own value into every selected row, each row keeping its other position values.
TEST_F(EditorPanel, SeveralSelectedRowsAreNeverOverwrittenFromThePanel)
{
    // A Ctrl click on row 1 adds it to the already selected row 0, which empties the memo.
    Select(1, Qt::ControlModifier);
    ASSERT_EQ(grid->GetSelectedRows().Count(), 2);
    EXPECT_TRUE(memSubtitle->toPlainText().isEmpty());
    memSubtitle->setFocus();
    QTest::keyClicks(memSubtitle, "x");
    // Neither the typed "x" nor a show time of 5 reaches either row, and the flag stays clear.
    panel->tmdShow->SetValue(5);
    EXPECT_EQ((*Subtitles)[0].Text, "Hello");
    EXPECT_EQ((*Subtitles)[1].Text, "Second");
    EXPECT_EQ((*Subtitles)[1].InitialTime, 4000u);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    // Only the X value changes in both selected rows; row 2 is untouched. The test expects no undo
    // step but a marked document.
    panel->numX->setValue(9);
    EXPECT_EQ((*Subtitles)[0].R, (TSubtitleRect{9, 2, 3, 4}));
    EXPECT_EQ((*Subtitles)[1].R, (TSubtitleRect{9, 2, 3, 4}));
    EXPECT_EQ((*Subtitles)[2].R, (TSubtitleRect{1, 2, 3, 4}));
    EXPECT_EQ(UndoCount(ulUndo), 0);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // Selecting a single row again fills the memo and leaves it editable.
    Select(3);
    EXPECT_FALSE(memSubtitle->isReadOnly());
    EXPECT_EQ(memSubtitle->toPlainText(), "Fourth");
}

TEST_F(EditorPanel, TimeBoxesMoveEachOtherAndMarkTheDocument)
{
    Select(1); // 4000 .. 6000
    // Hide follows show plus duration: 4000 + 2500 = 6500.
    panel->tmdDuration->SetValue(2500);
    EXPECT_EQ((*Subtitles)[1].FinalTime, 6500u);
    EXPECT_EQ(panel->tmdHide->Value(), 6500);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // A hide time before the show time is accepted and gives a negative duration of 3500 − 4000 =
    // −500, shown with a leading minus sign.
    panel->tmdHide->SetValue(3500); // before the show time
    EXPECT_EQ((*Subtitles)[1].FinalTime, 3500u);
    EXPECT_EQ(panel->tmdDuration->Value(), -500);
    EXPECT_EQ(panel->tmdDuration->text(), "-00:00:00.500");

    // Pause counts from the previous row's hide time, so the show time becomes 3000 + 200 = 3200.
    panel->tmdPause->SetValue(200);
    EXPECT_EQ((*Subtitles)[1].InitialTime, 3200u);
    EXPECT_EQ(panel->tmdShow->Value(), 3200);

    EXPECT_EQ(UndoCount(ulUndo), 3); // one step per time edit

    Select(0);
    const TSubtitleItem first = (*Subtitles)[0];
    // Row 0 has no previous row, so a pause edit changes nothing and records no step.
    panel->tmdPause->SetValue(777);
    EXPECT_EQ((*Subtitles)[0], first);
    EXPECT_EQ(UndoCount(ulUndo), 3);

    // Duration is locked at start; locking the show time frees it.
    EXPECT_FALSE(panel->tmdDuration->isEnabled());
    actions["actLockShowTime"]->trigger();
    EXPECT_FALSE(panel->tmdShow->isEnabled());
    EXPECT_TRUE(panel->tmdDuration->isEnabled());
}

// Each edit writes only the current row (row 2) and marks the document. The Y box replaces only
// the second position value.
TEST_F(EditorPanel, StyleActorAndPositionWriteTheCurrentRowAndMarkIt)
{
    Select(2);
    cboStyle.setCurrentIndex(1);
    EXPECT_EQ((*Subtitles)[2].Style, "Italic");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    SubtitleInfo.Original.Changed = false;
    cboActors.setCurrentIndex(0);
    EXPECT_EQ((*Subtitles)[2].Actor, "Ann");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    SubtitleInfo.Original.Changed = false;
    panel->numY->setValue(40);
    EXPECT_EQ((*Subtitles)[2].R, (TSubtitleRect{1, 40, 3, 4}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    for (int row : {0, 1, 3})
        EXPECT_TRUE((*Subtitles)[row].Style.isEmpty() && (*Subtitles)[row].Actor.isEmpty());

    // A row whose style is not in the list selects nothing, and filling writes nothing.
    (*Subtitles)[3].Style = "Unknown";
    SubtitleInfo.Original.Changed = false;
    Select(3);
    EXPECT_EQ(cboStyle.currentIndex(), -1);
    Select(2);
    EXPECT_EQ(cboStyle.currentText(), "Italic");
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

TEST_F(EditorPanel, ReadingSpeedColoursTheDurationBoxBackground)
{
    // The box's unmodified base colour, used to check the case where the duration box keeps its
    // own background.
    const QColor plain = panel->tmdShow->palette().color(QPalette::Active, QPalette::Base);
    const struct {
        const char* text;
        uint32_t band; // 0: the box's own background
    } cases[] = {{"abcdefghijklmnopqrstuvwxyz0123", 0xFF99FFFFu}, // 30 characters in one second
                 {"abcdefghijklmnopqrst", 0},                       // 20: the comfortable band
                 {"abc", 0xFFFF9999u}};
    // Every case lasts 1000 ms, so the character count is the reading speed in characters per
    // second. DurationBand reports 0xFF000000 when no band colour applies.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        (*Subtitles)[1].Text = QLatin1String(c.text);
        (*Subtitles)[1].FinalTime = (*Subtitles)[1].InitialTime + 1000;
        Select(1);
        EXPECT_EQ(panel->tmdDuration->palette().color(QPalette::Active, QPalette::Base), c.band ? QColor::fromRgba(c.band) : plain);
        EXPECT_EQ(panel->DurationBand(), c.band ? c.band : 0xFF000000u);
    }
}

TEST_F(EditorPanel, ColourBoxesOpenThePickerOrApplyTheirColour)
{
    // A right click toggles the colour popup for the box, and picking a colour writes that colour
    // into the box's fill.
    QWidget* box = panel->recColor[1];
    QTest::mouseClick(box, Qt::RightButton);
    EXPECT_TRUE(panel->copColor->isVisible());
    panel->clpColor->setCurrentColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(TEditorPanel::Fill(box), 0xFF123456u);
    QTest::mouseClick(box, Qt::RightButton);
    EXPECT_FALSE(panel->copColor->isVisible());

    int applied = 0;
    QObject::connect(actions["actSetFormatColor"], &QAction::triggered, [&] { ++applied; });
    // A left click copies box 4's colour into Options.TextColor and fires actSetFormatColor once,
    // leaving the other boxes' colours as they were.
    QTest::mouseClick(panel->recColor[4], Qt::LeftButton);
    EXPECT_EQ(Options.TextColor, 0xFFFFFF00u);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(TEditorPanel::Fill(box), 0xFF123456u);
}

TEST_F(EditorPanel, SuggestionReplacesTheWordAsOneStepAndDictionariesSwitchOnce)
{
    // Suggestions exist only for "Hello", and the dictionary loader just records the two paths it
    // is given.
    panel->Suggest = [](const QString& word) { return word == "Hello" ? QStringList{"Hallo", "Hullo"} : QStringList{}; };
    QStringList loaded;
    panel->LoadDictionary = [&](const QString& aff, const QString& dic) { loaded << aff << dic; };
    memSubtitle->setFocus();
    panel->SetMemoSelection(0, 2, 0);
    // The menu starts with the suggestions, named hs_0, hs_1 and so on, followed by a visible
    // separator.
    panel->mnuPopupMemoPopup(memSubtitle, QPoint());
    const QList<QAction*> items = panel->mnuPopupMemo->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), "hs_0");
    EXPECT_EQ(items[1]->text(), "Hullo");
    EXPECT_TRUE(items[2]->isSeparator() && items[2]->isVisible());

    // Picking the second suggestion replaces the word, selects the new word and records one step
    // that undo takes back.
    items[1]->trigger();
    EXPECT_EQ((*Subtitles)[0].Text, "Hullo");
    EXPECT_EQ(memSubtitle->textCursor().selectedText(), "Hullo");
    EXPECT_EQ(UndoCount(ulUndo), 1);
    SetUndo();
    EXPECT_EQ((*Subtitles)[0].Text, "Hello");

    // Opening again rebuilds the suggestions instead of piling them up.
    panel->mnuPopupMemoPopup(memSubtitle, QPoint());
    panel->mnuPopupMemoPopup(memSubtitle, QPoint());
    int suggestions = 0;
    for (QAction* a : panel->mnuPopupMemo->actions())
        suggestions += a->objectName().startsWith("hs_");
    EXPECT_EQ(suggestions, 2);

    Options.HunspellLang = "en_US";
    // Clicking the language already in use loads nothing. Clicking another language stores it,
    // loads its .aff and .dic pair once and moves the check mark.
    panel->mnuPopDictionaryClick(dictionaries.actions()[0]);
    EXPECT_TRUE(loaded.isEmpty());
    panel->mnuPopDictionaryClick(dictionaries.actions()[1]);
    EXPECT_EQ(Options.HunspellLang, "de_DE");
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(loaded[0].endsWith("de_DE.aff"));
    EXPECT_FALSE(dictionaries.actions()[0]->isChecked());
    EXPECT_TRUE(dictionaries.actions()[1]->isChecked());
}

TEST_F(EditorPanel, FrameRateBoxConvertsOnceOnCommitToAValidNewRate)
{
    // Without a document the input rate carries over to the document's rate and converts nothing.
    cbeFPS.setEnabled(false);
    // With the rate box disabled, a new input rate is copied to Options.FPS and to the rate box
    // text without converting any times.
    cbeInputFPS.setEditText("25");
    EXPECT_FLOAT_EQ(Options.FPS, 25.0f);
    EXPECT_EQ(cbeFPS.currentText(), "25");
    EXPECT_EQ((*Subtitles)[1].InitialTime, 4000u);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    cbeFPS.setEnabled(true);
    const auto commit = [&] { emit cbeFPS.lineEdit()->editingFinished(); };
    // Typing converts nothing; an empty, invalid or unchanged rate converts nothing on commit either.
    for (const char* text : {"", "abc", "0", "-5", "25"}) {
        cbeFPS.setEditText(QLatin1String(text));
        commit();
        EXPECT_EQ((*Subtitles)[1].InitialTime, 4000u) << text;
        EXPECT_FLOAT_EQ(Options.FPS, 25.0f) << text;
    }
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    // Typing "5" and then "50" converts nothing until the edit is committed. The commit then
    // scales times by 25 / 50, so 4000 becomes 2000.
    cbeFPS.setEditText("5");
    cbeFPS.setEditText("50");
    EXPECT_EQ((*Subtitles)[1].InitialTime, 4000u);
    commit();
    EXPECT_FLOAT_EQ(Options.FPS, 50.0f);
    EXPECT_EQ((*Subtitles)[1].InitialTime, 2000u); // 100 frames at 25 shown at 50
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    commit(); // committing the same rate again converts nothing
    EXPECT_EQ((*Subtitles)[1].InitialTime, 2000u);
}

// Every edit in the panel is its own undo step, and an undo puts back exactly what that edit changed.
TEST_F(EditorPanel, EachPanelEditIsOneUndoStepRestoringOnlyItsOwnChange)
{
    // Four edits, each its own step: show time, style, actor and X position.
    Select(1); // 4000 .. 6000, "Second"
    panel->tmdShow->SetValue(4500);
    cboStyle.setCurrentIndex(1);
    cboActors.setCurrentIndex(0);
    panel->numX->setValue(9);
    EXPECT_EQ(UndoCount(ulUndo), 4);
    // A row operation (reading timings from a file) changes the times without a step of its own.
    (*Subtitles)[1].InitialTime = 4400;
    (*Subtitles)[1].FinalTime = 6600;

    // Steps come back in reverse order. The show-time step restores both times it recorded, 4000
    // and 6000, replacing the 4400 and 6600 written directly.
    SetUndo();
    EXPECT_EQ((*Subtitles)[1].R, (TSubtitleRect{1, 2, 3, 4}));
    EXPECT_EQ((*Subtitles)[1].Actor, "Ann");
    SetUndo();
    EXPECT_TRUE((*Subtitles)[1].Actor.isEmpty());
    EXPECT_EQ((*Subtitles)[1].Style, "Italic");
    SetUndo();
    EXPECT_TRUE((*Subtitles)[1].Style.isEmpty());
    EXPECT_EQ((*Subtitles)[1].InitialTime, 4400u);
    SetUndo();
    EXPECT_EQ((*Subtitles)[1].InitialTime, 4000u);
    EXPECT_EQ((*Subtitles)[1].FinalTime, 6000u);
    EXPECT_EQ((*Subtitles)[1].Text, "Second");
    // Redo brings back the times from just before that undo, 4400, not the 4500 the edit set.
    SetRedo(); // back to the times as they were before the undo
    EXPECT_EQ((*Subtitles)[1].InitialTime, 4400u);

    // A text step leaves the times a later row operation wrote.
    Select(2);
    memSubtitle->setFocus();
    QTest::keyClicks(memSubtitle, "!");
    (*Subtitles)[2].FinalTime = 9999;
    // Undoing a keystroke restores only the text, so the directly written hide time of 9999 stays.
    SetUndo();
    EXPECT_EQ((*Subtitles)[2].Text, "Third");
    EXPECT_EQ((*Subtitles)[2].FinalTime, 9999u);
}

TEST_F(EditorPanel, PauseAndSpeedFollowATimeEditAtOnce)
{
    Select(1); // 4000 .. 6000 after 1000 .. 3000
    EXPECT_EQ(panel->tmdPause->Value(), 1000);
    const QString before = lblSubtitleLen.text();
    // Pause becomes 5000 − 3000 = 2000. "Second" now has 6 characters over 6000 − 5000 = 1000 ms,
    // which is 6.00 per second.
    panel->tmdShow->SetValue(5000);
    EXPECT_EQ(panel->tmdPause->Value(), 2000);
    EXPECT_NE(lblSubtitleLen.text(), before);
    EXPECT_TRUE(lblSubtitleLen.text().endsWith(QLocale().toString(6.0, 'f', 2))) << lblSubtitleLen.text().toStdString();
}

TEST(TimeBox, TextsOfTimesIncludingNegativeOnes)
{
    // Hours do not wrap at 24: 90061001 ms is 25 h 1 min 1 s 1 ms. The limit of 4294967295 ms
    // formats as 1193:02:47.295, and each text parses back to its own value.
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{0, "00:00:00.000"},
                 {-500, "-00:00:00.500"},
                 {90061001, "25:01:01.001"},
                 {4294967295LL, "1193:02:47.295"},
                 {-4294967295LL, "-1193:02:47.295"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TTimeBox::TimeText(c.ms), QLatin1String(c.text));
        EXPECT_EQ(TTimeBox::ParseTime(QLatin1String(c.text)), std::optional<int64_t>(c.ms)) << c.text;
    }
    // Shorter forms read as minutes:seconds or bare seconds, and a comma works as the decimal
    // separator. Four fields, letters, too many hours and empty text all give nullopt.
    const struct {
        const char* text;
        std::optional<int64_t> ms;
    } parsed[] = {{"1:02.5", 62500}, {"7", 7000}, {"-0:01,25", -1250}, {"1:2:3:4", std::nullopt},
                  {"abc", std::nullopt}, {"99999:00:00.000", std::nullopt}, {"", std::nullopt}};
    for (const auto& p : parsed)
        EXPECT_EQ(TTimeBox::ParseTime(QLatin1String(p.text)), p.ms) << p.text;

    TTimeBox box;
    int changes = 0;
    QObject::connect(&box, &TTimeBox::ValueChanged, [&] { ++changes; });
    // Out-of-range values are clamped to −4294967295. Setting that same value again emits no
    // ValueChanged, so the count stays at 1.
    box.SetValue(-99999999999LL); // clamped to the time range
    EXPECT_EQ(box.Value(), -4294967295LL);
    box.SetValue(-4294967295LL);
    EXPECT_EQ(changes, 1);
}

}  // namespace

/*
 * Drives the undo engine against a fake window whose grid, editors and host record what the engine
 * does to them. Each test starts from three rows and a 50-step limit, with InitializeUndoEngine
 * before any step and FinalizeUndoEngine after; the global Options are saved and put back around
 * each test. AddUndo and AddRedo record steps, and SetUndo and SetRedo apply them. Applying a step
 * restores the row, the selections and the focus, and it sets the host's undo and redo enabled
 * flags.
 */
#include <gtest/gtest.h>

#include "core/rowloops.h"
#include "core/settings.h"
#include "core/undo.h"
#include "fakeui.h"

namespace {

class UndoEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Options;
        Options.MaxUndoHistory = 50;
        InitializeUndoEngine();
        window.Fill(3);
    }
    void TearDown() override
    {
        FinalizeUndoEngine();
        Options = saved;
    }

    // What the editor's change handler records before it stores a new text in the current row.
    void Edit(int row, const QString& text)
    {
        window.Grid.SelectRow(row);
        // Recorded before the text changes, so the step holds the old item; 4, 1 and 2 come back
        // as the editor selections after undo, and the control as the focused one.
        AddUndo(uaSubtitleChange, row, (*Subtitles)[row], 4, 1, 2, 0, &control, false, true);
        (*Subtitles)[row].Text = text;
    }

    TOptions saved;
    TFakeWindow window;
    QObject control;
};

TEST_F(UndoEngine, UndoRestoresTheWholeItemAndRedoBringsTheEditBack)
{
    TSubtitleItem before = (*Subtitles)[1];
    before.Style = "Italic";
    (*Subtitles)[1] = before;
    Edit(1, "edited");
    (*Subtitles)[1].FinalTime = 9999; // a later time change goes back with the recorded item
    EXPECT_TRUE(window.Host.UndoEnabled);
    const TSubtitleItem edited = (*Subtitles)[1];

    // Moving to row 2, changing the editor selection, dropping focus and clearing Changed let the
    // checks below see undo put each of these back.
    window.Grid.SelectRow(2);
    window.Editor.SetMemoSelection(0, 7, 0);
    window.Editor.Focused = nullptr;
    SubtitleInfo.Original.Changed = false;
    SetUndo();
    EXPECT_EQ((*Subtitles)[1], before);
    EXPECT_EQ(window.Grid.Selected(), 1);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(window.Editor.TagsSeenOnRefill.back(), 2); // the editors refill without recording
    EXPECT_EQ(window.Grid.Tag(), 0);
    EXPECT_EQ(window.Editor.Selections[0][0], 4); // as recorded
    EXPECT_EQ(window.Editor.Selections[0][1], 1);
    EXPECT_EQ(window.Editor.Selections[1][0], 2);
    EXPECT_EQ(window.Editor.Focused, &control);
    EXPECT_FALSE(window.Host.UndoEnabled);
    EXPECT_TRUE(window.Host.RedoEnabled);

    SetRedo();
    EXPECT_EQ((*Subtitles)[1], edited);
    EXPECT_EQ(window.Editor.Selections[0][0], 7); // the selection at undo time
    EXPECT_FALSE(window.Host.RedoEnabled);
    EXPECT_TRUE(window.Host.UndoEnabled);
    SetUndo();
    EXPECT_EQ((*Subtitles)[1], before);
}

TEST_F(UndoEngine, HistoryIsBoundedAndANewEditEmptiesRedo)
{
    // 51 edits make 51 steps, one over the limit; the first, holding "row 0", is dropped, so 50
    // undos stop at "v0".
    for (int i = 0; i <= 50; ++i)
        Edit(0, QStringLiteral("v%1").arg(i));
    EXPECT_EQ(UndoCount(ulUndo), 50);
    for (int i = 0; i < 50; ++i)
        SetUndo();
    EXPECT_EQ((*Subtitles)[0].Text, "v0"); // the oldest step (back to "row 0") was dropped
    EXPECT_EQ(UndoCount(ulRedo), 50);
    SetUndo(); // the 51st does nothing
    EXPECT_EQ((*Subtitles)[0].Text, "v0");

    SetRedo();
    EXPECT_EQ((*Subtitles)[0].Text, "v1");
    Edit(2, "new");
    EXPECT_EQ(UndoCount(ulRedo), 0);
    EXPECT_FALSE(window.Host.RedoEnabled);
}

TEST_F(UndoEngine, StepForAGoneRowIsConsumedWithoutRestoring)
{
    // Steps for rows 2 and 1: the first undo restores row 1, the second finds row 2 deleted, drops
    // its step, and records neither a redo step nor a change. A step for row -1 is dropped the
    // same way.
    Edit(2, "edited");
    Edit(1, "edited too");
    Subtitles->Delete(2);
    window.Grid.SetRowCount(2);
    SetUndo(); // row 1 exists
    EXPECT_EQ((*Subtitles)[1].Text, "row 1");
    SubtitleInfo.Original.Changed = false;
    SetUndo(); // row 2 is gone
    EXPECT_EQ(UndoCount(ulUndo), 0);
    EXPECT_EQ(UndoCount(ulRedo), 1);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    AddUndo(uaSubtitleChange, -1, TSubtitleItem{}, 0, 0, 0, 0, nullptr, false, true);
    SetUndo();
    EXPECT_EQ(Subtitles->Count(), 2);
}

TEST_F(UndoEngine, LineStepsInsertAndDelete)
{
    const TSubtitleItem item = NewSubtitleItem(100, 200, "inserted", "");
    // Undoing a delete inserts the recorded item at its row and undoing an insert removes it, with
    // no redo step left; redo steps of the same kinds insert and delete as their names say.
    AddUndo(uaDeleteLine, 1, item, 0, 0, 0, 0, nullptr, false, true);
    SetUndo();
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ((*Subtitles)[1], item);
    AddUndo(uaInsertLine, 1, item, 0, 0, 0, 0, nullptr, false, true);
    SetUndo();
    EXPECT_EQ(Subtitles->Count(), 3);
    EXPECT_EQ(UndoCount(ulRedo), 0); // line steps save no counter-step

    AddRedo(uaInsertLine, 0, item, 0, 0, 0, 0, nullptr, false);
    SetRedo();
    EXPECT_EQ((*Subtitles)[0], item);
    AddRedo(uaDeleteLine, 0, item, 0, 0, 0, 0, nullptr, false);
    SetRedo();
    EXPECT_EQ((*Subtitles)[0].Text, "row 0");
}

TEST_F(UndoEngine, ClosingTheDocumentEmptiesBothHistories)
{
    Edit(0, "a");
    Edit(0, "b");
    SetUndo();
    ASSERT_EQ(UndoCount(ulUndo), 1);
    ASSERT_EQ(UndoCount(ulRedo), 1);
    // The fake host answers No to the save question, so closing goes ahead and empties both
    // histories.
    window.Host.Answers = {TSaveAnswer::No};
    EXPECT_TRUE(CloseSubtitle());
    EXPECT_EQ(UndoCount(ulUndo), 0);
    EXPECT_EQ(UndoCount(ulRedo), 0);

    // A step whose control has gone restores no focus.
    window.Fill(1);
    {
        // The control is destroyed at the end of this block, before undo runs.
        QObject gone;
        AddUndo(uaSubtitleChange, 0, (*Subtitles)[0], 0, 0, 0, 0, &gone, false, true);
    }
    window.Editor.Focused = &control;
    SetUndo();
    EXPECT_EQ(window.Editor.Focused, &control);
}

} // namespace

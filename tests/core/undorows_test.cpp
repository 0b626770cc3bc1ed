/*
 * Checks that an undo step recorded for row 2 follows that row through changes to the list's
 * shape. The step is dropped when the row is deleted, replaced or divided, or when the whole list
 * is reassigned. Each case starts from four fresh rows and empty histories, records the step,
 * types over the row, applies its change, then undoes. When a row comes back, a row is inserted at
 * the top and redo must land one place lower.
 */
#include <gtest/gtest.h>

#include "core/rowloops.h"
#include "core/settings.h"
#include "core/undo.h"
#include "fakeui.h"

#include <functional>

namespace {

// An edit recorded for one row, then the rows change shape before undo: the recorded text comes back
// into the row it belongs to wherever that row now stands (after inserts, deletes, divides and
// sorts), and nowhere when it is gone or replaced.
class UndoFollowsRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Options;
        Options.MaxUndoHistory = 50;
        InitializeUndoEngine();
        window.Fill(4);
    }
    void TearDown() override
    {
        FinalizeUndoEngine();
        Options = saved;
    }

    TOptions saved;
    TFakeWindow window;
};

struct TRowChangeCase {
    const char* Name;
    std::function<void()> Change;
    int RestoredRow; // -1: nothing may be restored
};

TEST_F(UndoFollowsRows, RestoresIntoTheSameRowOrNowhere)
{
    // Rows inserted or deleted before row 2 move it by one, two pasted rows move it to 4, and
    // dividing row 1 in two moves it to 3. ReplaceRows with empty lists for rows 0 and 1 deletes
    // them, moving it to 0.
    const TRowChangeCase cases[] = {
        {"nothing changed", [] {}, 2},
        {"row appended", [] { Subtitles->Add(NewSubtitleItem(9000, 9500, "new", "")); }, 2},
        {"another row edited", [] { (*Subtitles)[0].Text = "changed"; }, 2},
        {"row inserted before", [] { Subtitles->Insert(0, NewSubtitleItem(0, 1, "new", "")); }, 3},
        {"row inserted after", [] { Subtitles->Insert(3, NewSubtitleItem(0, 1, "new", "")); }, 2},
        {"row deleted before", [] { Subtitles->Delete(1); }, 1},
        {"the row deleted", [] { Subtitles->Delete(2); }, -1},
        {"deleted, then another put in its place", [] {
             Subtitles->Delete(2);
             Subtitles->Insert(2, NewSubtitleItem(0, 1, "stranger", ""));
         }, -1},
        {"rows sorted", [] { Subtitles->Sort([](const TSubtitleItem& a, const TSubtitleItem& b) {
             return a.InitialTime > b.InitialTime; }); }, 1},
        {"rows before deleted in one go", [] { Subtitles->ReplaceRows({0, 1}, {{}, {}}); }, 0},
        {"row before divided", [] {
             Subtitles->ReplaceRows({1}, {{NewSubtitleItem(0, 1, "a", ""), NewSubtitleItem(1, 2, "b", "")}});
         }, 3},
        {"the row divided", [] {
             Subtitles->ReplaceRows({2}, {{NewSubtitleItem(0, 1, "a", ""), NewSubtitleItem(1, 2, "b", "")}});
         }, -1},
        {"rows pasted before", [] {
             Subtitles->InsertRows(1, {NewSubtitleItem(0, 1, "a", ""), NewSubtitleItem(1, 2, "b", "")});
         }, 4},
        {"sorted, then a row deleted before", [] {
             Subtitles->Sort([](const TSubtitleItem& a, const TSubtitleItem& b) { return a.InitialTime > b.InitialTime; });
             Subtitles->Delete(0);
         }, 0},
        {"document replaced", [] {
             TQVSubtitles other;
             for (int i = 0; i < 4; ++i)
                 other.Add(NewSubtitleItem(0, 1, QStringLiteral("other %1").arg(i), ""));
             *Subtitles = std::move(other);
         }, -1},
    };
    for (const TRowChangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Subtitles->Clear();
        window.Fill(4);
        ClearUndoList(ulUndo);
        ClearUndoList(ulRedo);
        // The step holds the untouched "row 2" item; the text is changed only afterwards, as the
        // editor does.
        AddUndo(uaSubtitleChange, 2, (*Subtitles)[2], 0, 0, 0, 0, nullptr, false, true);
        (*Subtitles)[2].Text = "typed";
        c.Change();
        // The fake grid's row count is kept equal to the list size after each change.
        window.Grid.SetRowCount(Subtitles->Count());
        // A copy of the list, used to prove that a dropped step alters no row.
        const TQVSubtitles before = *Subtitles;

        SetUndo();
        EXPECT_EQ(UndoCount(ulUndo), 0); // consumed either way
        if (c.RestoredRow < 0) {
            for (int i = 0; i < Subtitles->Count(); ++i)
                EXPECT_EQ((*Subtitles)[i], before[i]) << "row " << i;
            // A dropped step leaves no redo step either.
            EXPECT_EQ(UndoCount(ulRedo), 0);
            continue;
        }
        EXPECT_EQ((*Subtitles)[c.RestoredRow].Text, "row 2");
        EXPECT_EQ(window.Grid.Selected(), c.RestoredRow);
        // Redo follows the row as well.
        Subtitles->Insert(0, NewSubtitleItem(0, 1, "first", ""));
        window.Grid.SetRowCount(Subtitles->Count());
        // The row inserted at the top shifts the restored row down by one, so redo must find it at
        // RestoredRow + 1.
        SetRedo();
        EXPECT_EQ((*Subtitles)[c.RestoredRow + 1].Text, "typed");
    }
}

} // namespace

#include <gtest/gtest.h>

#include "core/multirowops.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "fakeui.h"

#include <vector>

namespace {

struct TRow {
    uint32_t Show;
    uint32_t Hide;
    QString Text;
    QString Translation = {};
};

class MultiRowOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        Options.SubtitlePause = 100;
        Options.DotsOnSplit = false;
        Options.MaxLineLength = 43;
    }
    void TearDown() override { Options = DefaultOptions(); }

    void Load(const std::vector<TRow>& rows)
    {
        for (const TRow& r : rows) {
            TSubtitleItem item = NewSubtitleItem(r.Show, r.Hide, r.Text, r.Translation);
            Subtitles->Add(item);
        }
        W.Grid.SetRowCount(Subtitles->Count());
    }
    void Select(std::initializer_list<int> rows)
    {
        bool first = true;
        for (int row : rows) {
            W.Grid.Selection.SelectCell(0, row, first ? ssNone : ssCtrl);
            first = false;
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> Times() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> t;
        for (const TSubtitleItem& item : *Subtitles)
            t.push_back({item.InitialTime, item.FinalTime});
        return t;
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const TSubtitleItem& item : *Subtitles)
            t << item.Text;
        return t;
    }
    std::vector<int> Selection()
    {
        std::vector<int> rows(W.Grid.GetSelectedRows().begin(), W.Grid.GetSelectedRows().end());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Every operation leaves the grid idle and painting, and the waveform in step with the rows.
    void ExpectSettled()
    {
        EXPECT_EQ(W.Grid.Updates, 0);
        EXPECT_EQ(W.Grid.TagValue, 0);
        EXPECT_EQ(W.Grid.RowCount(), Subtitles->Count());
        if (W.Waveform.Peaks) {
            EXPECT_EQ(W.Waveform.Ranges, Times());
        }
    }

    TFakeWindow W;
};

struct TPauseCase {
    const char* name;
    std::vector<TRow> rows;
    std::vector<int> selected;
    std::vector<std::pair<uint32_t, uint32_t>> after;
    bool modified;
};

class DefaultPause : public MultiRowOps, public ::testing::WithParamInterface<TPauseCase> {};

TEST_P(DefaultPause, ClosesSmallGapsOnly)
{
    const TPauseCase& c = GetParam();
    Load(c.rows);
    W.Waveform.Mirror();
    for (size_t k = 0; k < c.selected.size(); ++k)
        W.Grid.Selection.SelectCell(0, c.selected[k], k ? ssCtrl : ssNone);
    DoSetDefautPause();
    EXPECT_EQ(Times(), c.after);
    EXPECT_EQ(SubtitleInfo.Original.Changed, c.modified);
    ExpectSettled();
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultPause,
    ::testing::Values(
        TPauseCase{"SmallGap", {{1000, 2000, "a"}, {2050, 3000, "b"}}, {1}, {{1000, 2000}, {2100, 3000}}, true},
        TPauseCase{"Overlap", {{1000, 2000, "a"}, {1900, 3000, "b"}}, {1}, {{1000, 2000}, {2100, 3000}}, true},
        TPauseCase{"GapEqualToPause", {{1000, 2000, "a"}, {2100, 3000, "b"}}, {1}, {{1000, 2000}, {2100, 3000}}, false},
        TPauseCase{"FirstRowAlone", {{1000, 2000, "a"}, {2050, 3000, "b"}}, {0}, {{1000, 2000}, {2050, 3000}}, false},
        // The start passing the end moves the end by as much as the start moved.
        TPauseCase{"NeverEndsBeforeStart", {{1000, 5000, "a"}, {4000, 4500, "b"}}, {1}, {{1000, 5000}, {5100, 5600}},
            true},
        TPauseCase{"ChainedSelection", {{0, 1000, "a"}, {1000, 1500, "b"}, {1500, 1700, "c"}}, {2, 1},
            {{0, 1000}, {1100, 1500}, {1600, 1700}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiRowOps, DivideKeepsFieldsSplitsTranslationAndSelectsPieces)
{
    Load({{0, 100, "before"}, {1000, 2000, "Hello|World", "Hola|Mundo"}, {3000, 4000, "one line", "x"},
        {5000, 6000, "", ""}, {7000, 8000, "A|B|C", "whole"}});
    (*Subtitles)[1].Style = "Main";
    (*Subtitles)[1].Actor = "Ann";
    (*Subtitles)[1].Align = 3;
    (*Subtitles)[1].R = {1, 2, 3, 4};
    W.Waveform.Mirror();
    Select({4, 1, 2, 3});
    DoFastDivideSubtitles();

    EXPECT_EQ(Texts(), (QStringList{"before", "Hello", "World", "one line", "", "A", "B", "C"}));
    EXPECT_EQ(Times(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {1000, 1500}, {1501, 2000},
                           {3000, 4000}, {5000, 6000}, {7000, 7333}, {7334, 7666}, {7667, 7999}}));
    for (int row : {1, 2}) {
        EXPECT_EQ((*Subtitles)[row].Style, "Main");
        EXPECT_EQ((*Subtitles)[row].Actor, "Ann");
        EXPECT_EQ((*Subtitles)[row].Align, 3);
        EXPECT_EQ((*Subtitles)[row].R, (TSubtitleRect{1, 2, 3, 4}));
    }
    EXPECT_EQ((*Subtitles)[1].Translation, "Hola");
    EXPECT_EQ((*Subtitles)[2].Translation, "Mundo");
    // Line counts differ: the whole translation stays on the first piece.
    EXPECT_EQ((*Subtitles)[5].Translation, "whole");
    EXPECT_EQ((*Subtitles)[6].Translation, "");
    EXPECT_EQ((*Subtitles)[3].Translation, "x");
    EXPECT_EQ(Selection(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_GT(W.Grid.SelChanges, 0);
    ExpectSettled();
}

TEST_F(MultiRowOps, DivideWithDotsAndNothingToDivide)
{
    Options.DotsOnSplit = true;
    Load({{1000, 2000, "Hello|World"}, {3000, 4000, "plain"}});
    Select({0});
    DoFastDivideSubtitles();
    EXPECT_EQ(Texts(), (QStringList{"Hello...", "...World", "plain"}));

    SubtitleChanged(0, false);
    Select({2});
    DoFastDivideSubtitles();
    EXPECT_EQ(Texts(), (QStringList{"Hello...", "...World", "plain"}));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    ExpectSettled();
}

TEST_F(MultiRowOps, CombineTakesFirstRowsFieldsAndWidestTimes)
{
    Load({{0, 100, "x"}, {1000, 2000, "A", ""}, {500, 4500, "", "b"}, {3000, 4000, "B", "c"}, {9000, 9100, "y"}});
    (*Subtitles)[1].Style = "Main";
    (*Subtitles)[1].Actor = "Ann";
    (*Subtitles)[1].R = {5, 6, 7, 8};
    (*Subtitles)[3].Style = "Other";
    W.Waveform.Mirror();
    Select({3, 1, 2});
    DoCombineSubtitles();

    ASSERT_EQ(Subtitles->Count(), 3);
    const TSubtitleItem& c = (*Subtitles)[1];
    EXPECT_EQ(c.Text, "A||B");
    EXPECT_EQ(c.Translation, "b|c");
    EXPECT_EQ(c.InitialTime, 500u);
    EXPECT_EQ(c.FinalTime, 4500u);
    EXPECT_EQ(c.Style, "Main");
    EXPECT_EQ(c.Actor, "Ann");
    EXPECT_EQ(c.R, (TSubtitleRect{5, 6, 7, 8}));
    EXPECT_EQ(Texts(), (QStringList{"x", "A||B", "y"}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    ExpectSettled();
}

TEST_F(MultiRowOps, CombineNeedsTwoRows)
{
    Load({{1000, 2000, "A"}, {3000, 4000, "B"}});
    Select({0});
    DoCombineSubtitles();
    EXPECT_EQ(Texts(), (QStringList{"A", "B"}));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

struct TAdjustCase {
    const char* name;
    std::vector<TAdjustSubItem> points;
    std::vector<uint32_t> starts; // after; the rows start at 1000, 2000, ... before
    bool changed;
    bool refused;
};

class Adjust : public MultiRowOps, public ::testing::WithParamInterface<TAdjustCase> {};

TEST_P(Adjust, InterpolatesBetweenPoints)
{
    const TAdjustCase& c = GetParam();
    std::vector<TRow> rows;
    for (int i = 0; i < 7; ++i)
        rows.push_back({uint32_t(1000 * (i + 1)), uint32_t(1000 * (i + 1) + 400), QString::number(i)});
    rows[4].Show = 3000; // rows 2 and 4 start together
    rows[4].Hide = 3400;
    Load(rows);
    W.Waveform.Mirror();
    TAdjustSubtitles points;
    points.Items = c.points;
    points.Count = static_cast<int32_t>(c.points.size());
    const TAdjustResult r = DoAdjustSubtitles(points);

    EXPECT_EQ(r.Changed, c.changed);
    EXPECT_EQ(!r.Error.isEmpty(), c.refused) << r.Error.toStdString();
    EXPECT_EQ(SubtitleInfo.Original.Changed, c.changed);
    std::vector<uint32_t> starts;
    for (const TSubtitleItem& item : *Subtitles) {
        starts.push_back(item.InitialTime);
        EXPECT_EQ(item.FinalTime, item.InitialTime + 400); // durations kept
    }
    EXPECT_EQ(starts, c.starts);
    ExpectSettled();
}

INSTANTIATE_TEST_SUITE_P(Cases, Adjust,
    ::testing::Values(
        // 1000, 2000, 3000 -> 1500, ..., 4000: factor 0.25, the middle row by 750.
        TAdjustCase{"WorkedExample", {{0, 1500}, {2, 4000}}, {1500, 2750, 4000, 4000, 3000, 6000, 7000}, true, false},
        TAdjustCase{"PointsSortedByRow", {{2, 4000}, {0, 1500}}, {1500, 2750, 4000, 4000, 3000, 6000, 7000}, true,
            false},
        TAdjustCase{"OutsideRowsKeepTimes", {{5, 6500}, {3, 4000}}, {1000, 2000, 3000, 4000, 2750, 6500, 7000}, true,
            false},
        TAdjustCase{"PointsOutsideIgnored", {{-1, 0}, {0, 1500}, {99, 5}, {2, 4000}},
            {1500, 2750, 4000, 4000, 3000, 6000, 7000}, true, false},
        TAdjustCase{"OnePointLeftDoesNothing", {{-1, 0}, {1, 5000}}, {1000, 2000, 3000, 4000, 3000, 6000, 7000}, false,
            false},
        TAdjustCase{"SameShowTimeRefused", {{2, 100}, {4, 9000}}, {1000, 2000, 3000, 4000, 3000, 6000, 7000}, false,
            true},
        TAdjustCase{"SameRowRefused", {{1, 100}, {1, 9000}}, {1000, 2000, 3000, 4000, 3000, 6000, 7000}, false, true},
        TAdjustCase{"ClampsAtZero", {{0, 0}, {1, 0}}, {0, 0, 3000, 4000, 3000, 6000, 7000}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiRowOps, AdjustRefusalNamesBothRows)
{
    Load({{1000, 1400, "a"}, {1000, 1400, "b"}, {3000, 3400, "c"}});
    TAdjustSubtitles points{{{0, 0}, {1, 500}}, 2};
    const TAdjustResult r = DoAdjustSubtitles(points);
    EXPECT_TRUE(r.Error.contains("1")) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains("2")) << r.Error.toStdString();
    EXPECT_EQ(W.Grid.Repaints, 0);
}

TEST_F(MultiRowOps, MarkDeleteAndSelectAll)
{
    Load({{0, 1, "0"}, {2, 3, "1"}, {4, 5, "2"}, {6, 7, "3"}, {8, 9, "4"}});
    W.Waveform.Mirror();
    Select({1, 3});
    DoMarkSubtitles(true);
    EXPECT_TRUE((*Subtitles)[1].Marked);
    EXPECT_TRUE((*Subtitles)[3].Marked);
    EXPECT_FALSE((*Subtitles)[2].Marked);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    DoMarkSubtitles(false);
    EXPECT_FALSE((*Subtitles)[1].Marked);

    DoDeleteSubtitles();
    EXPECT_EQ(Texts(), (QStringList{"0", "2", "4"}));
    EXPECT_EQ(W.Waveform.Ranges.size(), 3u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(Selection(), std::vector<int>{1});
    ExpectSettled();
    // The busy flag is up while the grid repaints.
    ASSERT_FALSE(W.Grid.TagsSeenOnRepaint.empty());
    EXPECT_EQ(W.Grid.TagsSeenOnRepaint.back(), 1);

    SubtitleChanged(0, false);
    DoSelectAllSubtitles();
    EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    ExpectSettled();
}

TEST_F(MultiRowOps, NothingSelectedOrNoRowsDoesNothing)
{
    DoSelectAllSubtitles();
    DoDeleteSubtitles();
    DoFastDivideSubtitles();
    EXPECT_EQ(W.Grid.Repaints, 0);
    Load({{0, 1, "a|b"}, {2, 3, "c"}});
    W.Grid.GetSelectedRows().Clear();
    DoDeleteSubtitles();
    DoFastDivideSubtitles();
    DoSetDefautPause();
    DoMarkSubtitles(true);
    EXPECT_EQ(Texts(), (QStringList{"a|b", "c"}));
    EXPECT_EQ(W.Grid.Repaints, 0);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

TEST_F(MultiRowOps, DeleteKeepsUndoStepsOfOtherRowsFollowable)
{
    Load({{0, 1, "0"}, {2, 3, "1"}, {4, 5, "2"}, {6, 7, "3"}});
    const uint64_t before = Subtitles->Layout();
    Select({0, 2});
    DoDeleteSubtitles();
    EXPECT_EQ(Subtitles->MapIndex(1, before), 0);
    EXPECT_EQ(Subtitles->MapIndex(3, before), 1);
    EXPECT_EQ(Subtitles->MapIndex(2, before), -1);
}

} // namespace

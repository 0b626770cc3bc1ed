#include <gtest/gtest.h>

#include "core/rowloops.h"
#include "core/settings.h"
#include "fakeui.h"

#include <stdexcept>
#include <vector>

namespace {

// Which rows a loop handed to its procedure, by the row's text ("row i").
std::vector<int> Visited(TQVSubtitles& list, const std::vector<QString>& texts)
{
    std::vector<int> rows;
    for (const QString& t : texts)
        for (int i = 0; i < list.Count(); ++i)
            if (list[i].Text == t)
                rows.push_back(i);
    return rows;
}

struct TScopeCase {
    const char* name;
    std::vector<std::pair<int, uint8_t>> clicks; // row and keys, in order
    uint8_t scope;
    std::vector<int> visits;
    std::vector<std::pair<int, int>> pairs;
};

void PrintTo(const TScopeCase& c, std::ostream* os) { *os << c.name; }

class LoopScopes : public ::testing::TestWithParam<TScopeCase> {};

TEST_P(LoopScopes, VisitRowsAndPairsInScopeOrder)
{
    const TScopeCase& c = GetParam();
    TFakeWindow window;
    window.Fill(5);
    for (const auto& [row, keys] : c.clicks)
        window.Grid.Selection.SelectCell(0, row, keys);

    std::vector<QString> texts;
    EXPECT_TRUE(GridDoLoop([&](TSubtitleItem& item) { texts.push_back(item.Text); }, c.scope, true));
    EXPECT_EQ(Visited(*Subtitles, texts), c.visits);

    // Pairs: undo the selection sort the pair loop does, so each case starts alike.
    window.Grid.Selection.Reset();
    window.Grid.SetRowCount(5);
    for (const auto& [row, keys] : c.clicks)
        window.Grid.Selection.SelectCell(0, row, keys);
    std::vector<std::pair<int, int>> pairs;
    EXPECT_TRUE(GridDoLoopEx(
        [&](TSubtitleItem& a, TSubtitleItem& b) {
            pairs.push_back({Visited(*Subtitles, {a.Text})[0], Visited(*Subtitles, {b.Text})[0]});
        },
        c.scope, true));
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(window.Grid.Updates, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopScopes,
    ::testing::Values(
        TScopeCase{"AllRows", {{3, ssNone}}, lsAll, {0, 1, 2, 3, 4}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        TScopeCase{"SelectedInListOrderPairsSorted", {{4, ssNone}, {1, ssCtrl}, {2, ssCtrl}}, lsSelected, {4, 1, 2},
            {{1, 2}, {2, 4}}},
        TScopeCase{"FromCurrentRow", {{2, ssNone}}, lsFromCurrent, {2, 3, 4}, {{2, 3}, {3, 4}}},
        TScopeCase{"FromCurrentOnLastRow", {{4, ssNone}}, lsFromCurrent, {4}, {}},
        TScopeCase{"OtherScopeActsAsFromCurrent", {{3, ssNone}}, 7, {3, 4}, {{3, 4}}},
        TScopeCase{"NoCurrentRowStartsAtFirst", {}, lsFromCurrent, {0, 1, 2, 3, 4}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowLoops, SelectedScopeWithNothingOrOneRowSelected)
{
    TFakeWindow window;
    window.Fill(3);
    int calls = 0;
    // No selected row: nothing visited, yet the document is marked modified and the grid refreshed.
    EXPECT_TRUE(GridDoLoop([&](TSubtitleItem&) { ++calls; }, lsSelected, true));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(window.Grid.Repaints, 1);
    EXPECT_EQ(window.Editor.Refills, 1);

    // One selected row: the pair loop returns at once, marking nothing.
    SubtitleInfo.Original.Changed = false;
    window.Grid.SelectRow(1);
    EXPECT_TRUE(GridDoLoopEx([&](TSubtitleItem&, TSubtitleItem&) { ++calls; }, lsSelected, true));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(window.Grid.Repaints, 1);

    // Without refresh the grid is left alone but the document still counts as modified.
    EXPECT_TRUE(GridDoLoop([&](TSubtitleItem& item) { item.Marked = true; }, lsAll, false));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(window.Grid.Repaints, 1);
    EXPECT_TRUE((*Subtitles)[2].Marked);
}

TEST(RowLoops, FailingProcedureEndsTheLoopAndLeavesTheGridUsable)
{
    TFakeWindow window;
    window.Fill(4);
    window.Host.Translator = true;
    int calls = 0;
    EXPECT_FALSE(GridDoLoop(
        [&](TSubtitleItem&) {
            if (++calls == 2)
                throw std::runtime_error("bad item");
        },
        lsAll, true));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(window.Grid.Updates, 0);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(SubtitleInfo.Translation.Changed);
    EXPECT_EQ(window.Grid.Repaints, 1);

    EXPECT_FALSE(GridDoLoopEx([&](TSubtitleItem&, TSubtitleItem&) { throw std::runtime_error("bad pair"); }, lsAll, true));
    EXPECT_EQ(window.Grid.Updates, 0);
    EXPECT_EQ(window.Grid.Repaints, 2);
}

TEST(RowLoops, ProgressReportsPositionsAndCancels)
{
    TFakeWindow window;
    window.Fill(5);
    window.Grid.SelectRow(3);
    window.Grid.Selection.SelectCell(0, 0, ssCtrl);
    window.Grid.Selection.SelectCell(0, 4, ssCtrl);
    std::vector<std::pair<int, int>> reported;
    int calls = 0;
    EXPECT_TRUE(GridDoLoopCB([&](TSubtitleItem&) { ++calls; },
        [&](int index, int last, bool&) { reported.push_back({index, last}); }, lsSelected, true));
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));

    // From the current row (4 after the last click): the index is the row, the last is the grid's last row.
    reported.clear();
    window.Grid.SelectRow(2);
    EXPECT_TRUE(GridDoLoopCB([&](TSubtitleItem&) { ++calls; },
        [&](int index, int last, bool& cancel) {
            reported.push_back({index, last});
            cancel = index == 3;
        },
        lsFromCurrent, true));
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{2, 4}, {3, 4}}));
    EXPECT_EQ(calls, 5);
}

TEST(RowLoops, ProcedureEditsItemsInPlace)
{
    TFakeWindow window;
    window.Fill(3);
    EXPECT_TRUE(GridDoLoopEx([](TSubtitleItem& a, TSubtitleItem& b) { a.FinalTime = b.InitialTime - 1; }, lsAll, true));
    EXPECT_EQ((*Subtitles)[0].FinalTime, 999u);
    EXPECT_EQ((*Subtitles)[1].FinalTime, 1999u);
    EXPECT_EQ((*Subtitles)[2].FinalTime, 2500u);
}

TEST(ItemPrimitives, InsertKeepsGridSelectionAndWaveformInStep)
{
    TFakeWindow window;
    window.Fill(3);
    window.Waveform.Peaks = true;
    window.Waveform.Ranges = {{0, 500}, {1000, 1500}, {2000, 2500}};
    window.Grid.SelectRow(0);

    EXPECT_EQ(InsertSubtitle(5, 7000, 8000, "new", "nouveau", true), 3); // beyond the end: appended
    EXPECT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ((*Subtitles)[3].Translation, "nouveau");
    EXPECT_EQ(window.Grid.RowCount(), 4);
    EXPECT_EQ(window.Grid.Selected(), 3);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(window.Waveform.Ranges[3], (std::pair<uint32_t, uint32_t>{7000, 8000}));
    EXPECT_EQ(window.Waveform.SelectedRange, 3);

    // Several rows selected: the selection stays.
    window.Grid.Selection.SelectCell(0, 1, ssCtrl);
    EXPECT_EQ(InsertSubtitle(1, 100, 200, "mid", "", true), 1);
    EXPECT_EQ(window.Grid.Selected(), 1);
    EXPECT_EQ(window.Grid.GetSelectedRows().Count(), 2);
    EXPECT_EQ(window.Waveform.Ranges[1], (std::pair<uint32_t, uint32_t>{100, 200}));
    EXPECT_EQ((*Subtitles)[2].Text, "row 1");

    TSubtitleItem item = NewSubtitleItem(1, 2, "whole", "");
    item.Style = "Default";
    EXPECT_EQ(InsertSubtitle(0, item), 0);
    EXPECT_EQ((*Subtitles)[0], item);
    EXPECT_EQ(window.Waveform.Ranges.size(), Subtitles->Count());

    DeleteSubtitle(Subtitles->Count()); // outside: nothing
    DeleteSubtitle(-1);
    EXPECT_EQ(window.Waveform.Ranges.size(), 6u);
    SubtitleInfo.Original.Changed = false;
    DeleteSubtitle(0);
    EXPECT_EQ(Subtitles->Count(), 5);
    EXPECT_EQ(window.Grid.RowCount(), 5);
    EXPECT_EQ(window.Waveform.Ranges.size(), 5u);
    EXPECT_EQ(window.Waveform.Ranges[0], (std::pair<uint32_t, uint32_t>{0, 500}));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    window.Waveform.Peaks = false;
    InsertSubtitle(0, 5, 6, "no wave", "", false);
    EXPECT_EQ(window.Waveform.Ranges.size(), 5u);

    TSubtitleItem cleared = item;
    ClearSubtitleData(cleared);
    EXPECT_EQ(cleared, TSubtitleItem{});
    CopySubtitleData(cleared, item);
    EXPECT_EQ(cleared, item);
}

TEST(ItemPrimitives, SubtitleAtTimeAndPause)
{
    TFakeWindow window;
    window.Fill(3); // 0-500, 1000-1500, 2000-2500
    (*Subtitles)[1].Translation = "un";
    const TOptions saved = Options;
    Options.ShowSubtitleMode = TShowSubtitleMode::ssOriginal;
    LastSubtitleIndex = -1;

    EXPECT_EQ(GetSubtitleAtTime(1500), "row 1"); // the exact hide time still shows it
    EXPECT_EQ(LastSubtitleIndex, 1);
    EXPECT_EQ(GetSubtitleAtTime(1700), "");
    EXPECT_EQ(LastSubtitleIndex, 1);
    Options.ShowSubtitleMode = TShowSubtitleMode::ssTranslation;
    EXPECT_EQ(GetSubtitleAtTime(1000), "un");
    Options.ShowSubtitleMode = TShowSubtitleMode::ssBoth;
    EXPECT_EQ(GetSubtitleAtTime(2000), "row 2\n");

    window.Host.AutoScroll = true;
    const int refills = window.Editor.Refills;
    EXPECT_EQ(GetSubtitleAtTime(100), "row 0\n");
    EXPECT_EQ(window.Grid.Selected(), 0);
    EXPECT_EQ(window.Editor.Refills, refills + 1);
    GetSubtitleAtTime(200); // same subtitle: no new scroll
    EXPECT_EQ(window.Editor.Refills, refills + 1);

    // Out of time order, a subtitle ending after the time no longer hides the one that holds it.
    (*Subtitles)[0].FinalTime = 5000;
    (*Subtitles)[0].InitialTime = 4000;
    SubtitlesChanged(); // as every road that edits times in place does
    EXPECT_EQ(GetSubtitleAtTime(1200), "row 1\nun");
    Options = saved;

    (*Subtitles)[1].InitialTime = 4800;
    EXPECT_EQ(GetPauseTime(0), 0);
    EXPECT_EQ(GetPauseTime(1), -200);
    EXPECT_EQ(GetPauseTime(2), 2000 - 1500);
    EXPECT_EQ(GetPauseTime(3), 0);
}

TEST(ItemPrimitives, SubtitleAtTimeMatchesAScanInEveryLayout)
{
    const TOptions saved = Options;
    Options.ShowSubtitleMode = TShowSubtitleMode::ssOriginal;
    auto scan = [](uint32_t t) {
        for (int i = 0; i < Subtitles->Count(); ++i)
            if ((*Subtitles)[i].InitialTime <= t && t <= (*Subtitles)[i].FinalTime)
                return (*Subtitles)[i].Text;
        return QString();
    };
    // Rows in time order; every tenth a sign over the nine after it; the same rows shuffled.
    const struct {
        const char* Name;
        bool Signs, Shuffled;
    } layouts[] = {{"time order", false, false}, {"nested signs", true, false}, {"shuffled", true, true}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.Name);
        TFakeWindow window;
        window.Fill(2000);
        for (int i = 0; i < 2000; ++i) {
            TSubtitleItem& item = (*Subtitles)[i];
            item.InitialTime = uint32_t(i) * 1000 + uint32_t(i % 7) * 10;
            item.FinalTime = item.InitialTime + 300 + uint32_t(i % 5) * 100;
            if (layout.Signs && i % 10 == 0)
                item.FinalTime = item.InitialTime + 9800;
        }
        if (layout.Shuffled)
            for (int i = 0; i < 2000; ++i)
                std::swap((*Subtitles)[i], (*Subtitles)[int((uint32_t(i) * 7919u) % 2000u)]);
        SubtitlesChanged();
        // Playback order (one lookup after another) and jumps both ways.
        LastSubtitleIndex = -1;
        for (uint32_t t = 0; t < 2011000; t += 37)
            ASSERT_EQ(GetSubtitleAtTime(t), scan(t)) << t;
        for (uint32_t k = 0; k < 5000; ++k) {
            const uint32_t t = (k * 7919u * 613u) % 2011000u;
            ASSERT_EQ(GetSubtitleAtTime(t), scan(t)) << t;
        }
    }
    Options = saved;
}

TEST(ItemPrimitives, SubtitleAtTimeOfNestedOverlappingAndEditedRows)
{
    struct TRow {
        uint32_t Initial, Final;
        const char* Text;
    };
    const struct {
        const char* Name;
        std::vector<TRow> Rows;
        std::vector<std::pair<uint32_t, const char*>> Probes; // time, text shown ("" for none)
    } cases[] = {
        {"a short row inside a long one",
         {{1000, 9000, "Long one"}, {2000, 3000, "Short inside"}, {10000, 11000, "Later"}},
         {{999, ""}, {1000, "Long one"}, {2500, "Long one"}, {3001, "Long one"}, {5100, "Long one"},
          {9000, "Long one"}, {9001, ""}, {10500, "Later"}, {11001, ""}}},
        {"the long sign listed after the dialogue",
         {{2000, 3000, "Short inside"}, {10000, 11000, "Later"}, {1000, 9000, "Long one"}},
         {{1500, "Long one"}, {2500, "Short inside"}, {5100, "Long one"}, {9500, ""}, {10000, "Later"}}},
        {"touching, inverted and last-millisecond rows",
         {{1000, 2000, "first"}, {2000, 3000, "second"}, {8000, 7000, "inverted"}, {4294967000u, 4294967295u, "end"}},
         {{2000, "first"}, {2001, "second"}, {7500, ""}, {4294967295u, "end"}}},
    };
    const TOptions saved = Options;
    Options.ShowSubtitleMode = TShowSubtitleMode::ssOriginal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeWindow window;
        for (const TRow& r : c.Rows)
            Subtitles->Add(NewSubtitleItem(r.Initial, r.Final, QString::fromUtf8(r.Text), QString()));
        window.Grid.SetRowCount(Subtitles->Count());
        LastSubtitleIndex = -1;
        for (const auto& [time, text] : c.Probes)
            EXPECT_EQ(GetSubtitleAtTime(time), QString::fromUtf8(text)) << time;
    }

    // The lookup follows rows inserted, deleted and sorted, and times edited in place once the road
    // that edited them marked the document changed.
    TFakeWindow window;
    for (const TRow& r : cases[0].Rows)
        Subtitles->Add(NewSubtitleItem(r.Initial, r.Final, QString::fromUtf8(r.Text), QString()));
    window.Grid.SetRowCount(Subtitles->Count());
    EXPECT_EQ(GetSubtitleAtTime(5100), "Long one");
    Subtitles->Insert(0, NewSubtitleItem(5000, 5200, "inserted", ""));
    EXPECT_EQ(GetSubtitleAtTime(5100), "inserted");
    Subtitles->Delete(0);
    EXPECT_EQ(GetSubtitleAtTime(5100), "Long one");
    (*Subtitles)[0].FinalTime = 4000;
    SubtitlesChanged();
    EXPECT_EQ(GetSubtitleAtTime(5100), "");
    EXPECT_EQ(GetSubtitleAtTime(2500), "Long one");
    (*Subtitles)[1].InitialTime = 500;
    RangesFollowTimes({1});
    EXPECT_EQ(GetSubtitleAtTime(700), "Short inside");
    Subtitles->Sort([](const TSubtitleItem& a, const TSubtitleItem& b) { return a.InitialTime < b.InitialTime; });
    EXPECT_EQ(GetSubtitleAtTime(2500), "Short inside");
    Options = saved;
}

TEST(GridFind, FindsSelectsAndReplaces)
{
    TFakeWindow window;
    window.Fill(3);
    (*Subtitles)[1].Text = "Hello world";
    (*Subtitles)[2].Text = "hello again, hello";
    const TOptions saved = Options;
    Options.SearchedText = "before";

    EXPECT_FALSE(GridDoFind("", false, true, false, "", false, false));
    EXPECT_EQ(Options.SearchedText, "before");
    EXPECT_TRUE(window.Host.FindNextEnabled);

    EXPECT_TRUE(GridDoFind("hello", false, true, false, "", false, false));
    EXPECT_EQ(window.Grid.Selected(), 1);
    EXPECT_EQ(Options.SearchedText, "hello");
    // From the current row the current row is found again.
    EXPECT_TRUE(GridDoFind("hello", false, false, false, "", false, false));
    EXPECT_EQ(window.Grid.Selected(), 1);
    EXPECT_TRUE(GridDoFind("hello", true, false, false, "", false, false));
    EXPECT_EQ(window.Grid.Selected(), 2);
    EXPECT_FALSE(GridDoFind("absent", false, true, false, "", false, false));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    // Replacing follows the search's case rule: the row found without regard to case is replaced.
    EXPECT_TRUE(GridDoFind("hello", false, true, true, "bye", false, false));
    EXPECT_EQ((*Subtitles)[1].Text, "bye world");
    EXPECT_EQ((*Subtitles)[2].Text, "hello again, hello");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    EXPECT_TRUE(GridDoFind("hello", false, true, true, "bye", true, false));
    EXPECT_EQ((*Subtitles)[2].Text, "bye again, bye");
    EXPECT_EQ(window.Grid.Selected(), 2);
    // Preserve case takes the case of each occurrence replaced.
    EXPECT_TRUE(GridDoFind("WORLD", false, true, true, "earth", true, true));
    EXPECT_EQ((*Subtitles)[1].Text, "bye earth");
    EXPECT_EQ(window.Grid.Updates, 0);
    Options = saved;
}

TEST(GridFind, ReplacesTheTextLiterally)
{
    struct TCase {
        const char* text;
        const char* find;
        const char* replacement;
        bool caseSensitive;
        bool preserveCase;
        const char* after;
    } cases[] = {
        {"Wait (now).", "(now).", "$1 later", false, false, "Wait $1 later"},
        {"a.b.c", ".", "\\", false, false, "a\\b\\c"},
        {"Hello HELLO hello", "hello", "earth", false, true, "Earth EARTH earth"},
        {"Hello HELLO", "hello", "bye", false, true, "bye BYE"},
        {"Hello HELLO hello", "hello", "bye", true, false, "Hello HELLO bye"},
        {"[x]*", "]*", "?", false, false, "[x?"},
    };
    for (const TCase& c : cases) {
        TFakeWindow window;
        window.Fill(1);
        (*Subtitles)[0].Text = c.text;
        EXPECT_TRUE(GridDoFind(c.find, c.caseSensitive, true, true, c.replacement, true, c.preserveCase)) << c.text;
        EXPECT_EQ((*Subtitles)[0].Text, c.after) << c.text;
    }
}

TEST(GridFind, ReplacingByTheSameTextLeavesTheDocumentUnmodified)
{
    TFakeWindow window;
    window.Fill(2);
    (*Subtitles)[1].Text = "same";
    SubtitleInfo.Original.Changed = false;
    EXPECT_TRUE(GridDoFind("same", true, true, true, "same", true, false));
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

TEST(GridFind, FindNextStepsThroughEveryMatchAfterTheCurrentRow)
{
    TFakeWindow window;
    window.Fill(6);
    for (int row : {0, 2, 3, 5})
        (*Subtitles)[row].Text = "Match here";
    window.Grid.SelectRow(0);
    std::vector<int> visited;
    while (GridDoFindNext("match"))
        visited.push_back(window.Grid.Selected());
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(window.Grid.Selected(), 5);
    EXPECT_FALSE(GridDoFindNext(""));
}

} // namespace

// The timing tools move rows through the loops: each loop leaves range i on row i's new times, for
// every scope, also when the procedure fails half way.
TEST(RowLoops, RangesTakeTheTimesTheProcedureWrote)
{
    const auto shift = [](TSubtitleItem& item) {
        item.InitialTime += 250;
        item.FinalTime += 300;
    };
    const std::function<bool()> loops[] = {
        [&] { return GridDoLoop(shift, lsAll, true); },
        [&] { return GridDoLoopCB(shift, [](int, int, bool&) {}, lsFromCurrent, false); },
        [&] { return GridDoLoopEx([&](TSubtitleItem& a, TSubtitleItem& b) { shift(a); shift(b); }, lsSelected, true); },
        [&] {
            int calls = 0;
            return GridDoLoop([&](TSubtitleItem& item) {
                if (++calls == 3)
                    throw 1;
                shift(item);
            }, lsAll, true);
        },
    };
    for (const auto& loop : loops) {
        TFakeWindow window;
        window.Fill(5);
        window.Waveform.Mirror();
        window.Grid.SelectRow(1);
        window.Grid.GetSelectedRows().Add(3);
        loop();
        ASSERT_EQ(window.Waveform.Ranges.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window.Waveform.Ranges[size_t(i)],
                std::make_pair((*Subtitles)[i].InitialTime, (*Subtitles)[i].FinalTime)) << i;
    }
}

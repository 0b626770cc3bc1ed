// Speed of the document operations that must stay linear on large documents.
#include "core/gridselection.h"
#include "core/inifile.h"
#include "core/subtitles.h"

#include <benchmark/benchmark.h>

// Shift-click from the first to the last row selects every row once.
static void BM_SelectAllRowsByShiftClick(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TGridSelection selection;
        selection.SetMultiSelect(true);
        selection.SetRowCount(rows);
        selection.SelectRow(0);
        selection.SelectCell(0, rows - 1, ssShift);
        benchmark::DoNotOptimize(selection.GetSelectedRows().Count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectAllRowsByShiftClick)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Every row tested for membership, as the grid's drawing does for the visible ones.
static void BM_IsSelectedEveryRow(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    TGridSelection selection;
    selection.SetMultiSelect(true);
    selection.SetRowCount(rows);
    selection.SelectRow(0);
    selection.SelectCell(0, rows - 1, ssShift);
    for (auto _ : state) {
        int n = 0;
        for (int r = 0; r < rows; ++r)
            n += selection.IsSelected(r);
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsSelectedEveryRow)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

static void BM_ShrinkRowCountWithFullSelection(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TGridSelection selection;
        selection.SetMultiSelect(true);
        selection.SetRowCount(rows);
        selection.SelectRow(rows - 1);
        selection.SelectCell(0, 0, ssShift);
        state.ResumeTiming();
        selection.SetRowCount(rows / 2);
        benchmark::DoNotOptimize(selection.GetSelectedRows().Count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShrinkRowCountWithFullSelection)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

static void BM_DocumentToText(benchmark::State& state)
{
    TQVSubtitles list;
    for (int i = 0; i < state.range(0); ++i) {
        TSubtitleItem item;
        item.InitialTime = static_cast<uint32_t>(i * 2000);
        item.FinalTime = item.InitialTime + 1500;
        item.Text = QStringLiteral("{I}Line one{/I}|line two %1").arg(i);
        list.Add(item);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(list.ToText());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DocumentToText)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

BENCHMARK_MAIN();

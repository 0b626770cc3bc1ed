// Speed of the helpers that run while the grid, waveform and ruler paint, and of the regex cache.
#include "util/strutils.h"
#include "util/timeutils.h"

#include <benchmark/benchmark.h>

namespace {

// Each loop adds 40 ms, one frame at 25 fps, so each call formats a different time. A format with
// no milliseconds field is used.
void BM_TimeToStringFastPath(benchmark::State& state)
{
    uint32_t t = 3'723'456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeToString(t, QStringLiteral("hh:mm:ss"), 25));
        t += 40;
    }
}
BENCHMARK(BM_TimeToStringFastPath);

// This variant also asks for the milliseconds field, to compare against the case above.
void BM_TimeToStringFields(benchmark::State& state)
{
    uint32_t t = 3'723'456;
    const QString format = QStringLiteral("hh:mm:ss,zzz");
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeToString(t, format, 25));
        t += 40;
    }
}
BENCHMARK(BM_TimeToStringFields);

void BM_StringToTime(benchmark::State& state)
{
    const QString text = QStringLiteral("01:02:03,456");
    for (auto _ : state)
        benchmark::DoNotOptimize(StringToTime(text));
}
BENCHMARK(BM_StringToTime);

// The pattern is identical in every iteration, so after the first call each lookup can hit the
// regex cache.
void BM_ReplaceRegExprCached(benchmark::State& state)
{
    const QString text = QStringLiteral("{B}Hello{/B} there, {I}general{/I} Kenobi|{C:#FF0000}red{/C}");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceRegExpr(QStringLiteral("\\{.*?\\}"), text, QString()));
}
BENCHMARK(BM_ReplaceRegExprCached);

void BM_SplitRegExpr(benchmark::State& state)
{
    // The argument sets the number of four-field records: 100 or 1000.
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("00:00:01,000||00:00:02,000||Text %1||Translation||").arg(i);
    // The output list is reused across iterations.
    QStringList list;
    for (auto _ : state) {
        SplitRegExpr(QStringLiteral("\\|\\|"), text, list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_SplitRegExpr)->Arg(100)->Arg(1000);

} // namespace

BENCHMARK_MAIN();

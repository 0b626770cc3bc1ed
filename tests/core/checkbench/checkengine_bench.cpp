// Runs all fourteen checks over generated documents of growing size; the time must grow linearly
// with the rows. Reports rows per second.
#include "core/checkengine.h"
#include "core/settings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// A document with a realistic mix of clean rows and rows that each check flags.
TQVSubtitles MakeDocument(int rows)
{
    static const QString texts[] = {
        QStringLiteral("Where were you last night?"),
        QStringLiteral("I told you,|I was at home."),
        QStringLiteral("  Too   many  spaces  here  "),
        QStringLiteral("Wait.... what?"),
        QStringLiteral("{ b }Bold{ /b } and <i >italic</i >"),
        QStringLiteral("Visit www.example.org today"),
        QStringLiteral("This line is much too long to be shown on one single line of a screen"),
        QStringLiteral("- (LAUGHS)|- That's funny."),
        QStringLiteral("Really??"),
        QStringLiteral("l am sure it's rnodern."),
        QString(),
        QStringLiteral("{I}Sure.{/I}"),
    };
    TQVSubtitles doc;
    uint32_t time = 1000;
    for (int i = 0; i < rows; ++i) {
        TSubtitleItem item;
        item.Text = texts[i % std::size(texts)];
        item.InitialTime = time;
        // Durations from 300 ms to 9.3 s, some rows overlapping the next, some reversed.
        const uint32_t duration = 300 + uint32_t(i * 7919 % 9000);
        item.FinalTime = (i % 97 == 0) ? time - 500 : time + duration;
        time += (i % 13 == 0) ? duration / 2 : duration + 150;
        doc.Add(item);
    }
    return doc;
}

void BM_AllChecks(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const TQVSubtitles doc = MakeDocument(rows);
    TQVSubtitleInfo info(&doc);
    info.SetErrors(TSubtitleErrorTypeSet::FromBits((1u << SubtitleErrorTypeCount) - 1));
    const QString ocr = QStringLiteral(CW_SOURCE_DIR "/data/OCR/English.ocr");
    for (auto _ : state) {
        info.FixErrors(ocr, DefaultOptions());
        benchmark::DoNotOptimize(info.Count());
    }
    state.counters["findings"] = info.Count();
    state.counters["rows/s"] = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetComplexityN(rows);
}

// One check at a time over the largest document, to show where the time goes.
void BM_OneCheck(benchmark::State& state)
{
    const auto kind = TSubtitleErrorType(state.range(0));
    static const TQVSubtitles doc = MakeDocument(100000);
    TQVSubtitleInfo info(&doc);
    info.SetErrors({kind});
    const QString ocr = QStringLiteral(CW_SOURCE_DIR "/data/OCR/English.ocr");
    for (auto _ : state) {
        info.FixErrors(ocr, DefaultOptions());
        benchmark::DoNotOptimize(info.Count());
    }
    state.SetLabel(GetErrorDesc({kind}).trimmed().toStdString());
    state.counters["rows/s"] = benchmark::Counter(double(doc.Count()) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_OneCheck)->DenseRange(0, SubtitleErrorTypeCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllChecks)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Milliseconds of the multi-row operations and the clipboard rows over a generated document at 10,000
// and 100,000 rows, with the waveform's ranges kept in step: each should take about ten times as long
// at ten times the rows (linear), and well under a second at 100,000.
#include "core/clipboardrows.h"
#include "core/document.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/multirowops.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "../fakeui.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Ranges as a vector in row order, changed the way a display with peaks loaded is asked to.
class TBenchWaveform : public TWaveformUI {
public:
    bool IsPeakDataLoaded() const override { return true; }
    void AddRange(int index, uint32_t initialTime, uint32_t finalTime, bool) override
    {
        InsertRanges(index, {{initialTime, finalTime}}, false);
    }
    void SelectRange(int, bool) override {}
    void DeleteRangeAtIdx(int index, bool) override { ReplaceRanges({index}, {{}}, false); }
    void SetRangeTimes(const QList<int>& rows, const QList<TRangeTimes>& times, bool) override
    {
        for (qsizetype k = 0; k < rows.size(); ++k)
            Ranges[rows[k]] = times[k];
    }
    void ReplaceRanges(const QList<int>& rows, const QList<QList<TRangeTimes>>& runs, bool) override
    {
        QList<TRangeTimes> result;
        qsizetype next = 0;
        for (qsizetype k = 0; k < rows.size(); ++k) {
            result.append(Ranges.mid(next, rows[k] - next));
            result.append(runs[k]);
            next = rows[k] + 1;
        }
        result.append(Ranges.mid(next));
        Ranges = std::move(result);
    }
    void InsertRanges(int index, const QList<TRangeTimes>& ranges, bool) override
    {
        if (index < 0 || index > Ranges.size())
            index = static_cast<int>(Ranges.size());
        Ranges.insert(index, ranges.size(), {});
        std::copy(ranges.begin(), ranges.end(), Ranges.begin() + index);
    }
    void ResetRanges(const QList<TRangeTimes>& times, bool) override { Ranges = times; }
    QList<TRangeTimes> Ranges;
};

class TBenchClipboard : public TClipboardUI {
public:
    QString Text() const override { return FText; }
    void SetText(const QString& text) override { FText = text; }
    QString FText;
};

TFakeGrid* Grid = nullptr;
TBenchWaveform* Waveform = nullptr;
TBenchClipboard* Clipboard = nullptr;

void Fill(int rows)
{
    Subtitles->Clear();
    Subtitles->Reserve(rows);
    Waveform->Ranges.clear();
    for (int i = 0; i < rows; ++i) {
        TSubtitleItem item = NewSubtitleItem(uint32_t(i) * 3000 + 1000, uint32_t(i) * 3000 + 3500,
            QStringLiteral("Line %1 of the text|and its second line").arg(i), QStringLiteral("Translation %1").arg(i));
        Subtitles->Add(std::move(item)); // the document's listener adds the range
    }
    Grid->Selection.Reset();
    Grid->SetRowCount(rows);
}

void SelectEvery(int step)
{
    TUniqueList& rows = Grid->GetSelectedRows();
    rows.Clear();
    // Descending, so the operation's own sort has work to do.
    for (int i = Subtitles->Count() - 1; i >= 0; --i)
        if (i % step == 0)
            rows.Add(i);
}

struct TCase {
    const char* Name;
    std::function<void(int rows)> Prepare; // not timed
    std::function<void()> Run;
};

// Best of three runs, each on a fresh document.
double Milliseconds(const TCase& c, int rows)
{
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
        Fill(rows);
        c.Prepare(rows);
        const auto start = std::chrono::steady_clock::now();
        c.Run();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DefaultValues();
    InitializeDocument(QString());
    TFakeGrid grid;
    TBenchWaveform waveform;
    TBenchClipboard clipboard;
    Grid = &grid;
    Waveform = &waveform;
    Clipboard = &clipboard;
    SetDocumentUI({&grid, nullptr, &waveform, nullptr, &clipboard});

    const std::vector<TCase> cases = {
        {"delete every other row", [](int) { SelectEvery(2); }, [] { DoDeleteSubtitles(); }},
        {"copy all rows", [](int) { SelectEvery(1); }, [] { DoCopySubtitlesToCliboard(false); }},
        {"paste all rows mid-document",
            [](int) {
                SelectEvery(1);
                DoCopySubtitlesToCliboard(false);
                Grid->Selection.Reset();
                Grid->SetRowCount(Subtitles->Count());
                Grid->SelectRow(Subtitles->Count() / 2);
            },
            [] { DoPasteSubtitlesFromClipboard(); }},
        {"divide every row", [](int) { SelectEvery(1); }, [] { DoFastDivideSubtitles(); }},
        // Rows that came from a file carry their origins through the operation.
        {"delete every other file row",
            [](int) {
                Subtitles->SetLoadedOrigins();
                SelectEvery(2);
            },
            [] { DoDeleteSubtitles(); }},
        {"divide every file row",
            [](int) {
                Subtitles->SetLoadedOrigins();
                SelectEvery(1);
            },
            [] { DoFastDivideSubtitles(); }},
        {"combine all rows", [](int) { SelectEvery(1); }, [] { DoCombineSubtitles(); }},
        {"mark all rows", [](int) { SelectEvery(1); }, [] { DoMarkSubtitles(true); }},
        {"select all", [](int) { Grid->GetSelectedRows().Clear(); }, [] { DoSelectAllSubtitles(); }},
        {"default pause all rows", [](int) { SelectEvery(1); }, [] { DoSetDefautPause(); }},
        {"adjust by two points",
            [](int) {}, [] {
                TAdjustSubtitles points{{{0, 500}, {Subtitles->Count() - 1, 5000}}, 2};
                DoAdjustSubtitles(points);
            }},
    };

    std::printf("%-30s %12s %12s %8s\n", "operation", "ms @10000", "ms @100000", "ratio");
    bool ok = true;
    for (const TCase& c : cases) {
        const double a = Milliseconds(c, 10'000);
        const double b = Milliseconds(c, 100'000);
        // Tenfold rows in about tenfold time (more where 10,000 rows fit the caches and 100,000 do
        // not); quadratic work would take a hundredfold.
        if (b > 1000 || b / std::max(a, 0.01) > 50)
            ok = false;
        std::printf("%-30s %12.2f %12.2f %8.1f\n", c.Name, a, b, b / std::max(a, 0.01));
    }
    SetDocumentUI({});
    FinalizeDocument();
    std::printf("%s\n", ok ? "all under a second at 100000 rows and linear" : "TOO SLOW or NOT LINEAR");
    return ok ? 0 : 1;
}

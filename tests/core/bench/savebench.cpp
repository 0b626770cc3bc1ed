// Saving a large ASS script after a few edits: the road that keeps the loaded file (load it again,
// bring it to the rows, write) beside the road that writes a fresh document, at two sizes, with and
// without a re-sort of the rows; for the text column's file and for a translation file read into the
// translation column. The time per cue must stay about the same when the script grows tenfold, and
// the keeping road under twice the fresh one. The roads save in turns, five times each; figures are
// medians with the least and most, the ratio taken save by save.
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/sourcefile.h"
#include "common/benchassscript.h"
#include "common/benchspread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 1% of the cues edited: half the column's text, half their times (moved up to 10 s, out of order),
// plus cues/1000 inserted and as many deleted.
void Edit(TQVSubtitles& list, bool sort, int column)
{
    const int n = list.Count();
    for (int i = 0; i < n; i += 100) {
        if ((i / 100) % 2 == 0) {
            (column == 1 ? list[i].Translation : list[i].Text) += QStringLiteral(" (edited)");
        } else {
            list[i].InitialTime += 7000;
            list[i].FinalTime += 7000;
        }
    }
    for (int k = 0; k < n / 1000; ++k)
        list.Delete(n / 2 + k * 3);
    for (int k = 0; k < n / 1000; ++k) {
        TSubtitleItem item;
        item.InitialTime = uint32_t(k) * 29000 + 1200;
        item.FinalTime = item.InitialTime + 900;
        item.Text = QStringLiteral("New line %1").arg(k);
        item.Translation = QStringLiteral("Línea nueva %1").arg(k);
        list.Insert(k * 9 + 1, item);
    }
    if (sort)
        list.Sort([](const TSubtitleItem& a, const TSubtitleItem& b) {
            return a.InitialTime != b.InitialTime ? a.InitialTime < b.InitialTime : a.FinalTime < b.FinalTime;
        });
}

// The script's translation: every event's text translated, the rest of the file as it was.
bool WriteBenchTranslation(const QString& path, int cues)
{
    QByteArray bytes = BenchAssScript(cues, TBenchScriptHeader::Aegisub, "\n");
    bytes.replace("Line {\\i1}number{\\i0} ", "Línea {\\i1}número{\\i0} ");
    bytes.replace("\\Nsecond line", "\\Nsegunda línea");
    bytes.replace("Sign ", "Cartel ");
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The translation's texts read into the rows, row i from cue i, as reading a translation does.
void ReadTranslation(TQVSubtitles& list, const QString& path)
{
    Engine->LoadSubtitle(path, 25, 27, -1);
    const int n = std::min(list.Count(), Engine->SubtitleCount());
    int read = 0;
    for (int32_t initial = 0, final = 0; read < n; ++read) {
        QString text;
        if (!Engine->GetSubtitle(read, initial, final, text))
            break;
        list[read].Translation = FromEngineText(std::move(text));
    }
    Engine->CloseSubtitle();
    list.SetLoadedOrigins(1, read);
}

void Run(const QString& folder, int cues, bool sort, int column)
{
    const QString script = folder + QStringLiteral("/script.ass");
    WriteBenchAssScript(script, cues, TBenchScriptHeader::Bare, "\r\n");
    TQVSubtitles list;
    Engine->LoadSubtitle(script, 25, 27, -1);
    ReadEngineSubtitles(list);
    Engine->CloseSubtitle();
    list.SetLoadedOrigins();
    QString source = script;
    if (column == 1) {
        source = folder + QStringLiteral("/script.es.ass");
        WriteBenchTranslation(source, cues);
        ReadTranslation(list, source);
    }
    const TSourceFile recorded = RecordSourceFile(source, 27, 65001);
    Edit(list, sort, column);

    // The two roads in turns, the order swapped every round: one save on a busy machine says little.
    constexpr int kRounds = 5;
    std::vector<double> freshMs, keptMs;
    bool fresh = true;
    TKeptSaveResult kept;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        const auto freshSave = [&] {
            timer.start();
            fresh = SaveEngineSubtitles(list, folder + QStringLiteral("/fresh.ass"), column, 27, 25, -1).Saved && fresh;
            freshMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        if (round % 2 == 0)
            freshSave();
        timer.start();
        kept = SaveKeepingSource(list, column, recorded, folder + QStringLiteral("/kept.ass"), 25, -1);
        keptMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (round % 2 == 1)
            freshSave();
        if (kept.Outcome != TKeptSave::Saved)
            break;
    }
    TSpread f, k;
    for (const double v : freshMs)
        f.Add(v);
    for (const double v : keptMs)
        k.Add(v);
    std::printf("%-11s %7d cues %-9s fresh road %s ms (%.2f us/cue)   keeping road %s ms (%.2f us/cue)   ratio %s%s\n",
                column == 1 ? "translation" : "text", cues, sort ? "re-sorted" : "in place", f.Text("%.1f").c_str(),
                f.Median() * 1000 / cues,
                k.Text("%.1f").c_str(), k.Median() * 1000 / cues, PairedRatios(keptMs, freshMs).Text("%.2f").c_str(),
                fresh && kept.Outcome == TKeptSave::Saved ? "" : "   (a save failed)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InitializeDocument(QStringLiteral(CW_REAL_ENGINE));
    if (!Engine || !Engine->Initialized()) {
        std::fprintf(stderr, "engine not found: %s\n", CW_REAL_ENGINE);
        return 1;
    }
    Engine->SetWorkWithTags(true);
    QTemporaryDir folder;
    for (const int column : {0, 1})
        for (const bool sort : {false, true})
            for (const int cues : {10000, 100000})
                Run(folder.path(), cues, sort, column);
    FinalizeDocument();
    return 0;
}

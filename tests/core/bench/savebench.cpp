// Saving a large ASS script after a few edits: the road that keeps the loaded file (load it again,
// bring it to the rows, write) beside the road that writes a fresh document, at two sizes, with and
// without a re-sort of the rows. The time per cue must stay about the same when the script grows
// tenfold, and the keeping road under twice the fresh one. The roads save in turns, five times each;
// figures are medians with the least and most, the ratio taken save by save.
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/sourcefile.h"
#include "common/benchspread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray AssTime(int64_t ms)
{
    return QString::asprintf("%lld:%02lld:%02lld.%02lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                             (long long)(ms / 1000 % 60), (long long)(ms % 1000 / 10))
        .toLatin1();
}

void WriteScript(const QString& path, int cues)
{
    QByteArray out = "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 1920\r\nPlayResY: 1080\r\n\r\n[V4+ Styles]\r\n"
                     "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
                     "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                     "Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
                     "Style: Default,DejaVu Sans,60,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,"
                     "2,1,2,40,40,40,1\r\nStyle: Sign,DejaVu Serif,40,&H0000FFFF,&H000000FF,&H00000000,&H00000000,0,0,"
                     "0,0,100,100,0,0,1,2,1,8,40,40,40,1\r\n\r\n[Events]\r\n"
                     "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
    out.reserve(cues * 90);
    for (int i = 0; i < cues; ++i) {
        const int64_t start = int64_t(i) * 3000;
        if (i % 50 == 0)
            out += "Comment: 0," + AssTime(start) + "," + AssTime(start) + ",Default,,0,0,0,,scene " +
                   QByteArray::number(i / 50) + "\r\n";
        out += "Dialogue: 0," + AssTime(start) + "," + AssTime(start + 2500) +
               (i % 10 == 0 ? ",Sign,,0,0,0,,{\\pos(960,80)}Sign " : ",Default,Actor,0,0,0,,Line {\\i1}number{\\i0} ") +
               QByteArray::number(i) + "\\Nsecond line\r\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
}

// 1% of the cues edited: half their text, half their times (moved up to 10 s, out of order), plus
// cues/1000 inserted and as many deleted.
void Edit(TQVSubtitles& list, bool sort)
{
    const int n = list.Count();
    for (int i = 0; i < n; i += 100) {
        if ((i / 100) % 2 == 0) {
            list[i].Text += QStringLiteral(" (edited)");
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
        list.Insert(k * 9 + 1, item);
    }
    if (sort)
        list.Sort([](const TSubtitleItem& a, const TSubtitleItem& b) {
            return a.InitialTime != b.InitialTime ? a.InitialTime < b.InitialTime : a.FinalTime < b.FinalTime;
        });
}

void Run(const QString& folder, int cues, bool sort)
{
    const QString source = folder + QStringLiteral("/script.ass");
    WriteScript(source, cues);
    TQVSubtitles list;
    Engine->LoadSubtitle(source, 25, 27, -1);
    ReadEngineSubtitles(list);
    Engine->CloseSubtitle();
    list.SetLoadedOrigins();
    const TSourceFile recorded = RecordSourceFile(source, 27, 65001);
    Edit(list, sort);

    // The two roads in turns, the order swapped every round: one save on a busy machine says little.
    constexpr int kRounds = 5;
    std::vector<double> freshMs, keptMs;
    bool fresh = true;
    TKeptSaveResult kept;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        const auto freshSave = [&] {
            timer.start();
            fresh = SaveEngineSubtitles(list, folder + QStringLiteral("/fresh.ass"), 0, 27, 25, -1).Saved && fresh;
            freshMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        if (round % 2 == 0)
            freshSave();
        timer.start();
        kept = SaveKeepingSource(list, 0, recorded, folder + QStringLiteral("/kept.ass"), 25, -1);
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
    std::printf("%7d cues %-9s fresh road %s ms (%.2f us/cue)   keeping road %s ms (%.2f us/cue)   ratio %s%s\n",
                cues, sort ? "re-sorted" : "in place", f.Text("%.1f").c_str(), f.Median() * 1000 / cues,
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
    for (const bool sort : {false, true})
        for (const int cues : {10000, 100000})
            Run(folder.path(), cues, sort);
    FinalizeDocument();
    return 0;
}

// Opens a generated SubRip file of 100,000 cues through the main window's open road into the grid,
// offscreen, and reports the time to the first painted grid, a full scroll, select-all, and the peak
// memory, beside the engine's own load time for the same file.
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "common/benchapp.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <vector>
#include <sys/resource.h>

namespace {

QString TimeText(int64_t ms)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                             (long long)(ms / 1000 % 60), (long long)(ms % 1000));
}

void WriteSubRip(const QString& path, int cues)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out;
    out.reserve(cues * 80);
    // Cues every 3 s, closer together when that would carry the last one past the time range a cue holds.
    const int64_t spacing = std::min<int64_t>(3000, (int64_t(INT32_MAX) - 3000) / std::max(cues, 1));
    const int64_t duration = spacing * 5 / 6;
    for (int i = 0; i < cues; ++i) {
        const int64_t start = int64_t(i) * spacing;
        out += QByteArray::number(i + 1) + "\r\n" + TimeText(start).toLatin1() + " --> " +
               TimeText(start + duration).toLatin1() + "\r\n";
        out += (i % 3 == 0) ? "<i>Line " + QByteArray::number(i) + "</i>\r\nsecond line\r\n\r\n"
                            : "Subtitle number " + QByteArray::number(i) + " with some text\r\n\r\n";
    }
    f.write(out);
}

long PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareBenchEnvironment(home);
    QApplication app(argc, argv);
    PrepareBenchApplication();

    const int cues = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString file = home.filePath("big.srt");
    WriteSubRip(file, cues);

    auto* form = new TfrmMain({}, QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName());
    if (!form->Started())
        return 1;
    form->resize(1200, 800);
    form->show();
    app.processEvents();

    // The engine's own load of the same file is the yardstick. Each figure is the best of a few
    // rounds, so a busy machine disturbs the ratio less.
    constexpr int Rounds = 5;
    QElapsedTimer timer;
    double engineMs = 1e18, openMs = 1e18;
    int engineCount = 0;
    for (int round = 0; round < Rounds; ++round) {
        timer.restart();
        Engine->LoadSubtitle(file, Options.FPS, 0, -1);
        engineCount = Engine->SubtitleCount();
        engineMs = std::min(engineMs, timer.nsecsElapsed() / 1e6);
        Engine->CloseSubtitle();

        form->Action("actClose")->trigger();   // each round opens into an empty window
        app.processEvents();
        timer.restart();
        form->OpenSubtitleFile(file);
        form->Grid()->viewport()->repaint();
        openMs = std::min(openMs, timer.nsecsElapsed() / 1e6);
    }

    TSubtitleGrid* grid = form->Grid();
    timer.restart();
    QScrollBar* bar = grid->verticalScrollBar();
    for (int step = 0; step <= 100; ++step) {
        bar->setValue(bar->maximum() * step / 100);
        grid->viewport()->repaint();
    }
    const double scrollMs = timer.nsecsElapsed() / 1e6;

    grid->setFocus();
    timer.restart();
    form->Action("actSubtitleSelectAll")->trigger();
    grid->viewport()->repaint();
    const double selectMs = timer.nsecsElapsed() / 1e6;
    const int selectedAll = grid->GetSelectedRows().Count();
    const int gridRows = grid->RowCount();

    // The edit actions over every row, through the window, each with the grid painted after it.
    auto timed = [&](const char* name, const std::function<void()>& run) {
        grid->setFocus();
        timer.restart();
        run();
        grid->viewport()->repaint();
        return std::pair<const char*, double>{name, timer.nsecsElapsed() / 1e6};
    };
    auto act = [&](const char* name) { form->Action(QLatin1String(name))->trigger(); };
    std::vector<std::pair<const char*, double>> edits;
    edits.push_back(timed("mark all", [&] { act("actSubtitleMark"); }));
    edits.push_back(timed("copy all", [&] { act("actCopy"); }));
    edits.push_back(timed("delete all", [&] { act("actSubtitleDelete"); }));
    edits.push_back(timed("paste all into the empty grid", [&] { act("actPaste"); }));
    edits.push_back(timed("divide all", [&] { act("actFastDivideSubtitles"); }));
    const int divided = grid->RowCount();
    edits.push_back(timed("select all and combine", [&] {
        act("actSubtitleSelectAll");
        act("actCombineSubtitles");
    }));

    std::printf("cues: %d (engine %d, grid %d)\n", cues, engineCount, gridRows);
    std::printf("engine load: %.1f ms (best of %d)\n", engineMs, Rounds);
    std::printf("open road to first painted grid: %.1f ms (best of %d; %.2fx engine load)\n", openMs, Rounds,
                openMs / engineMs);
    std::printf("scroll top to bottom in 100 painted steps: %.1f ms\n", scrollMs);
    std::printf("select all and paint: %.1f ms (%d rows selected)\n", selectMs, selectedAll);
    for (const auto& [name, ms] : edits)
        std::printf("%s: %.1f ms\n", name, ms);
    std::printf("rows after divide: %d, after combine: %d\n", divided, grid->RowCount());
    std::printf("peak memory: %ld MB\n", PeakMemoryMB());
    form->close();
    delete form;
    return 0;
}

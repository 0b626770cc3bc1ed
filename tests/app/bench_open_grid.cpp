// Opens a generated SubRip file of 100,000 cues through the main window's open road into the grid,
// offscreen, and reports the time to the first painted grid, a full scroll, select-all, and the peak
// memory, beside the engine's own load time for the same file.
// bench_open_grid --scale [--cues A,B] [--formats microdvd,subrip,ass] [--runs N]: opens generated
// files of each size (1 and 10 million cues by default) through the open road, each open in a process
// of its own, the sizes in turns for N rounds (3), beside a start with no file; prints the time to the
// painted grid and the peak memory (median, least-most) and how each grows against the cue count.
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "common/benchapp.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"

#include "common/benchspread.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// Files near the engine's 512 MiB limit at 10 million cues: short texts, as a generated test file has.
bool WriteScaleFile(const QString& path, const QString& format, int cues)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const int64_t spacing = std::min<int64_t>(3000, (int64_t(INT32_MAX) - 3000) / std::max(cues, 1));
    const auto assTime = [](int64_t ms) {
        return QByteArray::number(ms / 3600000) + ':' + QByteArray::number(ms / 60000 % 60 + 100).mid(1) + ':' +
               QByteArray::number(ms / 1000 % 60 + 100).mid(1) + '.' + QByteArray::number(ms / 10 % 100 + 100).mid(1);
    };
    QByteArray out;
    if (format == "ass")
        out = "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\n"
              "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
    for (int i = 0; i < cues; ++i) {
        const int64_t start = int64_t(i) * spacing, end = start + spacing * 4 / 5;
        const QByteArray n = QByteArray::number(i);
        if (format == "microdvd")
            out += '{' + QByteArray::number(start / 40) + "}{" + QByteArray::number(end / 40) + "}Line " + n + "|x\r\n";
        else if (format == "subrip")
            out += n + "\r\n" + TimeText(start).toLatin1() + " --> " + TimeText(end).toLatin1() + "\r\nx\r\n\r\n";
        else
            out += "Dialogue: 0," + assTime(start) + ',' + assTime(end) + ",,,0,0,0,,x\r\n";
        if (out.size() > (1 << 22)) {
            if (f.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    return f.write(out) == out.size();
}

long PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The main window with the engine beside the program, shown at 1200x800; null when it did not start.
TfrmMain* ShownWindow()
{
    auto* form = new TfrmMain({}, QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName());
    if (!form->Started())
        return nullptr;
    form->resize(1200, 800);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

// --open-one [FILE]: a fresh window opens the file through the open road and paints its grid; prints
// "rows milliseconds peak-KiB" (no file: the window alone).
int OpenOne(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareBenchEnvironment(home);
    QApplication app(argc, argv);
    PrepareBenchApplication();
    TfrmMain* form = ShownWindow();
    if (!form)
        return 1;
    QElapsedTimer timer;
    timer.start();
    if (argc > 2 && !form->OpenSubtitleFile(QString::fromLocal8Bit(argv[2])))
        return 2;
    form->Grid()->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %.1f %ld\n", form->Grid()->RowCount(), ms, usage.ru_maxrss);
    std::fflush(stdout);
    // The window is not torn down: freeing millions of rows is not part of the open.
    std::_Exit(0);
}

struct TOneOpen {
    bool Ok = false;
    int Rows = 0;
    double Ms = 0;
    double PeakMiB = 0;
};

TOneOpen RunOpenOne(const QString& self, const QString& file)
{
    QByteArray a0 = self.toLocal8Bit(), a1 = "--open-one", a2 = file.toLocal8Bit();
    char* argv[] = {a0.data(), a1.data(), file.isEmpty() ? nullptr : a2.data(), nullptr};
    int fds[2];
    TOneOpen r;
    if (pipe(fds) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, a0.constData(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    QByteArray output;
    char buf[256];
    for (ssize_t n; spawned && (n = read(fds[0], buf, sizeof buf)) > 0;)
        output.append(buf, n);
    close(fds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    long peakKiB = 0;
    r.Ok = std::sscanf(output.constData(), "%d %lf %ld", &r.Rows, &r.Ms, &peakKiB) == 3;
    r.PeakMiB = peakKiB / 1024.0;
    return r;
}

int Scale(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = {1000000, 10000000};
    QStringList formats = {"microdvd", "subrip", "ass"};
    int runs = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        const QString option = QString::fromLatin1(argv[i]), value = QString::fromLatin1(argv[i + 1]);
        if (option == "--cues") {
            sizes.clear();
            for (const QString& n : value.split(','))
                sizes.push_back(n.toInt());
        } else if (option == "--formats") {
            formats = value.split(',');
        } else if (option == "--runs") {
            runs = std::max(1, value.toInt());
        }
    }
    QTemporaryDir folder;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("each open in a process of its own, %d rounds, sizes in turns; figures: median (least-most)\n", runs);
    TSpread emptyMs, emptyPeak;
    for (const QString& format : formats) {
        std::vector<QString> files;
        for (int cues : sizes) {
            files.push_back(folder.filePath(QStringLiteral("%1-%2").arg(format).arg(cues)));
            if (!WriteScaleFile(files.back(), format, cues)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back()));
                return 1;
            }
        }
        std::vector<TSpread> ms(sizes.size()), peak(sizes.size());
        std::vector<double> perCueMs(sizes.size()), perCuePeak(sizes.size());
        bool failed = false;
        for (int round = 0; round < runs && !failed; ++round) {
            const TOneOpen empty = RunOpenOne(self, QString());
            if (empty.Ok) {
                emptyMs.Add(empty.Ms);
                emptyPeak.Add(empty.PeakMiB);
            }
            for (size_t k = 0; k < sizes.size(); ++k) {
                const size_t i = round % 2 ? sizes.size() - 1 - k : k;
                const TOneOpen r = RunOpenOne(self, files[i]);
                if (!r.Ok || r.Rows != sizes[i]) {
                    std::printf("%s, %d cues: the open failed (%d rows)\n", qPrintable(format), sizes[i], r.Rows);
                    failed = true;
                    break;
                }
                ms[i].Add(r.Ms);
                peak[i].Add(r.PeakMiB);
            }
        }
        for (const QString& f : files)
            QFile::remove(f);
        if (failed)
            continue;
        std::printf("\n%s\n", qPrintable(format));
        for (size_t i = 0; i < sizes.size(); ++i) {
            const double growth = peak[i].Median() - emptyPeak.Median();
            perCueMs[i] = ms[i].Median() / sizes[i];
            perCuePeak[i] = growth / sizes[i];
            std::printf("  %9d cues: open to painted grid %s ms, peak %s MiB (%.0f MiB over the empty window); "
                        "per cue %.2f us, %.0f bytes\n",
                        sizes[i], ms[i].Text("%.0f").c_str(), peak[i].Text("%.0f").c_str(), growth,
                        perCueMs[i] * 1000, perCuePeak[i] * 1048576);
        }
        for (size_t i = 1; i < sizes.size(); ++i)
            std::printf("  %d -> %d cues (x%.1f): time x%.2f, memory over the empty window x%.2f\n", sizes[i - 1],
                        sizes[i], double(sizes[i]) / sizes[i - 1], ms[i].Median() / ms[i - 1].Median(),
                        (peak[i].Median() - emptyPeak.Median()) / (peak[i - 1].Median() - emptyPeak.Median()));
        std::fflush(stdout);
    }
    std::printf("\nempty window: start to painted grid %s ms, peak %s MiB\n", emptyMs.Text("%.0f").c_str(),
                emptyPeak.Text("%.0f").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--open-one") == 0)
        return OpenOne(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--scale") == 0)
        return Scale(argc, argv);

    QTemporaryDir home;
    PrepareBenchEnvironment(home);
    QApplication app(argc, argv);
    PrepareBenchApplication();

    const int cues = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString file = home.filePath("big.srt");
    WriteSubRip(file, cues);

    TfrmMain* form = ShownWindow();
    if (!form)
        return 1;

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

// Sort and every fix of the info and errors dialog, through the main window, at 100,000 and 1,000,000
// rows: each round opens a generated SubRip file (two tracks appended one after the other, so sorting
// interleaves them, with texts that most checks flag) and times the sort action, then opens it again and
// times "Next >" (every check, the OCR script included) and "Apply" (every finding). The sizes take
// turns within each round, so a busy machine weighs on both alike. Every figure is the median of the
// rounds with the lowest and highest, in wall and processor time; the growth is the larger size's
// median over the smaller's, beside what n log n would give and beside one plain read of every row
// measured alongside: the machine's own growth for work that touches every row (a small document
// stays in the processor's cache, a large one does not).
// Run: bench_sort_apply [rounds] [rows...]
#include "app/mainform.h"
#include "app/subtitlegrid.h"
#include "common/benchapp.h"
#include "common/benchspread.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "tools/infoerrors.h"
#include "tools/toolmessages.h"

#include "ui_frminfoanderrors.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

QByteArray TimeText(int64_t ms)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                             (long long)(ms / 1000 % 60), (long long)(ms % 1000))
        .toLatin1();
}

// The second half of the cues falls between those of the first half; a few overlap, are repeated,
// too short or too long, and the texts carry what the text checks fix.
void WriteSubRip(const QString& path, int cues)
{
    static const char* const texts[] = {
        "Where were you last night?",
        "I told you,\r\nI was at home.",
        "Too   many  spaces  here",
        "Wait.... what do you mean?",
        "<i>Sure you are.<i>",
        "Visit www.example.org today",
        "This line is much too long to be shown on one single line of a screen",
        "- (LAUGHS)\r\n- That's funny.",
        "Really??",
        "He11o there, it's a well-known fact.",
    };
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out;
    out.reserve(qsizetype(cues) * 90);
    const int half = cues / 2;
    for (int i = 0; i < cues; ++i) {
        const int slot = i < half ? 2 * i : 2 * (i - half) + 1;
        const int64_t start = int64_t(slot) * 2000 + 1000;
        int64_t duration = 1500;
        if (i % 53 == 0)
            duration = 400; // too short
        else if (i % 59 == 0)
            duration = 2600; // runs into the next one
        out += QByteArray::number(i + 1) + "\r\n" + TimeText(start) + " --> " + TimeText(start + duration) + "\r\n" +
               texts[i % std::size(texts)] + "\r\n\r\n";
        if (i % 97 == 0) // a repeat
            out += QByteArray::number(i + 1) + "\r\n" + TimeText(start) + " --> " + TimeText(start + duration) + "\r\n" +
                   texts[i % std::size(texts)] + "\r\n\r\n";
    }
    f.write(out);
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall and processor milliseconds of one step, the grid painted after it.
struct TTimed {
    double Wall = 0;
    double Cpu = 0;
};

class TStopwatch {
public:
    TStopwatch() : FCpu(CpuMs()) { FWall.start(); }
    TTimed Stop() const { return {FWall.nsecsElapsed() / 1e6, CpuMs() - FCpu}; }

private:
    QElapsedTimer FWall;
    double FCpu;
};

struct TFigures {
    TSpread Wall, Cpu;
    void Add(const TTimed& t)
    {
        Wall.Add(t.Wall);
        Cpu.Add(t.Cpu);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareBenchEnvironment(home);
    QApplication app(argc, argv);
    PrepareBenchApplication();
    SetToolMessageHook([](TToolMessageKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return true;
    });
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};

    std::map<int, QString> files;
    for (int rows : sizes) {
        files[rows] = home.filePath(QStringLiteral("rows%1.srt").arg(rows));
        WriteSubRip(files[rows], rows);
    }

    auto* form = new TfrmMain({}, QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName());
    if (!form->Started())
        return 1;
    form->resize(1200, 800);
    form->show();
    app.processEvents();
    TSubtitleGrid* grid = form->Grid();
    auto open = [&](int rows) {
        form->Action(QStringLiteral("actClose"))->trigger();
        app.processEvents();
        form->OpenSubtitleFile(files[rows]);
        grid->viewport()->repaint();
        grid->setFocus();
        app.processEvents();
    };

    std::map<int, TFigures> read, sort, next, apply;
    std::map<int, int> loaded, findings, left;
    for (int round = 0; round < rounds; ++round) {
        for (int rows : sizes) {
            open(rows);
            loaded[rows] = Subtitles->Count();
            {
                const TStopwatch watch;
                uint64_t sum = 0;
                for (const TSubtitleItem& item : std::as_const(*Subtitles))
                    sum += item.InitialTime + item.Text.size();
                read[rows].Add(watch.Stop());
                if (sum == 1)
                    std::printf("?");
            }
            {
                const TStopwatch watch;
                form->Action(QStringLiteral("actSubtitleSort"))->trigger();
                grid->viewport()->repaint();
                sort[rows].Add(watch.Stop());
            }

            open(rows);
            QTimer::singleShot(0, form, [&] {
                TfrmInfoAndErrors& dialog = *frmInfoAndErrors;
                dialog.Form()->btnSelectAll->click(); // every check, the OCR script included
                {
                    const TStopwatch watch;
                    dialog.Form()->btnApply->click(); // "Next >"
                    dialog.Form()->grdFix->viewport()->repaint();
                    next[rows].Add(watch.Stop());
                }
                findings[rows] = dialog.Findings().Count();
                const TStopwatch watch;
                dialog.Form()->btnApply->click(); // "Apply", every finding ticked
                grid->viewport()->repaint();
                apply[rows].Add(watch.Stop());
            });
            form->Action(QStringLiteral("actInfoAndErrors"))->trigger();
            left[rows] = Subtitles->Count();
        }
    }

    std::printf("%d rounds, sizes in turn; median (least-most) in ms\n", rounds);
    for (int rows : sizes)
        std::printf("%8d rows: %d loaded, %d findings, %d rows after apply\n", rows, loaded[rows], findings[rows],
                    left[rows]);
    auto print = [&](const char* what, std::map<int, TFigures>& figures) {
        for (int rows : sizes)
            std::printf("%-14s %8d rows  wall %-26s cpu %s\n", what, rows, figures[rows].Wall.Text("%.1f").c_str(),
                        figures[rows].Cpu.Text("%.1f").c_str());
        if (sizes.size() >= 2) {
            const int a = sizes.front(), b = sizes.back();
            const double nlogn = double(b) * std::log(double(b)) / (double(a) * std::log(double(a)));
            std::printf("%-14s growth %d -> %d rows: wall %.1fx, cpu %.1fx (n log n: %.1fx, linear: %.1fx)\n", what, a,
                        b, figures[b].Wall.Median() / figures[a].Wall.Median(),
                        figures[b].Cpu.Median() / figures[a].Cpu.Median(), nlogn, double(b) / a);
        }
    };
    print("read each row", read);
    print("sort", sort);
    print("check (Next)", next);
    print("apply all", apply);
    form->close();
    delete form;
    return 0;
}

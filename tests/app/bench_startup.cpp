// What the user waits for at start and at a video's open, each run in a fresh process as the program
// runs (first start, no settings file, no sound server), on an X server of the benchmark's own (Xvfb)
// when one can be started, offscreen otherwise, or on the platform QT_QPA_PLATFORM names:
//   bench_startup [runs]          start-up with a 1,000-cue file beside start-up with no file,
//                                 interleaved: to the grid's first paint with the file's rows, to the
//                                 settled window, and the processor time spent by then
//   bench_startup --against OTHER [runs]
//                                 the same, each round run by OTHER (another build's bench_startup, such
//                                 as main's) and by this one in turn, with the ratio of their settled times
//   bench_startup --video [runs]  a clip made by ffmpeg, from the open to the window's video controls
// A start-up child ("--once FILE") starts as main() does (start-up windows on; the start window itself,
// a user's setting, off) and prints "ready" with its figures once the window is settled: painted with
// the file's rows (with no file: painted at all), and everything that was queued by then handled, so
// nothing is left that would make a first click wait.
#include "app/mainform.h"
#include "app/sessionbus.h"
#include "app/startshow.h"
#include "app/subtitlegrid.h"
#include "common/benchspread.h"
#include "common/waitfor.h"
#include "app/messages.h"
#include "app/videoplayer.h"
#include "core/document.h"
#include "core/settings.h"
#include "xdriver.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace {

QString TimeText(int64_t ms)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                             (long long)(ms / 1000 % 60), (long long)(ms % 1000));
}

// Set when the watched widget gets a paint event while the condition holds; the paint is done once
// the event-loop turn that delivered it has returned.
class TFirstPaint : public QObject
{
public:
    explicit TFirstPaint(std::function<bool()> condition) : FCondition(std::move(condition)) {}
    bool Done = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && FCondition())
            Done = true;
        return false;
    }

private:
    std::function<bool()> FCondition;
};

// Processor time of the whole process so far, every thread, in milliseconds.
double ProcessorMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// The start-up child: "ready PAINT_TO_SETTLED_MS PROCESSOR_MS" once settled.
int RunStartup(int argc, char** argv, const QString& file)
{
    auto bus = std::make_unique<TSessionBusAddress>();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cuewright"));
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    auto* form = new TfrmMain(file.isEmpty() ? QStringList() : QStringList{file});
    if (!form->Started())
        return 1;
    form->EnableStartupWindows();
    Options.ShowAtStartup = false;
    TFirstPaint painted([&] { return file.isEmpty() || form->Grid()->model()->rowCount() > 0; });
    form->Grid()->viewport()->installEventFilter(&painted);
    ShowAtStart(*form);
    bus.reset();
    if (!WaitFor([&] { return painted.Done; }, 60000, 5))
        return 2;
    // Settled: events posted before this point handled, then timers due by then run.
    QElapsedTimer sincePaint;
    sincePaint.start();
    bool settled = false;
    QTimer::singleShot(0, form, [&] { QTimer::singleShot(0, form, [&] { settled = true; }); });
    if (!WaitFor([&] { return settled; }, 60000, 5))
        return 3;
    std::printf("ready %.3f %.1f\n", sincePaint.nsecsElapsed() / 1e6, ProcessorMs());
    std::fflush(stdout);
    std::_Exit(0);
}

// The video child: the window shown, then a clip opened.
int RunOnce(int argc, char** argv, const QString& file, const QString& video)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cuewright"));
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    Options.AskToExtractWav = false;
    auto* form = new TfrmMain(file.isEmpty() ? QStringList() : QStringList{file});
    if (!form->Started())
        return 1;
    TFirstPaint painted([&] { return file.isEmpty() || form->Grid()->model()->rowCount() > 0; });
    form->Grid()->viewport()->installEventFilter(&painted);
    form->show();
    if (!WaitFor([&] { return painted.Done; }, 60000, 5))
        return 2;
    if (video.isEmpty()) {
        std::printf("ready\n");
        std::fflush(stdout);
        return 0;
    }
    QElapsedTimer t;
    t.start();
    form->OpenVideoFile(video, 0);
    const bool loaded = WaitFor([&] { return form->Video()->HasMedia() && form->Action("actVideoPlay")->isEnabled(); }, 60000, 5);
    std::printf("%s %lld\n", loaded ? "loaded" : "failed", (long long)t.elapsed());
    std::fflush(stdout);
    return loaded ? 0 : 3;
}

void Print(const char* what, const TSpread& spread)
{
    std::printf("%-34s %s ms (%zu runs)\n", what, spread.Text("%.1f").c_str(), spread.Count());
}


// Milliseconds from the start of the child to the first line it prints; -1 when it failed.
double TimeChild(const QStringList& arguments, const QProcessEnvironment& env, QByteArray* line = nullptr,
                 const QString& program = QCoreApplication::applicationFilePath())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return -1;
    while (!p.canReadLine() && p.state() != QProcess::NotRunning)
        p.waitForReadyRead(100);
    const double ms = t.nsecsElapsed() / 1e6;
    const QByteArray first = p.readLine().trimmed();
    if (line)
        *line = first;
    p.waitForFinished(30000);
    if (first.isEmpty())
        std::fprintf(stderr, "child exit %d: %s\n", p.exitCode(), p.readAllStandardError().right(400).constData());
    return first.isEmpty() ? -1 : ms;
}

QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--once")
        return RunStartup(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && QByteArray(argv[1]) == "--open-video")
        return RunOnce(argc, argv, {}, QString::fromLocal8Bit(argv[2]));

    // The children start on a real X server, one of the benchmark's own, unless a platform is named or
    // no X server can be started; which one they ran on is printed.
    TXDisplay display;
    std::string platform;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
        (qgetenv("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsSet("DISPLAY"))) {
        std::string why;
        if (display.Start(1024, 768, why)) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("DISPLAY", QByteArray::fromStdString(display.Name()));
            platform = "xcb, on an Xvfb of its own (" + display.Name() + ")";
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            platform = "offscreen: no X server could be started (" + why + ")";
        }
    } else {
        platform = qgetenv("QT_QPA_PLATFORM").toStdString() + ", as QT_QPA_PLATFORM names it";
        if (qgetenv("QT_QPA_PLATFORM") == "xcb")
            platform += " (DISPLAY " + qgetenv("DISPLAY").toStdString() + ")";
    }
    std::printf("platform: %s; load average (1, 5, 15 min) at the start: %s\n", platform.c_str(), LoadAverage().constData());
    std::fflush(stdout);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Every run a first start: no settings file, and a runtime folder but no sound server in it. The
    // cache stays the user's: GStreamer keeps its plugin registry there, built once per machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.filePath(QLatin1String(folder));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QLatin1String(folder), path);
    }
    env.remove(QStringLiteral("PULSE_SERVER"));

    const bool video = argc > 1 && QByteArray(argv[1]) == "--video";
    const bool against = argc > 2 && QByteArray(argv[1]) == "--against";
    const int firstCount = video ? 2 : against ? 3 : 1;
    const int runs = std::max(1, std::atoi(argc > firstCount ? argv[firstCount] : "10"));
    if (video) {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty()) {
            std::fprintf(stderr, "ffmpeg not found\n");
            return 1;
        }
        const QString clip = home.filePath("clip.mp4");
        QProcess p;
        p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=20", "-f", "lavfi",
                         "-i", "sine=frequency=440:duration=20", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                         "-shortest", clip});
        p.waitForFinished(120000);
        TSpread open;
        for (int i = 0; i < runs; ++i) {
            QByteArray line;
            if (TimeChild({"--open-video", clip}, env, &line) < 0 || !line.startsWith("loaded")) {
                std::fprintf(stderr, "run %d: %s\n", i, line.constData());
                continue;
            }
            open.Add(line.mid(7).toDouble());
        }
        Print("20 s clip, open to video controls", open);
        return 0;
    }

    const QString srt = home.filePath("cues.srt");
    {
        QFile f(srt);
        f.open(QIODevice::WriteOnly);
        QByteArray out;
        for (int i = 0; i < 1000; ++i)
            out += QByteArray::number(i + 1) + "\r\n" + TimeText(i * 3000).toLatin1() + " --> " +
                   TimeText(i * 3000 + 2500).toLatin1() + "\r\nSubtitle number " + QByteArray::number(i) + "\r\n\r\n";
        f.write(out);
    }
    // In turns, a start with no file and one with the file, each in a fresh process; against another
    // build, that build's pair and then this one's in every round.
    struct TFigures
    {
        QString Program;
        std::vector<double> Settled[2], Painted[2], Processor[2];
    };
    std::vector<TFigures> programs;
    if (against)
        programs.push_back({QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), {}, {}, {}});
    programs.push_back({QCoreApplication::applicationFilePath(), {}, {}, {}});
    for (int i = 0; i < runs; ++i)
        for (TFigures& figures : programs)
            for (int k = 0; k < 2; ++k) {
                QByteArray line;
                const double ms = TimeChild({"--once", k ? srt : QString()}, env, &line, figures.Program);
                const QList<QByteArray> parts = line.split(' ');
                const bool ok = ms >= 0 && parts.size() == 3 && parts[0] == "ready";
                if (!ok)
                    std::fprintf(stderr, "run %d: %s\n", i, line.constData());
                // A failed run keeps its place (as -1), so the rounds stay paired.
                figures.Settled[k].push_back(ok ? ms : -1);
                figures.Painted[k].push_back(ok ? ms - parts[1].toDouble() : -1);
                figures.Processor[k].push_back(ok ? parts[2].toDouble() : -1);
            }
    const auto spread = [](const std::vector<double>& values) {
        TSpread s;
        for (double v : values)
            if (v >= 0)
                s.Add(v);
        return s;
    };
    const auto ratios = [](const std::vector<double>& a, const std::vector<double>& b) {
        TSpread s;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] > 0 && b[i] > 0)
                s.Add(a[i] / b[i]);
        return s;
    };
    for (const TFigures& f : programs) {
        if (against)
            std::printf("%s:\n", qPrintable(f.Program));
        Print("no file: first paint", spread(f.Painted[0]));
        Print("no file: settled window", spread(f.Settled[0]));
        Print("no file: processor time", spread(f.Processor[0]));
        Print("1,000 cues: first paint with rows", spread(f.Painted[1]));
        Print("1,000 cues: settled window", spread(f.Settled[1]));
        Print("1,000 cues: processor time", spread(f.Processor[1]));
        const TSpread pairs = ratios(f.Settled[1], f.Settled[0]);
        std::printf("%-34s %s (%zu pairs)\n", "settled, 1,000 cues / no file", pairs.Text("%.2f").c_str(), pairs.Count());
    }
    if (against)
        for (const char* what : {"no file", "1,000 cues"}) {
            const int k = what[0] == '1';
            const TSpread pairs = ratios(programs[1].Settled[k], programs[0].Settled[k]);
            std::printf("%-34s %s (%zu rounds)\n", (std::string("settled, ") + what + ": this / other").c_str(),
                        pairs.Text("%.2f").c_str(), pairs.Count());
        }
    std::printf("load average (1, 5, 15 min) at the end: %s\n", LoadAverage().constData());
    return 0;
}

// Ctrl+S in the main window after one typed edit of a 100,000-cue ASS script, from the key to the file
// on disk, taken in turn with the floor (the same bytes written, synced and renamed by themselves) and
// with the save that must read and parse the file again, so a busy machine weighs on all alike; then
// the automatic backup, the save after it, and the engine writing the rows afresh.
// Then, when Aegisub is installed, Ctrl+S side by side with Aegisub's: each program in an X server of
// its own (Xvfb) with a copy of the script, one character typed into its text box, Ctrl+S sent through
// the X server, and the time taken to the moment the file is replaced, polled from another thread.
// First the first save after opening: in every round each program started afresh on a fresh copy,
// the two in turns; then later saves, in turn with the floor. Every figure is the median of its rounds
// with the lowest and highest, measured in this run; a peer that was not run is said so, with why.
//   bench_save_window [cues] [rounds]
// (A child "--first FILE" is the program started on FILE for the first save: it prints its window
// once its text box holds the keyboard.)
#include "app/autobackup.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "common/benchassscript.h"
#include "common/benchapp.h"
#include "common/benchspread.h"
#include "common/filebytes.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/settings.h"
#include "util/filestamp.h"
#include "xdriver.h"

#include "ui_frmmain.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

void Print(const char* what, const std::vector<double>& ms)
{
    TSpread s;
    for (double v : ms)
        s.Add(v);
    std::printf("%-56s %s ms\n", what, s.Text("%.1f").c_str());
}

QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
}

// Runs the window's events for about `ms`.
void Settle(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        app.processEvents(QEventLoop::AllEvents, 10);
}

// Sends Ctrl+S through the X server and times it to the moment the file is replaced, watched from a
// thread of its own while this one runs the window's events; -1 after 30 s without a change.
double KeyToDisk(QApplication& app, TXDisplay& display, const QString& file, int timeoutMs = 30000)
{
    const TFileStamp before = FileStampOf(file);
    std::atomic<bool> done{false};
    double ms = -1;
    std::thread watch([&] {
        const auto start = std::chrono::steady_clock::now();
        display.Key({"Control_L", "s"});
        for (;;) {
            const TFileStamp now = FileStampOf(file);
            const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (now.Exists && !(now == before)) {
                ms = spent;
                break;
            }
            if (spent > timeoutMs)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        done = true;
        QMetaObject::invokeMethod(&app, [] {}, Qt::QueuedConnection);
    });
    while (!done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    watch.join();
    return ms;
}

// The characters typed into a copy of the script, as the file holds them: the x's at the end of the
// line typed into (whichever line the program made current), where no line of the script ends in one.
int TypedAtLineEnds(const QString& file)
{
    int most = 0;
    for (QByteArray line : ReadAll(file).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        int n = 0;
        while (n < line.size() && line[line.size() - 1 - n] == 'x')
            ++n;
        most = std::max(most, n);
    }
    return most;
}

// Aegisub with a copy of the script on a display of its own, its text box holding the keyboard.
class TAegisub {
public:
    TAegisub(TXDisplay& display, QString program, QString file, const QString& home)
        : FDisplay(display), FProgram(std::move(program)), FFile(std::move(file))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.Name()));
        // wxWidgets' checks of Aegisub's layout would stop it with a message.
        env.insert(QStringLiteral("WXSUPPRESS_SIZER_FLAGS_CHECK"), QStringLiteral("1"));
        FProcess.setProcessEnvironment(env);
        FProcess.setProgram(FProgram);
        FProcess.setArguments({FFile});
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
    }
    ~TAegisub()
    {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    // Started and the script shown; false with the reason.
    bool Show(QApplication& app, std::string& why)
    {
        FProcess.start();
        if (!FProcess.waitForStarted(10000)) {
            why = "it did not start";
            return false;
        }
        const QString title = QFileInfo(FFile).fileName() + QStringLiteral(" - Aegisub");
        QElapsedTimer t;
        t.start();
        int quiet = 0; // turns in a row with the script's window alone on the screen
        while (t.elapsed() < 120000 && quiet < 10) {
            Settle(app, 100);
            if (FProcess.state() != QProcess::Running) {
                why = "it ended while opening the script";
                return false;
            }
            bool main = false, other = false;
            for (const TXDisplay::TWindow& w : FDisplay.Windows()) {
                if (QString::fromStdString(w.Name).startsWith(title)) {
                    main = true;
                    FMain = w;
                } else if (!QString::fromStdString(w.Name).contains(QLatin1String("Aegisub")) && w.Width >= 300 &&
                           w.Height >= 80) {
                    // wxWidgets' assertion box: "Show this dialog the next time" off, then Continue.
                    other = true;
                    FDisplay.Click(w.X + w.Width - 405, w.Y + w.Height - 20);
                    Settle(app, 200);
                    FDisplay.Key({"Return"});
                }
            }
            quiet = main && !other ? quiet + 1 : 0;
        }
        if (quiet < 10) {
            why = "its window with the script did not come up within two minutes; windows shown:";
            for (const TXDisplay::TWindow& w : FDisplay.Windows())
                why += " \"" + w.Name + "\"";
            return false;
        }
        return true;
    }
    // The text box clicked.
    void ClickText(QApplication& app)
    {
        FDisplay.Focus(FMain.Id);
        FDisplay.Click(FMain.X + 460, FMain.Y + 205);
        Settle(app, 300);
    }
    // Shown, and a first character saved; false with the reason.
    bool Start(QApplication& app, std::string& why)
    {
        if (!Show(app, why))
            return false;
        // A first character typed and saved, not counted: until the file shows it, the script may still
        // be loading and the click on the text box lost.
        for (int attempt = 0; attempt < 10; ++attempt) {
            ClickText(app);
            Type(app);
            if (KeyToDisk(app, FDisplay, FFile) >= 0 && Typed() > 0)
                return true;
            Settle(app, 2000);
        }
        why = "the characters typed into its text box did not reach its saves";
        QProcess::execute("import", {"-display", QString::fromStdString(FDisplay.Name()), "-window", "root", "/tmp/aegfail.png"});
        return false;
    }
    // The characters typed so far, as its file holds them.
    int Typed() const { return TypedAtLineEnds(FFile); }
    // One character at the end of the current line's text, as the user types it.
    void Type(QApplication& app)
    {
        FDisplay.Key({"End"});
        FDisplay.Key({"x"});
        Settle(app, 400);
    }
    const QString& File() const { return FFile; }

private:
    TXDisplay& FDisplay;
    QString FProgram, FFile;
    QProcess FProcess;
    TXDisplay::TWindow FMain;
};

QString FindAegisub()
{
    for (const char* name : {"aegisub", "aegisub-3.2"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString EnginePath() { return QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName(); }

// The main window shown, active, with the file opened: 0, or 1 when the window did not start and 2
// when the file did not open.
int OpenWindow(const QString& file, TfrmMain*& form)
{
    form = new TfrmMain({}, EnginePath());
    if (!form->Started())
        return 1;
    form->resize(1000, 700);
    form->show();
    QApplication::setActiveWindow(form);
    return form->OpenSubtitleFile(file) ? 0 : 2;
}

// The child: the window started afresh on the file, the cursor at the end of the first row's text;
// prints "ready WINDOW" and runs until it is ended.
int RunFirstSaveChild(int argc, char** argv, const QString& file)
{
    QApplication app(argc, argv);
    PrepareBenchApplication();
    TfrmMain* form = nullptr;
    if (const int failed = OpenWindow(file, form))
        return failed;
    QPlainTextEdit* memo = form->Form()->memSubtitle;
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    Settle(app, 300);
    std::printf("ready %llu\n", static_cast<unsigned long long>(form->winId()));
    std::fflush(stdout);
    return app.exec();
}

// The program started afresh on a fresh copy, one character typed through the X server as Aegisub's
// is (a window's first key from the X server loads Qt's compose table, no part of any save),
// then Ctrl+S through the X server to the file's replacement; -1 when that failed (why says so).
double OurFirstSave(QApplication& app, TXDisplay& display, const QString& file, std::string& why)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--first"), file});
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start();
    QByteArray line;
    QElapsedTimer t;
    t.start();
    while (!line.startsWith("ready") && child.state() != QProcess::NotRunning && t.elapsed() < 120000) {
        Settle(app, 20);
        if (child.canReadLine())
            line = child.readLine().trimmed();
    }
    double ms = -1;
    if (!line.startsWith("ready")) {
        why = "the program started on the copy did not come up";
    } else {
        display.Focus(line.mid(6).toULongLong());
        Settle(app, 300);
        display.Key({"End"});
        display.Key({"x"});
        Settle(app, 400);
        ms = KeyToDisk(app, display, file, 15000);
        if (ms < 0 || TypedAtLineEnds(file) != 1) {
            why = "its first save did not write the character typed";
            ms = -1;
        }
    }
    child.kill();
    child.waitForFinished(5000);
    return ms;
}

// Aegisub the same way; -1 when that failed (why says so).
double AegisubFirstSave(QApplication& app, TXDisplay& display, const QString& program, const QString& file,
                        const QString& home, std::string& why)
{
    TAegisub peer(display, program, file, home);
    if (!peer.Show(app, why))
        return -1;
    peer.ClickText(app);
    peer.Type(app);
    const double ms = KeyToDisk(app, display, file, 15000);
    if (ms < 0 || peer.Typed() != 1) {
        why = "its first save did not write the character typed";
        return -1;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--first")
        return RunFirstSaveChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    const QByteArray loadBefore = LoadAverage();
    const int cues = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    // Side by side: our window in an X server of its own, Aegisub in another.
    const QString aegisub = FindAegisub();
    std::string notRun = aegisub.isEmpty() ? "no aegisub on the PATH (apt-get install aegisub)" : "";
    TXDisplay ourDisplay, theirDisplay;
    if (notRun.empty() && !(ourDisplay.Start(1024, 768, notRun) && theirDisplay.Start(1024, 768, notRun)))
        notRun = "no X server to run it in: " + notRun;
    if (notRun.empty()) {
        qputenv("DISPLAY", QByteArray::fromStdString(ourDisplay.Name()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QTemporaryDir home;
    PrepareBenchEnvironment(home, true);
    QApplication app(argc, argv);
    PrepareBenchApplication();
    const QString file = home.filePath("big.ass");
    const QString fresh = home.filePath("fresh.ass");
    WriteBenchAssScript(file, cues, TBenchScriptHeader::Aegisub, "\n");

    // The first save after opening, each program started afresh on a fresh copy, the two in turns. A
    // round that failed is tried again, up to twice.
    std::vector<double> ourFirstMs, theirFirstMs;
    if (notRun.empty()) {
        QDir().mkpath(home.filePath("first"));
        QDir().mkpath(home.filePath("aegisub-home"));
        for (int round = 0; round < rounds && notRun.empty(); ++round)
            for (int k = 0; k < 2 && notRun.empty(); ++k) {
                const bool oursNow = (round + k) % 2 == 0;
                double ms = -1;
                std::string why;
                for (int attempt = 0; attempt < 3 && ms < 0; ++attempt) {
                    const QString copy = home.filePath(QStringLiteral("first/%1-%2-%3.ass").arg(oursNow ? "ours" : "theirs").arg(round).arg(attempt));
                    QFile::copy(file, copy);
                    ms = oursNow ? OurFirstSave(app, ourDisplay, copy, why)
                                 : AegisubFirstSave(app, theirDisplay, aegisub, copy, home.filePath("aegisub-home"), why);
                    QFile::remove(copy);
                }
                if (ms < 0 && oursNow) {
                    std::printf("the first save after opening failed: %s\n", why.c_str());
                    return 1;
                }
                if (ms < 0)
                    notRun = why;
                (oursNow ? ourFirstMs : theirFirstMs).push_back(ms);
            }
        if (notRun.empty()) {
            std::printf("%d cues (%.1f MB). The first Ctrl+S after opening, each program started afresh on a fresh copy, "
                        "one character typed, Ctrl+S sent through its X server, timed to the file's replacement:\n",
                        cues, QFileInfo(file).size() / 1e6);
            Print("Cuewright: first Ctrl+S after opening, key to disk", ourFirstMs);
            Print((QFileInfo(aegisub).fileName() + ": first Ctrl+S after opening, key to disk").toUtf8().constData(),
                  theirFirstMs);
            std::printf("Cuewright / Aegisub, first save, per round: %s\n",
                        PairedRatios(ourFirstMs, theirFirstMs).Text("%.2f").c_str());
            std::printf("load average (1, 5, 15 min) after the first saves: %s\n", LoadAverage().constData());
        }
    }

    TfrmMain* form = nullptr;
    if (OpenWindow(file, form))
        return 1;
    app.processEvents();
    QPlainTextEdit* memo = form->Form()->memSubtitle;
    const QDateTime clock = QDateTime::currentDateTime();

    // One typed character in the current row's text, as the user makes it.
    auto edit = [&] {
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "x");
        app.processEvents();
    };
    std::vector<double> firstMs, keyMs, floorMs, reloadMs, backupMs, afterBackupMs, engineMs;
    bool allWritten = true;
    QElapsedTimer timer;
    const auto pressCtrlS = [&] {
        edit();
        timer.start();
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        const double ms = timer.nsecsElapsed() / 1e6;
        allWritten = allWritten && !SubtitleInfo.Original.Changed;
        app.processEvents();
        return ms;
    };
    // The floor: the same bytes written to a file of their own, synced and renamed into place, with no
    // program around them.
    const auto writeFloor = [&] {
        const QByteArray bytes = ReadAll(file);
        timer.start();
        QSaveFile out(fresh);
        allWritten = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit() && allWritten;
        return timer.nsecsElapsed() / 1e6;
    };
    // The first save after opening starts from the file itself.
    firstMs.push_back(pressCtrlS());
    for (int round = 0; round < rounds; ++round) {
        keyMs.push_back(pressCtrlS());
        floorMs.push_back(writeFloor());
        // With nothing of the file left in the engine, the save reads and parses the file again.
        Engine->CloseSubtitle();
        reloadMs.push_back(pressCtrlS());
    }
    // The backup, and the save after it, which the backup's use of the engine leaves to start from the file.
    for (int round = 0; round < rounds; ++round) {
        edit();
        timer.start();
        allWritten = form->Editor()->Backup()->tmrAutoBackupTimer(clock.addSecs(round)) && allWritten;
        backupMs.push_back(timer.nsecsElapsed() / 1e6);
        QDir(home.filePath("cuewright/AutoBackup")).removeRecursively();
        afterBackupMs.push_back(pressCtrlS());
    }
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        allWritten = SaveEngineSubtitles(*Subtitles, fresh, 0, SubtitleInfo.Original.Format, Options.FPS, -1).Saved &&
                     allWritten;
        engineMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d cues (%.1f MB), %d rounds; load average (1, 5, 15 min) at the start: %s\n", cues,
                QFileInfo(file).size() / 1e6, rounds, loadBefore.constData());
    std::printf("In the window, the key given to it directly:\n");
    std::printf("%-56s %7.1f ms\n", "first Ctrl+S after opening, key to disk", firstMs[0]);
    Print("Ctrl+S after one typed edit, key to disk", keyMs);
    Print("the same bytes written, synced and renamed alone", floorMs);
    std::printf("Ctrl+S / bytes alone, per round: %s\n", PairedRatios(keyMs, floorMs).Text("%.2f").c_str());
    Print("Ctrl+S after one typed edit, the file read again", reloadMs);
    Print("automatic backup after one typed edit", backupMs);
    Print("Ctrl+S after one typed edit right after a backup", afterBackupMs);
    Print("the engine writing the same rows afresh", engineMs);

    if (notRun.empty()) {
        // Aegisub's copy; ours goes on in the file it has open.
        const QString theirs = home.filePath("aegisub/big.ass");
        QDir().mkpath(home.filePath("aegisub"));
        WriteBenchAssScript(theirs, cues, TBenchScriptHeader::Aegisub, "\n");
        TAegisub peer(theirDisplay, aegisub, theirs, home.filePath("aegisub-home"));
        std::vector<double> ourMs, theirMs, aloneMs;
        if (peer.Start(app, notRun)) {
            ourDisplay.Focus(form->winId());
            Settle(app, 300);
            const auto ours = [&] {
                edit();
                Settle(app, 400);
                return KeyToDisk(app, ourDisplay, file);
            };
            const auto aegisubs = [&] {
                peer.Type(app);
                return KeyToDisk(app, theirDisplay, theirs);
            };
            // A first save each, not counted; then the three in turn, each first in every third round.
            ours();
            const int typedBefore = peer.Typed();
            for (int round = 0; round < rounds; ++round)
                for (int k = 0; k < 3; ++k)
                    switch ((round + k) % 3) {
                    case 0: ourMs.push_back(ours()); break;
                    case 1: theirMs.push_back(aegisubs()); break;
                    default: aloneMs.push_back(writeFloor()); break;
                    }
            const auto failed = [](const std::vector<double>& v) { return std::count(v.begin(), v.end(), -1.0) > 0; };
            if (failed(ourMs))
                allWritten = false;
            // Every save of Aegisub's holds every character typed before it.
            if (failed(theirMs))
                notRun = "a Ctrl+S of its did not replace the file within 30 s";
            else if (peer.Typed() != typedBefore + rounds)
                notRun = "its saves do not hold the characters typed into it";
        }
        if (notRun.empty()) {
            std::printf("Later saves side by side (after a first save each, not counted), each program in an X server of "
                        "its own, Ctrl+S sent through it, timed to the file's replacement:\n");
            Print("Cuewright: Ctrl+S after one typed edit, key to disk", ourMs);
            Print((QFileInfo(aegisub).fileName() + ": Ctrl+S after one typed edit, key to disk").toUtf8().constData(),
                  theirMs);
            Print("the same bytes written, synced and renamed alone", aloneMs);
            std::printf("Cuewright / Aegisub, per round: %s\n", PairedRatios(ourMs, theirMs).Text("%.2f").c_str());
            std::printf("Cuewright / bytes alone, per round: %s\n", PairedRatios(ourMs, aloneMs).Text("%.2f").c_str());
            std::printf("Aegisub / bytes alone, per round: %s\n", PairedRatios(theirMs, aloneMs).Text("%.2f").c_str());
        }
    }
    if (!notRun.empty())
        std::printf("Aegisub was not run: %s\n", notRun.c_str());
    std::printf("load average (1, 5, 15 min) at the end: %s\n", LoadAverage().constData());
    if (!allWritten)
        std::printf("a save failed\n");
    SubtitleInfo.Original.Changed = false;
    form->close();
    delete form;
    return allWritten ? 0 : 1;
}

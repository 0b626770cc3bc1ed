// Batch conversion of SubRip files into ASS through the batch dialog, offscreen, next to a shell
// loop of "ffmpeg -i a.srt a.ass" over the same files.
// First a folder of 10,000 entries (subtitles, media names, binary and text garbage, folders) is scanned.
// Usage: bench_batchconvert [files=1000] [cues=1000] [rounds=3]
//        bench_batchconvert --large [cues=10000000] [rounds=3]: a folder holding one SubRip of that many
//        cues, scanned and converted into ASS through the dialog: the longest time the dialog's events
//        stood still (a 10 ms timer's longest gap), and how long Cancel, pressed at points through the
//        scan and the conversion, takes to end the run.
#include "controls/listfill.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "tools/batchconvert.h"
#include "tools/toolmessages.h"

#include "ui_frmbatchconvert.h"
#include "common/benchspread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds in memory a SubRip text of `cues` numbered two-line cues, each starting 2 s after the
// previous one and lasting 1.5 s; for example i = 1 gives start 2000, so its time line is
// "00:00:02,000 --> 00:00:03,500". The arithmetic is in int, so cue counts stay within about a
// million.
QByteArray SubRip(int cues)
{
    QByteArray out;
    // Only a size hint: each cue takes roughly 64 bytes, so the text is not reallocated over and
    // over while it grows.
    out.reserve(cues * 64);
    for (int i = 0; i < cues; ++i) {
        const int start = i * 2000, end = start + 1500;
        // The buffer is wider than any cue this format can produce; snprintf would cut a longer
        // one instead of overrunning.
        char line[160];
        std::snprintf(line, sizeof line, "%d\n%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d\nCue number %d\nsecond line\n\n", i + 1,
                      start / 3600000, start / 60000 % 60, start / 1000 % 60, start % 1000, end / 3600000, end / 60000 % 60,
                      end / 1000 % 60, end % 1000, i + 1);
        out += line;
    }
    return out;
}

// The longest gap between the ticks of a 10 ms timer while it runs: how long the window could not repaint.
class TStillness {
public:
    // Each tick compares the clock with the previous tick and keeps the largest gap. Ticks arrive
    // only while the event loop runs, so a dialog call that never processes events shows up as one
    // long gap.
    TStillness()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.elapsed();
            FWorst = std::max(FWorst, now - FLast);
            FLast = now;
        });
    }
    // FLast starts at 0 so the first gap is measured from Start itself, not from an earlier run.
    void Start()
    {
        FClock.start();
        FLast = 0;
        FWorst = 0;
        FTimer.start(10);
    }
    // The stretch since the last tick is included, so a freeze lasting up to Stop still counts;
    // for example, with a last tick at 40 ms and Stop at 300 ms the result is at least 260.
    qint64 Stop()
    {
        FTimer.stop();
        return std::max(FWorst, FClock.elapsed() - FLast);
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0, FWorst = 0;
};

// One SubRip of `cues` short cues 30 ms apart (ten million stay below 100 hours), written in pieces.
void WriteLarge(const QString& fileName, int cues)
{
    // The file is written in pieces of a little over 4 MiB (1 << 22 bytes) so ten million cues
    // never sit in memory at once; the final write flushes whatever is left.
    QFile f(fileName);
    f.open(QIODevice::WriteOnly);
    QByteArray piece;
    for (int i = 0; i < cues; ++i) {
        // 64-bit times keep hours exact for large counts: cue 120000 starts at 3,600,000 ms,
        // printed as "01:00:00,000", and ten million cues reach about 83 hours, still two digits.
        const int64_t start = int64_t(i) * 30, end = start + 20;
        char line[128];
        std::snprintf(line, sizeof line, "%d\n%02lld:%02lld:%02lld,%03lld --> %02lld:%02lld:%02lld,%03lld\nCue %d\n\n", i + 1,
                      (long long)(start / 3600000), (long long)(start / 60000 % 60), (long long)(start / 1000 % 60),
                      (long long)(start % 1000), (long long)(end / 3600000), (long long)(end / 60000 % 60),
                      (long long)(end / 1000 % 60), (long long)(end % 1000), i + 1);
        piece += line;
        if (piece.size() > (1 << 22)) {
            f.write(piece);
            piece.clear();
        }
    }
    f.write(piece);
}

// Each round scans the folder and converts it once with timing and stillness measured, then makes
// four more runs, each with Cancel pressed at a set share of the median full run.
int LargeFile(int cues, int rounds)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("in"));
    WriteLarge(dir.filePath("in/large.srt"), cues);
    std::printf("one SubRip of %d cues (%.0f MB), %d rounds; figures: median (least-most)\n", cues,
                QFileInfo(dir.filePath("in/large.srt")).size() / 1e6, rounds);
    TStillness still;
    TSpread scanTime, scanStill, convertTime, convertStill;
    std::vector<TSpread> cancels(4);
    std::vector<int> over(4, 0); // rounds whose run was over before Cancel was pressed
    // Indexes 0 and 1 apply to the scan and 2 and 3 to the conversion, matching the labels printed
    // at the end.
    const double points[] = {0.2, 0.6, 0.2, 0.95}; // shares of the full run: two in the scan, two in the conversion
    QString result;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        {
            TfrmBatchConvert dialog;
            dialog.show();
            still.Start();
            timer.start();
            dialog.ScanFolder(dir.filePath("in"));
            scanTime.Add(timer.elapsed() / 1000.0);
            scanStill.Add(double(still.Stop()));
            // The output folder is emptied before every conversion so each run writes all files
            // anew.
            QDir(dir.filePath("out")).removeRecursively();
            dialog.Form()->edtFolder->setText(dir.filePath("out"));
            SelectFormatIndex(dialog.Form()->cboFormat, 27);
            still.Start();
            timer.restart();
            dialog.btnApplyClick();
            convertTime.Add(timer.elapsed() / 1000.0);
            convertStill.Add(double(still.Stop()));
            // Only the last round's result text is kept and printed.
            result = dialog.LastResult();
        }
        // Cancel pressed at a share of the run's full length; timed from the press to the run's end.
        for (int c = 0; c < 4; ++c) {
            const bool scan = c < 2;
            QDir(dir.filePath("out")).removeRecursively();
            TfrmBatchConvert dialog;
            dialog.show();
            // Conversion runs need a scanned queue and output settings first; that scan is not
            // timed.
            if (!scan) {
                dialog.ScanFolder(dir.filePath("in"));
                QDir(dir.filePath("out")).removeRecursively();
                dialog.Form()->edtFolder->setText(dir.filePath("out"));
                SelectFormatIndex(dialog.Form()->cboFormat, 27);
            }
            // The press time comes from the median of the rounds measured so far, including this
            // one; for example a 4.0 s conversion median with c = 3 schedules the press at 3800
            // ms.
            const double full = (scan ? scanTime : convertTime).Median();
            QElapsedTimer pressed;
            // The shot is tied to the dialog, so if the run ends before it fires, it is dropped
            // when the dialog goes out of scope and `pressed` stays invalid.
            QTimer::singleShot(int(full * 1000 * points[c]), &dialog, [&] {
                pressed.start();
                dialog.Form()->btnCancel->click();
            });
            if (scan)
                dialog.ScanFolder(dir.filePath("in"));
            else
                dialog.btnApplyClick();
            // An invalid `pressed` means the timer never fired during the run, so the run counts
            // as over before the press.
            if (pressed.isValid())
                cancels[size_t(c)].Add(double(pressed.elapsed()));
            else
                ++over[size_t(c)];
        }
    }
    std::printf("scan:    %s s; longest stillness %s ms\n", scanTime.Text("%.2f").c_str(), scanStill.Text("%.0f").c_str());
    std::printf("convert: %s s; longest stillness %s ms (%s)\n", convertTime.Text("%.2f").c_str(),
                convertStill.Text("%.0f").c_str(), qPrintable(result));
    const char* where[] = {"scan at 20%", "scan at 60%", "conversion at 20%", "conversion at 95%"};
    for (int c = 0; c < 4; ++c) {
        std::printf("Cancel in the %s: ", where[c]);
        if (!cancels[size_t(c)].Empty())
            std::printf("run ended %s ms after the press", cancels[size_t(c)].Text("%.0f").c_str());
        if (over[size_t(c)])
            std::printf("%sthe run was over before the press in %d of %d rounds", cancels[size_t(c)].Empty() ? "" : "; ",
                        over[size_t(c)], rounds);
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller already chose one, so the benchmark runs
    // without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With --large the flag is shifted off, so the next two arguments are read as the cue count
    // and rounds at the call below.
    const bool large = argc > 1 && QByteArray(argv[1]) == "--large";
    if (large) {
        --argc;
        ++argv;
    }
    // atoi turns a non-numeric argument into 0; only the round count is raised to at least 1.
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int cues = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    // The engine library is looked up relative to the executable's folder; without it nothing can
    // be converted.
    InitializeDocument(QCoreApplication::applicationDirPath() + "/../CaptionCore/" + EngineLibraryFileName());
    if (!Engine->Initialized()) {
        std::fprintf(stderr, "engine not found\n");
        return 1;
    }
    Engine->SetWorkWithTags(true);
    // The hook returns true for every message, so no question waits for a user during timing.
    SetToolMessageHook([](TToolMessageKind, const QString&) { return true; });
    if (large) {
        const int code = LargeFile(argc > 1 ? std::atoi(argv[1]) : 10000000, argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
        FinalizeDocument();
        return code;
    }

    // All `files` inputs are the same text under zero-padded names such as f0000.srt; `names`
    // keeps their paths for PrepareQueueList.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("in"));
    const QByteArray text = SubRip(cues);
    QStringList names;
    for (int i = 0; i < files; ++i) {
        names << dir.filePath(QString("in/f%1.srt").arg(i, 4, 10, QLatin1Char('0')));
        QFile f(names.back());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    std::printf("%d SubRip files of %d cues (%.1f MB each)\n", files, cues, text.size() / 1e6);

    QElapsedTimer timer;
    {
        QDir().mkpath(dir.filePath("mixed"));
        // A fixed 4096-byte pattern serves as the binary content of the .mp4 and .bin entries.
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
        const QByteArray small = SubRip(20);
        // Entries rotate through five kinds, 2000 of each; the fifth kind is a folder whose name
        // ends in .srt.
        for (int i = 0; i < 10000; ++i) {
            const QString base = dir.filePath(QString("mixed/e%1").arg(i, 5, 10, QLatin1Char('0')));
            switch (i % 5) {
            case 0: { QFile f(base + ".srt"); f.open(QIODevice::WriteOnly); f.write(small); break; }
            case 1: { QFile f(base + ".mp4"); f.open(QIODevice::WriteOnly); f.write(garbage); break; }
            case 2: { QFile f(base + ".bin"); f.open(QIODevice::WriteOnly); f.write(garbage); break; }
            case 3: { QFile f(base + ".txt"); f.open(QIODevice::WriteOnly); f.write("just some words\nno times here\n"); break; }
            default: QDir().mkpath(base + ".srt"); break;
            }
        }
        TfrmBatchConvert scan;
        timer.start();
        // ScanFolder returns how many subtitles it queued from the mixed folder; this dialog is
        // never shown.
        const int added = scan.ScanFolder(dir.filePath("mixed"));
        std::printf("scan of 10,000 mixed entries: %.2f s, %d subtitles queued (%s)\n", timer.elapsed() / 1000.0, added,
                    qPrintable(scan.LastResult()));
    }

    // The dialog's conversion and the ffmpeg loop in turns (the order swapped every round), each into an
    // emptied folder; the ratio is taken round by round.
    const bool haveFfmpeg = !QStandardPaths::findExecutable("ffmpeg").isEmpty();
    std::vector<double> queued, converted, looped;
    QString result;
    int exitCode = 0;
    // Queueing and converting are timed apart; `timer` is shared with the ffmpeg lambda, which
    // restarts it.
    const auto convert = [&] {
        QDir(dir.filePath("out")).removeRecursively();
        TfrmBatchConvert dialog;
        timer.start();
        dialog.PrepareQueueList(names);
        queued.push_back(timer.elapsed() / 1000.0);
        dialog.Form()->edtFolder->setText(dir.filePath("out"));
        SelectFormatIndex(dialog.Form()->cboFormat, 27);
        timer.restart();
        dialog.btnApplyClick();
        converted.push_back(timer.elapsed() / 1000.0);
        result = dialog.LastResult();
    };
    // -nostdin keeps ffmpeg from reading the shell's input, -y overwrites, and ${f%.srt} strips
    // the suffix. The exit code is the shell's, which after a for loop is that of its last
    // command.
    const auto loop = [&] {
        QDir(dir.filePath("ff")).removeRecursively();
        QDir().mkpath(dir.filePath("ff"));
        timer.restart();
        QProcess shell;
        shell.setWorkingDirectory(dir.filePath("in"));
        shell.start("sh", {"-c", "for f in *.srt; do ffmpeg -nostdin -v error -y -i \"$f\" \"../ff/${f%.srt}.ass\"; done"});
        shell.waitForFinished(-1);
        looped.push_back(timer.elapsed() / 1000.0);
        exitCode = shell.exitCode();
    };
    // Even rounds run the dialog first and odd rounds ffmpeg first, so neither side always runs
    // second.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 && haveFfmpeg)
            loop();
        convert();
        if (round % 2 == 0 && haveFfmpeg)
            loop();
    }
    const auto spread = [](const std::vector<double>& v) {
        TSpread s;
        for (double x : v)
            s.Add(x);
        return s;
    };
    std::printf("%d rounds in turns; figures: median (least-most)\n", rounds);
    std::printf("queue:    %s s\nconvert:  %s s, %.1f files/s (%s)\n", spread(queued).Text("%.2f").c_str(),
                spread(converted).Text("%.2f").c_str(), files / spread(converted).Median(), qPrintable(result));
    if (!haveFfmpeg) {
        std::printf("ffmpeg: not installed\n");
        return 0;
    }
    std::printf("ffmpeg loop: %s s, %.1f files/s (exit %d)\n", spread(looped).Text("%.2f").c_str(),
                files / spread(looped).Median(), exitCode);
    std::printf("ratio ffmpeg loop / dialog: %s\n", PairedRatios(looped, converted).Text("%.1f").c_str());
    FinalizeDocument();
    return 0;
}

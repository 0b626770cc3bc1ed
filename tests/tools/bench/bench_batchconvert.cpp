// Batch conversion of SubRip files into ASS through the batch dialog, offscreen, next to a shell
// loop of "ffmpeg -i a.srt a.ass" over the same files.
// First a folder of 10,000 entries (subtitles, media names, binary and text garbage, folders) is scanned.
// Usage: bench_batchconvert [files=1000] [cues=1000] [rounds=3]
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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray SubRip(int cues)
{
    QByteArray out;
    out.reserve(cues * 64);
    for (int i = 0; i < cues; ++i) {
        const int start = i * 2000, end = start + 1500;
        char line[160];
        std::snprintf(line, sizeof line, "%d\n%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d\nCue number %d\nsecond line\n\n", i + 1,
                      start / 3600000, start / 60000 % 60, start / 1000 % 60, start % 1000, end / 3600000, end / 60000 % 60,
                      end / 1000 % 60, end % 1000, i + 1);
        out += line;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int cues = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    InitializeDocument(QCoreApplication::applicationDirPath() + "/../CaptionCore/" + EngineLibraryFileName());
    if (!Engine->Initialized()) {
        std::fprintf(stderr, "engine not found\n");
        return 1;
    }
    Engine->SetWorkWithTags(true);
    SetToolMessageHook([](TToolMessageKind, const QString&) { return true; });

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
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
        const QByteArray small = SubRip(20);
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

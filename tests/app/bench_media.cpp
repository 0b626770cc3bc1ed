// Playback's per-tick work over 100,000 rows (find the subtitle, seek bar, play cursor, clock and
// overlay), in time order and nested, against a fake player, offscreen; and, given a media file, audio
// extraction plus peaks beside ffmpeg alone doing the same extraction.
//   bench_media [rows [--runs N]]      the tick over rows in time order and over nested rows, N runs (5)
//   bench_media --extract FILE [N]     extraction of FILE's audio track beside ffmpeg alone, N rounds (5)
#include "app/audioextract.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/videoplayer.h"
#include "app/waveformpanel.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "fakeplayer.h"
#include "common/benchapp.h"
#include "common/benchspread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString TimeText(int64_t ms)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                             (long long)(ms / 1000 % 60), (long long)(ms % 1000));
}

// A SubRip file of the rows, one every 3 s lasting 2.5 s; nested: every tenth a sign lasting over the
// nine after it, as typesetting lies over dialogue.
QString WriteRows(const QTemporaryDir& home, int rows, bool nested)
{
    const QString srt = home.filePath(nested ? "nested.srt" : "plain.srt");
    QFile f(srt);
    f.open(QIODevice::WriteOnly);
    QByteArray out;
    for (int i = 0; i < rows; ++i) {
        const int64_t start = int64_t(i) * 3000;
        const int64_t end = start + (nested && i % 10 == 0 ? 29500 : 2500);
        out += QByteArray::number(i + 1) + "\r\n" + TimeText(start).toLatin1() + " --> " + TimeText(end).toLatin1() +
               "\r\n{I}Subtitle{/I} " + QByteArray::number(i) + "\r\n\r\n";
    }
    f.write(out);
    return srt;
}

struct TTickFigures {
    double FirstUs, PlayUs, SeekUs, PaintUs;
};

// Opens the document with its video and a waveform of one range per row, then times the media timer's
// tick: during playback, after random seeks, and with the repaints it asks for.
TTickFigures MeasureTick(QApplication& app, TfrmMain* form, TFakePlayer* player, const QString& srt, const QString& movie,
                         int rows)
{
    form->OpenSubtitleFile(srt);
    const int64_t lengthMs = int64_t(rows) * 3000;
    form->OpenVideoFile(movie, 0);
    player->Load(lengthMs);
    app.processEvents();
    WaveformDisplay->GenerateDummyPeakTab(static_cast<int>(std::min<int64_t>(lengthMs, INT32_MAX)));
    form->WaveformPanel()->AddAllRanges();
    form->EnableWaveformControls(true);
    form->Video()->MediaTimer().stop();
    app.processEvents();

    TTickFigures f{};
    const int ticks = 20000;
    QElapsedTimer timer;
    // Playback: 100 ms per tick from the middle of the document; the first tick after the open apart.
    int64_t position = lengthMs / 2;
    timer.start();
    player->Pos = MSToMediaTime(static_cast<uint32_t>(position));
    form->Video()->tmrMediaTimer();
    f.FirstUs = timer.nsecsElapsed() / 1e3;
    timer.restart();
    for (int i = 0; i < ticks; ++i) {
        player->Pos = MSToMediaTime(static_cast<uint32_t>(position += 100));
        form->Video()->tmrMediaTimer();
    }
    f.PlayUs = timer.nsecsElapsed() / 1e3 / ticks;
    // Seeks: a random position every tick.
    auto* random = QRandomGenerator::global();
    timer.restart();
    for (int i = 0; i < ticks; ++i) {
        player->Pos = MSToMediaTime(static_cast<uint32_t>(random->bounded(qint64(lengthMs))));
        form->Video()->tmrMediaTimer();
    }
    f.SeekUs = timer.nsecsElapsed() / 1e3 / ticks;
    const int painted = 500;
    timer.restart();
    for (int i = 0; i < painted; ++i) {
        player->Pos = MSToMediaTime(static_cast<uint32_t>(position += 100));
        form->Video()->tmrMediaTimer();
        app.processEvents();
    }
    f.PaintUs = timer.nsecsElapsed() / 1e3 / painted;
    return f;
}

// The plain and the nested document in turns, runs times each.
int BenchTick(QApplication& app, const QTemporaryDir& home, int rows, int runs)
{
    const QString plain = WriteRows(home, rows, false), nested = WriteRows(home, rows, true);
    const QString movie = home.filePath("big.mp4");
    {
        QFile m(movie);
        m.open(QIODevice::WriteOnly);
        m.write("x");
    }
    auto* form = new TfrmMain({}, QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName());
    if (!form->Started())
        return 1;
    Options.AskToExtractWav = false; // after the settings are read: the waveform is made here
    form->resize(1200, 800);
    form->show();
    auto* player = new TFakePlayer;
    form->Video()->SetPlayer(player);
    TSpread first[2], play[2], seek[2], paint[2];
    for (int run = 0; run < runs; ++run)
        for (int k = 0; k < 2; ++k) {
            // Swapped every run, so neither layout always goes first.
            const int layout = (run + k) % 2;
            const TTickFigures f = MeasureTick(app, form, player, layout ? nested : plain, movie, rows);
            first[layout].Add(f.FirstUs);
            play[layout].Add(f.PlayUs);
            seek[layout].Add(f.SeekUs);
            paint[layout].Add(f.PaintUs);
        }
    std::printf("rows: %d; %d runs, the two documents in turns; figures: median (least-most) per tick\n", rows, runs);
    const char* names[2] = {"in time order", "nested signs (every tenth row over the nine after it)"};
    for (int layout = 0; layout < 2; ++layout) {
        std::printf("%s:\n", names[layout]);
        std::printf("  first tick after the open: %s us\n", first[layout].Text("%.0f").c_str());
        std::printf("  during playback: %s us\n", play[layout].Text("%.2f").c_str());
        std::printf("  after a random seek: %s us\n", seek[layout].Text("%.2f").c_str());
        std::printf("  with its repaints, offscreen: %s us\n", paint[layout].Text("%.2f").c_str());
    }
    delete form;
    return 0;
}

// ffmpeg alone and the program's extraction plus peaks, in turns (the order swapped every round), so a
// busy spell of the machine weighs on both; the ratio is taken round by round. The program runs the
// same ffmpeg and then reads the result, so a ratio below 1 is noise.
int BenchExtract(const QTemporaryDir& home, const QString& media, int rounds)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg not found\n");
        return 1;
    }
    const QString alone = home.filePath("alone.wav");
    const QString output = home.filePath("Waveforms/extracted.wav");
    const auto runAlone = [&]() -> double {
        QFile::remove(alone);
        QElapsedTimer timer;
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        timer.start();
        p.start(ffmpeg, {"-i", media, "-vn", "-ac", "1", "-ar", "44100", "-acodec", "pcm_s16le", alone});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
            return -1;
        }
        return timer.nsecsElapsed() / 1e6;
    };
    int lengthMs = 0;
    const auto runProgram = [&](double& extractMs, double& peaksMs) {
        QFile::remove(output);
        QFile::remove(output.left(output.size() - 4) + ".qvp");
        QElapsedTimer timer;
        timer.start();
        const TExtractResult r =
            RunAudioExtraction(ffmpeg, AudioExtractParamsFFmpeg, media, output, 0, [](int) { return true; });
        extractMs = timer.nsecsElapsed() / 1e6;
        if (r.Outcome != TExtractOutcome::Done) {
            std::fprintf(stderr, "extraction failed: %s\n", qPrintable(r.Error));
            return false;
        }
        TQVWaveformDisplay display;
        display.SetSavePeakToFile(true);
        timer.restart();
        display.LoadWaveFromFile(output);
        peaksMs = timer.nsecsElapsed() / 1e6;
        lengthMs = display.LengthMS();
        return true;
    };
    std::vector<double> aloneMs, extractMs, peaksMs, totalMs;
    for (int round = 0; round < rounds; ++round) {
        double a = -1, e = 0, p = 0;
        bool ok = true;
        if (round % 2 == 0)
            a = runAlone();
        ok = runProgram(e, p);
        if (round % 2 == 1)
            a = runAlone();
        if (a < 0 || !ok)
            return 1;
        aloneMs.push_back(a), extractMs.push_back(e), peaksMs.push_back(p), totalMs.push_back(e + p);
    }
    const auto spread = [](const std::vector<double>& v) {
        TSpread s;
        for (double x : v)
            s.Add(x);
        return s.Text("%.0f");
    };
    const TSpread ratio = PairedRatios(totalMs, aloneMs);
    std::printf("audio: %d ms, WAVE %lld MB; %d rounds in turns; figures: median (least-most)\n", lengthMs,
                (long long)(QFile(output).size() >> 20), rounds);
    std::printf("ffmpeg alone: %s ms\n", spread(aloneMs).c_str());
    std::printf("extraction (ffmpeg through the program's runner): %s ms\n", spread(extractMs).c_str());
    std::printf("peaks and cache: %s ms\n", spread(peaksMs).c_str());
    std::printf("extraction plus peaks: %s ms, %s x ffmpeg alone%s\n", spread(totalMs).c_str(), ratio.Text("%.2f").c_str(),
                ratio.Least() <= 1 && ratio.Most() >= 1 ? " (within noise of it)" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareBenchEnvironment(home);
    QApplication app(argc, argv);
    PrepareBenchApplication();
    if (argc > 2 && QByteArray(argv[1]) == "--extract")
        return BenchExtract(home, QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    const int runs = argc > 3 && QByteArray(argv[2]) == "--runs" ? std::max(1, std::atoi(argv[3])) : 5;
    return BenchTick(app, home, argc > 1 ? std::atoi(argv[1]) : 100000, runs);
}

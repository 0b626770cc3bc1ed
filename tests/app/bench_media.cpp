// Playback's per-tick work over 100,000 rows (find the subtitle, seek bar, play cursor, clock and
// overlay), against a fake player, offscreen; and, given a media file, audio extraction plus peaks
// beside ffmpeg alone doing the same extraction.
//   bench_media [rows]                 the tick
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

int BenchTick(QApplication& app, const QTemporaryDir& home, int rows)
{
    const QString srt = home.filePath("big.srt"), movie = home.filePath("big.mp4");
    {
        QFile f(srt);
        f.open(QIODevice::WriteOnly);
        QByteArray out;
        for (int i = 0; i < rows; ++i) {
            const int64_t start = int64_t(i) * 3000;
            out += QByteArray::number(i + 1) + "\r\n" + TimeText(start).toLatin1() + " --> " +
                   TimeText(start + 2500).toLatin1() + "\r\n{I}Subtitle{/I} " + QByteArray::number(i) + "\r\n\r\n";
        }
        f.write(out);
        QFile m(movie);
        m.open(QIODevice::WriteOnly);
        m.write("x");
    }
    Options.AskToExtractWav = false;
    auto* form = new TfrmMain({}, QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName());
    if (!form->Started())
        return 1;
    form->resize(1200, 800);
    form->show();
    auto* player = new TFakePlayer;
    form->Video()->SetPlayer(player);
    form->OpenSubtitleFile(srt);
    const int64_t lengthMs = int64_t(rows) * 3000;
    form->OpenVideoFile(movie, 0);
    player->Load(lengthMs);
    app.processEvents();
    // A waveform with one range per row, so the play cursor is part of the tick.
    WaveformDisplay->GenerateDummyPeakTab(static_cast<int>(std::min<int64_t>(lengthMs, INT32_MAX)));
    form->WaveformPanel()->AddAllRanges();
    form->EnableWaveformControls(true);
    form->Video()->MediaTimer().stop();
    app.processEvents();

    const int ticks = 20000;
    QElapsedTimer timer;
    // Playback: 100 ms per tick from the middle of the document.
    int64_t position = lengthMs / 2;
    timer.start();
    for (int i = 0; i < ticks; ++i) {
        player->Pos = MSToMediaTime(static_cast<uint32_t>(position += 100));
        form->Video()->tmrMediaTimer();
    }
    const double playUs = timer.nsecsElapsed() / 1e3 / ticks;
    // Seeks: a random position every tick, so the last subtitle shown never helps.
    auto* random = QRandomGenerator::global();
    timer.restart();
    for (int i = 0; i < ticks; ++i) {
        player->Pos = MSToMediaTime(static_cast<uint32_t>(random->bounded(qint64(lengthMs))));
        form->Video()->tmrMediaTimer();
    }
    const double seekUs = timer.nsecsElapsed() / 1e3 / ticks;
    // Playback with the repaints the tick asked for (seek bar, labels, cursor strips, overlay).
    const int painted = 500;
    timer.restart();
    for (int i = 0; i < painted; ++i) {
        player->Pos = MSToMediaTime(static_cast<uint32_t>(position += 100));
        form->Video()->tmrMediaTimer();
        app.processEvents();
    }
    const double paintUs = timer.nsecsElapsed() / 1e3 / painted;
    std::printf("rows: %d\n", Subtitles->Count());
    std::printf("tick during playback: %.2f us (%d ticks)\n", playUs, ticks);
    std::printf("tick after a random seek: %.2f us (%d ticks)\n", seekUs, ticks);
    std::printf("tick with its repaints, offscreen: %.2f us (%d ticks)\n", paintUs, painted);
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
    return BenchTick(app, home, argc > 1 ? std::atoi(argv[1]) : 100000);
}

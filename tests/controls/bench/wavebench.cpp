// Speed and memory of the waveform: peaks of a two-hour WAVE file against one plain read of it, the
// cache reload, and redraws with 100,000 ranges. A program, not a test: it prints its figures.
#include "controls/peakdata.h"
#include "controls/waveformdisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// High-water mark of this process's resident memory (VmHWM: unlike ru_maxrss it starts afresh at exec).
long MaxRssKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Mono 16-bit 44.1 kHz: a tone whose loudness changes every few seconds, written in 1 MB pieces.
bool MakeWave(const QString& Name, int Seconds)
{
    QFile f(Name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const uint32_t rate = 44100, bytes = uint32_t(Seconds) * rate * 2;
    char h[44];
    auto put32 = [&](int o, uint32_t v) { qToLittleEndian(v, h + o); };
    auto put16 = [&](int o, uint16_t v) { qToLittleEndian(v, h + o); };
    memcpy(h, "RIFF", 4);
    put32(4, 36 + bytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(h + 36, "data", 4);
    put32(40, bytes);
    f.write(h, 44);
    std::vector<int16_t> buf(1 << 19);
    uint64_t n = 0;
    const uint64_t total = bytes / 2;
    while (n < total) {
        const size_t k = size_t(std::min<uint64_t>(buf.size(), total - n));
        for (size_t i = 0; i < k; ++i) {
            const uint64_t s = n + i;
            const double level = 0.2 + 0.6 * double((s / (rate * 3)) % 5) / 4;
            buf[i] = int16_t(level * 20000 * std::sin(double(s % 100) * 0.0628318));
        }
        if (f.write(reinterpret_cast<const char*>(buf.data()), qint64(k * 2)) != qint64(k * 2))
            return false;
        n += k;
    }
    return true;
}

double CatSeconds(const QString& Name)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("cat"), {Name});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TPeakRun
{
    double Seconds;
    uint32_t Peaks;
};

TPeakRun BuildPeaks(const QString& Name)
{
    TQVWAVEFile w;
    w.Open(Name);
    TQVPeakData d;
    int events = 0;
    QElapsedTimer t;
    t.start();
    d.CreatePeakTab(w, [&](QObject*, TQVPeakCreationEventType, int) { ++events; }, nullptr);
    return {t.nsecsElapsed() / 1e9, d.PeakTabSize()};
}

// Redraws with 100,000 ranges over two hours, on the peaks of the cache named (or a flat line without it).
void MeasureRedraws(const QString& CacheName)
{
    TQVWaveformDisplay w;
    w.resize(1280, 300);
    w.show();
    if (!w.LoadWaveFromFile(CacheName))
        w.GenerateDummyPeakTab(7200000);
    for (int i = 0; i < 100000; ++i)
        w.AddRange(i, i * 72, i * 72 + 50 + (i % 7) * 3, false);
    w.OnCustomDrawTimeRange = [](QObject*, QPainter* P, int, TQVTimeRange*, const QRectF& R) {
        P->drawText(R, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("text"));
    };
    QImage target(w.size(), QImage::Format_RGB32);
    auto measure = [&](const char* What) {
        std::vector<double> layers, paints;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer t;
            t.start();
            w.Update(true);
            layers.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            w.render(&target);
            paints.push_back(t.nsecsElapsed() / 1e6);
        }
        std::vector<double> items;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer t;
            t.start();
            w.Update(false);
            items.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-30s full redraw %.2f ms, ranges only %.2f ms, paint %.2f ms\n", What, Median(layers),
                    Median(items), Median(paints));
    };
    w.ZoomAll();
    measure("100,000 ranges, whole film:");
    w.ZoomRange(3600000, 3605000);
    measure("100,000 ranges, 5 s page:");
    std::vector<double> ticks;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        const int ms = 3600000 + i * 100;
        w.SetPlayCursorMS(ms);
        // What the tick repaints: the strips at the old and the new cursor, from the cached image.
        const int x = w.TimeToPixel(ms - w.PositionMS());
        const QRegion strips = QRegion(x - 2, 0, 5, w.height()) + QRegion(x - 22, 0, 5, w.height());
        w.render(&target, strips.boundingRect().topLeft(), strips);
        ticks.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("play-cursor tick with its repaint: %.3f ms\n", Median(ticks));
}

} // namespace

// Peak memory of a process that only builds the peaks of one file, in KB.
long ChildPeakMemory(const QString& Name)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peaks"), Name});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toLong();
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--peaks") {
        TQVWAVEFile w;
        TQVPeakData d;
        if (!w.Open(QString::fromLocal8Bit(argv[2])) || !d.CreatePeakTab(w, {}, nullptr))
            return 1;
        std::printf("%ld\n", MaxRssKB());
        return 0;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--draw") {
        MeasureRedraws(QString());
        return 0;
    }
    QTemporaryDir dir;
    const QString shortWave = dir.filePath("short.wav");
    const QString longWave = dir.filePath("long.wav");
    std::printf("making WAVE files...\n");
    std::fflush(stdout);
    if (!MakeWave(shortWave, 600) || !MakeWave(longWave, 7200)) {
        std::printf("could not write the WAVE files\n");
        return 1;
    }
    std::printf("two-hour file: %.1f MB\n", QFile(longWave).size() / 1048576.0);

    CatSeconds(longWave);
    std::vector<double> cat, peaks;
    for (int i = 0; i < 3; ++i)
        cat.push_back(CatSeconds(longWave));
    TPeakRun big{};
    for (int i = 0; i < 3; ++i) {
        big = BuildPeaks(longWave);
        peaks.push_back(big.Seconds);
    }
    std::printf("read once (cat, cached):       %.3f s\n", Median(cat));
    std::printf("peaks, two hours:              %.3f s (%.2f x the read), %u peaks\n", Median(peaks),
                Median(peaks) / Median(cat), big.Peaks);
    std::printf("peak memory of a peaks-only process: 10 min file %ld KB, 2 h file %ld KB (2 h table %zu KB)\n",
                ChildPeakMemory(shortWave), ChildPeakMemory(longWave), size_t(big.Peaks) * 4 / 1024);

    // Whole load through the display: peaks plus the cache written; then the reload from the cache.
    {
        TQVWaveformDisplay d;
        QElapsedTimer t;
        t.start();
        d.LoadWaveFromFile(longWave);
        std::printf("load with cache write:         %.3f s\n", t.nsecsElapsed() / 1e9);
    }
    std::vector<double> reload;
    for (int i = 0; i < 3; ++i) {
        TQVWaveformDisplay d;
        QElapsedTimer t;
        t.start();
        d.LoadWaveFromFile(longWave);
        reload.push_back(t.nsecsElapsed() / 1e9);
    }
    std::printf("reload from the cache:         %.3f s\n", Median(reload));
    QFile::remove(longWave);
    QFile::remove(shortWave);

    MeasureRedraws(longWave);
    std::printf("peak memory of the run: %ld MB\n", MaxRssKB() / 1024);
    return 0;
}

// Custom text export of a generated document at three sizes, to show the time grows linearly.
// Usage: bench_customexport [rows=100000]
#include "core/subtitles.h"
#include "tools/customexport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    TCustomExportSettings settings;
    settings.TimeFormat = "hh:mm:ss,zzz";
    settings.NewLineChar = " / ";
    settings.FPSText = "25";
    const QString header = "{$Product} subtitle list: {TotalCount} subtitles, {FirstStart} to {LastEnd}";
    const QString body = "{SubCount}\t{knStart}\t{knEnd}\t{knDuration}\t{knActor}\t{knText}";
    for (int n : {rows / 4, rows / 2, rows}) {
        TQVSubtitles list;
        list.Reserve(n);
        for (int i = 0; i < n; ++i) {
            TSubtitleItem item;
            item.InitialTime = static_cast<uint32_t>(i) * 2000;
            item.FinalTime = item.InitialTime + 1500;
            item.Text = QString("Cue number %1|second line of the cue").arg(i + 1);
            item.Actor = "Narrator";
            list.Add(std::move(item));
        }
        for (const bool frames : {false, true}) {
            settings.Frames = frames;
            QElapsedTimer timer;
            timer.start();
            const QString text = CustomExportText(header, body, "", settings, list);
            const qint64 built = timer.elapsed();
            QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
            const QByteArray bytes = encoder.encode(text);
            std::printf("%7d rows, %-6s: %4lld ms text, %4lld ms with UTF-8 (%.1f MB)\n", n, frames ? "frames" : "times",
                        static_cast<long long>(built), static_cast<long long>(timer.elapsed()), bytes.size() / 1e6);
        }
    }
    return 0;
}

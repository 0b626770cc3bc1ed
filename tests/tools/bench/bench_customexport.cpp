// Custom text export of a generated document at three sizes, to show the time grows linearly; then
// the dialog's save of 100,000 rows into an encoding that cannot hold one of their characters, up to
// the question that names the characters (answered No), the wait the user has before that question.
// Usage: bench_customexport [rows=100000] [runs=5]   (QT_QPA_PLATFORM=offscreen where no display)
#include "common/benchspread.h"
#include "core/subtitles.h"
#include "tools/customexport.h"
#include "tools/customformat.h"
#include "tools/toolmessages.h"

#include "ui_frmcustomformat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>

namespace {

TQVSubtitles Document(int n, const QString& extra)
{
    TQVSubtitles list;
    list.Reserve(n);
    for (int i = 0; i < n; ++i) {
        TSubtitleItem item;
        item.InitialTime = static_cast<uint32_t>(i) * 2000;
        item.FinalTime = item.InitialTime + 1500;
        item.Text = QString("Cue number %1|second line of the cue%2").arg(i + 1).arg(extra);
        item.Actor = "Narrator";
        list.Add(std::move(item));
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    TCustomExportSettings settings;
    settings.TimeFormat = "hh:mm:ss,zzz";
    settings.NewLineChar = " / ";
    settings.FPSText = "25";
    const QString header = "{$Product} subtitle list: {TotalCount} subtitles, {FirstStart} to {LastEnd}";
    const QString body = "{SubCount}\t{knStart}\t{knEnd}\t{knDuration}\t{knActor}\t{knText}";
    for (int n : {rows / 4, rows / 2, rows}) {
        const TQVSubtitles list = Document(n, QString());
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

    // Save as... into Windows-1252 of rows that each end in a Greek letter and a euro sign.
    const TQVSubtitles greek = Document(rows, QString::fromUtf8(" \xCE\xB1 \xE2\x82\xAC"));
    QString asked;
    SetToolMessageHook([&asked](TToolMessageKind, const QString& text) {
        asked = text;
        return false;
    });
    QTemporaryDir dir;
    TSpread times;
    for (int run = 0; run < runs; ++run) {
        TfrmCustomFormat dialog(greek);
        const int latin1 = dialog.Form()->cboEncoding->findText("1252", Qt::MatchStartsWith);
        if (latin1 < 0) {
            std::printf("no 1252 encoding on this system\n");
            return 1;
        }
        dialog.Form()->cboEncoding->setCurrentIndex(latin1);
        dialog.Form()->mmoBody->setPlainText(body);
        dialog.Form()->edtExtension->setText("*.txt");
        asked.clear();
        QElapsedTimer timer;
        timer.start();
        dialog.SaveToFile(dir.filePath("out.txt"));
        times.Add(double(timer.elapsed()));
        if (!asked.contains(QString::fromUtf8("\xCE\xB1"))) {
            std::printf("the question did not name the character: %s\n", qPrintable(asked));
            return 1;
        }
    }
    std::printf("%7d rows, save into 1252 up to the question: %s ms (median, least-most of %d runs)\n", rows,
                times.Text("%.0f").c_str(), runs);
    SetToolMessageHook({});
    return 0;
}

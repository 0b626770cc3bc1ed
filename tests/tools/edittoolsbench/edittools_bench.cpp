// Replace all, a timings page and a full check-and-apply, each run through its dialog over documents
// of 10,000 and 100,000 rows with the grid and editors faked and no waveform loaded (the fake's ranges are not the real ones). The times should grow
// linearly with the rows. Run: bench_edittools [rows...]
#include "core/fakeui.h"
#include "core/settings.h"
#include "tools/findreplace.h"
#include "tools/infoerrors.h"
#include "tools/timings.h"
#include "tools/toolmessages.h"

#include "ui_frmfindandreplace.h"
#include "ui_frminfoanderrors.h"
#include "ui_frmtimings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// A realistic mix of clean rows and rows that the checks flag, some of them removed by the fixes.
void FillDocument(TFakeWindow& window, int rows)
{
    static const QString texts[] = {
        QStringLiteral("Where were you last night?"),
        QStringLiteral("I told you,|I was at home."),
        QStringLiteral("  Too   many  spaces  here  "),
        QStringLiteral("Wait.... what do you mean?"),
        QStringLiteral("{ b }Bold{ /b } and <i >italic</i >"),
        QStringLiteral("Visit www.example.org today"),
        QStringLiteral("This line is much too long to be shown on one single line of a screen"),
        QStringLiteral("- (LAUGHS)|- That's funny."),
        QStringLiteral("Really??"),
        QString(),
        QStringLiteral("{I}Sure you are.{/I}"),
    };
    Subtitles->Clear();
    Subtitles->Reserve(rows);
    uint32_t time = 1000;
    for (int i = 0; i < rows; ++i) {
        TSubtitleItem item;
        item.Text = texts[i % std::size(texts)];
        item.InitialTime = time;
        const uint32_t duration = 300 + uint32_t(i * 7919 % 9000);
        item.FinalTime = (i % 97 == 0) ? time - 500 : time + duration;
        time += (i % 13 == 0) ? duration / 2 : duration + 150;
        Subtitles->Add(item);
    }
    window.Grid.Selection.Reset();
    window.Grid.SetRowCount(rows);
    window.Grid.SelectRow(0);
}

double Milliseconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private per-user folder holding the English OCR script, so the OCR check runs too.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cuewright"));
    QDir().mkpath(home.path() + QStringLiteral("/cuewright/OCR"));
    QFile::copy(QStringLiteral(CW_SOURCE_DIR "/data/OCR/English.ocr"), home.path() + QStringLiteral("/cuewright/OCR/English.ocr"));
    SetToolMessageHook([](TToolMessageKind, const QString&) { return true; });
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    std::printf("%10s %14s %14s %14s %14s %10s\n", "rows", "replace all", "timings page", "check (Next)", "apply",
        "findings");
    for (int rows : sizes) {
        TFakeWindow window;
        DefaultValues();
        FillDocument(window, rows);

        const double replace = Milliseconds([] {
            TfrmFindAndReplace dialog;
            dialog.SetPage(1);
            dialog.Form()->cbeFind->setEditText(QStringLiteral("you"));
            dialog.Form()->cbeReplace->setEditText(QStringLiteral("thee"));
            dialog.Form()->btnReplaceAll->click();
        });
        const double timings = Milliseconds([] {
            TfrmTimings dialog;
            dialog.SetPage(0);
            dialog.Form()->rdoAll->setChecked(true);
            dialog.Form()->btnApply->click();
        });
        FillDocument(window, rows);
        TfrmInfoAndErrors dialog;
        dialog.Form()->btnSelectAll->click(); // all fourteen checks, the OCR script included
        const double check = Milliseconds([&] { dialog.Form()->btnApply->click(); });
        const int findings = dialog.Findings().Count();
        const double apply = Milliseconds([&] { dialog.Form()->btnApply->click(); });
        std::printf("%10d %11.1f ms %11.1f ms %11.1f ms %11.1f ms %10d\n", rows, replace, timings, check, apply,
            findings);
    }
    return 0;
}

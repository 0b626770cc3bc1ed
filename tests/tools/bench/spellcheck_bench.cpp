// Time of the spell-check dialog's walk over a clean 10,000-row document, with the system's en_US
// dictionary: a program to run by hand, not a test.
#include "tools/spellcheckdialog.h"

#include "core/fakeui.h"
#include "services/spellcheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    TQVHunSpell speller(QStringLiteral("en_US"));
    if (!speller.Ready() || speller.Language() != QLatin1String("en_US")) {
        std::fprintf(stderr, "the en_US dictionary is not installed (hunspell-en-us)\n");
        return 1;
    }
    const QString lines[] = {QStringLiteral("I told you we should have taken the other road.|{I}Nobody listens to me.{/I}"),
                             QStringLiteral("The house is quiet tonight, and the garden is dark."),
                             QStringLiteral("Where were you when the lights went out?|At home, reading a book.")};
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        TFakeWindow window;
        for (int i = 0; i < rows; ++i) {
            TSubtitleItem item;
            item.InitialTime = static_cast<uint32_t>(i * 3000);
            item.FinalTime = item.InitialTime + 2500;
            item.Text = lines[i % 3];
            Subtitles->Add(item);
        }
        window.Grid.SetRowCount(rows);
        TfrmSpellCheck dialog(&speller);
        dialog.ShowMessage = [](const QString&) {};
        QElapsedTimer clock;
        clock.start();
        dialog.Start();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!dialog.Ended())
            std::fprintf(stderr, "the walk stopped at row %d on \"%s\"\n", dialog.CurrentLine(),
                         qPrintable(dialog.OfferedWord()));
        best = std::min(best, seconds);
    }
    std::printf("spell-check walk of %d clean rows: %.3f s (best of 3)\n", rows, best);
    return 0;
}

// The spell-check dialog's walk over a clean 10,000-row document, with the system's en_US
// dictionary, beside `hunspell -l` on the same words: a program to run by hand, not a test.
// bench_spellcheck [rows] [runs]
#include "tools/spellcheckdialog.h"

#include "common/benchspread.h"
#include "core/fakeui.h"
#include "services/spellcheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <vector>


int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Rows and runs are each at least 1, defaulting to 10,000 and 7.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    TQVHunSpell speller(QStringLiteral("en_US"));
    // Both checks must pass, so a speller that loaded some other language is never measured.
    if (!speller.Ready() || speller.Language() != QLatin1String("en_US")) {
        std::fprintf(stderr, "the en_US dictionary is not installed (hunspell-en-us)\n");
        return 1;
    }
    const QString hunspell = QStandardPaths::findExecutable(QStringLiteral("hunspell"));
    if (hunspell.isEmpty()) {
        std::fprintf(stderr, "hunspell is not installed\n");
        return 1;
    }
    // Two clean documents: three sentences repeated, and rows of words taken from the dictionary
    // itself, each row different, so an answer remembered per word helps little.
    const QStringList repeated = {QStringLiteral("I told you we should have taken the other road.|{I}Nobody listens to me.{/I}"),
                                  QStringLiteral("The house is quiet tonight, and the garden is dark."),
                                  QStringLiteral("Where were you when the lights went out?|At home, reading a book.")};
    QStringList varied;
    {
        QFile dic(QStringLiteral("/usr/share/hunspell/en_US.dic"));
        if (!dic.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read /usr/share/hunspell/en_US.dic\n");
            return 1;
        }
        static const QRegularExpression Plain(QStringLiteral("^[a-z]{3,}$"));
        QStringList stems;
        // The first line of a Hunspell .dic file holds the word count, not a word, so it is
        // skipped.
        dic.readLine();
        while (!dic.atEnd()) {
            // The part before '/' drops the affix flags; only lowercase ASCII stems of three or
            // more letters are kept.
            const QString stem = QString::fromUtf8(dic.readLine()).trimmed().section(QLatin1Char('/'), 0, 0);
            if (Plain.match(stem).hasMatch())
                stems << stem;
        }
        // Words hunspell itself would list are left out, so both sides see a clean text.
        QProcess check;
        // hunspell -l reads words from standard input and prints each one it rejects on its own
        // line.
        check.start(hunspell, {QStringLiteral("-d"), QStringLiteral("en_US"), QStringLiteral("-l")});
        check.write(stems.join(QLatin1Char('\n')).toUtf8());
        check.closeWriteChannel();
        check.waitForFinished(-1);
        const QStringList flagged = QString::fromUtf8(check.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QSet<QString> refused(flagged.begin(), flagged.end());
        QStringList clean;
        for (const QString& stem : stems)
            if (!refused.contains(stem))
                clean << stem;
        // Row i takes the eight clean stems from 8i onward, wrapping round the list; row 2 uses
        // stems 16 to 23. Four words, '|', four words make a two-line subtitle.
        for (int i = 0; i < rows; ++i) {
            QStringList words;
            for (int w = 0; w < 8; ++w)
                words << clean[(static_cast<qsizetype>(i) * 8 + w) % clean.size()];
            varied << words.mid(0, 4).join(QLatin1Char(' ')) + QLatin1Char('|') + words.mid(4).join(QLatin1Char(' '));
        }
    }

    const auto measure = [&](const char* title, const QStringList& lines) {
        // The same words for hunspell: every row's lines, tags left out.
        QTemporaryFile words;
        if (!words.open())
            return false;
        // The same text goes to hunspell with brace tags removed and '|' turned into a line end,
        // one subtitle line per line.
        static const QRegularExpression Tag(QStringLiteral("\\{[^}]*\\}"));
        for (int i = 0; i < rows; ++i)
            words.write(QString(lines[i % lines.size()]).remove(Tag).replace(QLatin1Char('|'), QLatin1Char('\n')).toUtf8() + '\n');
        words.flush();

        std::vector<double> walk, command;
        for (int run = 0; run < runs; ++run) {
            // Interleaved, the order swapped every run.
            for (int turn = 0; turn < 2; ++turn) {
                // On even runs the dialog goes first, on odd runs hunspell: run 0, turn 0 gives
                // true == true, so the dialog.
                if ((turn == 0) == (run % 2 == 0)) {
                    // Each dialog run fills Subtitles anew and gives the grid the same row count
                    // before the walk.
                    TFakeWindow window;
                    for (int i = 0; i < rows; ++i) {
                        TSubtitleItem item;
                        item.InitialTime = static_cast<uint32_t>(i * 3000);
                        item.FinalTime = item.InitialTime + 2500;
                        item.Text = lines[i % lines.size()];
                        Subtitles->Add(item);
                    }
                    window.Grid.SetRowCount(rows);
                    TfrmSpellCheck dialog(&speller);
                    // Messages are silenced so the walk never stops to show one.
                    dialog.ShowMessage = [](const QString&) {};
                    QElapsedTimer clock;
                    clock.start();
                    // Start walks the whole document before returning; if it has not Ended, it
                    // stopped on a word it offered, and the row and word are reported.
                    dialog.Start();
                    walk.push_back(clock.nsecsElapsed() / 1e9);
                    if (!dialog.Ended()) {
                        std::fprintf(stderr, "the walk stopped at row %d on \"%s\"\n", dialog.CurrentLine(),
                                     qPrintable(dialog.OfferedWord()));
                        return false;
                    }
                } else {
                    QProcess process;
                    // The words come from the file written earlier, so producing them is not part
                    // of the timing.
                    process.setStandardInputFile(words.fileName());
                    QElapsedTimer clock;
                    clock.start();
                    process.start(hunspell, {QStringLiteral("-d"), QStringLiteral("en_US"), QStringLiteral("-l")});
                    process.waitForFinished(-1);
                    command.push_back(clock.nsecsElapsed() / 1e9);
                    // Any output means hunspell rejected a word, so the text was not clean on its
                    // side.
                    if (process.exitCode() != 0 || !process.readAllStandardOutput().trimmed().isEmpty()) {
                        std::fprintf(stderr, "hunspell failed or found misspelled words\n");
                        return false;
                    }
                }
            }
        }
        std::printf("Spell check of %d clean rows (%s), %d interleaved runs (seconds: median (least-most))\n", rows, title, runs);
        TSpread walkSpread, commandSpread;
        // Each run fills both turns, so `walk` and `command` both hold `runs` entries.
        for (int run = 0; run < runs; ++run) {
            walkSpread.Add(walk[run]);
            commandSpread.Add(command[run]);
        }
        std::printf("  dialog walk    %s\n", walkSpread.Text().c_str());
        std::printf("  hunspell -l    %s\n", commandSpread.Text().c_str());
        std::printf("  walk/hunspell  %s (paired per run)\n\n", PairedRatios(walk, command).Text("%.2f").c_str());
        return true;
    };
    // The && means the second document is measured only if the first measurement succeeded.
    const bool ok = measure("three sentences repeated", repeated) && measure("dictionary words, every row different", varied);
    return ok ? 0 : 1;
}

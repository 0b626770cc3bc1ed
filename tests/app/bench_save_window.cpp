// Ctrl+S in the main window after one typed edit of a 100,000-cue ASS script, from the key to the file
// on disk, taken in turn with the floor (the same bytes written and synced by themselves) and with the
// save that must read and parse the file again, so a busy machine weighs on all alike; then the automatic backup, the save after it, and the engine writing
// the rows afresh. Every figure is the median of its rounds with the lowest and highest.
#include "app/autobackup.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "common/benchassscript.h"
#include "common/benchapp.h"
#include "common/benchspread.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/settings.h"

#include "ui_frmmain.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

void Print(const char* what, const std::vector<double>& ms)
{
    TSpread s;
    for (double v : ms)
        s.Add(v);
    std::printf("%-52s %s ms\n", what, s.Text("%.1f").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareBenchEnvironment(home, true);
    QApplication app(argc, argv);
    PrepareBenchApplication();
    const int cues = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const QString file = home.filePath("big.ass");
    const QString fresh = home.filePath("fresh.ass");
    WriteBenchAssScript(file, cues, TBenchScriptHeader::Aegisub, "\n");

    auto* form = new TfrmMain({}, QCoreApplication::applicationDirPath() + "/CaptionCore/" + EngineLibraryFileName());
    if (!form->Started())
        return 1;
    form->resize(1000, 700);
    form->show();
    QApplication::setActiveWindow(form);
    if (!form->OpenSubtitleFile(file))
        return 1;
    app.processEvents();
    QPlainTextEdit* memo = form->Form()->memSubtitle;
    const QDateTime clock = QDateTime::currentDateTime();

    // One typed character in the current row's text, as the user makes it.
    auto edit = [&] {
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "x");
        app.processEvents();
    };
    std::vector<double> firstMs, keyMs, floorMs, reloadMs, backupMs, afterBackupMs, engineMs;
    bool allWritten = true;
    QElapsedTimer timer;
    const auto pressCtrlS = [&] {
        edit();
        timer.start();
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        const double ms = timer.nsecsElapsed() / 1e6;
        allWritten = allWritten && !SubtitleInfo.Original.Changed;
        app.processEvents();
        return ms;
    };
    // The floor: the same bytes written to a file of their own and synced, with no program around them.
    const auto writeFloor = [&] {
        QFile source(file);
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        timer.start();
        QSaveFile out(fresh);
        allWritten = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit() && allWritten;
        return timer.nsecsElapsed() / 1e6;
    };
    // The first save after opening starts from the file itself.
    firstMs.push_back(pressCtrlS());
    for (int round = 0; round < rounds; ++round) {
        keyMs.push_back(pressCtrlS());
        floorMs.push_back(writeFloor());
        // With nothing of the file left in the engine, the save reads and parses the file again.
        Engine->CloseSubtitle();
        reloadMs.push_back(pressCtrlS());
    }
    // The backup, and the save after it, which the backup's use of the engine leaves to start from the file.
    for (int round = 0; round < rounds; ++round) {
        edit();
        timer.start();
        allWritten = form->Editor()->Backup()->tmrAutoBackupTimer(clock.addSecs(round)) && allWritten;
        backupMs.push_back(timer.nsecsElapsed() / 1e6);
        QDir(home.filePath("cuewright/AutoBackup")).removeRecursively();
        afterBackupMs.push_back(pressCtrlS());
    }
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        allWritten = SaveEngineSubtitles(*Subtitles, fresh, 0, SubtitleInfo.Original.Format, Options.FPS, -1).Saved &&
                     allWritten;
        engineMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d cues, %d rounds; the machine's load: see uptime\n", cues, rounds);
    std::printf("%-52s %7.1f ms\n", "first Ctrl+S after opening, key to disk", firstMs[0]);
    Print("Ctrl+S after one typed edit, key to disk", keyMs);
    Print("the same bytes written and synced alone (in turn)", floorMs);
    std::printf("Ctrl+S / bytes alone, per round: %s\n", PairedRatios(keyMs, floorMs).Text("%.2f").c_str());
    Print("Ctrl+S after one typed edit, the file read again", reloadMs);
    Print("automatic backup after one typed edit", backupMs);
    Print("Ctrl+S after one typed edit right after a backup", afterBackupMs);
    Print("the engine writing the same rows afresh", engineMs);
    std::printf("Aegisub 3.2 on the same kind of file, Ctrl+S key to disk: 60 - 100 ms (measured elsewhere; not "
                "installable here)\n");
    if (!allWritten)
        std::printf("a save failed\n");
    SubtitleInfo.Original.Changed = false;
    form->close();
    delete form;
    return allWritten ? 0 : 1;
}

/*
 * Tests the batch dialog's two pages against real files in a temporary folder. The convert page
 * queues subtitle files from scans, lists or drops, and writes each ticked one in the chosen
 * format. The join page merges its ticked files into one output and passes that output to
 * OnOpenFile. Each run reports through LastResult and through each row's Checked, Failed and Time
 * fields. Messages shown to the user are collected in the fixture's Messages, and Answer stands in
 * for the user's yes/no. Runs read and write off the window's thread, and the Cancel/Close button
 * must stop them without leaving partial output.
 */
#include "toolfixture.h"

#include "controls/listfill.h"
#include "core/settings.h"
#include "tools/batchconvert.h"
#include "util/mediaext.h"

#include "ui_frmbatchconvert.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// These are engine format indices, passed to SelectFormatIndex by Output.
constexpr int32_t fmtSubRip = 25, fmtASS = 27;

class BatchConvert : public ToolTest
{
protected:
    QString Make(const QString& name, const QByteArray& bytes)
    {
        // Parent folders are created first, so names with subfolders such as "in/a.srt" can be
        // written in one call.
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteAll(path, bytes);
        return path;
    }

    // Sets the output of the convert page: folder, format by engine index.
    void Output(TfrmBatchConvert& dialog, const QString& folder, int32_t format)
    {
        dialog.Form()->edtFolder->setText(folder);
        // ASSERT inside a void helper only leaves the helper, so a failed selection ends Output
        // but not the calling test.
        ASSERT_TRUE(SelectFormatIndex(dialog.Form()->cboFormat, format));
    }

    int CueCount(const QString& fileName)
    {
        // This returns -1 when the file cannot be loaded, so a missing or unreadable output fails
        // any comparison with a real count.
        if (!Engine->LoadSubtitle(fileName, 25, 0, -1))
            return -1;
        const int count = Engine->SubtitleCount();
        // The subtitle is closed so the next load and the dialog's own runs find the engine free.
        Engine->CloseSubtitle();
        return count;
    }

    QTemporaryDir dir;
};

TEST_F(BatchConvert, OnlySubtitleFilesAreQueued)
{
    const QString a = Make("in/a.srt", SubRipText(3));
    Make("in/clip.mp4", SubRipText(3)); // a media name is never a subtitle
    Make("in/garbage.bin", QByteArray(4096, '\x07'));
    Make("in/empty.txt", "");
    QDir().mkpath(dir.filePath("in/sub.srt")); // a folder named like a subtitle
    TfrmBatchConvert dialog;
    // Of everything in "in", only a.srt counts: the media name, the binary file, the empty file
    // and the folder named like a subtitle are all skipped.
    EXPECT_EQ(dialog.ScanFolder(dir.filePath("in")), 1);
    // The missing path is skipped, but a is queued a second time: the queue allows duplicates,
    // which gives the two entries checked below.
    EXPECT_EQ(dialog.PrepareQueueList({a, dir.filePath("in/missing.srt")}), 1);
    ASSERT_EQ(dialog.Queue().size(), 2);
    EXPECT_EQ(dialog.Queue()[0].FileName, a);
    EXPECT_EQ(dialog.Queue()[1].FileName, a);
    EXPECT_TRUE(dialog.Queue()[0].Checked);
    EXPECT_FALSE(dialog.Queue()[0].Format.isEmpty());
    EXPECT_EQ(dialog.Form()->grdBatch->rowCount(), 2);
    EXPECT_TRUE(dialog.Form()->lblStatus->text().contains("left out"));
}

// The batch lists leave out exactly the names the video area takes for media, whatever their case.
TEST_F(BatchConvert, MediaNamesAreTheVideoAreasOwn)
{
    const char* names[] = {"clip.avi", "clip.AVI", "clip.Mkv", "clip.avs", "clip.qt", "clip.webm", "clip.m4v",
                           "clip.srt", "clip"};
    TfrmBatchConvert dialog;
    for (const char* name : names) {
        const QString path = Make(QString::fromLatin1(name), SubRipText(2));
        // The expected result uses the same isVideoFile test on the lowercased suffix, so the list
        // and the video area agree on every case variant. "clip", with no suffix, is checked as a
        // bare "." and stays queued.
        const bool media = isVideoFile(u'.' + QFileInfo(path).suffix().toLower());
        EXPECT_EQ(dialog.PrepareQueueList({path}), media ? 0 : 1) << name;
    }
}

TEST_F(BatchConvert, ListButtonsAndDropsWorkOnThePageShown)
{
    const QString a = Make("a.srt", SubRipText(1));
    const QString b = Make("b.srt", SubRipText(2));
    const QString clip = Make("clip.avi", "RIFF");
    TfrmBatchConvert dialog;
    auto drop = [&](QTableWidget* grid, const QStringList& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& n : names)
            urls << QUrl::fromLocalFile(n);
        data.setUrls(urls);
        // The drag-enter must be accepted first, or the widget would not take the drop that
        // follows.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &event);
        EXPECT_EQ(event.dropAction(), Qt::LinkAction);
    };
    // Of the four dropped names only the two subtitles are queued. The media file and the folder
    // are left out, and the order of the rest is kept.
    drop(dialog.Form()->grdBatch, {a, clip, dir.path(), b});
    ASSERT_EQ(dialog.Queue().size(), 2);
    EXPECT_EQ(dialog.Queue()[1].FileName, b);

    dialog.btnInvertClick();
    EXPECT_FALSE(dialog.Queue()[0].Checked || dialog.Queue()[1].Checked);
    // Ticking the grid's check box writes straight through to the queue entry.
    dialog.Form()->grdBatch->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog.Queue()[1].Checked);
    dialog.btnSelectAllClick();
    EXPECT_TRUE(dialog.Queue()[0].Checked && dialog.Queue()[1].Checked);
    // Remove acts on the current row, here row 0, so b moves up into its place.
    dialog.Form()->grdBatch->setCurrentCell(0, 1);
    dialog.btnRemoveClick();
    ASSERT_EQ(dialog.Queue().size(), 1);
    EXPECT_EQ(dialog.Queue()[0].FileName, b);
    EXPECT_EQ(dialog.Form()->grdBatch->rowCount(), 1);

    // The join page has a list of its own, each entry with the frame rate of its time.
    dialog.Form()->tabMain->setCurrentIndex(1);
    dialog.Form()->cbeFPS->setCurrentText("25");
    drop(dialog.Form()->grdJoin, {a});
    // The rate is read as each file is added. The comma form "29,97" parses as 29.97 and is shown
    // back with a dot and three decimals.
    dialog.Form()->cbeFPS->setCurrentText("29,97");
    dialog.PrepareJoinList({b});
    ASSERT_EQ(dialog.JoinList().size(), 2);
    EXPECT_EQ(dialog.JoinList()[0].FPS, 25.0f);
    EXPECT_FLOAT_EQ(dialog.JoinList()[1].FPS, 29.97f);
    EXPECT_EQ(dialog.Form()->grdJoin->item(1, 4)->text(), "29.970");
    // Invert acts only on the page shown: the join entry is unticked while the convert queue keeps
    // its tick.
    dialog.btnInvertClick();
    EXPECT_FALSE(dialog.JoinList()[0].Checked);
    EXPECT_TRUE(dialog.Queue()[0].Checked);
}

TEST_F(BatchConvert, ConvertsTheTickedFilesIntoTheChosenFormat)
{
    const QString a = Make("in/a.srt", SubRipText(3));
    const QString b = Make("in/b.srt", SubRipText(5));
    const QString c = Make("in/c.srt", SubRipText(2));
    TfrmBatchConvert dialog;
    dialog.PrepareQueueList({a, b, c});
    // Row c is unticked before the run, so the report below counts 2 of 2, not of 3.
    dialog.Form()->grdBatch->item(2, 0)->setCheckState(Qt::Unchecked);
    // A folder typed without a trailing separator, and missing: created, and the files go inside.
    Output(dialog, dir.filePath("out/deeper"), fmtASS);
    dialog.btnApplyClick();
    EXPECT_EQ(dialog.LastResult().left(26), "converted 2 of 2; 0 failed");
    EXPECT_EQ(CueCount(dir.filePath("out/deeper/a.ass")), 3);
    EXPECT_EQ(CueCount(dir.filePath("out/deeper/b.ass")), 5);
    EXPECT_TRUE(ReadAll(dir.filePath("out/deeper/a.ass")).contains("[Script Info]"));
    EXPECT_FALSE(QFile::exists(dir.filePath("out/deeper/c.ass")));
    // A converted row is unticked and its Time set. The skipped row keeps its unticked state and
    // an empty Time.
    EXPECT_FALSE(dialog.Queue()[0].Checked);
    EXPECT_EQ(dialog.Queue()[0].Time, "0s");
    EXPECT_FALSE(dialog.Queue()[2].Checked);
    EXPECT_TRUE(dialog.Queue()[2].Time.isEmpty());
    // Once the run ends, the Cancel button turns into Close.
    EXPECT_EQ(dialog.Form()->btnCancel->text(), "Close");
}

TEST_F(BatchConvert, FrameRatesReachTheWrittenBytes)
{
    const QString a = Make("a.srt", SubRipText(2));
    const int32_t microDVD = Engine->GetFormatIndex("MicroDVD");
    ASSERT_GT(microDVD, 0);
    const struct {
        const char* to;
        QByteArray expected;
    } cases[] = {{"25", "\xEF\xBB\xBF{0}{12}Line 1\r\n{25}{38}Line 2\r\n"},
                 {"50", "\xEF\xBB\xBF{0}{25}Line 1\r\n{50}{75}Line 2\r\n"}};
    for (const auto& c : cases) {
        TfrmBatchConvert dialog;
        dialog.PrepareQueueList({a});
        // Each case writes to a folder of its own, so exactly one file is expected there.
        Output(dialog, dir.filePath(QString("out%1").arg(c.to)), microDVD);
        dialog.Form()->cbeToFPS->setCurrentText(c.to);
        dialog.btnApplyClick();
        const QStringList written = QDir(dir.filePath(QString("out%1").arg(c.to))).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(ReadAll(dir.filePath(QString("out%1/").arg(c.to) + written[0])), c.expected) << c.to;
    }
}

// An Aegisub script converted: its override blocks stay out of SubRip, a sign's top alignment as
// SubRip's {\an8}; the karaoke line is its words.
TEST_F(BatchConvert, OverrideBlocksStayInTheScript)
{
    QFile fixture(TestDataPath(QStringLiteral("engine/quirks/aegisub_overrides.ass")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString script = Make("in/episode.ass", fixture.readAll());
    TfrmBatchConvert dialog;
    dialog.PrepareQueueList({script});
    Output(dialog, dir.filePath("out"), fmtSubRip);
    dialog.btnApplyClick();
    const QByteArray saved = ReadAll(dir.filePath("out/episode.srt"));
    EXPECT_TRUE(saved.contains("{\\an8}CLOSED\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\r\nLa la laaa\r\n")) << saved.toStdString();
    // Only the one alignment tag may survive. Every other override block is removed rather than
    // copied into the SubRip text.
    EXPECT_EQ(saved.count("{\\"), 1) << saved.toStdString();
}

TEST_F(BatchConvert, NeverWritesOverAQueuedInputOrItsOwnOutput)
{
    const QByteArray original = SubRipText(3);
    const QString a = Make("a.srt", original);
    const QString other = Make("other/a.srt", SubRipText(4));
    TfrmBatchConvert dialog;
    // a is queued twice, and other/a.srt has the same base name. The output folder is a's own
    // folder, so every output's name clashes.
    dialog.PrepareQueueList({a, a, other});
    Output(dialog, dir.path(), fmtSubRip);
    dialog.btnApplyClick();
    EXPECT_EQ(ReadAll(a), original);
    // The input a.srt is never overwritten, and no output replaces an earlier one: names go on to
    // (2), (3) and (4) in queue order. other/a.srt, with its 4 cues, becomes "a (4).srt".
    EXPECT_EQ(CueCount(dir.filePath("a (2).srt")), 3);
    EXPECT_EQ(CueCount(dir.filePath("a (3).srt")), 3);
    EXPECT_EQ(CueCount(dir.filePath("a (4).srt")), 4);
    // When an output gets a numbered name, the row's Time names the file actually written.
    EXPECT_TRUE(dialog.Queue()[0].Time.contains("a (2).srt"));
    EXPECT_TRUE(dialog.LastResult().contains("3 saved under a numbered name"));
}

TEST_F(BatchConvert, FailedRowsAreMarkedAndCounted)
{
    const QString a = Make("a.srt", SubRipText(3));
    const QString gone = Make("gone.srt", SubRipText(3));
    const QString spoilt = Make("spoilt.srt", SubRipText(3));
    TfrmBatchConvert dialog;
    dialog.PrepareQueueList({gone, a, spoilt});
    // Both files are spoilt after queuing, so only the run itself can catch them: one is gone, and
    // one holds only zero bytes.
    QFile::remove(gone);
    WriteAll(spoilt, QByteArray(100, '\0'));
    Output(dialog, dir.filePath("out"), fmtASS);
    dialog.btnApplyClick();
    EXPECT_EQ(dialog.LastResult().left(26), "converted 1 of 3; 2 failed");
    EXPECT_TRUE(dialog.Queue()[0].Failed);
    EXPECT_EQ(dialog.Queue()[0].Time, "missing");
    // Failed rows stay ticked, so a second run would try them again.
    EXPECT_TRUE(dialog.Queue()[0].Checked);
    EXPECT_FALSE(dialog.Queue()[1].Failed);
    EXPECT_TRUE(dialog.Queue()[2].Failed);
    EXPECT_EQ(dialog.Queue()[2].Time, "not loaded");
    // Column 4 of a failed row is drawn in red.
    EXPECT_EQ(dialog.Form()->grdBatch->item(0, 4)->foreground().color(), QColor(Qt::red));
}

TEST_F(BatchConvert, AReadOnlyFolderFailsEveryRowAndLosesNothing)
{
    // The superuser ignores the folder's permissions, so the write would succeed and the test
    // would mean nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString a = Make("a.srt", SubRipText(3));
    const QString locked = Make("locked/a.ass", "kept");
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TfrmBatchConvert dialog;
    dialog.PrepareQueueList({a});
    Output(dialog, dir.filePath("locked"), fmtASS);
    dialog.btnApplyClick();
    // Write access is restored before the checks, so an early failure still lets QTemporaryDir
    // delete the folder.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(dialog.LastResult().left(26), "converted 0 of 1; 1 failed");
    EXPECT_EQ(dialog.Queue()[0].Time, "not saved");
    EXPECT_EQ(ReadAll(locked), "kept");
}

TEST_F(BatchConvert, AnOutputThatCannotBeWrittenFailsItsRow)
{
    const QString a = Make("a.srt", SubRipText(3));
    const QString b = Make("b.srt", SubRipText(3));
    // A folder that holds the output's exact name blocks the write, but only for that row: b is
    // still converted.
    QDir().mkpath(dir.filePath("out/a.ass/inside"));
    TfrmBatchConvert dialog;
    dialog.PrepareQueueList({a, b});
    Output(dialog, dir.filePath("out"), fmtASS);
    dialog.btnApplyClick();
    EXPECT_EQ(dialog.LastResult().left(26), "converted 1 of 2; 1 failed");
    EXPECT_EQ(dialog.Queue()[0].Time, "not saved");
    EXPECT_TRUE(QFileInfo(dir.filePath("out/a.ass/inside")).isDir());
    EXPECT_EQ(CueCount(dir.filePath("out/b.ass")), 3);
}

TEST_F(BatchConvert, BadOutputChoicesStopBeforeAnyFile)
{
    const QString a = Make("a.srt", SubRipText(3));
    const struct {
        const char* folder;
        const char* from;
        const char* to;
    } cases[] = {{"", "25", "25"}, {"out", "0", "25"}, {"out", "25", "abc"}, {"out", "", "25"}, {"out", "25", "-1"}};
    for (const auto& c : cases) {
        TfrmBatchConvert dialog;
        dialog.PrepareQueueList({a});
        Output(dialog, *c.folder ? dir.filePath(c.folder) : QString(), fmtASS);
        dialog.Form()->cbeFromFPS->setCurrentText(c.from);
        dialog.Form()->cbeToFPS->setCurrentText(c.to);
        Messages.clear();
        dialog.btnApplyClick();
        EXPECT_EQ(Messages.size(), 1) << c.folder << c.from << c.to;
        // The row stays ticked because nothing ran.
        EXPECT_TRUE(dialog.Queue()[0].Checked);
        EXPECT_FALSE(QFile::exists(dir.filePath("out/a.ass")));
    }
}

TEST_F(BatchConvert, ClosingDuringARunOnlyCancelsIt)
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << Make(QString("f%1.srt").arg(i), SubRipText(3));
    TfrmBatchConvert dialog;
    dialog.PrepareQueueList(files);
    Output(dialog, dir.filePath("out"), fmtASS);
    dialog.show();
    bool wasCancel = false;
    // Closed once the first file is converted.
    QTimer close;
    // A 0 ms timer fires on every pass of the event loop the run keeps spinning. It waits until
    // row 0 is unticked, meaning the first file is done, then clicks once. It records whether the
    // button still read Cancel while running.
    QObject::connect(&close, &QTimer::timeout, &dialog, [&] {
        if (dialog.Queue()[0].Checked || wasCancel)
            return;
        wasCancel = dialog.Form()->btnCancel->text() == "Cancel" && dialog.Running();
        dialog.Form()->btnCancel->click();
    });
    close.start(0);
    dialog.btnApplyClick();
    EXPECT_TRUE(wasCancel);
    EXPECT_EQ(dialog.LastResult().left(26), "converted 1 of 3; 0 failed");
    EXPECT_TRUE(dialog.LastResult().endsWith("; cancelled"));
    // Cancel during a run stops only the run. The dialog stays open, rows not reached keep their
    // ticks, and f1's output is never started.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Queue()[0].Checked);
    EXPECT_TRUE(dialog.Queue()[1].Checked);
    EXPECT_FALSE(QFile::exists(dir.filePath("out/f1.ass")));
    EXPECT_EQ(dialog.Form()->btnCancel->text(), "Close");
}

// A SubRip of `cues` one-line cues, a second apart.
QByteArray LongSubRip(int cues)
{
    QByteArray out;
    // 48 bytes is only a size estimate for reserve. The 96-byte buffer holds a cue even with a
    // six-digit number.
    out.reserve(qsizetype(cues) * 48);
    for (int i = 0; i < cues; ++i) {
        char cue[96];
        // Cue i starts at i seconds, split into hours, minutes and seconds, and ends 800 ms later.
        std::snprintf(cue, sizeof cue, "%d\n%02d:%02d:%02d,000 --> %02d:%02d:%02d,800\nCue %d\n\n", i + 1, i / 3600, i / 60 % 60, i % 60,
                      i / 3600, i / 60 % 60, i % 60, i + 1);
        out += cue;
    }
    return out;
}

// The scan and the conversions read and write off the window's thread: Cancel, pressed while a scan
// runs or a large file is converted, stops there. The files looked at stay listed; files done stay
// whole; nothing half-written is left.
TEST_F(BatchConvert, CancelStopsInTheMiddleOfALargeFileAndLeavesNoPartialOutput)
{
    // A folder of many files keeps the scan going long enough to be stopped.
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many << Make(QStringLiteral("many/%1.srt").arg(i, 4, 10, QLatin1Char('0')), SubRipText(2));
    // Cancel once the bar is past the first file (in a conversion, past the 1,000 it shows once the
    // first file is done) and below the second's end.
    bool pressed = false;
    // The bar counts 1000 per file. The window for the scan is any point after the first file and
    // before the 3000th file's end.
    int from = 1000, to = 3000 * 1000;
    TfrmBatchConvert* active = nullptr;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        const int at = active->Form()->prbProgress->value();
        if (!pressed && active->Running() && active->Form()->btnCancel->isEnabled() && at >= from && at < to) {
            pressed = true;
            active->Form()->btnCancel->click();
        }
    });
    // On a loaded machine the bar lags behind the scan: the timer may see no value in the window
    // before the scan ends, or press once every file was looked at. That scan stopped nothing, and it
    // is made again in a fresh dialog.
    std::unique_ptr<TfrmBatchConvert> scanned;
    qsizetype found = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        scanned = std::make_unique<TfrmBatchConvert>();
        scanned->show();
        active = scanned.get();
        pressed = false;
        // The timer polls every 5 ms while the blocking scan spins events. It presses only once
        // the bar is inside the window.
        cancel.start(5);
        scanned->ScanFolder(dir.filePath("many"));
        cancel.stop();
        found = scanned->Queue().size();
        // However late the press came, the report says what the list holds.
        EXPECT_EQ(scanned->LastResult().endsWith("; cancelled"), found < many.size()) << scanned->LastResult().toStdString();
        // An attempt counts only if the press came and the scan was actually cut short. Otherwise
        // a fresh dialog scans again, up to five times.
        if (pressed && found < many.size())
            break;
    }
    TfrmBatchConvert& dialog = *scanned;
    EXPECT_TRUE(pressed);
    EXPECT_GT(found, 0);
    EXPECT_LT(found, many.size()) << dialog.LastResult().toStdString();
    for (qsizetype i = 0; i < found; ++i)
        ASSERT_EQ(dialog.Queue()[i].FileName, many[i]);
    EXPECT_TRUE(dialog.LastResult().endsWith("; cancelled")) << dialog.LastResult().toStdString();
    EXPECT_EQ(dialog.Form()->btnCancel->text(), "Close");
    // The list is left as the scan found it: a second scan starts from there.
    dialog.Form()->btnInvert->click();
    dialog.ScanFolder(dir.filePath("many"));
    // The earlier entries are unticked, and the second scan appends every file again, ticked,
    // after them.
    ASSERT_EQ(dialog.Queue().size(), found + many.size());
    EXPECT_EQ(dialog.Queue()[found].FileName, many[0]);
    EXPECT_FALSE(dialog.Queue()[0].Checked);
    EXPECT_TRUE(dialog.Queue()[found].Checked);

    const QString small = Make("in/a.srt", SubRipText(3));
    // With 300000 cues, converting this file takes long enough for the cancel to land in the
    // middle of it.
    const QString large = Make("in/b.srt", LongSubRip(300000));
    Make("in/c.srt", SubRipText(4));
    TfrmBatchConvert second;
    second.show();
    second.PrepareQueueList({small, large, dir.filePath("in/c.srt")});
    ASSERT_EQ(second.Queue().size(), 3);
    active = &second;
    pressed = false;
    // 1001 to 2000 means after the first file is done and before the second is finished, so the
    // press falls during the large file.
    from = 1001;
    to = 2000;
    cancel.start(5);
    Output(second, dir.filePath("out"), fmtASS);
    second.btnApplyClick();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(second.LastResult().startsWith("converted 1 of 3; 0 failed")) << second.LastResult().toStdString();
    EXPECT_TRUE(second.LastResult().endsWith("; cancelled"));
    // Hidden and system files are listed too, so any temporary file left by the interrupted write
    // would show up here.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"a.ass"});
    EXPECT_EQ(CueCount(dir.filePath("out/a.ass")), 3);
    // The interrupted row is neither converted nor failed, and it stays ticked for a later run.
    EXPECT_TRUE(second.Queue()[1].Checked);
    EXPECT_FALSE(second.Queue()[1].Failed);
    EXPECT_TRUE(second.isVisible());
}

// Cancel pressed once the last file is converted (the bar at its end) stopped nothing: the run
// reports every file converted, not cancelled.
TEST_F(BatchConvert, ACancelAfterTheLastFileStopsNothing)
{
    TfrmBatchConvert dialog;
    dialog.show();
    dialog.PrepareQueueList({Make("in/a.srt", SubRipText(3)), Make("in/b.srt", SubRipText(2))});
    ASSERT_EQ(dialog.Queue().size(), 2);
    bool pressed = false;
    QObject::connect(dialog.Form()->prbProgress, &QProgressBar::valueChanged, [&](int value) {
        // A value of 2000 means both files are done, 1000 per file. A press at that point finds no
        // work left.
        if (!pressed && dialog.Running() && value == 2000 && dialog.Form()->btnCancel->isEnabled()) {
            pressed = true;
            dialog.Form()->btnCancel->click();
        }
    });
    Output(dialog, dir.filePath("out"), fmtASS);
    dialog.btnApplyClick();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dialog.LastResult().startsWith("converted 2 of 2; 0 failed")) << dialog.LastResult().toStdString();
    EXPECT_FALSE(dialog.LastResult().endsWith("; cancelled")) << dialog.LastResult().toStdString();
    EXPECT_EQ(CueCount(dir.filePath("out/b.ass")), 2);
}

class BatchJoin : public BatchConvert
{
protected:
    void SetUp() override
    {
        BatchConvert::SetUp();
        // The three inputs hold 2, 3 and 4 cues with distinct texts, so counts and text order show
        // which files were joined and in what order.
        files = {Make("j1.srt", SubRipText(2, "One")), Make("j2.srt", SubRipText(3, "Two")), Make("j3.srt", SubRipText(4, "Three"))};
    }

    void Prepare(TfrmBatchConvert& dialog, const QString& output)
    {
        dialog.Form()->tabMain->setCurrentIndex(1);
        dialog.PrepareJoinList(files);
        dialog.Form()->edtOutputFileName->setText(output);
        ASSERT_TRUE(SelectFormatIndex(dialog.Form()->cboFormat, fmtSubRip));
        // The hook records the name instead of opening the file, and returning true lets the
        // dialog carry on.
        dialog.OnOpenFile = [this](const QString& name) {
            opened << name;
            return true;
        };
    }

    QStringList files;
    QStringList opened;
};

TEST_F(BatchJoin, JoinsTheTickedFilesInOrderAndOpensTheResult)
{
    TfrmBatchConvert dialog;
    Prepare(dialog, dir.filePath("joined.txt"));
    EXPECT_EQ(dialog.Form()->btnApply->text(), "Join!");
    dialog.Form()->grdJoin->item(1, 0)->setCheckState(Qt::Unchecked);
    dialog.btnApplyClick();
    // The ".txt" the user typed is replaced by the chosen format's extension, so the result is
    // joined.srt.
    const QString output = dir.filePath("joined.srt");
    ASSERT_EQ(opened, QStringList{output});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // With j2 unticked, 2 + 4 = 6 cues are joined, j1's before j3's.
    EXPECT_EQ(CueCount(output), 6);
    const QByteArray bytes = ReadAll(output);
    EXPECT_LT(bytes.indexOf("One 2"), bytes.indexOf("Three 1"));
    EXPECT_FALSE(bytes.contains("Two"));
}

TEST_F(BatchJoin, CountsOnlyTickedFiles)
{
    TfrmBatchConvert dialog;
    Prepare(dialog, dir.filePath("joined.srt"));
    dialog.Form()->grdJoin->item(1, 0)->setCheckState(Qt::Unchecked);
    dialog.Form()->grdJoin->item(2, 0)->setCheckState(Qt::Unchecked);
    dialog.btnApplyClick();
    // One ticked file is not enough to join, so the run stops with that message.
    EXPECT_EQ(Messages, QStringList{"Files < 2"});
    EXPECT_FALSE(QFile::exists(dir.filePath("joined.srt")));
}

TEST_F(BatchJoin, RefusesAnInputAsOutputAndAsksBeforeReplacing)
{
    const QByteArray first = ReadAll(files[0]);
    {
        TfrmBatchConvert dialog;
        // Naming an input as the output is refused with a message, and the input is left as it
        // was.
        Prepare(dialog, files[0]);
        dialog.btnApplyClick();
        EXPECT_EQ(Messages.size(), 1);
        EXPECT_EQ(ReadAll(files[0]), first);
        EXPECT_TRUE(opened.isEmpty());
    }
    const QString existing = Make("existing.srt", "keep me");
    Messages.clear();
    Answer = false;
    TfrmBatchConvert dialog;
    Prepare(dialog, existing);
    // With Answer false, the replace question is declined and the existing file is kept. The same
    // dialog then runs again with a yes and writes all 2 + 3 + 4 = 9 cues.
    dialog.btnApplyClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("replace"));
    EXPECT_EQ(ReadAll(existing), "keep me");
    Answer = true;
    dialog.btnApplyClick();
    EXPECT_EQ(CueCount(existing), 9);
}

TEST_F(BatchJoin, UnloadableFilesAreListedAndThePartialResultIsNotOpened)
{
    TfrmBatchConvert dialog;
    Prepare(dialog, dir.filePath("joined.srt"));
    // j2 is spoilt after it is listed. The run still writes the other two files (6 cues) but
    // reports j2 by name and neither opens nor accepts the result.
    WriteAll(files[1], QByteArray(50, '\0'));
    dialog.btnApplyClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(files[1]));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CueCount(dir.filePath("joined.srt")), 6);
}

TEST_F(BatchJoin, RunsHoldTheEngineAgainstTheAutomaticBackup)
{
    TfrmBatchConvert dialog;
    Prepare(dialog, dir.filePath("joined.srt"));
    bool heldDuringJoin = false;
    // A 0 ms single shot runs inside the join's event loop, so it reads the flag while the run
    // holds it. The flag is released afterwards.
    QTimer::singleShot(0, &dialog, [&] { heldDuringJoin = Options.CCORBusy; });
    dialog.btnApplyClick();
    EXPECT_TRUE(heldDuringJoin);
    EXPECT_FALSE(Options.CCORBusy);

    // A save that holds the engine keeps a run from starting.
    Options.CCORBusy = true;
    TfrmBatchConvert second;
    Prepare(second, dir.filePath("second.srt"));
    Messages.clear();
    // While the flag is held elsewhere, a run is refused with one message and writes nothing. The
    // flag is cleared right after, so the later checks and tests are not blocked.
    second.btnApplyClick();
    Options.CCORBusy = false;
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("second.srt")));
}

TEST_F(BatchJoin, AFailedSaveIsReported)
{
    TfrmBatchConvert dialog;
    // The join does not create missing folders. The save fails, is reported with that prefix, and
    // nothing is opened.
    Prepare(dialog, dir.filePath("no/such/folder/joined.srt"));
    dialog.btnApplyClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Unable to save: "));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace

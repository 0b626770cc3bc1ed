/*
 * Tests the main editor window end to end with GoogleTest and QTest. Each fixture test builds a
 * TfrmMain against the engine library from the build tree. It then drives the window through its
 * open, read, drop and action calls, or through synthesized mouse and key events. The tests check
 * the shared globals (Subtitles, SubtitleInfo, MRU, Engine, Options) together with widgets, grid
 * model cell texts and the debug log. The fixture clears the debug, MRU and settings files before
 * each test and sends every message box through a hook, so no prompt ever blocks. A test that
 * creates or deletes Form itself must leave it null so TearDown does not close it twice.
 */
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/subtitlegrid.h"
#include "controls/timebox.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "common/testenv.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>
#include <QLabel>

#include <sys/stat.h>

namespace {

QString EnginePath()
{
    // The library file name comes from EngineLibraryFileName, so the path follows the platform's
    // naming; it points into the build tree, not an installed copy.
    return BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName());
}

QString Fixture(const char* name)
{
    // Fixture names are relative to the app subfolder of the test data path.
    return TestDataPath(QStringLiteral("app/") + QLatin1String(name));
}

QStringList LogLines()
{
    // A missing log gives an empty list, so checks such as contains() fail instead of crashing.
    QFile f(DebugFileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty())
            lines << QString::fromUtf8(l).mid(17);   // drop "ddMMyyyy_HHmmss: "
    return lines;
}

// A started main window whose message boxes are recorded and answered.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing these files makes every test a first start: no recent files and default
        // settings, which the command-line test relies on.
        QFile::remove(DebugFileName());
        QFile::remove(MRUFileName());
        QFile::remove(SettingsFileName());
        SetSecretStore(NewSessionStore());
        // Every message text is recorded. Only YesNoCancel prompts get Answer; all other kinds are
        // answered Ok. Because the default is Cancel, an unexpected save prompt leaves the current
        // document in place.
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::YesNoCancel ? Answer : TMessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        if (Form) {
            // No declines the save prompt of a modified document, so close goes ahead without
            // writing anything.
            Answer = TMessageAnswer::No;
            Form->close();
            delete Form;
        }
        // The hook captures this, so it is cleared before the fixture is destroyed.
        SetMessageHook({});
    }
    TfrmMain* Start(const QStringList& arguments = {})
    {
        // EXPECT rather than ASSERT, because ASSERT cannot return a value from this helper; a
        // failed start still lets the test report its own checks.
        Form = new TfrmMain(arguments, EnginePath());
        EXPECT_TRUE(Form->Started());
        // A fixed size gives the grid a known width for the column-width checks.
        Form->resize(1000, 700);
        return Form;
    }
    TSubtitleGrid* Grid() { return Form->Grid(); }

    TfrmMain* Form = nullptr;
    QStringList Messages;
    TMessageAnswer Answer = TMessageAnswer::Cancel;
};

}  // namespace

TEST_F(MainFormTest, OpensSubtitleFileIntoGrid)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath("Movie.en.srt");
    ASSERT_TRUE(QFile::copy(Fixture("four.srt"), srt));
    // An empty file is enough: only its name and existence matter. The expected video below shows
    // that the language part ".en" is dropped when looking for the video.
    QFile(dir.filePath("Movie.avi")).open(QIODevice::WriteOnly);

    Start();
    ASSERT_TRUE(Form->OpenSubtitleFile(srt));
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ(Grid()->RowCount(), 4);
    EXPECT_EQ(Grid()->Selected(), 0);
    const TSubtitleItem& first = (*Subtitles)[0];
    // Times are in milliseconds: 1000 and 3500 appear as 00:00:01.000 and 00:00:03.500 in the
    // grid, with a duration of 00:02.500.
    EXPECT_EQ(first.InitialTime, 1000u);
    EXPECT_EQ(first.FinalTime, 3500u);
    // The stored text uses | as the line break; the memo shows it as a real newline.
    EXPECT_EQ(first.Text, "{I}First{/I} line|second line");
    // Capitals (and texts without letters) are marked on opening.
    EXPECT_FALSE((*Subtitles)[0].Marked);
    EXPECT_TRUE((*Subtitles)[1].Marked);
    EXPECT_TRUE((*Subtitles)[2].Marked);
    EXPECT_FALSE((*Subtitles)[3].Marked);

    EXPECT_EQ(SubtitleInfo.Original.FileName, srt);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_GT(SubtitleInfo.Original.Format, 0);
    EXPECT_EQ(Form->Form()->cboFormat->currentData().toInt(), SubtitleInfo.Original.Format);
    EXPECT_EQ(Form->Form()->cboFormat->currentText(), "SubRip");
    EXPECT_EQ(Form->Form()->cboEncoding->currentText(), "65001: utf-8");
    // Panel 2 shows the 1-based current row and the total.
    EXPECT_EQ(Form->StatusText(2), "1/4");
    EXPECT_EQ(Form->Form()->memSubtitle->toPlainText(), "{I}First{/I} line\nsecond line");
    EXPECT_TRUE(Form->Action("actClose")->isEnabled());
    EXPECT_EQ(Form->VideoFileName(), dir.filePath("Movie.avi"));
    EXPECT_EQ(MRU->Items().first(), srt);

    TSubtitleGridModel* model = Grid()->Model();
    EXPECT_EQ(model->CellText(scNo, 3), "4");
    EXPECT_EQ(model->CellText(scShow, 0), "00:00:01.000");
    EXPECT_EQ(model->CellText(scHide, 0), "00:00:03.500");
    EXPECT_EQ(model->CellText(scDuration, 0), "00:02.500");
    // A pause is this cue's start minus the previous cue's end; 500 ms here means row 1 starts at
    // 4000.
    EXPECT_EQ(model->CellText(scPause, 1), "00:00:00.500");
    EXPECT_EQ(model->CellText(scText, 1), "ALL CAPS|TWO LINES");
}

TEST_F(MainFormTest, BadFilesKeepTheOpenDocument)
{
    Start();
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    // Each bad file must give exactly one message and leave the open document, its file name and
    // the one recent-files entry unchanged. Failed names never reach the recent-files list.
    for (const char* bad : {"missing.srt", "empty.srt", "garbage.srt"}) {
        Messages.clear();
        EXPECT_FALSE(Form->OpenSubtitleFile(Fixture(bad))) << bad;
        EXPECT_EQ(Messages, QStringList{"Unable to load: " + Fixture(bad)});
        EXPECT_EQ(Subtitles->Count(), 4);
        EXPECT_EQ(SubtitleInfo.Original.FileName, Fixture("four.srt"));
        EXPECT_EQ(MRU->Items().size(), 1);
    }
    Messages.clear();
    // The plain-text reader has its own message wording.
    EXPECT_FALSE(Form->ReadPlainText(Fixture("empty.srt")));
    EXPECT_EQ(Messages, QStringList{"Unable to read textfile: " + Fixture("empty.srt")});
    EXPECT_EQ(Subtitles->Count(), 4);
}

TEST_F(MainFormTest, ModifiedDocumentAsksBeforeItIsReplaced)
{
    Start();
    // Text imported from a string has no file on disk, so it counts as changed and unnamed.
    ASSERT_TRUE(Form->OpenSubtitleFromText("1\r\n00:00:01,000 --> 00:00:02,000\r\nimported\r\n"));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(SubtitleInfo.Original.FileName.isEmpty());
    EXPECT_EQ((*Subtitles)[0].Text, "imported");

    // Cancel on the save prompt stops the open: exactly one prompt was shown, and the imported cue
    // is still there.
    Answer = TMessageAnswer::Cancel;
    EXPECT_FALSE(Form->OpenSubtitleFile(Fixture("four.srt")));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Subtitles->Count(), 1);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // No throws the changes away unsaved and lets the file open.
    Answer = TMessageAnswer::No;
    EXPECT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    EXPECT_EQ(Subtitles->Count(), 4);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    Messages.clear();
    // The freshly opened file is unchanged, so there is no prompt and only the import failure is
    // recorded.
    EXPECT_FALSE(Form->OpenSubtitleFromText("no subtitle in here"));
    EXPECT_EQ(Messages, QStringList{"Unable to import subtitle!"});
    EXPECT_EQ(Subtitles->Count(), 4);
}

TEST_F(MainFormTest, PlainTextGivesOneSubtitlePerLine)
{
    Start();
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("lines.txt"), 0, -1, true, true));
    ASSERT_EQ(Subtitles->Count(), 3);
    // Each line gets 1000 ms, and the next one starts 1 ms after the previous end: 0–1000,
    // 1001–2001, 2002–3002.
    const uint32_t expected[3][2] = {{0, 1000}, {1001, 2001}, {2002, 3002}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*Subtitles)[i].InitialTime, expected[i][0]);
        EXPECT_EQ((*Subtitles)[i].FinalTime, expected[i][1]);
    }
    // An empty source line still becomes a cue, with empty text.
    EXPECT_EQ((*Subtitles)[1].Text, "");
    EXPECT_EQ((*Subtitles)[2].Text, "third line");
    EXPECT_TRUE(SubtitleInfo.Original.FileName.isEmpty());
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

TEST_F(MainFormTest, SecondFileGivesTextsOrTimingsAndProjectsOpenBoth)
{
    Start();
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    // With these arguments the second file's texts go into Translation row by row. Rows past its
    // two cues get an empty translation, and the times stay as they were.
    ASSERT_TRUE(Form->ReadSubtitleFile(Fixture("two.srt"), 1, 0, false));
    EXPECT_EQ((*Subtitles)[0].Translation, "uno");
    EXPECT_EQ((*Subtitles)[1].Translation, "dos");
    EXPECT_EQ((*Subtitles)[2].Translation, "");
    EXPECT_EQ((*Subtitles)[0].InitialTime, 1000u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // With the last argument true, the times come from two.srt, while the texts and the Marked
    // flags of the open document stay.
    ASSERT_TRUE(Form->ReadSubtitleFile(Fixture("two.srt"), 0, 0, true));
    EXPECT_EQ((*Subtitles)[1].InitialTime, 22000u);
    EXPECT_EQ((*Subtitles)[1].Text, "ALL CAPS|TWO LINES");
    EXPECT_TRUE((*Subtitles)[1].Marked);
    EXPECT_EQ((*Subtitles)[2].InitialTime, 7000u);

    Messages.clear();
    EXPECT_FALSE(Form->ReadSubtitleFile(Fixture("garbage.srt"), 0, 0, false));
    // This reader's failure says "Unable to read", unlike the opener's "Unable to load".
    EXPECT_EQ(Messages, QStringList{"Unable to read: " + Fixture("garbage.srt")});

    QTemporaryDir dir;
    // The project names both files. Opening it loads the original and reads the translation into
    // it.
    TQVProjectFile project(dir.filePath("work.stp"));
    project.SetOriginal(Fixture("four.srt"));
    project.SetTranslation(Fixture("two.srt"));
    ASSERT_TRUE(project.SaveProject());
    // The reads above changed the document, so a save prompt comes first; No discards the changes.
    Answer = TMessageAnswer::No;
    ASSERT_TRUE(Form->OpenProjectFile(dir.filePath("work.stp")));
    EXPECT_EQ(SubtitleInfo.Original.FileName, Fixture("four.srt"));
    EXPECT_EQ((*Subtitles)[0].Text, "{I}First{/I} line|second line");
    EXPECT_EQ((*Subtitles)[1].Translation, "dos");
}

TEST_F(MainFormTest, DropsChooseTheirRoadByExtension)
{
    QTemporaryDir dir;
    const QString video = dir.filePath("Clip.MKV");
    QFile(video).open(QIODevice::WriteOnly);
    Start();
    // When a video is among the dropped files it is taken as the video, and the subtitle in the
    // same drop is not opened. The upper-case extension shows the match ignores case.
    Form->DropFiles({video, Fixture("four.srt")});
    EXPECT_EQ(Form->VideoFileName(), video);
    EXPECT_EQ(Grid()->RowCount(), 0);
    Form->DropFiles({Fixture("four.srt")});
    EXPECT_EQ(Grid()->RowCount(), 4);
    // In translator mode a dropped subtitle is read as the translation of the open document
    // instead of replacing it.
    Form->Action("actTranslatorMode")->trigger();
    Form->DropFiles({Fixture("two.srt")});
    EXPECT_EQ(SubtitleInfo.Original.FileName, Fixture("four.srt"));
    EXPECT_EQ((*Subtitles)[0].Translation, "uno");
}

TEST_F(MainFormTest, GridSelectionAndStatusTexts)
{
    Start();
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    Form->show();
    // Real mouse clicks need an exposed window with its rows laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    TSubtitleGrid* grid = Grid();
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect r = grid->visualRect(grid->Model()->index(row, scText));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    };
    click(1, Qt::NoModifier);
    EXPECT_EQ(Form->StatusText(2), "2/4");
    click(3, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    // The selected rows are listed in the order they were clicked, not sorted.
    EXPECT_EQ(grid->GetSelectedRows().Items(), (QList<int>{1, 3, 2}));
    EXPECT_EQ(Form->StatusText(2), "3 lines selected");
    click(0, Qt::NoModifier);
    click(2, Qt::ShiftModifier);
    // Shift-click from the anchor at row 0 to row 2 covers rows 0 to 2, reported as 0, 2, 1.
    EXPECT_EQ(grid->GetSelectedRows().Items(), (QList<int>{0, 2, 1}));

    // The current row is 2 after the shift-click, so Down moves to 3 and selects it alone.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Selected(), 3);
    EXPECT_EQ(grid->GetSelectedRows().Items(), QList<int>{3});
    EXPECT_EQ(Form->Form()->memSubtitle->toPlainText(), "Mixed Case");
    QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedRows().Items(), (QList<int>{3, 2}));

    grid->setFocus();
    Form->Action("actSubtitleSelectAll")->trigger();
    EXPECT_EQ(grid->GetSelectedRows().Count(), 4);
    EXPECT_EQ(Form->StatusText(2), "4 lines selected");

    // The previous-cue action steps back from current row 2 to 1. The memo shows that row with |
    // turned into a newline.
    Form->Action("actSubtitlePrev")->trigger();
    EXPECT_EQ(grid->Selected(), 1);
    EXPECT_EQ(Form->Form()->memSubtitle->toPlainText(), "ALL CAPS\nTWO LINES");

    // Ctrl+End and Ctrl+Home go to the last and first row and select it alone.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Selected(), 3);
    EXPECT_EQ(grid->GetSelectedRows().Items(), QList<int>{3});
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->Selected(), 0);
    EXPECT_EQ(grid->GetSelectedRows().Items(), QList<int>{0});
    // Shift+End from row 0 extends the selection over all four rows.
    QTest::keyClick(grid, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedRows().Count(), 4);
}

TEST_F(MainFormTest, CellTints)
{
    Start();
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    (*Subtitles)[3].ErrorType.Include(etEmpty);
    (*Subtitles)[2].Marked = true;
    (*Subtitles)[2].ErrorType.Include(etOCR);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    TSubtitleGrid* grid = Grid();
    // Row 0 is selected so the selection highlight does not cover the tints checked on rows 1 to
    // 3.
    grid->SelectRow(0);
    grid->setFocus();
    // One grab of the viewport; every colour below is read from this image.
    const QImage image = grid->viewport()->grab().toImage();
    auto at = [&](int row, int column) {
        const QRect r = grid->visualRect(grid->Model()->index(row, column));
        return image.pixelColor(r.right() - 2, r.top() + 2);   // a corner clear of the text
    };
    const QColor marked = at(1, scShow);                  // capitals: marked, green
    const QColor error = at(3, scShow);                   // red
    const QColor both = at(2, scShow);                    // red over green
    // Channels are compared instead of exact colours, so the checks do not depend on the style's
    // palette.
    EXPECT_GT(marked.green(), marked.red());
    EXPECT_GT(error.red(), error.green());
    EXPECT_GT(both.red(), both.blue());
    EXPECT_NE(both, error);
    EXPECT_NE(both, marked);
    EXPECT_GT(at(1, scNo).blue(), at(1, scNo).red());     // the number column adds blue
}

TEST_F(MainFormTest, CommandLineAndShutDownLog)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.srt"), b = dir.filePath("b.srt");
    ASSERT_TRUE(QFile::copy(Fixture("four.srt"), a));
    ASSERT_TRUE(QFile::copy(Fixture("two.srt"), b));
    // The missing file in the middle fails without stopping the rest. The last file that opens
    // stays open, and the recent-files list puts the newest first.
    Start({a, dir.filePath("missing.srt"), b});
    Form->show();
    EXPECT_EQ(SubtitleInfo.Original.FileName, b);
    EXPECT_EQ(Subtitles->Count(), 2);
    EXPECT_EQ(MRU->Items(), (QStringList{b, a}));
    EXPECT_FALSE(Form->Action("actTranslatorMode")->isChecked());   // first start: modes flipped off
    EXPECT_TRUE(Form->Form()->grdSubtitles->isColumnHidden(scTranslation));

    // A modified document and Cancel keep the window open.
    SubtitleInfo.Original.Changed = true;
    Answer = TMessageAnswer::Cancel;
    // A vetoed close returns false, and shutdown never starts, so nothing is logged.
    EXPECT_FALSE(Form->close());
    EXPECT_FALSE(LogLines().contains("Terminating..."));

    Answer = TMessageAnswer::No;
    EXPECT_TRUE(Form->close());
    // A completed close tears down the shared document and engine globals.
    EXPECT_EQ(Subtitles, nullptr);
    EXPECT_EQ(Engine, nullptr);
    const QStringList log = LogLines();
    ASSERT_GE(log.size(), 11);
    EXPECT_EQ(log.first(), "Cuewright v6.01 r7");
    // The last eleven log lines fix the shutdown order, from saving the recent-files list and
    // settings down to unloading the engine.
    EXPECT_EQ(log.mid(log.size() - 11), (QStringList{"Terminating...", "Save MRU...", "Save settings", "Finalize Hunspell",
                                                     "Finalize Undo engine", "Finalize Clipboard services",
                                                     "Finalize MRU engine", "Finalize WaveForm engine",
                                                     "Finalize Subtitle Manager", "Finalize CaptionCore", "Bye!"}));
    // Every argument is logged, including the one that does not exist.
    EXPECT_TRUE(log.contains("Param count: 3"));
    EXPECT_TRUE(log.contains("Param: " + dir.filePath("missing.srt")));

    // The recent-files list was written at shutdown; reading it back from disk gives the same
    // order.
    TQVMRU saved;
    saved.LoadFromJSON(MRUFileName());
    EXPECT_EQ(saved.Items(), (QStringList{b, a}));
    delete Form;
    // Form was already deleted here, so TearDown must not touch it.
    Form = nullptr;
}

TEST_F(MainFormTest, MissingEngineEndsStartUp)
{
    // The constructor reports the failed engine load through Started() instead of throwing.
    Form = new TfrmMain({}, "/nonexistent/libCaptionCore.so");
    EXPECT_FALSE(Form->Started());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Could not initialize CaptionCore. Please download the file from "));
    // The message ends by naming the directory where the library was looked for.
    EXPECT_TRUE(Messages[0].endsWith("\"/nonexistent\" directory."));
    EXPECT_EQ(Engine, nullptr);
    EXPECT_EQ(Subtitles, nullptr);
    EXPECT_EQ(LogLines().last(), "Fail to Initialize CaptionCore");
    delete Form;
    Form = nullptr;
    // A failed start writes no recent-files file.
    EXPECT_FALSE(QFile::exists(MRUFileName()));
}

TEST_F(MainFormTest, ModesColumnsAndNewDocument)
{
    Start();
    Form->show();
    TSubtitleGrid* grid = Grid();
    Ui::frmMain* ui = Form->Form();

    Form->Action("actTranslatorMode")->trigger();
    EXPECT_TRUE(Form->TranslatorMode());
    EXPECT_FALSE(grid->isColumnHidden(scTranslation));
    EXPECT_TRUE(ui->memTranslation->isVisible());
    EXPECT_TRUE(ui->mnuMainFileLoadX->menuAction()->isVisible());
    EXPECT_FALSE(ui->mnuMainFile->findChild<QAction*>("mnuMainFileLoad")->isVisible());
    // In translator mode the text and translation columns share their width equally.
    EXPECT_EQ(grid->columnWidth(scText), grid->columnWidth(scTranslation));
    Form->Action("actTranslatorMode")->trigger();
    EXPECT_TRUE(grid->isColumnHidden(scTranslation));
    EXPECT_TRUE(ui->mnuMainFile->findChild<QAction*>("mnuMainFileLoad")->isVisible());
    // The menu entry is hidden, but the action stays visible so its keyboard shortcut still works.
    EXPECT_TRUE(Form->Action("actSubtitleLoad")->isVisible());   // its shortcut stays alive

    const int before = grid->columnWidth(scText);
    Form->Action("actViewColNum")->trigger();
    EXPECT_TRUE(grid->isColumnHidden(scNo));
    // Hiding the number column hands its 35 pixels to the text column.
    EXPECT_EQ(grid->columnWidth(scText), before + 35);
    Form->Action("actViewColActor")->trigger();
    EXPECT_FALSE(grid->isColumnHidden(scActor));

    Form->Action("actViewSimpleMode")->trigger();
    EXPECT_FALSE(ui->tlbMain->isVisible());
    EXPECT_FALSE(ui->lyoEditorToolTop->isVisible());

    // A new document holds one cue that ends at NewSubtitleMS. It is marked changed and selected.
    Form->Action("actSubtitleNew")->trigger();
    ASSERT_EQ(Subtitles->Count(), 1);
    EXPECT_EQ((*Subtitles)[0].FinalTime, Options.NewSubtitleMS);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(grid->Selected(), 0);
    EXPECT_EQ(Form->StatusText(2), "1/1");
}

TEST_F(MainFormTest, TimesAndRowNumbersAreNeverCut)
{
    // A thousand rows: four-digit numbers.
    QTemporaryDir dir;
    const QString srt = dir.filePath("long.srt");
    {
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cue i runs from i*2000 to i*2000+1000 ms. SRT needs a decimal comma, so the dot from
        // TimeText is replaced. The last row number, 1000, has four digits.
        for (int i = 0; i < 1000; ++i)
            f.write(QStringLiteral("%1\n%2 --> %3\nx\n\n")
                        .arg(i + 1)
                        .arg(TTimeBox::TimeText(i * 2000LL).replace(u'.', u','))
                        .arg(TTimeBox::TimeText(i * 2000LL + 1000).replace(u'.', u','))
                        .toUtf8());
    }
    Start();
    Form->show();
    ASSERT_TRUE(Form->OpenSubtitleFile(srt));
    // Lets the pending layout and column resizes run before the widths are measured.
    QApplication::processEvents();

    TSubtitleGrid* grid = Grid();
    // The number column must fit "1000" plus at least 6 pixels of margin.
    EXPECT_GE(grid->columnWidth(scNo), grid->fontMetrics().horizontalAdvance(QStringLiteral("1000")) + 6);
    int columns = 0;
    for (int c = 0; c < GridColumnCount; ++c)
        if (!grid->isColumnHidden(c))
            columns += grid->columnWidth(c);
    EXPECT_LE(columns, grid->viewport()->width());   // the wider number column left the text column room

    for (const char* name : {"tmdShow", "tmdHide", "tmdDuration", "tmdPause"}) {
        auto* box = Form->findChild<TTimeBox*>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(TTimeBox::TimeText(-1))) << name;
    }
}

TEST_F(MainFormTest, PanelControlsFollowTheWorkAreaAndTheLocks)
{
    Start();
    Form->show();
    // A missing widget is reported as a failure, but the lambda returns false so the loop goes on.
    const auto enabled = [this](const char* name) {
        QWidget* w = Form->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w && w->isEnabled();
    };
    const char* const controls[] = {"tmdShow", "tmdHide", "tmdDuration", "tmdPause", "numX", "numH", "recColor1"};
    for (const char* name : controls)
        EXPECT_FALSE(enabled(name)) << name << " without a document";

    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    for (const char* name : {"tmdShow", "tmdHide", "tmdPause", "numX", "numH", "recColor1"})
        EXPECT_TRUE(enabled(name)) << name;
    // At start the duration is locked, so its box alone stays disabled.
    EXPECT_FALSE(enabled("tmdDuration"));   // locked at start
    // Locking the show time disables its box and frees the duration box.
    Form->Action("actLockShowTime")->trigger();
    EXPECT_FALSE(enabled("tmdShow"));
    EXPECT_TRUE(enabled("tmdDuration"));
    // An empty selection disables the editor; selecting again keeps the lock and frees the others.
    Form->EnableEditor(false);
    EXPECT_FALSE(enabled("tmdHide"));
    Form->EnableEditor(true);
    EXPECT_FALSE(enabled("tmdShow"));
    EXPECT_TRUE(enabled("tmdHide"));
    EXPECT_TRUE(enabled("tmdDuration"));

    // Closes the document; nothing is modified, so there is no prompt.
    Form->Action("actClose")->trigger();
    // A lock chosen without a document enables nothing, and is applied when the next one opens.
    Form->Action("actLockHideTime")->trigger();
    for (const char* name : controls)
        EXPECT_FALSE(enabled(name)) << name << " after closing";
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    EXPECT_TRUE(enabled("tmdShow"));
    EXPECT_FALSE(enabled("tmdHide"));
    EXPECT_TRUE(enabled("tmdDuration"));
}

TEST(GridModel, NegativeDifferencesAreShownNegative)
{
    // Options is global, so it is reset before and after this test; otherwise the time format
    // changed below would leak into other tests.
    Options = DefaultOptions();
    TQVSubtitles subs;
    TSubtitleItem a;
    a.InitialTime = 5000;
    a.FinalTime = 4000;            // ends before it starts
    subs.Add(a);
    TSubtitleItem b;
    b.InitialTime = 3500;          // starts before the previous one ends
    b.FinalTime = 6000;
    subs.Add(b);
    TSubtitleGridModel model;
    model.SetSubtitles(&subs);
    // The model shows only as many rows as SetRowCount allows.
    model.SetRowCount(2);
    // Duration is 4000 − 5000 = −1000 ms, shown with a minus sign.
    EXPECT_EQ(model.CellText(scDuration, 0), "-00:01.000");
    // The first row has no previous cue, so its pause is zero.
    EXPECT_EQ(model.CellText(scPause, 0), "00:00:00.000");
    // Pause is 3500 − 4000 = −500 ms.
    EXPECT_EQ(model.CellText(scPause, 1), "-00:00:00.500");
    EXPECT_EQ(model.data(model.index(1, scShow), Qt::DisplayRole).toString(), "00:00:03.500");
    EXPECT_EQ(model.CellText(scNo, 1), "2");
    Options.TimeFormat = "hh:mm:ss:ff";
    // 3500 ms is 3 s plus 500 ms, which is 12.5 frames at 25 per second; the shown frame count is
    // 12.
    EXPECT_EQ(model.CellText(scShow, 1), "00:00:03:12");   // frames counted at 25 per second
    Options = DefaultOptions();
}

TEST_F(MainFormTest, CommandLineNamesAreStoredAbsolute)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(Fixture("four.srt"), dir.filePath("four.srt")));
    const QString previous = QDir::currentPath();
    // The working directory is changed so that the bare name resolves inside the temporary folder.
    QDir::setCurrent(dir.path());
    Start();
    Form->CommandLineProcess("four.srt");
    // Restored before the checks, so a failing ASSERT cannot leave other tests in the wrong
    // directory.
    QDir::setCurrent(previous);
    EXPECT_EQ(SubtitleInfo.Original.FileName, dir.filePath("four.srt"));
    ASSERT_FALSE(MRU->Items().isEmpty());
    EXPECT_EQ(MRU->Items().first(), dir.filePath("four.srt"));
}

// Failures keep their exact text; the reason the program found comes with them.
TEST_F(MainFormTest, FailedOpensSayWhy)
{
    QTemporaryDir dir;
    QList<QPair<QString, QString>> warnings;
    // The warning hook gets the message and its reason separately; the message box itself shows
    // only the message.
    SetWarningHook([&warnings](const QString& text, const QString& reason) { warnings.append({text, reason}); });
    QFile(dir.filePath("empty.srt")).open(QIODevice::WriteOnly);
    QFile junk(dir.filePath("junk.srt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 64 bytes of 0x01 match no subtitle format.
    junk.write(QByteArray(64, '\x01'));
    junk.close();
    // A subtitle file given the project extension is not a project.
    ASSERT_TRUE(QFile::copy(Fixture("four.srt"), dir.filePath("notaproject.stp")));
    // One byte past what the engine reads, all of it a hole: no disk space taken.
    QFile huge(dir.filePath("huge.srt"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Setting the size one byte past CC_MAX_FILE_SIZE makes the file too large without writing its
    // contents.
    ASSERT_TRUE(huge.resize(qint64(CC_MAX_FILE_SIZE) + 1));
    huge.close();
    const QString fifo = dir.filePath("pipe.srt");
    // Opening a FIFO for reading would wait for a writer, so the open must turn the name away
    // before reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Files of a known format with nothing to read: a caption tool's SAMI of a programme with no
    // captions, a DFXP whose only paragraph has neither end nor duration.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("nocaptions.smi", "<SAMI><HEAD><TITLE>Harbour</TITLE><STYLE TYPE=\"text/css\">\n<!--\n"
                            ".ENCC {Name: English; lang: en-US; SAMI_Type: CC;}\n--></STYLE></HEAD><BODY>\n</BODY></SAMI>\n");
    write("noend.dfxp", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xml:lang=\"en\" xmlns=\"http://www.w3.org/ns/ttml\">\n"
                        "<body>\n  <div>\n    <p begin=\"0:00:01.500\" end=\"\">Open water.</p>\n  </div>\n </body>\n</tt>\n");
    Start();
    const struct {
        QString Name;
        bool Project;
        const char* Reason;
    } cases[] = {
        {dir.filePath("missing.srt"), false, "The file does not exist."},
        {dir.path(), false, "The name is a folder, not a file."},
        {dir.filePath("empty.srt"), false, "The file is empty."},
        {dir.filePath("junk.srt"), false, "The file is not in a subtitle format the engine knows."},
        {dir.filePath("nocaptions.smi"), false,
            "The file is in the SAMI format, but it holds no subtitle with text and times that could be read."},
        {dir.filePath("noend.dfxp"), false,
            "The file is in the TTML/DFXP format, but it holds no subtitle with text and times that could be read."},
        {dir.filePath("huge.srt"), false, "The file is larger than the 512 MB the engine reads."},
        {fifo, false, "The name is not a regular file: it is a pipe, a device or a socket."},
        {QStringLiteral("/dev/null"), false, "The name is not a regular file: it is a pipe, a device or a socket."},
        {dir.filePath("notaproject.stp"), true, "The file is not a translation project: it names no subtitle file."},
        {dir.filePath("missing.stp"), true, "The file does not exist."},
    };
    for (const auto& c : cases) {
        warnings.clear();
        Messages.clear();
        // Project names go through OpenProjectFile; all other names go through OpenSubtitleFile.
        EXPECT_FALSE(c.Project ? Form->OpenProjectFile(c.Name) : Form->OpenSubtitleFile(c.Name)) << c.Reason;
        // ASSERT ends the case before warnings[0] is read when no warning arrived.
        ASSERT_EQ(warnings.size(), 1) << c.Reason;
        EXPECT_EQ(warnings[0].first, "Unable to load: " + c.Name);
        EXPECT_EQ(warnings[0].second, c.Reason);
        // The text in the box carries no reason.
        EXPECT_EQ(Messages, QStringList{"Unable to load: " + c.Name});
    }
    SetWarningHook({});
}

// A pipe or a device named on the command line is not passed over in silence.
TEST_F(MainFormTest, ACommandLinePipeOrDeviceSaysItIsNoRegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.srt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QList<QPair<QString, QString>> warnings;
    SetWarningHook([&warnings](const QString& text, const QString& reason) { warnings.append({text, reason}); });
    // Only the FIFO and /dev/null produce warnings here; the missing file on the command line
    // sends nothing through this hook.
    Start({fifo, QStringLiteral("/dev/null"), dir.filePath("missing.srt")});
    Form->show();
    const QString reason = "The name is not a regular file: it is a pipe, a device or a socket.";
    EXPECT_EQ(warnings, (QList<QPair<QString, QString>>{{"Unable to load: " + fifo, reason}, {"Unable to load: /dev/null", reason}}));
    EXPECT_EQ(Grid()->RowCount(), 0);
    SetWarningHook({});
}

// A cue of many short lines: the count under the editor lists the first lines' lengths and sums up
// the rest, so the label stays short and the window fits the screen.
TEST_F(MainFormTest, ACueOfManyLinesKeepsTheCountUnderTheEditorShort)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath("lines.srt");
    QByteArray cue = "1\r\n00:00:01,000 --> 00:01:00,000\r\n";
    // 200000 lines of two characters give 400000 characters.
    for (int i = 0; i < 200000; ++i)
        cue += "ab\r\n";
    QFile f(srt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cue + "\r\n2\r\n00:01:01,000 --> 00:01:02,000\r\nShort\r\n");
    f.close();
    Start({srt});
    Form->show();
    QApplication::processEvents();
    ASSERT_EQ(Subtitles->Count(), 2);
    // Both modes are checked because translator mode changes the editor layout.
    for (const bool translator : {false, true}) {
        if (translator != Form->Action("actTranslatorMode")->isChecked())
            Form->Action("actTranslatorMode")->trigger();
        QApplication::processEvents();
        const QString count = Form->Form()->lblSubtitleLen->text();
        EXPECT_LT(count.size(), 100) << count.left(200).toStdString();
        // The first lines' lengths, 2 each, are listed separated by slashes before the summary.
        EXPECT_TRUE(count.startsWith("2/2/2/")) << count.left(200).toStdString();
        EXPECT_TRUE(count.contains(QString(QChar(0x2026)) + "=400000 chars (200000 lines)")) << count.left(200).toStdString();
        // The label must not widen the window beyond a 1024-pixel screen.
        EXPECT_LE(Form->minimumSizeHint().width(), 1024);
    }
    // The speed follows a new hide time of the long cue (400,000 characters in 59 s, then in 99 s).
    const QString before = Form->Form()->lblSubtitleLen->text();
    // The cue runs from 1000 to 60000 ms, so 59 s; 400000 / 59 is about 6779.66 characters per
    // second, formatted in the current locale.
    EXPECT_TRUE(before.endsWith("@" + QLocale().toString(400000 / 59.0, 'f', 2))) << before.right(40).toStdString();
    auto* hide = Form->findChild<TTimeBox*>("tmdHide");
    ASSERT_TRUE(hide);
    // A hide time of 100000 ms makes 99 s, so 400000 / 99 is about 4040.40.
    hide->SetValue(100000);
    QApplication::processEvents();
    EXPECT_EQ((*Subtitles)[0].FinalTime, 100000u);
    const QString after = Form->Form()->lblSubtitleLen->text();
    EXPECT_TRUE(after.endsWith("@" + QLocale().toString(400000 / 99.0, 'f', 2))) << after.right(40).toStdString();
    // Only the speed after @ changes; the line counts before it stay the same.
    EXPECT_EQ(after.left(after.indexOf(u'@')), before.left(before.indexOf(u'@')));
    // An ordinary cue still lists every line.
    Grid()->SelectRow(1);
    // Selecting a row from code does not refresh the editor by itself here, so the update is
    // called directly.
    Form->UpdateSubtitlesValue();
    // "Short" is 5 characters on one line.
    EXPECT_TRUE(Form->Form()->lblSubtitleLen->text().startsWith("5 chars (1 lines)"));
    // Back on the long cue: its count again.
    Grid()->SelectRow(0);
    Form->UpdateSubtitlesValue();
    EXPECT_EQ(Form->Form()->lblSubtitleLen->text(), after);
}

// A cue of one long unbroken line: the editor shows its start read-only and the text stays whole
// (laying such a line out would hold the window for minutes; figures in the notes of the change).
TEST_F(MainFormTest, LongUnbrokenCueOpensWholeAndShowsItsStart)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath("long.srt");
    // One million characters with no line break.
    const QByteArray line(1000000, 'a');
    QFile f(srt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\r\n00:00:01,000 --> 00:00:02,000\r\n" + line + "\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nShort\r\n");
    f.close();
    Start();
    Form->show();
    ASSERT_TRUE(Form->OpenSubtitleFile(srt));
    QApplication::processEvents();
    QPlainTextEdit* memo = Form->Form()->memSubtitle;
    // The memo is read-only and shows fewer than 20000 characters, while the cue keeps its full
    // text.
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_LT(memo->toPlainText().size(), 20000);
    EXPECT_TRUE(memo->toPlainText().startsWith(QString(100, 'a')));
    EXPECT_EQ((*Subtitles)[0].Text.size(), 1000000);
    EXPECT_TRUE(Form->Form()->lblSubtitleLen->text().startsWith("1000000 chars")) << Form->Form()->lblSubtitleLen->text().toStdString();
    // Showing a clipped start does not mark the document as changed.
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    // Nothing typed or rewritten reaches the clipped text.
    memo->setFocus();
    // Keys typed into the read-only memo are ignored, so the stored text stays exactly the
    // million-character line.
    QTest::keyClicks(memo, "zz");
    EXPECT_EQ((*Subtitles)[0].Text, QString::fromLatin1(line));
    // The next row is an ordinary, editable one again.
    Grid()->SelectRow(1);
    Form->UpdateSubtitlesValue();
    // A normal cue makes the memo editable again and shows its full text.
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), "Short");
}

TEST_F(MainFormTest, TitleNamesTheFileAndShowsModified)
{
    Start();
    EXPECT_EQ(Form->windowTitle(), "Cuewright");
    ASSERT_TRUE(Form->OpenSubtitleFile(Fixture("four.srt")));
    // [*] is Qt's placeholder in the title, shown as an asterisk only while the window is
    // modified.
    EXPECT_EQ(Form->windowTitle(), "four.srt[*] - Cuewright");
    EXPECT_FALSE(Form->isWindowModified());
    (*Subtitles)[0].Text = "changed";
    // After editing a cue directly, SubtitlesChanged sets the window's modified flag.
    SubtitlesChanged();
    EXPECT_TRUE(Form->isWindowModified());
    // No answers the save prompt so the close goes ahead.
    Answer = TMessageAnswer::No;
    Form->Action("actClose")->trigger();
    EXPECT_EQ(Form->windowTitle(), "Cuewright");
    EXPECT_FALSE(Form->isWindowModified());
    Form->Action("actSubtitleNew")->trigger();
    EXPECT_EQ(Form->windowTitle(), "Untitled[*] - Cuewright");
}

/*
 * Drives the info-and-errors dialog through its two pages: page 1 lists fourteen fixes to tick,
 * the first "Next >" runs the ticked checks and fills the findings grid on page 2, and "Apply"
 * writes the ticked findings into the document. TDocumentFixture loads the rows and records the
 * messages, and TScripts writes an OCR script where the dialog looks for one. The tests cover the
 * fix table's defaults and its OCR row, a table of apply results checked against rows, grid and
 * waveform, findings whose rows changed or vanished after the check, a guard that refuses
 * row-count changes, the page 2 columns, broken OCR scripts and a run without findings.
 */
#include <gtest/gtest.h>

#include "documentfixture.h"
#include "tools/infoerrors.h"

#include "core/rowloops.h"
#include "util/folders.h"

#include "ui_frminfoanderrors.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// The OCR scripts folder the dialog finds (the per-user data folder: none lies beside the tests).
QString ScriptsFolder()
{
    // Built from Qt's writable per-user data location, with a trailing slash so file names can be
    // appended directly.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/OCR/");
}

// Writes one script file when built; the destructor removes the whole OCR folder, so only one
// instance may live at a time, and a check that needs no script must finish before one is made.
class TScripts {
public:
    TScripts(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(ScriptsFolder());
        // QFile closes and flushes when it goes out of scope at the end of the constructor, so the
        // file is complete before any dialog reads it.
        QFile file(ScriptsFolder() + name + QStringLiteral(".ocr"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ~TScripts() { QDir(ScriptsFolder()).removeRecursively(); }
    TScripts(const TScripts&) = delete;
    TScripts& operator=(const TScripts&) = delete;
};

// Only the fixes named ticked on page 1.
void Tick(TfrmInfoAndErrors& dialog, std::initializer_list<TSubtitleErrorType> kinds)
{
    QTableWidget* grid = dialog.Form()->grdInfo;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Grid row r stands for ErrorTypes[r], so every row is set and each fix not named ends
        // unticked.
        const bool on = std::find(kinds.begin(), kinds.end(), ErrorTypes[r].Error) != kinds.end();
        grid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// With no script the thirteen other fixes start ticked and the OCR row (index 13) is unticked and
// disabled. Ticking in the grid writes through to ErrorTypes, Select all skips the disabled row,
// and Invert then leaves all of them off. The second dialog starts ticked again, so nothing
// carries over between openings; a script enables the OCR row, which only Select all ticks.
TEST(InfoAndErrorsFixTable, DefaultsEveryOpeningAndTheOCRRowFollowsTheScripts)
{
    TDocumentFixture f;
    f.Load({{0, 1000, "a"}});
    {
        TfrmInfoAndErrors dialog;
        QTableWidget* grid = dialog.Form()->grdInfo;
        ASSERT_EQ(grid->rowCount(), 14);
        EXPECT_TRUE(grid->isColumnHidden(2));
        EXPECT_EQ(grid->item(9, 1)->text(), "Remove subtitles with @,http,www");
        for (int r = 0; r < 13; ++r)
            EXPECT_EQ(grid->item(r, 0)->checkState(), Qt::Checked) << r;
        // No script: the OCR row is unticked and cannot be ticked, by hand or by "Select all".
        EXPECT_EQ(grid->item(13, 0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(grid->item(13, 0)->flags() & Qt::ItemIsEnabled);
        grid->item(0, 0)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(ErrorTypes[0].Enabled);
        dialog.Form()->btnSelectAll->click();
        EXPECT_EQ(grid->item(13, 0)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(ErrorTypes[0].Enabled);
        dialog.Form()->btnInvert->click();
        EXPECT_FALSE(ErrorTypes[5].Enabled);
        EXPECT_FALSE(ErrorTypes[13].Enabled);
        EXPECT_EQ(dialog.Form()->btnApply->text(), "Next >");
        EXPECT_FALSE(dialog.Form()->tabMain->isTabVisible(1));
    }
    // The combo lists the script by its file name without the extension.
    TScripts scripts("Mine", "<KN.OCR><ERROR Find=\"0\" ReplaceBy=\"O\" UseRE=\"False\"/></KN.OCR>");
    TfrmInfoAndErrors dialog;
    QTableWidget* grid = dialog.Form()->grdInfo;
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked); // nothing remembered from the last opening
    EXPECT_EQ(grid->item(13, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(grid->item(13, 0)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(dialog.Form()->cboOCR->currentText(), "Mine");
    dialog.Form()->btnSelectAll->click();
    EXPECT_EQ(grid->item(13, 0)->checkState(), Qt::Checked);
}

// ticked names the fixes run on page 1, and untick holds findings-grid rows to clear on page 2
// before applying.
struct TApplyCase {
    const char* name;
    std::vector<TSubtitleErrorType> ticked;
    std::vector<TRow> before;
    std::vector<int> untick; // findings unticked on page 2
    std::vector<TRow> after;
};

void PrintTo(const TApplyCase& c, std::ostream* os) { *os << c.name; }

class InfoAndErrorsApply : public ::testing::TestWithParam<TApplyCase> {};

TEST_P(InfoAndErrorsApply, WritesTheTickedFindings)
{
    const TApplyCase& c = GetParam();
    TDocumentFixture f;
    f.Load(c.before);
    // One waveform range per row, so the test can check that deleted rows also lose their ranges.
    f.Window.Waveform.Peaks = true;
    for (const TRow& r : c.before)
        f.Window.Waveform.Ranges.push_back({r.Show, r.Hide});

    TfrmInfoAndErrors dialog;
    QTableWidget* grid = dialog.Form()->grdInfo;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const bool on = std::find(c.ticked.begin(), c.ticked.end(), ErrorTypes[r].Error) != c.ticked.end();
        grid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    dialog.Form()->btnApply->click(); // "Next >"
    ASSERT_EQ(dialog.Form()->tabMain->currentIndex(), 1);
    EXPECT_EQ(dialog.Form()->btnApply->text(), "Apply");
    for (int k : c.untick)
        dialog.Form()->grdFix->model()->setData(dialog.Form()->grdFix->model()->index(k, 0), Qt::Unchecked,
            Qt::CheckStateRole);
    dialog.Form()->btnApply->click(); // "Apply"

    EXPECT_EQ(f.Rows(), c.after);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(f.Messages.isEmpty());
    // Deleted rows take their waveform ranges with them.
    EXPECT_EQ(f.Window.Waveform.Ranges.size(), c.after.size());
    EXPECT_EQ(f.Window.Grid.RowCount(), int(c.after.size()));
}

// Worked cases: the second empty row is both empty and repeated yet is deleted once, so "ok"
// survives; a 200 ms subtitle grows to 1000 to 2000 under the defaults; the reversed 5000 to 4000
// becomes 4000 to 5000; rows containing "www" are deleted and the rest keep their order; an
// overlap moves the later start to 200 ms after the earlier end (5500 to 6200), and where a
// too-long fix cut the end to 10000 the end moves with the start, 21200 to 29200.
INSTANTIATE_TEST_SUITE_P(Cases, InfoAndErrorsApply, ::testing::Values(
    TApplyCase{"EmptyAndRepeatedDeletedOnce", {etEmpty, etRepeatedSubtitle},
               {{0, 2000, ""}, {0, 2000, ""}, {3000, 5000, "ok"}}, {},
               {{3000, 5000, "ok"}}},
    TApplyCase{"UntickedRemovalKeepsTheSubtitle", {etEmpty},
               {{0, 2000, "a"}, {3000, 4000, ""}, {5000, 6000, "b"}}, {0},
               {{0, 2000, "a"}, {3000, 4000, ""}, {5000, 6000, "b"}}},
    TApplyCase{"TimeAndTextFixesOfOneRowBothLand", {etTimeTooShort, etUnnecessarySpaces},
               {{1000, 1200, "Hey  you"}}, {},
               {{1000, 2000, "Hey you"}}},
    TApplyCase{"TwoTextFixesInCheckOrder", {etUnnecessarySpaces, etUnnecessaryDots},
               {{0, 2000, "Wait  for it...."}}, {},
               {{0, 2000, "Wait for it..."}}},
    TApplyCase{"ReversedTooLongThenBadValues", {etTimeTooLong, etBadValues},
               {{5000, 4000, "x"}}, {},
               {{4000, 5000, "x"}}},
    TApplyCase{"DeletingTwoOfSevenKeepsTheOrder", {etProhibitedChars},
               {{0, 900, "r1"}, {1000, 1900, "www r2"}, {2000, 2900, "r3"}, {3000, 3900, "r4"},
                {4000, 4900, "see www"}, {5000, 5900, "r6"}, {6000, 6900, "r7"}}, {},
               {{0, 900, "r1"}, {2000, 2900, "r3"}, {3000, 3900, "r4"}, {5000, 5900, "r6"}, {6000, 6900, "r7"}}},
    // The later start passes the end the too-long fix set: the end moves along, never before the start.
    TApplyCase{"TooLongThenOverlapKeepTheOrder", {etTimeTooLong, etOverlapping},
               {{0, 500, "a"}, {1000, 21000, "b"}, {2000, 31000, "c"}}, {},
               {{0, 500, "a"}, {1000, 9000, "b"}, {21200, 29200, "c"}}},
    TApplyCase{"OverlapMovesTheLaterStart", {etOverlapping},
               {{0, 2000, "a"}, {4000, 6000, "b"}, {5500, 7500, "c"}}, {},
               {{0, 2000, "a"}, {4000, 6000, "b"}, {6200, 7500, "c"}}}));

// Four findings cover two fixes on two rows. Row 1 is edited after the check, so both its findings
// are skipped (1000 to 1100 stays), row 0 still gets both, and one message counts the skipped
// subtitle.
TEST(InfoAndErrorsApply, ARowChangedAfterTheCheckIsLeftAndCounted)
{
    TDocumentFixture f;
    f.Load({{0, 100, "a  b"}, {1000, 1100, "c  d"}});
    TfrmInfoAndErrors dialog;
    Tick(dialog, {etUnnecessarySpaces, etTimeTooShort});
    dialog.Form()->btnApply->click();
    ASSERT_EQ(dialog.Findings().Count(), 4);
    (*Subtitles)[1].Text = "edited meanwhile";
    dialog.Form()->btnApply->click();
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{0, 1000, "a b"}, {1000, 1100, "edited meanwhile"}}));
    ASSERT_EQ(f.Messages.size(), 1);
    EXPECT_TRUE(f.Messages[0].startsWith("1 subtitle"));
}

// After row 0 is deleted, "b" sits at index 0; its own finding still lands (1000 to 2000), the
// deleted row's finding is not applied to it, and one message reports the row it could not find.
TEST(InfoAndErrorsApply, ARowDeletedAfterTheCheckIsNotConfusedWithItsSuccessor)
{
    TDocumentFixture f;
    f.Load({{0, 100, "a"}, {1000, 1100, "b"}, {2000, 3000, "c"}});
    TfrmInfoAndErrors dialog;
    Tick(dialog, {etTimeTooShort});
    dialog.Form()->btnApply->click();
    ASSERT_EQ(dialog.Findings().Count(), 2);
    Subtitles->Delete(0);
    dialog.Form()->btnApply->click();
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{1000, 2000, "b"}, {2000, 3000, "c"}}));
    EXPECT_EQ(f.Messages.size(), 1);
}

// The guard is asked once for the whole apply and refuses, so the empty row stays; it is cleared
// before the checks so later tests run without it.
TEST(InfoAndErrorsApply, RowsStayWhileACollaborationFixesTheRowCount)
{
    TDocumentFixture f;
    f.Load({{0, 2000, ""}, {3000, 5000, "ok"}});
    int asked = 0;
    SetRowCountGuard([&] {
        ++asked;
        return false;
    });
    TfrmInfoAndErrors dialog;
    Tick(dialog, {etEmpty});
    dialog.Form()->btnApply->click();
    dialog.Form()->btnApply->click();
    SetRowCountGuard(nullptr);
    EXPECT_EQ(f.Rows().size(), 2u);
    EXPECT_EQ(asked, 1);
}

TEST(InfoAndErrorsFindings, PageTwoColumnsBackAndSelection)
{
    TDocumentFixture f;
    // Set before Load so the findings grid shows frame-based times.
    Options.TimeFormat = "hh:mm:ss:ff";
    Options.FPS = 30;
    f.Load({{1000, 1500, "Hi"}, {3000, 6000, "ok"}});
    TfrmInfoAndErrors dialog;
    Tick(dialog, {etTimeTooShort});
    dialog.Form()->btnApply->click();
    QAbstractItemModel* model = dialog.Form()->grdFix->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "After");
    // Column 1 numbers rows from 1, column 2 names the fix, column 3 shows the row before and
    // column 4 after.
    EXPECT_EQ(model->index(0, 1).data().toInt(), 1);
    EXPECT_EQ(model->index(0, 2).data().toString(), "Time too short");
    // Times at the document's frame rate: 1500 ms is frame 15 at 30 frames per second.
    EXPECT_EQ(model->index(0, 3).data().toString(), "00:00:01:00 --> 00:00:01:15 Hi");
    EXPECT_EQ(model->index(0, 4).data().toString(), "00:00:01:00 --> 00:00:02:00 Hi");
    // On page 2, Invert and Select all act on each finding's Apply flag rather than on the fix
    // table.
    dialog.Form()->btnInvert->click();
    EXPECT_FALSE(dialog.Findings()[0].Apply);
    dialog.Form()->btnSelectAll->click();
    EXPECT_TRUE(dialog.Findings()[0].Apply);

    // Back returns to page 1 and hides page 2 but keeps the findings until the next check.
    dialog.Form()->btnBack->click();
    EXPECT_EQ(dialog.Form()->tabMain->currentIndex(), 0);
    EXPECT_EQ(dialog.Form()->btnApply->text(), "Next >");
    EXPECT_FALSE(dialog.Form()->tabMain->isTabVisible(1));
    EXPECT_EQ(dialog.Findings().Count(), 1); // kept until the next run
}

// A plain-text rule turns "He11o" into "Hello"; the block ends the first TScripts, removing its
// folder before the next script is written.
TEST(InfoAndErrorsOCR, ScriptsFixTextsAndBadScriptsAreRefused)
{
    TDocumentFixture f;
    f.Load({{0, 2000, "He11o"}});
    {
        TScripts scripts("Digits", "<KN.OCR><ERROR Find=\"11\" ReplaceBy=\"ll\" UseRE=\"False\"/></KN.OCR>");
        TfrmInfoAndErrors dialog;
        Tick(dialog, {etOCR});
        dialog.Form()->btnApply->click();
        ASSERT_EQ(dialog.Findings().Count(), 1);
        dialog.Form()->btnApply->click();
        EXPECT_EQ(f.Texts(), QStringList{"Hello"});
    }
    // Reloading restores the text and clears the changed flag, so the refused script is shown to
    // change nothing.
    f.Load({{0, 2000, "He11o"}});
    TScripts scripts("NotXml", "this is not xml <");
    f.Messages.clear();
    TfrmInfoAndErrors dialog;
    Tick(dialog, {etOCR});
    // A script that is not XML gives one message and keeps the dialog on page 1.
    dialog.Form()->btnApply->click();
    EXPECT_EQ(f.Messages.size(), 1);
    EXPECT_EQ(dialog.Form()->tabMain->currentIndex(), 0);
    EXPECT_EQ(f.Texts(), QStringList{"He11o"});
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

// Only the rule that cannot work is named and left out; a "$" in a replacement is no reason.
TEST(InfoAndErrorsOCR, ABrokenRuleIsNamedAndTheOtherRulesRun)
{
    // "(unclosed" has no UseRE attribute and cannot compile, so only it is named; the "$" in "US$"
    // is no reason to refuse the USD rule, and both working rules still yield findings.
    TDocumentFixture f;
    f.Load({{0, 2000, "He11o"}, {3000, 5000, "5 USD"}});
    TScripts scripts("Mixed", "<KN.OCR><ERROR Find=\"(unclosed\" ReplaceBy=\"x\"/>"
                              "<ERROR Find=\"11\" ReplaceBy=\"ll\" UseRE=\"False\"/>"
                              "<ERROR Find=\"USD\" ReplaceBy=\"US$\"/></KN.OCR>");
    TfrmInfoAndErrors dialog;
    Tick(dialog, {etOCR});
    dialog.Form()->btnApply->click();
    ASSERT_EQ(f.Messages.size(), 1);
    EXPECT_TRUE(f.Messages[0].contains("(unclosed")) << f.Messages[0].toStdString();
    EXPECT_FALSE(f.Messages[0].contains("USD")) << f.Messages[0].toStdString();
    ASSERT_EQ(dialog.Form()->tabMain->currentIndex(), 1);
    ASSERT_EQ(dialog.Findings().Count(), 2);
    dialog.Form()->btnApply->click();
    EXPECT_EQ(f.Texts(), (QStringList{"Hello", "5 US$"}));
}

// Under the defaults no check flags "Fine.", so the second click only closes, accepted and
// unchanged.
TEST(InfoAndErrorsApply, NoFindingsOnlyCloses)
{
    TDocumentFixture f;
    f.Load({{0, 2000, "Fine."}});
    TfrmInfoAndErrors dialog;
    dialog.Form()->btnApply->click();
    EXPECT_EQ(dialog.Findings().Count(), 0);
    dialog.Form()->btnApply->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

} // namespace

/*
 * Tests the timings dialog one page at a time: 0 sets limits, 1 sets automatic durations, 2
 * expands or reduces, and 3 delays. In each case every row is in scope, the listed widgets are
 * changed from their layout defaults, Apply is pressed, and the single row is compared. Other
 * tests check how the scope choice depends on the grid selection, refusals that leave the document
 * unchanged, and the defaults every opening starts from. TDocumentFixture loads rows and collects
 * messages for each test.
 */
#include <gtest/gtest.h>

#include "controls/timebox.h"
#include "documentfixture.h"
#include "tools/timings.h"

#include "ui_frmtimings.h"

#include <functional>

namespace {

struct TTimingsCase {
    const char* name;
    int page;
    // Null means the page is applied with its layout defaults unchanged.
    std::function<void(Ui::frmTimings*)> set; // changes from the defaults
    TRow before;
    TRow after;
};

void PrintTo(const TTimingsCase& c, std::ostream* os) { *os << c.name; }

class TimingsDialog : public ::testing::TestWithParam<TTimingsCase> {};

TEST_P(TimingsDialog, AppliesThePageShown)
{
    const TTimingsCase& c = GetParam();
    TDocumentFixture f;
    f.Load({c.before});
    TfrmTimings dialog;
    dialog.SetPage(c.page);
    // The whole document is chosen so that the result does not depend on where the grid cursor is.
    dialog.Form()->rdoAll->setChecked(true);
    if (c.set)
        c.set(dialog.Form());
    dialog.Form()->btnApply->click();
    EXPECT_TRUE(f.Messages.isEmpty()) << f.Messages.join("; ").toStdString();
    // Apply must succeed without a message and close the dialog as Accepted.
    EXPECT_EQ(f.Rows(), std::vector<TRow>{c.after});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// One character more than the default length of 40 that triggers the expander.
const QString Long41 = QString(41, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(Cases, TimingsDialog, ::testing::Values(
    TTimingsCase{"ShortRaisedToMinimum", 0, nullptr, {1000, 1300, "a"}, {1000, 1800, "a"}},
    TTimingsCase{"LongCutToMaximum", 0, nullptr, {1000, 6000, "a"}, {1000, 5000, "a"}},
    TTimingsCase{"UntickedMaximumNotApplied", 0, [](Ui::frmTimings* ui) { ui->chkSetMax->setChecked(false); },
                 {1000, 6000, "a"}, {1000, 6000, "a"}},
    TTimingsCase{"UntickedMinimumNotApplied", 0, [](Ui::frmTimings* ui) { ui->chkSetMin->setChecked(false); },
                 {1000, 1300, "a"}, {1000, 1300, "a"}},
    // 11 characters, 2 words, 1 line at 60, 50 and 50 ms.
    TTimingsCase{"AutomaticInAllCases", 1, nullptr, {0, 5000, "Hello world"}, {0, 810, "Hello world"}},
    TTimingsCase{"AutomaticOnlyWhenGreater", 1, [](Ui::frmTimings* ui) { ui->cboApplyIf->setCurrentIndex(1); },
                 {0, 5000, "Hello world"}, {0, 5000, "Hello world"}},
    TTimingsCase{"ExpandLongText", 2, nullptr, {0, 3000, Long41}, {0, 4500, Long41}},
    TTimingsCase{"ExpandShortDuration", 2, nullptr, {0, 900, "a"}, {0, 2400, "a"}},
    TTimingsCase{"ExpandNeitherCondition", 2, nullptr, {0, 3000, "a"}, {0, 3000, "a"}},
    TTimingsCase{"ReduceLongDuration", 2, [](Ui::frmTimings* ui) { ui->cboExpandReduce->setCurrentIndex(1); },
                 {0, 3000, "a"}, {0, 1500, "a"}},
    TTimingsCase{"ReduceToNothingKeepsTheDuration", 2,
                 [](Ui::frmTimings* ui) {
                     // Reducing by the whole 3000 ms would leave no duration, so the row is kept
                     // as it was.
                     ui->cboExpandReduce->setCurrentIndex(1);
                     ui->numExpandReduce->setValue(3000);
                 },
                 {0, 3000, "a"}, {0, 3000, "a"}},
    // A row that hides before it shows is left as it is by every duration page; a delay moves it whole.
    TTimingsCase{"ReversedKeptByLimits", 0, nullptr, {5200, 3000, "a"}, {5200, 3000, "a"}},
    TTimingsCase{"ReversedKeptByAutomaticWhenGreater", 1, [](Ui::frmTimings* ui) { ui->cboApplyIf->setCurrentIndex(1); },
                 {5200, 3000, "Hello world"}, {5200, 3000, "Hello world"}},
    TTimingsCase{"ReversedKeptByAutomaticInAllCases", 1, nullptr, {5200, 3000, "Hello world"},
                 {5200, 3000, "Hello world"}},
    TTimingsCase{"ReversedKeptByExpander", 2, nullptr, {5200, 3000, Long41}, {5200, 3000, Long41}},
    TTimingsCase{"ReversedKeptByReducer", 2, [](Ui::frmTimings* ui) { ui->cboExpandReduce->setCurrentIndex(1); },
                 {5200, 3000, "a"}, {5200, 3000, "a"}},
    TTimingsCase{"ReversedMovedByDelay", 3, [](Ui::frmTimings* ui) { ui->tmdDelay->SetValue(1000); },
                 {5200, 3000, "a"}, {6200, 4000, "a"}},
    TTimingsCase{"DelayBackStopsAtZero", 3,
                 [](Ui::frmTimings* ui) {
                     // Index 1 delays backwards. The start is clamped at 0 while the end moves the
                     // full 1500 ms, from 3000 to 1500.
                     ui->cboDelay->setCurrentIndex(1);
                     ui->tmdDelay->SetValue(1500);
                 },
                 {1000, 3000, "a"}, {0, 1500, "a"}},
    TTimingsCase{"DelayForward", 3, [](Ui::frmTimings* ui) { ui->tmdDelay->SetValue(90061001); },
                 {1000, 3000, "a"}, {90062001, 90064001, "a"}}));

TEST(TimingsDialogScope, FromTheCurrentRowLeavesTheRowsAbove)
{
    TDocumentFixture f;
    f.Load({{0, 100, "a"}, {1000, 1100, "b"}, {2000, 2100, "c"}});
    // With one grid row current, the dialog opens on "from the current row". Row 0 stays, and rows
    // 1 and 2 are raised from 100 ms to the 800 ms minimum.
    f.Window.Grid.SelectRow(1);
    TfrmTimings dialog;
    EXPECT_TRUE(dialog.Form()->rdoFrom->isChecked());
    dialog.SetPage(0);
    dialog.Form()->btnApply->click();
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{0, 100, "a"}, {1000, 1800, "b"}, {2000, 2800, "c"}}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

TEST(TimingsDialogScope, SeveralSelectedRowsChooseTheSelection)
{
    TDocumentFixture f;
    f.Load({{0, 100, "a"}, {1000, 1100, "b"}, {2000, 2100, "c"}});
    // A Ctrl selection leaves two rows selected, which makes "selected rows" the default choice.
    // Only those two rows reach 800 ms.
    f.Window.Grid.Selection.SelectCell(0, 2, ssCtrl);
    ASSERT_EQ(f.Window.Grid.GetSelectedRows().Count(), 2);
    TfrmTimings dialog;
    EXPECT_TRUE(dialog.Form()->rdoSelected->isChecked());
    dialog.Form()->btnApply->click();
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{0, 800, "a"}, {1000, 1100, "b"}, {2000, 2800, "c"}}));
}

TEST(TimingsDialogRefusals, BadLimitsAndDelaysChangeNothing)
{
    struct TCase {
        const char* name;
        int page;
        std::function<void(Ui::frmTimings*)> set;
    } cases[] = {
        {"MinimumAboveMaximum", 0, [](Ui::frmTimings* ui) { ui->numSetMin->setValue(5000); }},
        {"NegativeDelay", 3, [](Ui::frmTimings* ui) { ui->tmdDelay->SetValue(-1000); }},
        {"DelayBeyondTheTimeRange", 3, [](Ui::frmTimings* ui) { ui->tmdDelay->SetValue(int64_t(UINT32_MAX)); }},
    };
    for (const TCase& c : cases) {
        TDocumentFixture f;
        f.Load({{1000, 1300, "a"}});
        TfrmTimings dialog;
        dialog.SetPage(c.page);
        c.set(dialog.Form());
        dialog.Form()->btnApply->click();
        // Each refusal shows exactly one message, leaves the row and the changed flag as they
        // were, and does not accept the dialog.
        EXPECT_EQ(f.Messages.size(), 1) << c.name;
        EXPECT_EQ(f.Rows(), (std::vector<TRow>{{1000, 1300, "a"}})) << c.name;
        EXPECT_FALSE(SubtitleInfo.Original.Changed) << c.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
    }
    // With one limit unticked the other is not compared with it.
    TDocumentFixture f;
    f.Load({{1000, 1300, "a"}});
    TfrmTimings dialog;
    // With the maximum unticked, the 5000 ms minimum applies on its own: the end becomes 1000 +
    // 5000 = 6000.
    dialog.Form()->numSetMin->setValue(5000);
    dialog.Form()->chkSetMax->setChecked(false);
    dialog.Form()->btnApply->click();
    EXPECT_TRUE(f.Messages.isEmpty());
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{1000, 6000, "a"}}));
}

TEST(TimingsDialogDefaults, EveryOpeningStartsFromTheLayoutValues)
{
    TDocumentFixture f;
    // A document is loaded first, so the dialog is built as it would be for a real user.
    f.Load({{0, 1, "a"}});
    TfrmTimings dialog;
    Ui::frmTimings* ui = dialog.Form();
    EXPECT_TRUE(ui->chkSetMax->isChecked());
    EXPECT_EQ(ui->numSetMax->value(), 4000);
    EXPECT_EQ(ui->numSetMin->value(), 800);
    EXPECT_EQ(ui->numPerChar->value(), 60);
    EXPECT_EQ(ui->cboApplyIf->count(), 3);
    EXPECT_EQ(ui->numExpandReduce->value(), 1500);
    EXPECT_EQ(ui->numSubtitleLonger->value(), 40);
    EXPECT_EQ(ui->numDurationLonger->value(), 1000);
    EXPECT_EQ(ui->tmdDelay->Value(), 0);
    EXPECT_EQ(ui->tabMain->count(), 4);
}

} // namespace

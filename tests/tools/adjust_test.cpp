/*
 * Tests the timing-adjust dialog on a document loaded through TDocumentFixture. The first page
 * retimes the whole document from new times for its first and last rows. The second page takes
 * sync points, each tying one row to a new show time, and interpolates between them. Refused input
 * shows exactly one message, recorded in the fixture's Messages, and leaves the rows, the Changed
 * flag and the dialog result untouched. Points() and the grdAdjust grid show the same point list.
 */
#include <gtest/gtest.h>

#include "controls/timebox.h"
#include "documentfixture.h"
#include "tools/adjust.h"

#include "ui_frmadjust.h"

namespace {

TEST(AdjustSimple, FirstAndLastLinesRetimeTheDocument)
{
    TDocumentFixture f;
    f.Load({{1000, 1800, "a"}, {2000, 2500, "b"}, {3000, 3900, "c"}});
    TfrmAdjust dialog;
    // The dialog opens on the first page, with the time boxes filled from the first and last rows'
    // show times.
    EXPECT_EQ(dialog.Form()->tabMain->currentIndex(), 0);
    EXPECT_EQ(dialog.Form()->tmdFirstTime->Value(), 1000);
    EXPECT_EQ(dialog.Form()->tmdLastTime->Value(), 3000);
    dialog.Form()->tmdFirstTime->SetValue(1500);
    dialog.Form()->tmdLastTime->SetValue(4000);
    dialog.Form()->btnApply->click();
    // Show times map linearly from 1000..3000 onto 1500..4000, a factor of 1.25: row b goes to
    // 1500 + (2000 − 1000) × 1.25 = 2750. Each row keeps its duration: 800, 500 and 900.
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{1500, 2300, "a"}, {2750, 3250, "b"}, {4000, 4900, "c"}}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AdjustSimple, BadTimesAndTooFewRowsAreRefused)
{
    struct TCase {
        const char* name;
        std::vector<TRow> rows;
        int64_t first;
        int64_t last;
    } cases[] = {
        {"LastBeforeFirst", {{1000, 1500, "a"}, {3000, 3500, "b"}}, 5000, 4000},
        {"LastEqualsFirst", {{1000, 1500, "a"}, {3000, 3500, "b"}}, 4000, 4000},
        {"NegativeFirst", {{1000, 1500, "a"}, {3000, 3500, "b"}}, -100, 4000},
        {"FirstAndLastStartTogether", {{1000, 1500, "a"}, {1000, 3500, "b"}}, 500, 4000},
        {"OneRow", {{1000, 1500, "a"}}, 500, 4000},
    };
    for (const TCase& c : cases) {
        TDocumentFixture f;
        f.Load(c.rows);
        TfrmAdjust dialog;
        dialog.Form()->tmdFirstTime->SetValue(c.first);
        dialog.Form()->tmdLastTime->SetValue(c.last);
        // The slot is called directly as well as by click, so validation runs no matter how the
        // button is reached.
        dialog.btnApplyClick();
        EXPECT_EQ(f.Messages.size(), 1) << c.name;
        EXPECT_EQ(f.Rows(), c.rows) << c.name;
        EXPECT_FALSE(SubtitleInfo.Original.Changed) << c.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
    }
}

// Ten rows starting at 0, 1000, ... 9000, each 500 long.
std::vector<TRow> TenRows()
{
    std::vector<TRow> rows;
    for (uint32_t i = 0; i < 10; ++i)
        rows.push_back({i * 1000, i * 1000 + 500, QString::number(i + 1)});
    return rows;
}

TEST(AdjustAdvanced, PointsInAnyOrderAreTakenByRow)
{
    TDocumentFixture f;
    f.Load(TenRows());
    TfrmAdjust dialog;
    dialog.SetPage(1);
    Ui::frmAdjust* ui = dialog.Form();
    const std::pair<int, int64_t> points[] = {{6, 6000}, {3, 2000}, {10, 9900}};
    for (const auto& [number, time] : points) {
        ui->numSubtitle->setValue(number);
        // Picking a subtitle number loads that row's current show time into the new-time box.
        EXPECT_EQ(ui->tmdNewTime->Value(), (number - 1) * 1000); // the row's show time to start from
        ui->tmdNewTime->SetValue(time);
        ui->btnAdd->click();
    }
    ui->numSubtitle->setValue(3); // a second point on the same subtitle is ignored
    ui->tmdNewTime->SetValue(100);
    ui->btnAdd->click();
    // AddSyncPoint takes the row's current show, the new time and the 0-based row index. Index 2
    // already has a point, so this call is ignored like the click above it.
    dialog.AddSyncPoint(2000, 50, 2);
    ASSERT_EQ(dialog.Points().size(), 3);
    EXPECT_EQ(dialog.Points()[0].Index, 5); // kept in the order added
    ASSERT_EQ(ui->grdAdjust->rowCount(), 3);
    // The grid shows the 1-based subtitle number, and the first point kept for it still reads 2000
    // for both times, not the 100 or 50 offered later.
    EXPECT_EQ(ui->grdAdjust->item(1, 0)->text(), "3");
    EXPECT_EQ(ui->grdAdjust->item(1, 1)->text(), "00:00:02.000");
    EXPECT_EQ(ui->grdAdjust->item(1, 2)->text(), "00:00:02.000");

    // Interpolation runs between points sorted by row: rows 3, 6 and 10 (shows 2000, 5000, 9000)
    // go to 2000, 6000 and 9900. Row 5's show of 4000 maps to 2000 + 2000 × 4000 / 3000 ≈ 4666.7,
    // which lands on 4667.
    ui->btnApply->click();
    const std::vector<TRow> rows = f.Rows();
    EXPECT_EQ(rows[0].Show, 0u);    // before the first point: unchanged
    EXPECT_EQ(rows[1].Show, 1000u);
    EXPECT_EQ(rows[2].Show, 2000u); // the points land on their times
    EXPECT_EQ(rows[5].Show, 6000u);
    EXPECT_EQ(rows[9].Show, 9900u);
    EXPECT_EQ(rows[4].Show, 4000u + 667u); // 1000 of 3000 ms between the first two points
    EXPECT_EQ(rows[4].Hide - rows[4].Show, 500u);
}

TEST(AdjustAdvanced, RemoveAndTheFewPointCases)
{
    TDocumentFixture f;
    f.Load(TenRows());
    {
        TfrmAdjust dialog;
        dialog.SetPage(1);
        dialog.AddSyncPoint(1000, 1200, 1);
        dialog.AddSyncPoint(4000, 4400, 4);
        dialog.Form()->grdAdjust->setCurrentCell(0, 0);
        // Removing the grid's current row drops the point for index 1 and leaves only the one for
        // index 4.
        dialog.Form()->btnRemove->click();
        ASSERT_EQ(dialog.Points().size(), 1);
        EXPECT_EQ(dialog.Points()[0].Index, 4);
        // One point gives nothing to interpolate, and neither do zero points below. Both close as
        // accepted, and the rows checked after the two blocks are unchanged.
        dialog.Form()->btnApply->click(); // one point: nothing to interpolate, the dialog closes
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        TfrmAdjust dialog;
        dialog.SetPage(1);
        dialog.Form()->btnApply->click(); // no points
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.Rows(), TenRows());
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(f.Messages.isEmpty());
}

TEST(AdjustAdvanced, RefusalsNameThePointsAndChangeNothing)
{
    {
        // Two rows that start together leave nothing to interpolate over.
        TDocumentFixture f;
        std::vector<TRow> rows = TenRows();
        // Rows 4 and 5 (indexes 3 and 4) now both start at 3000. The message must name both
        // 1-based numbers.
        rows[4].Show = 3000;
        f.Load(rows);
        TfrmAdjust dialog;
        dialog.SetPage(1);
        dialog.AddSyncPoint(3000, 3500, 3);
        dialog.AddSyncPoint(3000, 3600, 4);
        dialog.Form()->btnApply->click();
        ASSERT_EQ(f.Messages.size(), 1);
        EXPECT_TRUE(f.Messages[0].contains("4") && f.Messages[0].contains("5")) << f.Messages[0].toStdString();
        EXPECT_EQ(f.Rows(), rows);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    {
        // A point whose subtitle was deleted after it was added.
        TDocumentFixture f;
        f.Load(TenRows());
        TfrmAdjust dialog;
        dialog.SetPage(1);
        dialog.AddSyncPoint(2000, 2500, 2);
        dialog.AddSyncPoint(8000, 8800, 8);
        // Deleting the row a point was placed on must refuse the whole adjustment, not move the
        // point to whichever row slid into its place.
        Subtitles->Delete(2);
        const std::vector<TRow> before = f.Rows();
        dialog.Form()->btnApply->click();
        ASSERT_EQ(f.Messages.size(), 1);
        EXPECT_EQ(f.Rows(), before);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
    }
    {
        // A deleted row above a point: the point follows its subtitle.
        TDocumentFixture f;
        f.Load(TenRows());
        TfrmAdjust dialog;
        dialog.SetPage(1);
        dialog.AddSyncPoint(2000, 2500, 2);
        dialog.AddSyncPoint(8000, 8500, 8);
        // After row 0 is deleted, the subtitles with the points sit at indexes 1 and 7, and they
        // still get 2500 and 8500. A point is bound to its subtitle, not to an index.
        Subtitles->Delete(0);
        dialog.Form()->btnApply->click();
        EXPECT_TRUE(f.Messages.isEmpty());
        EXPECT_EQ(f.Rows()[1].Show, 2500u);
        EXPECT_EQ(f.Rows()[7].Show, 8500u);
    }
    {
        // New times that run backwards against the rows.
        TDocumentFixture f;
        f.Load(TenRows());
        TfrmAdjust dialog;
        dialog.SetPage(1);
        // The later row (index 8, subtitle 9) is given the earlier time, so the times would run
        // backwards. The message names subtitle 9.
        dialog.AddSyncPoint(8000, 1000, 8);
        dialog.AddSyncPoint(1000, 1200, 1);
        dialog.Form()->btnApply->click();
        ASSERT_EQ(f.Messages.size(), 1);
        EXPECT_TRUE(f.Messages[0].startsWith("Subtitle 9 ")) << f.Messages[0].toStdString();
        EXPECT_EQ(f.Rows(), TenRows());
    }
    {
        TDocumentFixture f;
        f.Load(TenRows());
        TfrmAdjust dialog;
        dialog.SetPage(1);
        dialog.Form()->tmdNewTime->SetValue(-5);
        // A negative new time is refused at Add: one message, and no point is stored.
        dialog.Form()->btnAdd->click();
        EXPECT_EQ(f.Messages.size(), 1);
        EXPECT_TRUE(dialog.Points().isEmpty());
    }
}

// Points one millisecond apart moved far apart, with a row between them that starts near the end of
// time: its interpolated shift lies beyond any time and stops there, never wrapping round to 0.
TEST(AdjustAdvanced, ExtremePointsClampTheRowsBetween)
{
    TDocumentFixture f;
    // Row b sits between the two points by position, but its show time lies far outside their 0..1
    // span.
    f.Load({{0, 500, "a"}, {4294960000u, 4294960500u, "b"}, {1, 501, "c"}});
    TfrmAdjust dialog;
    dialog.SetPage(1);
    Ui::frmAdjust* ui = dialog.Form();
    const std::pair<int, int64_t> points[] = {{1, 0}, {3, 4294967000LL}};
    for (const auto& [number, time] : points) {
        ui->numSubtitle->setValue(number);
        ui->tmdNewTime->SetValue(time);
        ui->btnAdd->click();
    }
    ui->btnApply->click();
    EXPECT_TRUE(f.Messages.isEmpty()) << f.Messages.join("; ").toStdString();
    // Row b's scaled show, 0 + 4294960000 × 4294967000 / 1, is far beyond 32 bits, so show and
    // hide both stop at UINT32_MAX. Row c's hide of 4294967000 + 500 would pass UINT32_MAX and
    // stops there too.
    EXPECT_EQ(f.Rows(), (std::vector<TRow>{{0, 500, "a"}, {UINT32_MAX, UINT32_MAX, "b"}, {4294967000u, UINT32_MAX, "c"}}));
}

TEST(AdjustEmptyDocument, RowPickersAndAdjustAreDisabled)
{
    TDocumentFixture f;
    f.Load({});
    TfrmAdjust dialog;
    // With no rows there is nothing to pick, so every control that needs a row is disabled. The
    // first time falls back to 0.
    EXPECT_FALSE(dialog.Form()->numSubtitle->isEnabled());
    EXPECT_FALSE(dialog.Form()->btnAdd->isEnabled());
    EXPECT_FALSE(dialog.Form()->btnApply->isEnabled());
    EXPECT_EQ(dialog.Form()->tmdFirstTime->Value(), 0);
    // Calling the slot directly on an empty document must not add a point, even though the button
    // is disabled.
    dialog.btnAddClick();
    EXPECT_TRUE(dialog.Points().isEmpty());
}

} // namespace

#include <gtest/gtest.h>

#include "app/edittoolactions.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "tools/adjust.h"
#include "tools/findreplace.h"
#include "tools/infoerrors.h"
#include "tools/timings.h"
#include "tools/toolmessages.h"

#include "ui_frmadjust.h"
#include "ui_frmfindandreplace.h"
#include "ui_frmtimings.h"

#include <QAction>
#include <QTimer>

namespace {

// The main window with a three-subtitle document; each test opens a dialog from its action and looks
// at it while it is shown modally.
class EditToolActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        SetToolMessageHook([](TToolMessageKind, const QString&) { return true; });
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Tools = Form->findChild<TEditToolActions*>();
        ASSERT_NE(Tools, nullptr);
    }
    void TearDown() override
    {
        delete frmAdjust;
        Form->close();
        delete Form;
        SetToolMessageHook({});
        SetMessageHook({});
    }
    void Open()
    {
        ASSERT_TRUE(Form->OpenSubtitleFromText("1\r\n00:00:01,000 --> 00:00:02,000\r\nOne wolf\r\n\r\n"
                                               "2\r\n00:00:03,000 --> 00:00:04,000\r\nNo\r\n\r\n"
                                               "3\r\n00:00:05,000 --> 00:00:06,000\r\nA wolf pack\r\n\r\n"));
    }
    // Triggers the action; inspect runs once the dialog is up and must close it.
    void WhileOpen(const QString& action, const std::function<void()>& inspect)
    {
        bool ran = false;
        QTimer::singleShot(0, Form, [&] {
            ran = true;
            inspect();
        });
        Form->Action(action)->trigger();
        EXPECT_TRUE(ran) << action.toStdString();
    }

    TfrmMain* Form = nullptr;
    TEditToolActions* Tools = nullptr;
};

TEST_F(EditToolActions, EnabledWithADocumentAndOpenOnTheirPagesOnce)
{
    const char* names[] = {"actFind", "actFindAndReplace", "actGoTo", "actDurationLimits", "actAutomaticDurations",
                           "actTimeExpanderReducer", "actSetDelay", "actInfoAndErrors", "actAdjustSubtitles"};
    for (const char* name : names)
        EXPECT_FALSE(Form->Action(name)->isEnabled()) << name;
    Open();
    for (const char* name : names)
        EXPECT_TRUE(Form->Action(name)->isEnabled()) << name;
    EXPECT_FALSE(Form->Action("actFindNext")->isEnabled()); // until something was searched

    const std::pair<const char*, int> finds[] = {{"actFind", 0}, {"actFindAndReplace", 1}, {"actGoTo", 2}};
    for (const auto& [name, page] : finds)
        WhileOpen(name, [&, page = page] {
            ASSERT_NE(frmFindAndReplace, nullptr);
            EXPECT_EQ(frmFindAndReplace->Form()->tabMain->currentIndex(), page);
            TfrmFindAndReplace* open = frmFindAndReplace;
            Form->Action("actFind")->trigger(); // brought to the front, not made twice
            EXPECT_EQ(frmFindAndReplace, open);
            frmFindAndReplace->reject();
        });
    EXPECT_EQ(frmFindAndReplace, nullptr);

    const std::pair<const char*, int> timings[] = {{"actDurationLimits", 0}, {"actAutomaticDurations", 1},
                                                   {"actTimeExpanderReducer", 2}, {"actSetDelay", 3}};
    for (const auto& [name, page] : timings)
        WhileOpen(name, [&, page = page] {
            ASSERT_NE(frmTimings, nullptr);
            EXPECT_EQ(frmTimings->Form()->tabMain->currentIndex(), page);
            frmTimings->reject();
        });
    EXPECT_EQ(frmTimings, nullptr);

    WhileOpen("actInfoAndErrors", [&] {
        ASSERT_NE(frmInfoAndErrors, nullptr);
        frmInfoAndErrors->reject();
    });
    WhileOpen("actAdjustSubtitles", [&] {
        ASSERT_NE(frmAdjust, nullptr);
        EXPECT_EQ(frmAdjust->Form()->tabMain->currentIndex(), 0);
        frmAdjust->reject();
    });
    EXPECT_EQ(frmInfoAndErrors, nullptr);
    EXPECT_EQ(frmAdjust, nullptr);
}

TEST_F(EditToolActions, FindThenFindNextStepsThroughTheGrid)
{
    Open();
    Options.SearchedText.clear();
    Form->Grid()->SelectRow(1);
    Tools->actFindNextExecute(); // nothing searched yet: nothing happens
    EXPECT_EQ(Form->Grid()->Selected(), 1);

    WhileOpen("actFind", [&] {
        frmFindAndReplace->Form()->cbeFind->setEditText("WOLF");
        frmFindAndReplace->Form()->btnFind->click();
    });
    EXPECT_EQ(Form->Grid()->Selected(), 0);
    EXPECT_TRUE(Form->Action("actFindNext")->isEnabled());
    Form->Action("actFindNext")->trigger();
    EXPECT_EQ(Form->Grid()->Selected(), 2);
}

// Rows inserted and deleted in the window while the points wait: each point stays with its subtitle,
// a point for the row now at a point's old number is a new point, and the "#" column and the row
// picker follow at once, with no event handled in between.
TEST_F(EditToolActions, SyncPointsFollowTheirSubtitlesWhileRowsChange)
{
    Open();
    QAction* add = Form->Action("actSyncPointAdd");
    add->setEnabled(true);
    uint32_t position = 3300;
    Tools->PlayerPosition = [&position] { return std::optional<uint32_t>(position); };
    Form->Grid()->SelectRow(1); // "No"
    add->trigger();
    ASSERT_NE(frmAdjust, nullptr);
    Ui::frmAdjust* ui = frmAdjust->Form();
    auto numbers = [ui] {
        QStringList column;
        for (int k = 0; k < ui->grdAdjust->rowCount(); ++k)
            column << ui->grdAdjust->item(k, 0)->text();
        return column;
    };
    Form->Grid()->SelectRow(0);
    Form->Action("actSubtitleInsertBefore")->trigger();
    ASSERT_EQ(Subtitles->Count(), 4);
    EXPECT_EQ(numbers(), QStringList{"3"});
    EXPECT_EQ(ui->numSubtitle->maximum(), 4);
    Form->Grid()->SelectRow(1); // "One wolf", where "No" was
    position = 1200;
    add->trigger();
    ASSERT_EQ(frmAdjust->Points().size(), 2);
    EXPECT_EQ(numbers(), (QStringList{"3", "2"}));
    Form->Grid()->SelectRow(2); // "No" again: already has its point
    position = 100;
    add->trigger();
    EXPECT_EQ(frmAdjust->Points().size(), 2);

    Form->Grid()->SelectRow(0);
    Form->Grid()->setFocus();
    Form->Action("actSubtitleDelete")->trigger();
    ASSERT_EQ(Subtitles->Count(), 3);
    EXPECT_EQ(numbers(), (QStringList{"2", "1"}));
    EXPECT_EQ(ui->numSubtitle->maximum(), 3);

    ui->btnApply->click();
    EXPECT_EQ(frmAdjust, nullptr);
    EXPECT_EQ((*Subtitles)[0].InitialTime, 1200u);
    EXPECT_EQ((*Subtitles)[1].InitialTime, 3300u);
    EXPECT_EQ((*Subtitles)[1].Text, QStringLiteral("No"));
}

TEST_F(EditToolActions, SyncPointsKeepOneModelessWindowAndAFreshOneAfterClosing)
{
    Open();
    Form->Grid()->SelectRow(0);
    Tools->actSyncPointAddExecute(1500);
    ASSERT_NE(frmAdjust, nullptr);
    EXPECT_FALSE(frmAdjust->isModal());
    EXPECT_EQ(frmAdjust->Form()->tabMain->currentIndex(), 1);
    TfrmAdjust* first = frmAdjust;
    Form->Grid()->SelectRow(2);
    Tools->actSyncPointAddExecute(6500);
    EXPECT_EQ(frmAdjust, first);
    ASSERT_EQ(frmAdjust->Points().size(), 2);
    EXPECT_EQ(frmAdjust->Points()[1].Index, 2);
    EXPECT_EQ(frmAdjust->Points()[1].OldTime, 5000u);
    EXPECT_EQ(frmAdjust->Points()[1].NewTime, 6500u);

    // The adjust action only brings the open window forward.
    Form->Action("actAdjustSubtitles")->trigger();
    EXPECT_EQ(frmAdjust, first);

    frmAdjust->Form()->btnApply->click();
    EXPECT_EQ(frmAdjust, nullptr); // closing frees the window and its list
    EXPECT_EQ((*Subtitles)[0].InitialTime, 1500u);
    EXPECT_EQ((*Subtitles)[2].InitialTime, 6500u);

    // The action takes the player's position; without media it does nothing.
    EXPECT_FALSE(Form->Action("actSyncPointAdd")->isEnabled());
    Form->Action("actSyncPointAdd")->setEnabled(true);
    Form->Grid()->SelectRow(1);
    Form->Action("actSyncPointAdd")->trigger();
    EXPECT_EQ(frmAdjust, nullptr);
    Tools->PlayerPosition = [] { return std::optional<uint32_t>(3300); };
    Form->Action("actSyncPointAdd")->trigger();
    ASSERT_NE(frmAdjust, nullptr);
    EXPECT_EQ(frmAdjust->Points()[0].NewTime, 3300u);
    ASSERT_EQ(frmAdjust->Points().size(), 1);
    EXPECT_EQ(frmAdjust->Points()[0].Index, 1);
    frmAdjust->close();
    EXPECT_EQ(frmAdjust, nullptr);
}

} // namespace

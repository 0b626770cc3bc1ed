#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFile>
#include <QMenu>
#include <QSplitter>
#include <QTest>

namespace {

class Workspace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each window starts from the built-in settings, not from what an earlier test left.
        QFile::remove(SettingsFileName());
        SetSecretStore(NewSessionStore());
        DefaultValues();
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
        Form->resize(1000, 700);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        ui = Form->Form();
        // A first start shows both visual panels switched off: switch them on.
        Form->Action("actVideoPreview")->trigger();
        Form->Action("actWaveform")->trigger();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Form->close();
        delete Form;
        SetMessageHook({});
        QFile::remove(SettingsFileName());
        WorkspaceMode = TWorkspaceMode::wsmClassic;
    }
    int Dummies() const { return static_cast<int>(Form->findChildren<QSplitter*>(QStringLiteral("lyoDummy")).size()); }

    TfrmMain* Form = nullptr;
    Ui::frmMain* ui = nullptr;
};

TEST_F(Workspace, AlternativeAndBackLeaveNoExtraLayout)
{
    EXPECT_EQ(Form->ShownWorkspace(), TWorkspaceMode::wsmClassic);
    EXPECT_TRUE(Form->Action("actViewWorkspaceClassic")->isChecked());

    Form->Action("actViewWorkspaceAlternative")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Form->ShownWorkspace(), TWorkspaceMode::wsmAlternative);
    EXPECT_EQ(WorkspaceMode, TWorkspaceMode::wsmAlternative);
    EXPECT_EQ(Dummies(), 1);
    // The video on the left across the window; the waveform below the grid and editor.
    EXPECT_EQ(ui->lyoVideo->parentWidget()->objectName(), "lyoDummy");
    EXPECT_EQ(ui->sptSplitterVideo->indexOf(ui->lyoVisual), 2);
    EXPECT_LT(ui->lyoVideo->geometry().right(), ui->grdSubtitles->mapTo(Form, QPoint(0, 0)).x());
    EXPECT_GT(ui->lyoVideo->width(), 100);
    EXPECT_LT(ui->grdSubtitles->mapTo(Form, QPoint(0, 0)).y(), ui->lyoWaveform->mapTo(Form, QPoint(0, 0)).y());

    Form->SetWorkspaceMode(TWorkspaceMode::wsmAlternative); // the same mode again: nothing
    EXPECT_EQ(Dummies(), 1);

    for (int i = 0; i < 3; ++i) {
        Form->Action("actViewWorkspaceClassic")->trigger();
        Form->Action("actViewWorkspaceAlternative")->trigger();
    }
    Form->Action("actViewWorkspaceClassic")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Dummies(), 0);
    EXPECT_EQ(ui->lyoVideo->parentWidget(), ui->sptSplitterVisual);
    EXPECT_EQ(ui->sptSplitterVisual->indexOf(ui->lyoVideo), 0);
    EXPECT_EQ(ui->sptSplitterVideo->indexOf(ui->lyoVisual), 0);
    EXPECT_EQ(ui->sptSplitterVideo->parentWidget(), ui->lyoClient);
    EXPECT_EQ(WorkspaceMode, TWorkspaceMode::wsmClassic);
}

TEST_F(Workspace, CheckingTheActionAppliesAModeTheSettingAlreadyNames)
{
    // As the settings file does: the setting is read first, then the action checked.
    WorkspaceMode = TWorkspaceMode::wsmAlternative;
    Form->Action("actViewWorkspaceAlternative")->setChecked(true);
    EXPECT_EQ(Form->ShownWorkspace(), TWorkspaceMode::wsmAlternative);
    EXPECT_FALSE(Form->Action("actViewWorkspaceClassic")->isChecked());
}

TEST_F(Workspace, WaveformWidthKeptWhileTheWaveformIsOff)
{
    ui->sptSplitterVisual->setSizes({600, 300});
    QApplication::processEvents();
    const int width = ui->lyoWaveform->width();
    Form->Action("actWaveform")->trigger(); // off
    EXPECT_FALSE(ui->lyoWaveform->isVisible());
    EXPECT_EQ(static_cast<int>(Options.WaveformWidth), width);
    Form->Action("actWaveform")->trigger(); // on again
    QApplication::processEvents();
    EXPECT_NEAR(ui->lyoWaveform->width(), width, 2);
}

TEST_F(Workspace, EnablersFollowTheTable)
{
    Form->EnableVideoControls(true);
    EXPECT_TRUE(ui->mnuVideoPlayback->isEnabled());
    Form->EnableVideoControls(false);
    EXPECT_FALSE(ui->mnuVideoPlayback->isEnabled());
    EXPECT_FALSE(ui->mnuVideoSubtitles->isEnabled());
    Form->EnableWorkArea(true);
    EXPECT_TRUE(ui->grdSubtitles->isEnabled());
    EXPECT_TRUE(ui->mnuMainEditFormat->isEnabled());
    EXPECT_TRUE(Form->Action("actCombineSubtitles")->isEnabled());
    Form->EnableWorkArea(false);
    EXPECT_FALSE(ui->grdSubtitles->isEnabled());
    EXPECT_FALSE(ui->mnuMainEditFormat->isEnabled());
    EXPECT_FALSE(Form->Action("actCombineSubtitles")->isEnabled());
    EXPECT_FALSE(Form->Action("actUndo")->isEnabled());
}

} // namespace

TEST(WorkspaceSetting, TheAlternativeWorkspaceComesBackAtTheNextStart)
{
    QFile::remove(SettingsFileName());
    SetSecretStore(NewSessionStore());
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    const QString engine = BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName());
    auto* form = new TfrmMain({}, engine);
    form->show();
    form->Action("actViewWorkspaceAlternative")->trigger();
    EXPECT_TRUE(form->close());
    delete form;

    DefaultValues();
    form = new TfrmMain({}, engine);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->ShownWorkspace(), TWorkspaceMode::wsmAlternative);
    EXPECT_TRUE(form->Action("actViewWorkspaceAlternative")->isChecked());
    form->Action("actViewWorkspaceClassic")->trigger();
    EXPECT_TRUE(form->close());
    delete form;
    SetMessageHook({});
    QFile::remove(SettingsFileName());
    WorkspaceMode = TWorkspaceMode::wsmClassic;
}

TEST_F(Workspace, FitsA1024By768Screen)
{
    // Every panel on: translator mode and all the columns beside the video and waveform already on.
    for (const char* name : {"actTranslatorMode", "actViewColPause", "actViewColStyle", "actViewColActor"})
        if (!Form->Action(name)->isChecked())
            Form->Action(name)->trigger();
    Form->resize(1024, 740);
    QApplication::processEvents();
    const int width = Form->width();
    ASSERT_LE(width, 1024);
    for (const char* workspace : {"actViewWorkspaceAlternative", "actViewWorkspaceClassic", "actViewWorkspaceAlternative",
                                  "actViewWorkspaceClassic"}) {
        Form->Action(QLatin1String(workspace))->trigger();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        EXPECT_LE(Form->minimumSizeHint().width(), 1024) << workspace;
        EXPECT_LE(Form->minimumSizeHint().height(), 768) << workspace;
        EXPECT_LE(Form->width(), 1024) << workspace;
    }
    // Back in the classic workspace the window has the width it had.
    EXPECT_EQ(Form->width(), width);
}

// At 1024 wide with the video and the waveform on, the alternative workspace gives the video its
// 350-pixel column, and the window still fits the screen.
TEST_F(Workspace, AlternativeVideoColumnKeepsItsWidthAt1024)
{
    Form->resize(1024, 740);
    QApplication::processEvents();
    Form->Action("actViewWorkspaceAlternative")->trigger();
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_NEAR(ui->lyoVideo->width(), 350, 2);
    EXPECT_TRUE(ui->lyoWaveform->isVisible());
    EXPECT_LE(Form->width(), 1024);
    EXPECT_LE(Form->minimumSizeHint().width(), 1024);
    EXPECT_LE(Form->minimumSizeHint().height(), 768);
}

// Whichever format is chosen in the editor's format box, its whole name shows and the window still
// fits 1024 wide, in either workspace.
TEST_F(Workspace, FormatBoxShowsTheWholeNameOfEveryFormat)
{
    QComboBox* box = ui->cboFormat;
    ASSERT_GT(box->count(), 10);
    for (const char* workspace : {"actViewWorkspaceClassic", "actViewWorkspaceAlternative"}) {
        Form->Action(QLatin1String(workspace))->trigger();
        Form->resize(1024, 740);
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            QApplication::processEvents();
            QStyleOptionComboBox option;
            option.initFrom(box);
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText())) << workspace << " " << box->currentText().toStdString();
            EXPECT_LE(Form->minimumSizeHint().width(), 1024) << workspace << " " << box->currentText().toStdString();
        }
    }
}

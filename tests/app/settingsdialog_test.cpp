/*
 * Drives TfrmSettings, the settings dialog, against the global settings records. The dialog shows
 * the records in its widgets, and btnApplyClick copies back only the values whose widgets changed.
 * The fixture resets the records and deletes the settings file before each test, so the file's
 * absence can show that Apply writes nothing to disk. Further tests cover the language list built
 * from installed language files, the parameter template chosen for an extraction program, and
 * Cancel together with the network tab while online.
 */
#include <gtest/gtest.h>

#include "app/settingsdialog.h"
#include "core/settings.h"
#include "util/folders.h"
#include "common/testenv.h"

#include "ui_frmsettings.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>

namespace {

class SettingsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefaultValues();
        // Removing the file lets the first test show that Apply does not save.
        QFile::remove(SettingsFileName());
    }
};

TEST_F(SettingsDialog, ShowsTheRecordsAndApplyCopiesOnlyWhatChanged)
{
    // Values the boxes cannot show: an untouched Apply must not pull them into range.
    Options.MaxLineLength = 5;
    Options.AutoBackup = 200;
    Options.RepeatableChars = "!?";
    Network.Key = "secret";
    TfrmSettings d;
    Ui::frmSettings* ui = d.Form();
    // The boxes clamp out-of-range values, so 5 shows as 10 and 200 as 30. The records still hold
    // 5 and 200 after Apply, because neither box was touched.
    EXPECT_EQ(ui->numMaxLineLen->value(), 10);
    EXPECT_EQ(ui->numAutoBackup->value(), 30);
    EXPECT_EQ(ui->edtRepeatableChars->text(), "!?");
    EXPECT_EQ(ui->edtNetKey->echoMode(), QLineEdit::Password);
    // The default double-click modes show as indexes 1 and 2. Setting index 0 below maps to
    // dmFocusTextBox.
    EXPECT_EQ(ui->cboVideoDblClick->currentIndex(), 1);
    EXPECT_EQ(ui->cboVideoShiftDblClick->currentIndex(), 2);

    ui->numMinLenMS->setValue(1500);
    ui->edtProhibitedChars->setText("#,www");
    ui->chkDotsOnSplit->setChecked(true);
    ui->cboVideoDblClick->setCurrentIndex(0);
    ui->numNetPollSecs->setValue(30);
    d.btnApplyClick();
    // btnApplyClick also accepts the dialog, not only copies the values.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Options.MaxLineLength, 5u);
    EXPECT_EQ(Options.AutoBackup, 200);
    EXPECT_EQ(Options.MinDuration, 1500u);
    EXPECT_EQ(Options.ProhibitedChars, "#,www");
    EXPECT_TRUE(Options.DotsOnSplit);
    EXPECT_EQ(Options.DblClickMode, TDoubleClickMode::dmFocusTextBox);
    EXPECT_EQ(Network.Poll, 30);
    // The key box was never edited, so the stored key survives even though the box hides what it
    // shows.
    EXPECT_EQ(Network.Key, "secret");
    EXPECT_FALSE(d.LanguageChanged());
    // Apply changes the records only; the file is written when the main window closes.
    EXPECT_FALSE(QFile::exists(SettingsFileName()));
}

TEST_F(SettingsDialog, LanguagesFromTheShippedFiles)
{
    // The test program does not sit beside the data folders: the installed folder is the per-user one.
    const QString installed = UserDataFolder() + "Languages/";
    // Every file starts as a copy of en-US.xml. es-ES.xml is then replaced by the shipped es-ES
    // file, and zz-Unknown keeps a name that matches no culture.
    QDir().mkpath(installed);
    for (const char* name : {"en-US.xml", "es-ES.xml", "zz-Unknown.xml"})
        QFile::copy(BuildPath(QStringLiteral("Languages/en-US.xml")), installed + name);
    QFile::remove(installed + "es-ES.xml");
    QFile::copy(BuildPath(QStringLiteral("Languages/es-ES.xml")), installed + "es-ES.xml");
    // The cleanup object removes the per-user Languages folder when the test ends, even when a
    // failed ASSERT returns early.
    struct TCleanup { QString Folder; ~TCleanup() { QDir(Folder).removeRecursively(); } } cleanup{installed};

    TfrmSettings d;
    Ui::frmSettings* ui = d.Form();
    ASSERT_TRUE(d.Languages().contains("es-ES"));
    ASSERT_TRUE(d.Languages().contains("en-US"));
    EXPECT_EQ(ui->cboLanguage->count(), d.Languages().size());
    // The combo box lists exactly Languages() in the same order, so a box index maps straight into
    // that list. en-US is the one selected at start.
    EXPECT_EQ(d.Languages().at(ui->cboLanguage->currentIndex()), "en-US");
    EXPECT_FALSE(ui->cboLanguage->itemText(static_cast<int>(d.Languages().indexOf("es-ES"))).isEmpty());
    // A file named by no known culture is listed with an empty name, and can still be chosen.
    ASSERT_TRUE(d.Languages().contains("zz-Unknown"));
    EXPECT_TRUE(ui->cboLanguage->itemText(static_cast<int>(d.Languages().indexOf("zz-Unknown"))).isEmpty());

    ui->cboLanguage->setCurrentIndex(static_cast<int>(d.Languages().indexOf("es-ES")));
    d.btnApplyClick();
    EXPECT_TRUE(d.LanguageChanged());
    EXPECT_EQ(Options.Language, "es-ES");

    // A language without a file selects nothing; Apply keeps it.
    Options.Language = "xx-XX";
    // With no file for xx-XX the box has no selection, and Apply keeps the language instead of
    // overwriting it.
    TfrmSettings other;
    EXPECT_EQ(other.Form()->cboLanguage->currentIndex(), -1);
    other.btnApplyClick();
    EXPECT_EQ(Options.Language, "xx-XX");
    EXPECT_FALSE(other.LanguageChanged());
}

TEST_F(SettingsDialog, ExtractionProgramPicksItsTemplate)
{
    const std::pair<const char*, QString> cases[] = {
        {"/Applications/VLC.app/Contents/MacOS/VLC", AudioExtractParamsVLC},
        {"/usr/bin/ffmpeg", AudioExtractParamsFFmpeg},
        {"/usr/local/bin/mplayer", AudioExtractParamsMPlayer},
        {"/usr/bin/avconv", "my %s params %s"},
    };
    for (const auto& [program, params] : cases) {
        // Params is reset on each round. This lets the avconv case show that a program with no
        // known template leaves the current template in the box.
        AudioExtract.Params = "my %s params %s";
        TfrmSettings d;
        d.ExtractAppChosen(program);
        EXPECT_EQ(d.Form()->edtExtractApp->text(), program);
        EXPECT_EQ(d.Form()->edtExtractParams->text(), params) << program;
    }
}

TEST_F(SettingsDialog, CancelAndOnlineLogin)
{
    Network.Online = true;
    TfrmSettings d;
    QTabWidget* tabs = d.Form()->tabMain;
    // While Network.Online is set the network tab is disabled; other tabs such as the OS one stay
    // enabled.
    EXPECT_FALSE(tabs->isTabEnabled(tabs->indexOf(d.Form()->tabNetwork)));
    EXPECT_TRUE(tabs->isTabEnabled(tabs->indexOf(d.Form()->tabOS)));
    d.Form()->numShiftTimeMS->setValue(900);
    d.Form()->btnCancel->click();
    // Cancel leaves ShiftTime at its default of 500 even though the box showed 900.
    EXPECT_EQ(Options.ShiftTime, 500u);
    // Online is a global, so it is reset for the tests that follow.
    Network.Online = false;
}

}  // namespace

/*
 * Tests the output settings dialog that edits the shared EBUInfo and XASInfo records. It checks
 * that applying unchanged values keeps them, that the controls offer only allowed values, and that
 * short language or country codes are refused. It also checks that applied values show again on
 * the next open, that Cancel changes nothing, and that an EBU save writes the applied values into
 * its header. Each test starts from OSDefaultValues after the ToolTest setup, and messages land in
 * the fixture's Messages.
 */
#include "toolfixture.h"

#include "core/engineio.h"
#include "core/settings.h"
#include "tools/outputsettings.h"

#include "ui_frmoutputsettings.h"

#include <QTemporaryDir>

namespace {

class OutputSettings : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // Resets both records, so every test starts from the same defaults.
        OSDefaultValues();
    }
};

TEST_F(OutputSettings, ApplyAtOnceKeepsTheRecords)
{
    // Copies are taken before the dialog opens, so Apply without edits must leave each listed
    // field as it was.
    const TEBUInfoData ebu = EBUInfo;
    const TXASInfoData xas = XASInfo;
    TfrmOutputSettings dialog;
    EXPECT_TRUE(dialog.btnApplyClick());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(EBUInfo.DiskFormatCode, ebu.DiskFormatCode);
    EXPECT_EQ(EBUInfo.CodePageNumber, ebu.CodePageNumber);
    EXPECT_EQ(EBUInfo.DisplayStandardCode, ebu.DisplayStandardCode);
    EXPECT_EQ(EBUInfo.CharCodeTableNumber, ebu.CharCodeTableNumber);
    EXPECT_EQ(EBUInfo.LanguageCode, ebu.LanguageCode);
    EXPECT_EQ(EBUInfo.CountryOrigin, ebu.CountryOrigin);
    EXPECT_EQ(EBUInfo.MaxNumberDisplayableChars, ebu.MaxNumberDisplayableChars);
    EXPECT_EQ(EBUInfo.MaxNumberDisplayableRows, ebu.MaxNumberDisplayableRows);
    EXPECT_EQ(XASInfo.FontName, xas.FontName);
    EXPECT_EQ(XASInfo.Language, xas.Language);
    EXPECT_EQ(XASInfo.FontSize, xas.FontSize);
    EXPECT_EQ(XASInfo.FontColor, xas.FontColor);
    EXPECT_EQ(XASInfo.X, xas.X);
    EXPECT_EQ(XASInfo.H, xas.H);
    EXPECT_EQ(XASInfo.Alignment, xas.Alignment);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(OutputSettings, ControlsOfferOnlyValuesTheHeaderAllows)
{
    TfrmOutputSettings dialog;
    QStringList pages;
    for (int i = 0; i < dialog.Form()->cboCodePageNumber->count(); ++i)
        pages << dialog.Form()->cboCodePageNumber->itemText(i);
    // Exactly these five code pages are offered, and 850 is selected by default.
    EXPECT_EQ(pages, QStringList({"437", "850", "860", "863", "865"}));
    EXPECT_EQ(dialog.Form()->cboCodePageNumber->currentText(), "850");
    for (QSpinBox* box : {dialog.Form()->spnX, dialog.Form()->spnY, dialog.Form()->spnW, dialog.Form()->spnH}) {
        EXPECT_EQ(box->minimum(), 0);
        EXPECT_EQ(box->maximum(), 100);
    }
    // The language code is capped at 2 characters and the country at 3.
    EXPECT_EQ(dialog.Form()->edtLanguageCode->maxLength(), 2);
    EXPECT_EQ(dialog.Form()->edtCountryOrigin->maxLength(), 3);
}

TEST_F(OutputSettings, ShortCodesAreRefusedWithAMessage)
{
    const struct {
        const char* language;
        const char* country;
    } cases[] = {{"", "URY"}, {"0", "URY"}, {"0A", "UK"}, {"0A", ""}};
    for (const auto& c : cases) {
        Messages.clear();
        OSDefaultValues();
        TfrmOutputSettings dialog;
        dialog.Form()->edtLanguageCode->setText(c.language);
        dialog.Form()->edtCountryOrigin->setText(c.country);
        dialog.Form()->spnMaxRows->setValue(7);
        // A refused Apply shows one message, keeps the dialog open and writes nothing. Even the
        // rows value of 7 set with it is not stored, so the records keep 0A, URY and 23.
        EXPECT_FALSE(dialog.btnApplyClick()) << c.language << "/" << c.country;
        EXPECT_EQ(Messages.size(), 1);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(EBUInfo.LanguageCode, "0A");
        EXPECT_EQ(EBUInfo.CountryOrigin, "URY");
        EXPECT_EQ(EBUInfo.MaxNumberDisplayableRows, "23");
    }
}

TEST_F(OutputSettings, AppliedValuesReachTheRecordsAndShowNextTime)
{
    {
        TfrmOutputSettings dialog;
        auto* f = dialog.Form();
        f->cboDiskFormatCode->setCurrentIndex(0);
        f->cboCodePageNumber->setCurrentText("865");
        f->cboDisplayStandardCode->setCurrentIndex(3);
        f->cboCharCodeTable->setCurrentIndex(3);
        f->edtLanguageCode->setText("09");
        f->edtCountryOrigin->setText("GBR");
        f->spnMaxChars->setValue(38);
        f->spnMaxRows->setValue(7);
        f->edtFont->setText("DejaVu Sans");
        f->spnX->setValue(100);
        f->cboAlignment->setCurrentIndex(2);
        ASSERT_TRUE(dialog.btnApplyClick());
    }
    // Display standard index 3 is stored as the character '2'. Char table index 3 is stored as
    // "03", and rows 7 as the zero-padded "07".
    EXPECT_EQ(EBUInfo.DiskFormatCode, 0);
    EXPECT_EQ(EBUInfo.CodePageNumber, "865");
    EXPECT_EQ(EBUInfo.DisplayStandardCode, '2');
    EXPECT_EQ(EBUInfo.CharCodeTableNumber, "03");
    EXPECT_EQ(EBUInfo.MaxNumberDisplayableChars, "38");
    EXPECT_EQ(EBUInfo.MaxNumberDisplayableRows, "07");
    EXPECT_EQ(XASInfo.FontName, "DejaVu Sans");
    EXPECT_EQ(XASInfo.X, 100);
    EXPECT_EQ(XASInfo.Alignment, 2);

    // A new dialog reads the records back into its controls.
    TfrmOutputSettings again;
    EXPECT_EQ(again.Form()->cboCodePageNumber->currentText(), "865");
    EXPECT_EQ(again.Form()->cboDisplayStandardCode->currentIndex(), 3);
    EXPECT_EQ(again.Form()->spnMaxRows->value(), 7);
    EXPECT_EQ(again.Form()->edtCountryOrigin->text(), "GBR");
}

TEST_F(OutputSettings, CancelLeavesTheRecords)
{
    TfrmOutputSettings dialog;
    dialog.Form()->edtCountryOrigin->setText("FRA");
    dialog.Form()->btnCancel->click();
    // Cancel leaves the defaults in place.
    EXPECT_EQ(EBUInfo.CountryOrigin, "URY");
}

TEST_F(OutputSettings, AnEbuSaveCarriesTheAppliedHeader)
{
    TfrmOutputSettings dialog;
    dialog.Form()->cboCodePageNumber->setCurrentText("437");
    dialog.Form()->cboDisplayStandardCode->setCurrentIndex(1);
    dialog.Form()->cboCharCodeTable->setCurrentIndex(1);
    dialog.Form()->edtLanguageCode->setText("0F");
    dialog.Form()->edtCountryOrigin->setText("FRA");
    dialog.Form()->spnMaxChars->setValue(32);
    dialog.Form()->spnMaxRows->setValue(7);
    ASSERT_TRUE(dialog.btnApplyClick());

    TQVSubtitles list;
    TSubtitleItem item;
    item.InitialTime = 1000;
    item.FinalTime = 2000;
    item.Text = "Bonjour";
    list.Add(item);
    QTemporaryDir dir;
    const TEngineSaveResult saved = SaveEngineSubtitles(list, dir.filePath("out.stl"), 0, 17, 25.0f, -1);
    ASSERT_TRUE(saved.Saved);
    // The first 1024 bytes of an EBU STL file form its header block. The code page is at bytes
    // 0-2, the display standard at byte 11 and the char table at 12-13. The language is at 14-15,
    // the maximum characters and rows at 251-252 and 253-254, and the country at 274-276.
    const QByteArray gsi = ReadAll(saved.FileName).left(1024);
    ASSERT_EQ(gsi.size(), 1024);
    EXPECT_EQ(gsi.mid(0, 3), "437");
    EXPECT_EQ(gsi.mid(3, 8), "STL30.01");
    // Display standard index 1 lands as '0', and char table index 1 as "01".
    EXPECT_EQ(gsi.at(11), '0');
    EXPECT_EQ(gsi.mid(12, 2), "01");
    EXPECT_EQ(gsi.mid(14, 2), "0F");
    EXPECT_EQ(gsi.mid(251, 2), "32");
    EXPECT_EQ(gsi.mid(253, 2), "07");
    EXPECT_EQ(gsi.mid(274, 3), "FRA");
}

} // namespace

/*
 * Loads the global EBU and advanced-subtitle header records into the dialog's controls when it is
 * built, and writes them back when Apply passes its checks. The constructor sets up the form, then
 * FormCreate copies each record field into its control and uses SelectColor to fill the colour
 * box. btnApplyClick reads the same controls back in the same pairings and accepts. Cancel rejects
 * without writing, so the records change only through btnApplyClick. Both directions share
 * DisplayStandardCodes, whose index matches the rows of the display-standard box.
 */
#include "tools/outputsettings.h"

#include "core/engineio.h"
#include "tools/toolmessages.h"
#include "util/strutils.h"

#include "ui_frmoutputsettings.h"

#include <QPixmap>

TfrmOutputSettings* frmOutputSettings = nullptr;

namespace {

// The colours offered for the advanced-subtitle font, as $AARRGGBB.
const std::pair<const char*, uint32_t> FontColors[] = {
    {"White", 0xFFFFFFFFu}, {"Yellow", 0xFFFFFF00u}, {"Cyan", 0xFF00FFFFu}, {"Green", 0xFF00FF00u},
    {"Magenta", 0xFFFF00FFu}, {"Red", 0xFFFF0000u}, {"Blue", 0xFF0000FFu}, {"Black", 0xFF000000u},
    {"Gray", 0xFF808080u}, {"Silver", 0xFFC0C0C0u},
};

// Builds a 16x16 swatch for a colour-box item; QColor::fromRgba reads the value as AARRGGBB, so
// the alpha byte is painted too.
QIcon ColorIcon(uint32_t color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgba(color));
    return QIcon(pixmap);
}

// Display-standard codes indexed by the box's rows: row 0 is a space, and rows 1 to 3 are '0' to
// '2'. FormCreate turns a code into a row, and btnApplyClick turns the row back into a code.
const char DisplayStandardCodes[] = {' ', '0', '1', '2'};

} // namespace

TfrmOutputSettings::TfrmOutputSettings(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::frmOutputSettings)
{
    ui->setupUi(this);
    FormCreate();
    connect(ui->btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOutputSettings::~TfrmOutputSettings()
{
    delete ui;
}

void TfrmOutputSettings::SelectColor(uint32_t color)
{
    // Items are appended, not replaced, so the listed colours appear once per call; FormCreate
    // calls this once.
    for (const auto& [name, value] : FontColors)
        ui->cboFontColor->addItem(ColorIcon(value), QLatin1String(name), QVariant::fromValue(value));
    int index = ui->cboFontColor->findData(QVariant::fromValue(color));
    // A value that no listed item holds, such as 0x80FF0000, is added as "$80FF0000" and selected,
    // so Apply writes it back unchanged.
    if (index < 0) {
        // A colour outside the list stays selectable under its own value.
        ui->cboFontColor->addItem(ColorIcon(color), QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper(),
                                  QVariant::fromValue(color));
        index = ui->cboFontColor->count() - 1;
    }
    ui->cboFontColor->setCurrentIndex(index);
}

void TfrmOutputSettings::FormCreate()
{
    // Any disk-format code other than 1 shows as row 0.
    ui->cboDiskFormatCode->setCurrentIndex(EBUInfo.DiskFormatCode == 1 ? 1 : 0);
    const int codePage = ui->cboCodePageNumber->findText(QString::fromLatin1(EBUInfo.CodePageNumber));
    // A code page the box does not offer selects the "850" row instead.
    ui->cboCodePageNumber->setCurrentIndex(codePage >= 0 ? codePage : ui->cboCodePageNumber->findText(QStringLiteral("850")));
    // Scans rows 1 to 3 for the stored code; when none matches, row 0, the space code, stays
    // selected. For example, a code of '1' selects row 2.
    int standard = 0;
    for (int i = 1; i < 4; ++i)
        if (EBUInfo.DisplayStandardCode == static_cast<uint8_t>(DisplayStandardCodes[i]))
            standard = i;
    ui->cboDisplayStandardCode->setCurrentIndex(standard);
    // The table number is stored as text. A value that is not a number (giving the fallback 0) or
    // that lies past the box's rows selects row 0.
    const int table = StringToInt(QString::fromLatin1(EBUInfo.CharCodeTableNumber), 0);
    ui->cboCharCodeTable->setCurrentIndex(table >= 0 && table < ui->cboCharCodeTable->count() ? table : 0);
    ui->edtLanguageCode->setText(QString::fromLatin1(EBUInfo.LanguageCode));
    ui->edtCountryOrigin->setText(QString::fromLatin1(EBUInfo.CountryOrigin));
    ui->spnMaxChars->setValue(StringToInt(QString::fromLatin1(EBUInfo.MaxNumberDisplayableChars), 0));
    ui->spnMaxRows->setValue(StringToInt(QString::fromLatin1(EBUInfo.MaxNumberDisplayableRows), 0));

    ui->edtFont->setText(QString::fromUtf8(XASInfo.FontName));
    ui->edtLanguage->setText(QString::fromUtf8(XASInfo.Language));
    ui->spnFontSize->setValue(XASInfo.FontSize);
    SelectColor(XASInfo.FontColor);
    ui->spnX->setValue(XASInfo.X);
    ui->spnY->setValue(XASInfo.Y);
    ui->spnW->setValue(XASInfo.W);
    ui->spnH->setValue(XASInfo.H);
    // Alignment values of 3 and above show as row 0.
    ui->cboAlignment->setCurrentIndex(XASInfo.Alignment < 3 ? XASInfo.Alignment : 0);
}

bool TfrmOutputSettings::btnApplyClick()
{
    // The header fields have a fixed width: a short code would be padded by the engine into a value
    // nobody chose, so it is sent back to the user instead.
    const QString language = ui->edtLanguageCode->text().trimmed();
    const QString country = ui->edtCountryOrigin->text().trimmed();
    // Switches to the EBU page and focuses the bad field before showing the message, then returns
    // false so each check can return it directly. Nothing is written until both checks pass.
    auto refuse = [this](QWidget* field, const QString& text) {
        ui->tabMain->setCurrentWidget(ui->tabEBU);
        field->setFocus();
        ToolMessage(this, text);
        return false;
    };
    // Lengths are counted after trimming, so "0A " passes as "0A" but " A" fails.
    if (language.size() != 2)
        return refuse(ui->edtLanguageCode, sBadLanguageCode);
    if (country.size() != 3)
        return refuse(ui->edtCountryOrigin, sBadCountry);

    EBUInfo.DiskFormatCode = static_cast<uint8_t>(ui->cboDiskFormatCode->currentIndex());
    EBUInfo.CodePageNumber = ui->cboCodePageNumber->currentText().toLatin1();
    // qBound keeps the row inside the code table, so a box with no selection (index -1) maps to
    // row 0's space code.
    EBUInfo.DisplayStandardCode = static_cast<uint8_t>(DisplayStandardCodes[qBound(0, ui->cboDisplayStandardCode->currentIndex(), 3)]);
    // The row becomes two-digit text; for example, row 3 is stored as "03".
    EBUInfo.CharCodeTableNumber = PadLeft(QString::number(ui->cboCharCodeTable->currentIndex()), u'0', 2).toLatin1();
    EBUInfo.LanguageCode = language.toLatin1();
    EBUInfo.CountryOrigin = country.toLatin1();
    // Spin values become zero-padded text; for example, 8 is written as "08" and 40 as "40".
    EBUInfo.MaxNumberDisplayableChars = PadLeft(QString::number(ui->spnMaxChars->value()), u'0', 2).toLatin1();
    EBUInfo.MaxNumberDisplayableRows = PadLeft(QString::number(ui->spnMaxRows->value()), u'0', 2).toLatin1();

    XASInfo.Alignment = static_cast<uint8_t>(ui->cboAlignment->currentIndex());
    XASInfo.Language = ui->edtLanguage->text().toUtf8();
    XASInfo.FontName = ui->edtFont->text().toUtf8();
    // Each cast to uint8_t keeps only the low 8 bits of the spin value.
    XASInfo.FontSize = static_cast<uint8_t>(ui->spnFontSize->value());
    XASInfo.X = static_cast<uint8_t>(ui->spnX->value());
    XASInfo.Y = static_cast<uint8_t>(ui->spnY->value());
    XASInfo.W = static_cast<uint8_t>(ui->spnW->value());
    XASInfo.H = static_cast<uint8_t>(ui->spnH->value());
    // The colour comes from the selected item's data, so an unlisted colour that SelectColor added
    // goes back exactly as it was loaded.
    XASInfo.FontColor = ui->cboFontColor->currentData().toUInt();
    accept();
    return true;
}

/*
 * Dialog for editing the styles file and the actors list. Apply writes the list of the visible tab
 * and refreshes the matching combo box of the main window. Styles are loaded into FStyles, and
 * cboStyle holds their titles at the same positions, so every add or delete changes both together.
 * cboStyleChange copies the selected style into the controls, and UpdateStyle copies the controls
 * back through ControlsToStyle. Unreadable lines of the styles file are reported once, after the
 * first show, and every font, colour and size control drives the preview widget.
 */
#include "tools/manager.h"
#include "tools/toolmessages.h"

#include "ui_frmmanager.h"

#include "controls/stylepreview.h"
#include "core/styles.h"
#include "util/folders.h"
#include "util/sysutils.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool NameFitsFile(const QString& name)
{
    // A comma or a line break cannot be kept in the styles file, so names holding one are refused.
    return !name.contains(QLatin1Char(',')) && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void ReplaceComboItems(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    // Signals are blocked so the rebuild does not set off the combo's own handlers; a null combo
    // was ignored above. The previous text stays selected if it is still listed; otherwise nothing
    // is selected.
    const QSignalBlocker block(combo);
    const QString current = combo->currentText();
    combo->clear();
    for (const QString& text : items)
        combo->addItem(text, text);
    combo->setCurrentIndex(combo->findText(current));
}

QRadioButton* AlignButton(Ui::frmManager* ui, int value)
{
    QRadioButton* const buttons[] = {ui->rdo1, ui->rdo2, ui->rdo3, ui->rdo4, ui->rdo5,
                                     ui->rdo6, ui->rdo7, ui->rdo8, ui->rdo9};
    // Values 1 to 8 pick rdo1 to rdo8 and any other value picks rdo9, so 0 and 12 both land on
    // rdo9. GetAlignValue returns 9 when none of the first eight is checked, keeping the round
    // trip within 1 to 9.
    return buttons[(value >= 1 && value <= 8 ? value : 9) - 1];
}

} // namespace

TfrmManager::TfrmManager(QComboBox* styleBox, QComboBox* actorBox, QWidget* parent)
    : QDialog(parent), ui(new Ui::frmManager), subPreview(nullptr), FStyleBox(styleBox), FActorBox(actorBox)
{
    ui->setupUi(this);
    // The preview sits centred, at a fixed size, in the area the form provides.
    auto* previewLayout = new QVBoxLayout(ui->lyoPreviewArea);
    subPreview = new Controls::TQVSubtitles(ui->lyoPreviewArea);
    subPreview->setObjectName(QStringLiteral("subPreview"));
    subPreview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    previewLayout->addWidget(subPreview, 0, Qt::AlignCenter);

    AskStyleName = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("New style"), QStringLiteral("Style name"),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };
    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, ToolMessageTitle(), text); };

    // Default colours, which stay when there is no style to load.
    ui->cboColorPrimary->SetColor(0xFFFFFFFF);
    ui->cboColorSec->SetColor(0xFFFFFF00);
    ui->cboColorOutline->SetColor(0xFF000000);
    ui->cboColorShadow->SetColor(0xFF000000);

    // The styles file: good lines are kept, the others named once the dialog shows.
    FStyles = std::make_unique<TQVStylesFile>(StylesFileName(), &FSkippedLines);

    QStringList fonts;
    GetSystemFonts(fonts);
    fonts.sort(Qt::CaseInsensitive);
    ui->cboFonts->addItems(fonts);

    // Titles are added before the change signal is connected, then the first style is loaded
    // explicitly.
    for (const TStyleItem& style : FStyles->Styles())
        ui->cboStyle->addItem(style.Title);
    connect(ui->cboStyle, &QComboBox::currentIndexChanged, this, &TfrmManager::cboStyleChange);
    if (ui->cboStyle->count() > 0) {
        ui->cboStyle->setCurrentIndex(0);
        cboStyleChange();
    }
    // As the window layout has it, the font box opens on Arial where that family is installed.
    const int arial = ui->cboFonts->findText(QStringLiteral("Arial"));
    if (arial >= 0)
        ui->cboFonts->setCurrentIndex(arial);

    // The actor list starts from the main window's actor combo, and Apply writes it back there.
    if (FActorBox)
        ui->lstActors->addItems(ComboItems(FActorBox));

    connect(ui->spdStyleAdd, &QToolButton::clicked, this, &TfrmManager::spdStyleAddClick);
    connect(ui->spdStyleDel, &QToolButton::clicked, this, &TfrmManager::spdStyleDelClick);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmManager::btnApplyClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmManager::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnActorAdd, &QPushButton::clicked, this, &TfrmManager::btnActorAddClick);
    connect(ui->btnActorDel, &QPushButton::clicked, this, &TfrmManager::btnActorDelClick);
    connect(ui->btnActorClear, &QPushButton::clicked, this, &TfrmManager::btnActorClearClick);
    // Typing enables Add only for a non-empty name, and Enter adds the name just as the button
    // does.
    connect(ui->edtActor, &QLineEdit::textChanged, this, &TfrmManager::edtActorKeyUp);
    connect(ui->edtActor, &QLineEdit::returnPressed, this, &TfrmManager::btnActorAddClick);
    connect(ui->lstActors, &QListWidget::itemClicked, this, &TfrmManager::lstActorsItemClick);

    // The preview follows every change of the controls.
    connect(ui->cboFonts, &QComboBox::currentIndexChanged, this, &TfrmManager::UpdatePreviewFont);
    connect(ui->numFontSize, &QSpinBox::valueChanged, this, &TfrmManager::UpdatePreviewFont);
    for (QCheckBox* box : {ui->chkFontBold, ui->chkFontItalic, ui->chkFontUnderline, ui->chkFontStrikeout})
        connect(box, &QCheckBox::toggled, this, &TfrmManager::UpdatePreviewFont);
    for (TColorBox* box : {ui->cboColorPrimary, ui->cboColorSec, ui->cboColorOutline, ui->cboColorShadow})
        connect(box, &TColorBox::ColorChanged, this, &TfrmManager::UpdatePreview);
    for (QSpinBox* box : {ui->numOutline, ui->numShadow, ui->numScaleX, ui->numScaleY, ui->numRotation, ui->numSpacing})
        connect(box, &QSpinBox::valueChanged, this, &TfrmManager::UpdatePreview);
    // Draws the preview once with the controls as they now stand.
    UpdatePreviewFont();
}

TfrmManager::~TfrmManager()
{
    delete ui;
}

void TfrmManager::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows nothing when every line was read, and shows the message only once per dialog even if
    // the dialog is shown again.
    if (FSkippedLines.isEmpty() || FSkippedShown)
        return;
    FSkippedShown = true;
    QStringList numbers;
    for (int line : FSkippedLines)
        numbers << QString::number(line);
    const QString text = QStringLiteral("These lines of the styles file could not be read and were skipped: %1.\n"
                                        "Applying the styles writes the file without them.")
                             .arg(numbers.join(QStringLiteral(", ")));
    // Deferred to the event loop, so the warning opens after the dialog is on screen rather than
    // from inside its show event.
    QTimer::singleShot(0, this, [this, text] { ShowMessage(text); });
}

int TfrmManager::GetAlignValue() const
{
    for (int value = 1; value <= 8; ++value)
        if (AlignButton(ui, value)->isChecked())
            return value;
    return 9;
}

void TfrmManager::SetAlignValue(int value)
{
    AlignButton(ui, value)->setChecked(true);
}

void TfrmManager::cboStyleChange()
{
    const int position = ui->cboStyle->currentIndex();
    // Ignores an index with no style, such as -1 when the combo is emptied.
    if (position < 0 || position >= FStyles->Styles().size())
        return;
    const TStyleItem& style = FStyles->Styles()[position];
    const int font = ui->cboFonts->findText(style.FontName);
    // A font that is not installed leaves the font box as it was.
    if (font >= 0)
        ui->cboFonts->setCurrentIndex(font);
    ui->numFontSize->setValue(style.FontSize);
    ui->chkFontBold->setChecked(style.Bold);
    ui->chkFontItalic->setChecked(style.Italic);
    ui->chkFontUnderline->setChecked(style.Underline);
    ui->chkFontStrikeout->setChecked(style.Strikeout);
    ui->cboColorPrimary->SetColor(static_cast<QRgb>(style.ColorPrimary));
    ui->cboColorSec->SetColor(static_cast<QRgb>(style.ColorSec));
    ui->cboColorOutline->SetColor(static_cast<QRgb>(style.ColorOutline));
    ui->cboColorShadow->SetColor(static_cast<QRgb>(style.ColorShadow));
    ui->numOutline->setValue(style.Outline);
    ui->numShadow->setValue(style.Shadow);
    ui->numScaleX->setValue(style.ScaleX);
    ui->numScaleY->setValue(style.ScaleY);
    ui->numRotation->setValue(style.Rotation);
    ui->numSpacing->setValue(style.Spacing);
    ui->numMarginLeft->setValue(style.MarginLeft);
    ui->numMarginRight->setValue(style.MarginRight);
    ui->numMarginVert->setValue(style.MarginVert);
    SetAlignValue(style.Align);
    // The setters above already refresh the preview through their signals. This call makes sure
    // the font is applied even when no value changed.
    UpdatePreviewFont();
}

TStyleItem TfrmManager::ControlsToStyle(const QString& title) const
{
    TStyleItem style;
    style.Title = title;
    style.FontName = ui->cboFonts->currentText();
    style.FontSize = ui->numFontSize->value();
    style.Bold = ui->chkFontBold->isChecked();
    style.Italic = ui->chkFontItalic->isChecked();
    style.Underline = ui->chkFontUnderline->isChecked();
    style.Strikeout = ui->chkFontStrikeout->isChecked();
    // The colours keep their bit pattern across the cast between QRgb and int32_t, in both
    // directions.
    style.ColorPrimary = static_cast<int32_t>(ui->cboColorPrimary->Color());
    style.ColorSec = static_cast<int32_t>(ui->cboColorSec->Color());
    style.ColorOutline = static_cast<int32_t>(ui->cboColorOutline->Color());
    style.ColorShadow = static_cast<int32_t>(ui->cboColorShadow->Color());
    style.Outline = ui->numOutline->value();
    style.Shadow = ui->numShadow->value();
    style.ScaleX = ui->numScaleX->value();
    style.ScaleY = ui->numScaleY->value();
    style.Rotation = ui->numRotation->value();
    style.Spacing = ui->numSpacing->value();
    style.MarginLeft = ui->numMarginLeft->value();
    style.MarginRight = ui->numMarginRight->value();
    style.MarginVert = ui->numMarginVert->value();
    style.Align = static_cast<uint8_t>(GetAlignValue());
    return style;
}

bool TfrmManager::UpdateStyle(int position, const QString& title)
{
    const TStyleItem style = ControlsToStyle(title);
    // Nothing is stored when the style cannot be written; the caller sees false and keeps the
    // dialog open.
    if (!CanStoreStyle(style)) {
        ShowMessage(QStringLiteral("The font name \"%1\" holds a comma or a line break, which the styles file cannot keep.")
                        .arg(style.FontName));
        return false;
    }
    // A position outside the list, such as -1 from spdStyleAddClick, appends a new style at the
    // end.
    if (position >= 0 && position < FStyles->Styles().size())
        FStyles->Styles()[position] = style;
    else
        FStyles->Styles().append(style);
    return true;
}

void TfrmManager::spdStyleAddClick()
{
    const std::optional<QString> answer = AskStyleName();
    // Cancel, an empty name, or a name already listed with the same case adds nothing and shows no
    // message.
    if (!answer || answer->isEmpty() || ui->cboStyle->findText(*answer, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    if (!NameFitsFile(*answer)) {
        ShowMessage(QStringLiteral("A style name cannot hold a comma or a line break."));
        return;
    }
    // The new style takes the values now in the controls.
    if (!UpdateStyle(-1, *answer))
        return;
    // The title goes at the end, matching the append in UpdateStyle. Blocking signals and
    // restoring the index keeps the selection and the controls on the style being edited.
    const QSignalBlocker block(ui->cboStyle);
    const int current = ui->cboStyle->currentIndex();
    ui->cboStyle->addItem(*answer);
    ui->cboStyle->setCurrentIndex(current);
}

void TfrmManager::spdStyleDelClick()
{
    const int position = ui->cboStyle->currentIndex();
    if (position < 0 || position >= FStyles->Styles().size())
        return;
    // The style leaves the list before the combo, so the neighbour loaded through the change
    // signal is read at its new position.
    FStyles->Styles().removeAt(position);
    ui->cboStyle->removeItem(position); // selects a neighbour, which loads it
}

bool TfrmManager::btnApplyClick()
{
    // Only the visible tab's data is written; edits on the other tab wait for an Apply on that
    // tab.
    if (ui->tabManager->currentWidget() == ui->tabStyles) {
        // With no style selected there is nothing to store: the list is written as it stands.
        const int position = ui->cboStyle->currentIndex();
        // The selected style gets the controls' values before the whole list is written.
        if (position >= 0 && !UpdateStyle(position, ui->cboStyle->itemText(position)))
            return false;
        if (!FStyles->WriteStyles()) {
            ShowMessage(QStringLiteral("Unable to save: %1").arg(StylesFileName()));
            return false;
        }
        ReplaceComboItems(FStyleBox, ComboItems(ui->cboStyle));
        return true;
    }
    QStringList actors;
    for (int i = 0; i < ui->lstActors->count(); ++i)
        actors << ui->lstActors->item(i)->text();
    QByteArray out;
    // One actor per line, in UTF-8.
    for (const QString& actor : actors)
        out += actor.toUtf8() + '\n';
    // QSaveFile replaces the actors file only on commit, so a failed or short write leaves the old
    // file in place.
    QSaveFile file(ActorsFileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        ShowMessage(QStringLiteral("Unable to save: %1").arg(ActorsFileName()));
        return false;
    }
    ReplaceComboItems(FActorBox, actors);
    return true;
}

void TfrmManager::btnOkClick()
{
    // OK closes the dialog only after a successful Apply.
    if (btnApplyClick())
        accept();
}

void TfrmManager::edtActorKeyUp()
{
    ui->btnActorAdd->setEnabled(!ui->edtActor->text().isEmpty());
}

void TfrmManager::btnActorAddClick()
{
    const QString name = ui->edtActor->text();
    if (name.isEmpty())
        return;
    ui->lstActors->addItem(name);
    // The box is cleared and refocused so the next name can be typed at once.
    ui->edtActor->clear();
    ui->edtActor->setFocus();
}

void TfrmManager::lstActorsItemClick()
{
    // Delete and Clear become enabled once a click selects an actor.
    const bool selected = ui->lstActors->currentItem() != nullptr;
    ui->btnActorDel->setEnabled(selected);
    ui->btnActorClear->setEnabled(selected);
}

void TfrmManager::btnActorDelClick()
{
    // With no current row, takeItem returns null, and deleting null does nothing.
    delete ui->lstActors->takeItem(ui->lstActors->currentRow());
}

void TfrmManager::btnActorClearClick()
{
    ui->lstActors->clear();
}

void TfrmManager::UpdatePreviewFont()
{
    QFont font(ui->cboFonts->currentText());
    // The pixel size is at least 1, so a size of 0 still gives a usable font.
    font.setPixelSize(qMax(1, ui->numFontSize->value()));
    font.setBold(ui->chkFontBold->isChecked());
    font.setItalic(ui->chkFontItalic->isChecked());
    font.setUnderline(ui->chkFontUnderline->isChecked());
    font.setStrikeOut(ui->chkFontStrikeout->isChecked());
    subPreview->SetFont(font);
    UpdatePreview();
}

void TfrmManager::UpdatePreview()
{
    subPreview->SetTextColor(ui->cboColorPrimary->Color());
    subPreview->SetOutlineColor(ui->cboColorOutline->Color());
    subPreview->SetShadowColor(ui->cboColorShadow->Color());
    subPreview->SetOutlineValue(static_cast<uint8_t>(ui->numOutline->value()));
    subPreview->SetShadowValue(static_cast<uint8_t>(ui->numShadow->value()));
    subPreview->SetSpacing(static_cast<uint8_t>(ui->numSpacing->value()));
    // The scale boxes hold percentages: 150 becomes a factor of 1.5.
    subPreview->SetScale(ui->numScaleX->value() / 100.0, ui->numScaleY->value() / 100.0);
    subPreview->SetRotation(ui->numRotation->value());
    // Geometry is recalculated last, after every setting is in place.
    subPreview->UpdateRect();
}

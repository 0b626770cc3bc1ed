#pragma once
// The output settings dialog: edits the EBU and advanced-subtitle header records (core/engineio.h)
// that the save road hands to the engine. In memory only: every run starts from the defaults.
#include <QDialog>

namespace Ui {
class frmOutputSettings;
}

class TfrmOutputSettings : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sBadLanguageCode MEMBER sBadLanguageCode)
    Q_PROPERTY(QString sBadCountry MEMBER sBadCountry)
public:
    // Messages in the interface language (English by default).
    QString sBadLanguageCode = QStringLiteral("The language code needs two characters (for example 0A).");
    QString sBadCountry = QStringLiteral("The country of origin needs three characters (for example URY).");
    explicit TfrmOutputSettings(QWidget* parent = nullptr);
    ~TfrmOutputSettings() override;

    Ui::frmOutputSettings* Form() const { return ui; }

    // Writes the controls into the records and closes; false (the dialog stays open, the records
    // untouched) when a code is too short for its header field.
    bool btnApplyClick();

private:
    void FormCreate();
    void SelectColor(uint32_t color);

    Ui::frmOutputSettings* ui;
};

extern TfrmOutputSettings* frmOutputSettings;

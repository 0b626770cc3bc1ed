#pragma once
// The settings dialog: edits the settings records in memory. Apply copies back only what the user
// changed and never writes the settings file; Cancel discards.
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TfrmMain;
namespace Ui {
class frmSettings;
}

class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget* parent = nullptr);
    ~TfrmSettings() override;

    Ui::frmSettings* Form() const { return ui; }
    // The culture codes offered in the language box, index for index.
    const QStringList& Languages() const { return FLangs; }
    // Set by Apply when another language was chosen.
    bool LanguageChanged() const { return FLanguageChanged; }

    // The extraction program chosen: its path, and the argument template its name calls for.
    void ExtractAppChosen(const QString& fileName);

    void btnApplyClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void GetLanguageFiles();
    void btnExtractAppClick();
    void btnSCappClick();
    void lblOSRegisterClick();
    // Each control with the setting it edits and the value it was filled with.
    void Bind();
    static QVariant ValueOf(const QWidget* control);

    struct TBinding
    {
        QWidget* Control;
        std::function<void(const QVariant&)> Store;
        QVariant Filled = {};
    };

    Ui::frmSettings* ui;
    QStringList FLangs;
    std::vector<TBinding> FBindings;
    bool FLanguageChanged = false;
};

// actSettings: shows the dialog; after Apply re-arms the automatic backup and, when the language
// changed, reloads the main window's texts.
void actSettingsExecute(TfrmMain& form);

#pragma once
// The texts dialog: letter case of many subtitles at once, and machine translation row by row.
#include <QDialog>
#include <QString>
#include <functional>

struct TSubtitleItem;
class TTranslateClient;
namespace Ui {
class frmTexts;
}

enum class TCaseConversion { Sentence, Lower, Upper, Title, Inverse };

// Converts the letters outside "{...}" tags; the tags stay exactly as typed.
QString ConvertCaseOutsideTags(const QString& text, TCaseConversion conversion);

class TfrmTexts : public QDialog
{
    Q_OBJECT
    // Texts the interface-language loader replaces by name.
    Q_PROPERTY(QString sCancel MEMBER sCancel NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sClose MEMBER sClose NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sNoInternet MEMBER sNoInternet)
    Q_PROPERTY(QString sNotConfigured MEMBER sNotConfigured)
    Q_PROPERTY(QString sNotTranslated MEMBER sNotTranslated)
public:
    explicit TfrmTexts(QWidget* parent = nullptr);
    ~TfrmTexts() override;

    Ui::frmTexts* Form() const { return ui; }
    TTranslateClient* Translator() const { return FTranslator; }

    // Texts the language loader may replace.
    QString sCancel = QStringLiteral("Cancel");
    QString sClose = QStringLiteral("Close");
    QString sNoInternet = QStringLiteral("No internet connection found!");
    QString sNotConfigured = QStringLiteral("The translation service is not configured: enter its address in Settings, "
                                            "page \"Import/Export\", field \"Server address\" under \"Translator\".");
    QString sNotTranslated = QStringLiteral("%d of %d rows could not be translated.");

    void FillComboWithMsLangs(class QComboBox* combo, int position);
    void btnApplyClick();
    void btnCancelClick();
    bool Running() const { return FRunning; }
    // Shown through this hook so tests can read it; a message box by default.
    std::function<void(const QString&)> ShowMessage;

signals:
    void CaptionsChanged();

protected:
    void closeEvent(class QCloseEvent* event) override;
    void reject() override;

private:
    uint8_t Scope() const;
    TCaseConversion ChosenCase() const;
    void ApplyConvertCase(TSubtitleItem& item) const;
    void ApplyTranslate(TSubtitleItem& item);
    void CheckState(int index, int total, bool& cancel);

    Ui::frmTexts* ui;
    TTranslateClient* FTranslator;
    bool FRunning = false;
    bool FCancel = false;
    int FFailed = 0;
    int FTried = 0;
};

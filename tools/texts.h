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
    Q_PROPERTY(QString sTranslateBadAddress MEMBER sTranslateBadAddress)
    Q_PROPERTY(QString sTranslateTimedOut MEMBER sTranslateTimedOut)
    Q_PROPERTY(QString sTranslateRedirected MEMBER sTranslateRedirected)
    Q_PROPERTY(QString sTranslateCertificate MEMBER sTranslateCertificate)
    Q_PROPERTY(QString sTranslateHttpError MEMBER sTranslateHttpError)
    Q_PROPERTY(QString sTranslateTooLarge MEMBER sTranslateTooLarge)
    Q_PROPERTY(QString sTranslateGarbled MEMBER sTranslateGarbled)
    Q_PROPERTY(QString sTranslateEmpty MEMBER sTranslateEmpty)
    Q_PROPERTY(QString sTranslateGoOn MEMBER sTranslateGoOn)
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
    // Why the latest row failed; "%s" stands for the details.
    QString sTranslateBadAddress = QStringLiteral("The translation service's address cannot be used (%s).");
    QString sTranslateTimedOut = QStringLiteral("The translation service did not answer in time (%s).");
    QString sTranslateRedirected = QStringLiteral("The translation service answered with a redirect, which is not followed (%s).");
    QString sTranslateCertificate = QStringLiteral("The translation service's certificate was refused (%s).");
    QString sTranslateHttpError = QStringLiteral("The translation service answered with an error (%s).");
    QString sTranslateTooLarge = QStringLiteral("The translation service's answer is too large (%s).");
    QString sTranslateGarbled = QStringLiteral("The translation service's answer is not a translation.");
    QString sTranslateEmpty = QStringLiteral("The translation service answered with an empty text.");
    // Asked at a run's first failure while rows are left; "%s" stands for what failed.
    QString sTranslateGoOn = QStringLiteral("%s\n\nGo on translating the rows that are left?");

    void FillComboWithMsLangs(class QComboBox* combo, int position);
    void btnApplyClick();
    void btnCancelClick();
    bool Running() const { return FRunning; }
    // Shown through this hook so tests can read it; a message box by default.
    std::function<void(const QString&)> ShowMessage;
    // True to go on; a question box whose default is No by default.
    std::function<bool(const QString&)> AskGoOn;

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
    // What failed with the latest row that was not translated.
    QString FailureText() const;

    Ui::frmTexts* ui;
    TTranslateClient* FTranslator;
    bool FRunning = false;
    bool FCancel = false;
    int FFailed = 0;
    int FTried = 0;
    // Set for a row the service answered with an empty text; else the client's failure stands.
    bool FLastEmpty = false;
    // The row just visited failed; the run stopped at the question after its first failure.
    bool FRowFailed = false;
    bool FStoppedAtFailure = false;
};

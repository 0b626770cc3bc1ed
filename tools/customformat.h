#pragma once
// The custom text export dialog: picks a template from the shipped and the per-user template folders,
// lets the user change it, and writes the whole document through it (customexport.h).
#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class TQVSubtitles;
class TQVSubtitleCustomFormat;
namespace Ui {
class frmCustomFormat;
}

class TfrmCustomFormat : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sTemplateNotLoaded MEMBER sTemplateNotLoaded)
    Q_PROPERTY(QString sBadFrameRate MEMBER sBadFrameRate)
    Q_PROPERTY(QString sBadExtension MEMBER sBadExtension)
    Q_PROPERTY(QString sEncodingUnwritable MEMBER sEncodingUnwritable)
    Q_PROPERTY(QString sEncodingLoses MEMBER sEncodingLoses)
    Q_PROPERTY(QString sReplaceFile MEMBER sReplaceFile)
    Q_PROPERTY(QString sUnableToSave MEMBER sUnableToSave)
    // Captions the interface-language loader may replace by name.
    Q_PROPERTY(QString sLess MEMBER sLess NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sMore MEMBER sMore NOTIFY CaptionsChanged)
public:
    // Messages in the interface language (English by default).
    QString sTemplateNotLoaded = QStringLiteral("The template \"%1\" could not be loaded; the previous one stays selected.");
    QString sBadFrameRate = QStringLiteral("The frame rate \"%1\" is not a number above 0.");
    QString sBadExtension = QStringLiteral("The extension \"%1\" may hold only letters, digits, \"_\" and \"-\".");
    QString sEncodingUnwritable = QStringLiteral("The encoding %1 cannot be written on this system.");
    QString sEncodingLoses = QStringLiteral("The encoding %1 cannot hold these characters: %2\nWrite the file anyway (they are replaced)?");
    QString sReplaceFile = QStringLiteral("The file \"%1\" already exists. Do you want to replace it?");
    QString sUnableToSave = QStringLiteral("Unable to save: %1\n%2");
    explicit TfrmCustomFormat(const TQVSubtitles& subtitles, QWidget* parent = nullptr);
    ~TfrmCustomFormat() override;

    Ui::frmCustomFormat* Form() const { return ui; }

    QString sLess = QStringLiteral("Less <");
    QString sMore = QStringLiteral("More >");

    // Fills the script list from both template folders (a per-user template hides a shipped one of the
    // same name) and selects the first.
    void GetScriptsFiles();
    // Loads the selected template into the fields; a template that does not load leaves the previous
    // one selected and says so. Returns whether the selection now holds the chosen template.
    bool cboScriptChange();
    void btnMoreClick();
    // "Save as...": asks for a name, then SaveToFile.
    void btnSaveClick();
    // Writes the export to the name with the template's extension; asks before replacing a file and
    // before writing characters the encoding cannot hold. False when nothing was written.
    bool SaveToFile(const QString& chosenName);

    // The export as the fields give it; bodyRows >= 0 limits the subtitle blocks (the preview). Empty
    // (with the reason shown) when the frame rate is needed and not a number above 0.
    std::optional<QString> ExportText(int bodyRows = -1);
    // Shows the first subtitles' export on the "Preview" page.
    void RefreshPreview();
    // Copies the whole export to the clipboard.
    bool btnCopyClick();

    // The name the export is written to: the template's extension in place of the chosen one, or
    // empty with a reason when the extension is not plain letters, digits, "_" and "-".
    QString OutputFileName(const QString& chosenName, QString* error = nullptr) const;

signals:
    void CaptionsChanged();

private:
    void FormCreate();
    void ShowExpandedPages(bool expand);

    Ui::frmCustomFormat* ui;
    const TQVSubtitles& FSubtitles;
    std::unique_ptr<TQVSubtitleCustomFormat> FFormat;
    QHash<QString, QString> FScriptFiles; // script name -> template file
    int FScriptIndex = -1;                // the selection whose template the fields hold
};

extern TfrmCustomFormat* frmCustomFormat;

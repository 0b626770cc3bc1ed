#pragma once
// The scene changes dialog: hands the waveform a list of scene-change times, imported from a text or
// ".scenechange" file or extracted from a video by the frame-analysis program.
#include <QDialog>

#include <vector>

class TQVWaveformDisplay;
namespace Ui {
class frmSceneChanges;
}

class TfrmSceneChanges : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sReplaceFile MEMBER sReplaceFile)
    Q_PROPERTY(QString sUnableToLoad MEMBER sUnableToLoad)
    Q_PROPERTY(QString sLooking MEMBER sLooking)
    Q_PROPERTY(QString sNoneFound MEMBER sNoneFound)
    Q_PROPERTY(QString sNoneExtracted MEMBER sNoneExtracted)
    Q_PROPERTY(QString sUnableToSave MEMBER sUnableToSave)
    Q_PROPERTY(QString sCancel MEMBER sCancel)
public:
    // Messages in the interface language (English by default).
    QString sReplaceFile = QStringLiteral("The file \"%1\" already exists. Do you want to replace it?");
    QString sUnableToLoad = QStringLiteral("Unable to load: %1");
    QString sLooking = QStringLiteral("Looking for scene changes in %1...");
    QString sNoneFound = QStringLiteral("No scene changes were found in %1.");
    QString sNoneExtracted = QStringLiteral("No scene changes were extracted from %1.\n%2");
    QString sUnableToSave = QStringLiteral("Unable to save: %1");
    QString sCancel = QStringLiteral("Cancel");
    // inputFPS: the main window's input frame rate as typed, for imports in frames.
    TfrmSceneChanges(TQVWaveformDisplay* waveform, const QString& inputFPS, QWidget* parent = nullptr);
    ~TfrmSceneChanges() override;

    Ui::frmSceneChanges* Form() const { return ui; }
    // The video open in the main window: "Extract from video..." offers it first.
    void SetOpenVideo(const QString& fileName) { FOpenVideo = fileName; }

    // The chosen file's lines replace the import box.
    bool LoadFile(const QString& fileName);
    // Runs the analysis on the video behind a busy window whose Cancel stops it; the times found are
    // added to the extract box. False (with the reason shown) when the program failed.
    bool ExtractFromVideo(const QString& videoFileName);
    bool SaveToFile(const QString& fileName);
    // "Import!" on the page shown: hands the times to the waveform and closes.
    void btnImportClick();
    // The times the last import handed over.
    const std::vector<int>& Imported() const { return FImported; }

private:
    void SetCtrlsToTab();
    std::vector<int> ExtractedTimes() const;

    Ui::frmSceneChanges* ui;
    TQVWaveformDisplay* FWaveform;
    QString FInputFPS;
    QString FOpenVideo;
    std::vector<int> FImported;
};

extern TfrmSceneChanges* frmSceneChanges;

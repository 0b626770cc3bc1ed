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
public:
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

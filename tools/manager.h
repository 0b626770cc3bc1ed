#pragma once
// The style and actor manager: edits the styles file with a live preview and the actor list, and
// hands the new names to the main window's style and actor boxes.
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class TQVStylesFile;
struct TStyleItem;
namespace Controls {
class TQVSubtitles;
}
namespace Ui {
class frmManager;
}

class TfrmManager : public QDialog
{
    Q_OBJECT
public:
    // styleBox, actorBox: the main window's boxes that Apply refills (may be null).
    TfrmManager(QComboBox* styleBox, QComboBox* actorBox, QWidget* parent = nullptr);
    ~TfrmManager() override;

    Ui::frmManager* Form() const { return ui; }
    Controls::TQVSubtitles* Preview() const { return subPreview; }
    TQVStylesFile& StylesFile() { return *FStyles; }
    // 1-based lines of the styles file that could not be read (said once the dialog shows).
    const QList<int>& SkippedLines() const { return FSkippedLines; }

    // Hooks for the input box and messages, so tests can answer them.
    std::function<std::optional<QString>()> AskStyleName;
    std::function<void(const QString&)> ShowMessage;

    void cboStyleChange();
    void spdStyleAddClick();
    void spdStyleDelClick();
    // False when nothing was written (a name the file cannot hold, or a failed write).
    bool btnApplyClick();
    void btnOkClick();
    void btnActorAddClick();
    void btnActorDelClick();
    void btnActorClearClick();
    void edtActorKeyUp();
    void lstActorsItemClick();

    int GetAlignValue() const;
    void SetAlignValue(int value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SelectFont(const QString& name);
    TStyleItem ControlsToStyle(const QString& title) const;
    bool UpdateStyle(int position, const QString& title);
    void UpdatePreview();
    void UpdatePreviewFont();

    Ui::frmManager* ui;
    Controls::TQVSubtitles* subPreview;
    std::unique_ptr<TQVStylesFile> FStyles;
    QComboBox* FStyleBox;
    QComboBox* FActorBox;
    QList<int> FSkippedLines;
    bool FSkippedShown = false;
};

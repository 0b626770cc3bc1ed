#pragma once
// The info and errors dialog: page 1 chooses which of the fourteen fixes to look for (and the OCR
// script), page 2 lists every fix the check engine proposes, and "Apply" writes the ticked ones into
// the document.
#include "core/checkengine.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <memory>

namespace Ui {
class frmInfoAndErrors;
}
class QAbstractTableModel;
class TQVOCRScript;
struct TOptions;

// One row of the fix table; the language loader replaces the Fix texts.
struct TErrorType {
    TSubtitleErrorType Error = etUnnecessarySpaces;
    bool Enabled = true;
    QString Fix;
    QString Example;
};

extern std::array<TErrorType, SubtitleErrorTypeCount> ErrorTypes;
// Every field of every row at its default; the OCR row starts unticked.
void FillErrorTypes();

// What a row held when the check ran: a finding lands only on a row that still holds it.
struct TCheckedRow {
    uint32_t InitialTime = 0;
    uint32_t FinalTime = 0;
    QString Text;
    bool operator==(const TCheckedRow&) const = default;
};

struct TFindingsApplied {
    int Rows = 0;    // rows whose times or text changed
    int Skipped = 0; // rows left alone because they changed after the check (or are gone)
    int Deleted = 0;
};

// Writes the ticked findings into Subtitles. before[k] is the row of findings[k] as checked, layout
// the document's layout then. Per row, text fixes are re-applied in check order to the text as it
// stands and time fixes write the times they change, so several fixes of one row all land; the rows
// that removal fixes name are deleted once each, with their waveform ranges, in one pass.
TFindingsApplied ApplyFindings(const QList<TSubtitleInfoItem>& findings, const QList<TCheckedRow>& before,
    uint64_t layout, const TQVOCRScript& ocr, const TOptions& options);

bool IsTimeFixed(const TSubtitleInfoItem& finding);
// "Before" and "After" of the findings page: times and text for a time fix, else the text alone.
QString GetFixedText(const TSubtitleInfoItem& finding);
QString GetText(int index, const TSubtitleInfoItem& finding);

class TfrmInfoAndErrors : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sBadScript MEMBER sBadScript)
    Q_PROPERTY(QString sSkipped MEMBER sSkipped)
    // The forward button's captions, which the interface-language loader replaces by name.
    Q_PROPERTY(QString sLess MEMBER sLess NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sMore MEMBER sMore NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sBadRules MEMBER sBadRules)
public:
    explicit TfrmInfoAndErrors(QWidget* parent = nullptr);
    ~TfrmInfoAndErrors() override;

    Ui::frmInfoAndErrors* Form() const { return ui; }
    const TQVSubtitleInfo& Findings() const { return *FInfo; }
    TQVSubtitleInfo& Findings() { return *FInfo; }

    // Captions the language loader replaces: the forward button on page 1 and on page 2.
    QString sLess = QStringLiteral("Next >");
    QString sMore = QStringLiteral("Apply");
    QString sBadScript = QStringLiteral("The OCR script \"%1\" cannot be read: it is missing or not a valid script.");
    QString sBadRules = QStringLiteral("The OCR script \"%1\" has rules that cannot work (find texts: %2): they were left out, and its other rules were used.");
    QString sSkipped = QStringLiteral("%1 subtitle(s) changed after the check and were left as they are.");

    void btnApplyClick();
    void btnBackClick();
    void btnSelectAllClick();
    void btnInvertClick();

signals:
    void CaptionsChanged();

private:
    void tabMainChange(int page);
    void SetCtrlsToTab(int page);
    void ShowPage(int page);
    void FillFixTable();
    void RunChecks();
    void ApplyChecked();

    Ui::frmInfoAndErrors* ui;
    std::unique_ptr<TQVSubtitleInfo> FInfo;
    std::unique_ptr<TQVOCRScript> FOCR;
    QList<TCheckedRow> FBefore;
    uint64_t FLayout = 0;
    QAbstractTableModel* FModel = nullptr;
};

extern TfrmInfoAndErrors* frmInfoAndErrors;

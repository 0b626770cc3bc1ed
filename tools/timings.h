#pragma once
// The timings dialog: duration limits, automatic durations, the time expander/reducer and a delay,
// one page each, applied over all rows, the selected rows or the rows from the current one.
#include "core/subtitles.h"

#include <QDialog>
#include <QString>
#include <cstdint>

namespace Ui {
class frmTimings;
}

// What the page shown asks for, read from the controls once per run.
struct TTimingsParams {
    int Page = 0;
    uint32_t MaxDuration = 0; // INT32_MAX when the maximum is not ticked
    uint32_t MinDuration = 0; // 0 when the minimum is not ticked
    uint32_t PerChar = 0;
    uint32_t PerWord = 0;
    uint32_t PerLine = 0;
    int Condition = 0;
    bool Expand = true;
    uint32_t Step = 0;
    uint32_t MinCharacters = 0;
    uint32_t DurationLimit = 0;
    int32_t Delay = 0;
};

// One item changed as the parameters say; only Text is read of the item's texts.
void ApplyTimings(TSubtitleItem& item, const TTimingsParams& params);

class TfrmTimings : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sMinAboveMax MEMBER sMinAboveMax)
    Q_PROPERTY(QString sBadDelay MEMBER sBadDelay)
public:
    explicit TfrmTimings(QWidget* parent = nullptr);
    ~TfrmTimings() override;

    Ui::frmTimings* Form() const { return ui; }
    void SetPage(int page);

    // Messages the language loader may replace.
    QString sMinAboveMax = QStringLiteral("The minimum duration (%1 ms) is above the maximum duration (%2 ms).");
    QString sBadDelay = QStringLiteral("The delay must lie between 00:00:00.000 and %1.");

    // The parameters of the page shown; empty text when they are refused (the text says why).
    TTimingsParams Params(QString& error) const;
    void btnApplyClick();

private:
    void SetCtrlsToTab(int page);

    Ui::frmTimings* ui;
};

extern TfrmTimings* frmTimings;

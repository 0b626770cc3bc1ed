#include "tools/timings.h"

#include "controls/timebox.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/rowloops.h"
#include "core/timingfuncs.h"
#include "tools/toolmessages.h"

#include "ui_frmtimings.h"

#include <QTabBar>

#include <algorithm>

TfrmTimings* frmTimings = nullptr;

namespace {

enum { pgDurationLimits = 0, pgAutomaticDurations = 1, pgExpandReduce = 2, pgSetDelay = 3 };

uint32_t EndAfter(uint32_t initialTime, uint32_t duration)
{
    return uint32_t(std::min<uint64_t>(uint64_t(initialTime) + duration, UINT32_MAX));
}

} // namespace

void ApplyTimings(TSubtitleItem& item, const TTimingsParams& params)
{
    const int32_t signedDuration = CalcDuration(item.InitialTime, item.FinalTime);
    // A row that hides before it shows has no duration to limit, compute or stretch: the three duration
    // pages leave it as it is (the user mends it by hand); a delay moves both of its times alike.
    if (signedDuration < 0 && params.Page != pgSetDelay)
        return;
    const uint32_t duration = uint32_t(signedDuration);
    switch (params.Page) {
    case pgDurationLimits:
        item.FinalTime = EndAfter(item.InitialTime, SetDurationLimits(duration, params.MaxDuration, params.MinDuration));
        break;
    case pgAutomaticDurations:
        item.FinalTime = EndAfter(item.InitialTime, AutomaticDurations(item.Text, duration, params.PerChar,
                                                        params.PerWord, params.PerLine, params.Condition));
        break;
    case pgExpandReduce: {
        // A reduction down to nothing or below would leave an item that never shows: keep it as it is.
        if (!params.Expand && (duration == 0 || params.Step >= duration))
            break;
        item.FinalTime = EndAfter(item.InitialTime, TimeExpander(item.Text, duration, params.Step,
                                                        params.MinCharacters, params.DurationLimit, params.Expand));
        break;
    }
    case pgSetDelay:
        item.InitialTime = SetDelay(item.InitialTime, params.Delay);
        item.FinalTime = SetDelay(item.FinalTime, params.Delay);
        break;
    default:
        break;
    }
}

TfrmTimings::TfrmTimings(QWidget* parent) : QDialog(parent), ui(new Ui::frmTimings)
{
    ui->setupUi(this);
    if (GridUI().GetSelectedRows().Count() > 1)
        ui->rdoSelected->setChecked(true);
    ui->tmdDelay->SetValue(0);
    connect(ui->tabMain, &QTabWidget::currentChanged, this, &TfrmTimings::SetCtrlsToTab);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmTimings::btnApplyClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // An unticked option leaves its number out of the run: show that by disabling it.
    auto follow = [](QCheckBox* box, QWidget* field) {
        connect(box, &QCheckBox::toggled, field, &QWidget::setEnabled);
        field->setEnabled(box->isChecked());
    };
    follow(ui->chkSetMax, ui->numSetMax);
    follow(ui->chkSetMin, ui->numSetMin);
    follow(ui->chkSubtitleLonger, ui->numSubtitleLonger);
    follow(ui->chkDurationLonger, ui->numDurationLonger);
    SetCtrlsToTab(ui->tabMain->currentIndex());
    // Wide enough to show the four page names without scroll arrows.
    resize(std::max(width(), ui->tabMain->tabBar()->sizeHint().width() + 40), height());
}

TfrmTimings::~TfrmTimings()
{
    delete ui;
}

void TfrmTimings::SetPage(int page)
{
    ui->tabMain->setCurrentIndex(page);
    SetCtrlsToTab(page);
}

void TfrmTimings::SetCtrlsToTab(int page)
{
    // The scope and the buttons lie below the pages, shared by all four; only the first field moves focus.
    QWidget* first[] = {ui->numSetMax, ui->cboApplyIf, ui->numExpandReduce, ui->tmdDelay};
    if (page >= 0 && page < 4)
        first[page]->setFocus();
}

TTimingsParams TfrmTimings::Params(QString& error) const
{
    error.clear();
    TTimingsParams p;
    p.Page = ui->tabMain->currentIndex();
    p.MaxDuration = ui->chkSetMax->isChecked() ? uint32_t(ui->numSetMax->value()) : uint32_t(INT32_MAX);
    p.MinDuration = ui->chkSetMin->isChecked() ? uint32_t(ui->numSetMin->value()) : 0;
    if (p.Page == pgDurationLimits && ui->chkSetMax->isChecked() && ui->chkSetMin->isChecked()
        && p.MinDuration > p.MaxDuration)
        error = sMinAboveMax.arg(p.MinDuration).arg(p.MaxDuration);
    p.PerChar = uint32_t(ui->numPerChar->value());
    p.PerWord = uint32_t(ui->numPerWord->value());
    p.PerLine = uint32_t(ui->numPerLine->value());
    p.Condition = std::max(ui->cboApplyIf->currentIndex(), 0);
    p.Expand = ui->cboExpandReduce->currentIndex() != 1;
    p.Step = uint32_t(ui->numExpandReduce->value());
    p.MinCharacters = ui->chkSubtitleLonger->isChecked() ? uint32_t(ui->numSubtitleLonger->value()) : 0;
    p.DurationLimit = ui->chkDurationLonger->isChecked() ? uint32_t(ui->numDurationLonger->value()) : 0;
    const int64_t delay = ui->tmdDelay->Value();
    if (p.Page == pgSetDelay && (delay < 0 || delay > INT32_MAX))
        error = sBadDelay.arg(TTimeBox::TimeText(INT32_MAX));
    else
        p.Delay = int32_t(ui->cboDelay->currentIndex() == 1 ? -delay : delay);
    return p;
}

void TfrmTimings::btnApplyClick()
{
    QString error;
    const TTimingsParams params = Params(error);
    if (!error.isEmpty()) {
        ToolMessage(this, error);
        return;
    }
    if (Subtitles && Subtitles->Count() > 0) {
        const uint8_t scope = ui->rdoSelected->isChecked() ? lsSelected : ui->rdoFrom->isChecked() ? lsFromCurrent : lsAll;
        GridDoLoop([&params](TSubtitleItem& item) { ApplyTimings(item, params); }, scope, true);
    }
    accept();
}

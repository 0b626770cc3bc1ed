#include "tools/adjust.h"

#include "controls/timebox.h"
#include "core/document.h"
#include "core/documentui.h"
#include "core/multirowops.h"
#include "core/settings.h"
#include "tools/toolmessages.h"
#include "util/timeutils.h"

#include "ui_frmadjust.h"

#include <QHeaderView>
#include <algorithm>

TfrmAdjust* frmAdjust = nullptr;

namespace {

enum { pgSimple = 0, pgAdvanced = 1 };

int DocumentCount()
{
    return Subtitles ? Subtitles->Count() : 0;
}

uint64_t DocumentLayout()
{
    return Subtitles ? Subtitles->Layout() : 0;
}

QString TimeText(uint32_t time)
{
    const QString format = Options.TimeFormat.isEmpty() ? QStringLiteral("hh:mm:ss.zzz") : Options.TimeFormat;
    return TimeToString(time, format, Options.FPS > 0 ? Options.FPS : 25.0f);
}

// A time box's value as a show time; false for a time the document cannot hold.
bool BoxTime(const TTimeBox* box, uint32_t& time)
{
    const int64_t value = box->Value();
    if (value < 0 || value > int64_t(UINT32_MAX))
        return false;
    time = uint32_t(value);
    return true;
}

} // namespace

TfrmAdjust::TfrmAdjust(QWidget* parent) : QDialog(parent), ui(new Ui::frmAdjust)
{
    ui->setupUi(this);
    const int count = DocumentCount();
    ui->tmdFirstTime->SetValue(count > 0 ? (*Subtitles)[0].InitialTime : 0);
    ui->tmdLastTime->SetValue(count > 0 ? (*Subtitles)[count - 1].InitialTime : 0);
    // The row pickers need rows: in an empty document they stay disabled rather than name row 0.
    ui->numSubtitle->setMaximum(std::max(count, 1));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->numSubtitle, ui->tmdNewTime, ui->btnAdd})
        w->setEnabled(count > 0);
    ui->btnApply->setEnabled(count >= 2);
    ui->grdAdjust->verticalHeader()->hide();
    ui->grdAdjust->horizontalHeader()->setStretchLastSection(true);
    numSubtitleChange();

    connect(ui->tabMain, &QTabWidget::currentChanged, this, &TfrmAdjust::SetCtrlsToTab);
    connect(ui->numSubtitle, &QSpinBox::valueChanged, this, &TfrmAdjust::numSubtitleChange);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmAdjust::btnAddClick);
    connect(ui->btnRemove, &QPushButton::clicked, this, &TfrmAdjust::btnRemoveClick);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmAdjust::btnApplyClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetPage(pgSimple);
    // Rows inserted or deleted in the main window while this window is open: the points follow their
    // subtitles and the "#" column shows where they are now, as the rows change.
    if (Subtitles) {
        FListened = Subtitles;
        FListener = Subtitles->AddRowsListener([this](const TQVSubtitles&, const TRowsChange&) { FollowRows(); });
    }
}

TfrmAdjust::~TfrmAdjust()
{
    // A document closed since took the listener with it.
    if (FListened && FListened == Subtitles)
        Subtitles->RemoveRowsListener(FListener);
    delete ui;
}

void TfrmAdjust::SetPage(int page)
{
    ui->tabMain->setCurrentIndex(page);
    SetCtrlsToTab(page);
}

void TfrmAdjust::SetCtrlsToTab(int page)
{
    if (page == pgSimple)
        ui->tmdFirstTime->setFocus();
}

void TfrmAdjust::numSubtitleChange()
{
    const int row = ui->numSubtitle->value() - 1;
    if (row >= 0 && row < DocumentCount())
        ui->tmdNewTime->SetValue((*Subtitles)[row].InitialTime);
}

void TfrmAdjust::FollowRows()
{
    const uint64_t layout = DocumentLayout();
    const int count = DocumentCount();
    if (ui->numSubtitle->maximum() != std::max(count, 1)) {
        ui->numSubtitle->setMaximum(std::max(count, 1));
        for (QWidget* w : std::initializer_list<QWidget*>{ui->numSubtitle, ui->tmdNewTime, ui->btnAdd})
            w->setEnabled(count > 0);
    }
    bool moved = false;
    for (TAdjustItem& p : FList) {
        if (p.Layout == layout)
            continue;
        // A point whose subtitle is gone keeps no row: Adjust names it.
        const int row = p.Index >= 0 && Subtitles ? Subtitles->MapIndex(p.Index, p.Layout) : -1;
        moved = moved || row != p.Index;
        p.Index = row;
        p.Layout = layout;
    }
    if (moved)
        RefreshGrid();
}

void TfrmAdjust::RefreshGrid()
{
    ui->grdAdjust->setRowCount(int(FList.size()));
    for (int k = 0; k < FList.size(); ++k) {
        const TAdjustItem& p = FList[k];
        const QString number = p.Index >= 0 ? QString::number(p.Index + 1) : QStringLiteral("-");
        const QString cells[] = {number, TimeText(p.OldTime), TimeText(p.NewTime)};
        for (int c = 0; c < 3; ++c)
            ui->grdAdjust->setItem(k, c, new QTableWidgetItem(cells[c]));
    }
}

void TfrmAdjust::AddSyncPoint(uint32_t oldTime, uint32_t newTime, int32_t index)
{
    // The index names a row of the document as it is now; so must the points it is compared with.
    FollowRows();
    for (const TAdjustItem& p : FList)
        if (p.Index == index)
            return;
    FList.append({index, oldTime, newTime, DocumentLayout()});
    RefreshGrid();
}

void TfrmAdjust::btnAddClick()
{
    FollowRows();
    const int row = ui->numSubtitle->value() - 1;
    if (row < 0 || row >= DocumentCount())
        return;
    uint32_t newTime = 0;
    if (!BoxTime(ui->tmdNewTime, newTime)) {
        ToolMessage(this, sNegative);
        return;
    }
    AddSyncPoint((*Subtitles)[row].InitialTime, newTime, row);
}

void TfrmAdjust::btnRemoveClick()
{
    const int k = ui->grdAdjust->currentRow();
    if (k < 0 || k >= FList.size())
        return;
    FList.removeAt(k);
    RefreshGrid();
}

bool TfrmAdjust::BuildPoints(TAdjustSubtitles& points, QString& error) const
{
    points = {};
    error.clear();
    const int count = DocumentCount();
    if (ui->tabMain->currentIndex() == pgSimple) {
        if (count < 2) {
            error = sTooFewRows;
            return false;
        }
        uint32_t first = 0, last = 0;
        if (!BoxTime(ui->tmdFirstTime, first) || !BoxTime(ui->tmdLastTime, last)) {
            error = sNegative;
            return false;
        }
        if (last <= first) {
            error = sLastBeforeFirst;
            return false;
        }
        points.Items = {{0, first}, {count - 1, last}};
    } else {
        for (const TAdjustItem& p : FList) {
            const int row = Subtitles ? Subtitles->MapIndex(p.Index, p.Layout) : -1;
            if (row < 0) {
                error = sRowGone.arg(TimeText(p.OldTime), TimeText(p.NewTime));
                return false;
            }
            points.Items.push_back({row, p.NewTime});
        }
        // Later subtitles must stay later: new times that run backwards would fold the rows between.
        std::vector<TAdjustSubItem> byRow = points.Items;
        std::stable_sort(byRow.begin(), byRow.end(),
            [](const TAdjustSubItem& a, const TAdjustSubItem& b) { return a.SubtitleIndex < b.SubtitleIndex; });
        for (size_t k = 0; k + 1 < byRow.size(); ++k)
            if (byRow[k + 1].NewInitialTime <= byRow[k].NewInitialTime) {
                error = sOutOfOrder.arg(byRow[k + 1].SubtitleIndex + 1)
                            .arg(TimeText(byRow[k + 1].NewInitialTime))
                            .arg(byRow[k].SubtitleIndex + 1)
                            .arg(TimeText(byRow[k].NewInitialTime));
                return false;
            }
    }
    points.Count = int32_t(points.Items.size());
    return true;
}

void TfrmAdjust::btnApplyClick()
{
    TAdjustSubtitles points;
    QString error;
    if (!BuildPoints(points, error)) {
        ToolMessage(this, error);
        return;
    }
    if (points.Count > 0) {
        const TAdjustResult result = DoAdjustSubtitles(points);
        if (!result.Error.isEmpty()) {
            ToolMessage(this, result.Error);
            return;
        }
    }
    accept();
}

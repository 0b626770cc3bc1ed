/*
 * Two-page checker for the subtitle document. The first page ticks error types in the global
 * ErrorTypes table and picks an OCR script; the second lists the proposed fixes through
 * TFindingsModel so they can be ticked. btnApplyClick calls RunChecks on the first page, which
 * fills FInfo and records in FBefore and FLayout what each checked row held. On the second page it
 * calls ApplyChecked, which hands those records to ApplyFindings to group findings by subtitle,
 * skip rows changed since the check and write the rest. RunChecks must run before ApplyChecked,
 * because only RunChecks creates FOCR.
 */
#include "tools/infoerrors.h"

#include "controls/listfill.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/hearingimpaired.h"
#include "core/linebreak.h"
#include "core/ocrscript.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "core/tagfuncs.h"
#include "core/timingfuncs.h"
#include "tools/toolmessages.h"
#include "util/folders.h"
#include "util/timeutils.h"

#include "ui_frminfoanderrors.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <algorithm>

std::array<TErrorType, SubtitleErrorTypeCount> ErrorTypes;
TfrmInfoAndErrors* frmInfoAndErrors = nullptr;

namespace {

// Tab indexes of tabMain; only one of the two tabs is visible at a time.
enum { pgFixes = 0, pgFindings = 1 };
// Index of the etOCR entry in the table in FillErrorTypes. FillFixTable uses it to lock that row
// when no script exists, so it must move with that entry.
constexpr int OCRRow = 13;
// The line-break mark passed to the text fixes and tested by the long-line fix.
const QString LineMark = QStringLiteral("|");

TSubtitleErrorType Kind(const TSubtitleInfoItem& finding)
{
    // The first type in the finding's set, counting up from 0, decides how the finding is applied.
    // An empty set counts as etEmpty, which is a removal.
    for (int k = 0; k < SubtitleErrorTypeCount; ++k)
        if (finding.ErrorsFixed.Contains(TSubtitleErrorType(k)))
            return TSubtitleErrorType(k);
    return etEmpty;
}

bool IsRemoval(TSubtitleErrorType kind)
{
    // These kinds delete the row instead of editing it.
    return kind == etEmpty || kind == etProhibitedChars || kind == etRepeatedSubtitle;
}

QString TimeText(uint32_t time)
{
    // An empty time format or a non-positive frame rate falls back to fixed defaults.
    const QString format = Options.TimeFormat.isEmpty() ? QStringLiteral("hh:mm:ss.zzz") : Options.TimeFormat;
    return TimeToString(time, format, Options.FPS > 0 ? Options.FPS : 25.0f);
}

QString TimedText(uint32_t initialTime, uint32_t finalTime, const QString& text)
{
    return TimeText(initialTime) + QStringLiteral(" --> ") + TimeText(finalTime) + QLatin1Char(' ') + text;
}

// The text fix of a finding done again on the text as it stands now.
QString RefixText(TSubtitleErrorType kind, const TSubtitleInfoItem& finding, const TCheckedRow& before,
    const QString& text, const TQVOCRScript& ocr, const TOptions& options)
{
    // ApplyFindings routes removal and time kinds elsewhere, so only text kinds reach here; a kind
    // without a text fix returns the text unchanged.
    switch (kind) {
    case etUnnecessarySpaces:
        return RemoveUnnecessarySpaces(text, LineMark);
    case etUnnecessaryDots:
        return RemoveUnnecessaryDots(text);
    case etFixTags: {
        // A row gives a brace finding, an angle-bracket finding on top of it, or either alone.
        const QString braces = FixTags(before.Text, QStringLiteral("{"), QStringLiteral("}"));
        // The brace fix is rebuilt on the checked text. If it changes that text and equals the
        // finding's text, this finding is the brace one; otherwise it is taken as the
        // angle-bracket one.
        if (braces != before.Text && finding.Text == braces)
            return FixTags(text, QStringLiteral("{"), QStringLiteral("}"));
        return FixTags(text, QStringLiteral("<"), QStringLiteral(">"));
    }
    case etBreakLongLines:
        // Only text longer than MaxLineLength that holds no mark yet is broken again, with the
        // limit clamped to the int range. With a limit of 40, a 55-character single line is
        // broken, while a text already holding the mark is kept.
        if (uint32_t(text.size()) > options.MaxLineLength && !text.contains(LineMark))
            return AutoBreakSubtitle(text, int(std::min<uint32_t>(options.MaxLineLength, INT32_MAX)), LineMark, false);
        return text;
    case etHearingImpaired:
        // The hearing-impaired fix runs only if the current text still qualifies.
        return IsHearingImpaired(text) ? FixHearingImpaired(text, LineMark) : text;
    case etRepeatedChars:
        return FixRepeatedChar(text, options.RepeatableChars);
    case etOCR:
        return ocr.Fix(text);
    default:
        return text;
    }
}

// The findings page: one row per proposed fix.
class TFindingsModel : public QAbstractTableModel
{
public:
    // Holds no rows of its own: counts and values are read from FInfo on every call, and ticks are
    // written straight into its items, where ApplyFindings reads them.
    explicit TFindingsModel(TQVSubtitleInfo* info, QObject* parent) : QAbstractTableModel(parent), FInfo(info) {}

    void Reload()
    {
        // An empty reset makes attached views re-read everything after FixErrors has replaced the
        // findings.
        beginResetModel();
        endResetModel();
    }
    void ChangedAll()
    {
        // The guard is needed because index(-1, 0) would be invalid on an empty list. Only the
        // tick column is reported after a bulk change.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FInfo->Count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= FInfo->Count())
            return {};
        const TSubtitleInfoItem& f = (*FInfo)[index.row()];
        // The first column carries only the Apply tick, with no text.
        if (index.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(f.Apply ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (index.column()) {
        case 1:
            // The number is shown 1-based. The Before text comes from the document as it stands,
            // and the After text from the finding.
            return f.Index + 1;
        case 2:
            return GetErrorDesc(f.ErrorsFixed).trimmed();
        case 3:
            return GetText(f.Index, f);
        case 4:
            return GetFixedText(f);
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only the tick column is editable; other columns and roles are refused.
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= FInfo->Count())
            return false;
        (*FInfo)[index.row()].Apply = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FHeaders.size())
            return FHeaders[section];
        return {};
    }

    // The interface language renames the columns.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
            || section >= FHeaders.size())
            return false;
        FHeaders[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }

private:
    TQVSubtitleInfo* FInfo;
    QStringList FHeaders{QStringLiteral("Apply"), QStringLiteral("#"), QStringLiteral("Function"), QStringLiteral("Before"),
                         QStringLiteral("After")};
};

} // namespace

void FillErrorTypes()
{
    const struct {
        TSubtitleErrorType Error;
        const char* Fix;
        const char* Example;
    } rows[SubtitleErrorTypeCount] = {
        {etUnnecessarySpaces, "Remove unnecessary spaces", "Hey  you ! -> Hey you!"},
        {etUnnecessaryDots, "Remove unnecessary dots", "Hey you.... -> Hey you..."},
        {etFixTags, "Fix invalid tags", "<b>Hey you!<b> -> <b>Hey you!</b>"},
        {etTimeTooShort, "Fix duration too short", ""},
        {etTimeTooLong, "Fix duration too long", ""},
        {etOverlapping, "Fix overlapping display time", ""},
        {etBadValues, "Fix bad timings values", ""},
        {etBreakLongLines, "Break long lines", ""},
        {etEmpty, "Remove empty subtitles", ""},
        {etProhibitedChars, "Remove subtitles with ", ""},
        {etHearingImpaired, "Remove hearing impaired", ""},
        {etRepeatedSubtitle, "Remove repeated subtitles", ""},
        {etRepeatedChars, "Remove repeated chars ", ""},
        {etOCR, "OCR Script", ""},
    };
    // Each entry copies its type from the table, so the table order sets the row order of the fix
    // grid. Every type starts ticked except OCR.
    for (int i = 0; i < SubtitleErrorTypeCount; ++i) {
        ErrorTypes[i].Error = rows[i].Error;
        ErrorTypes[i].Enabled = rows[i].Error != etOCR;
        ErrorTypes[i].Fix = QString::fromLatin1(rows[i].Fix);
        ErrorTypes[i].Example = QString::fromLatin1(rows[i].Example);
    }
    // Positions 9 and 12 are the prohibited-characters and repeated-characters entries. Their
    // captions end in a space for the character lists appended here.
    ErrorTypes[9].Fix += Options.ProhibitedChars;
    ErrorTypes[12].Fix += Options.RepeatableChars;
}

bool IsTimeFixed(const TSubtitleInfoItem& finding)
{
    const TSubtitleErrorTypeSet& e = finding.ErrorsFixed;
    return e.Contains(etOverlapping) || e.Contains(etBadValues) || e.Contains(etTimeTooShort)
        || e.Contains(etTimeTooLong);
}

QString GetFixedText(const TSubtitleInfoItem& finding)
{
    return IsTimeFixed(finding) ? TimedText(finding.InitialTime, finding.FinalTime, finding.Text) : finding.Text;
}

QString GetText(int index, const TSubtitleInfoItem& finding)
{
    // Reads the current row, so the Before column shows edits made after the check. An index out
    // of range, or no document, gives an empty text.
    if (!Subtitles || index < 0 || index >= Subtitles->Count())
        return {};
    const TSubtitleItem& s = (*Subtitles)[index];
    return IsTimeFixed(finding) ? TimedText(s.InitialTime, s.FinalTime, s.Text) : s.Text;
}

TFindingsApplied ApplyFindings(const QList<TSubtitleInfoItem>& findings, const QList<TCheckedRow>& before,
    uint64_t layout, const TQVOCRScript& ocr, const TOptions& options)
{
    TFindingsApplied result;
    // findings and before are parallel lists. A length mismatch or no document changes nothing and
    // returns all counts at zero.
    if (!Subtitles || findings.size() != before.size())
        return result;
    QList<int> removals;
    QList<int> timed;
    // Findings come by subtitle, in check order within each: one group per row.
    for (qsizetype first = 0; first < findings.size();) {
        qsizetype last = first;
        bool ticked = false;
        // Collects a run of consecutive findings on one subtitle. With indexes 3, 3, 7 and ticks
        // off, on, off, the group of 3 is applied and the group of 7 is passed over without
        // counting as skipped.
        while (last < findings.size() && findings[last].Index == findings[first].Index)
            ticked = findings[last++].Apply || ticked;
        if (!ticked) {
            first = last;
            continue;
        }
        // The index as checked is mapped to the current row through the layout recorded then; a
        // negative row means the subtitle is gone.
        const int row = Subtitles->MapIndex(findings[first].Index, layout);
        const TCheckedRow& checked = before[first];
        if (row < 0) {
            ++result.Skipped;
            first = last;
            continue;
        }
        TSubtitleItem& item = (*Subtitles)[row];
        // A row whose times or text differ from the snapshot is left untouched, with none of its
        // fixes applied.
        if (TCheckedRow{item.InitialTime, item.FinalTime, item.Text} != checked) {
            ++result.Skipped;
            first = last;
            continue;
        }
        // All fixes of the group work on one copy, so each sees what the earlier ones left. A
        // removal still lets the other fixes be written before the row is deleted.
        TCheckedRow work = checked;
        bool remove = false;
        for (qsizetype k = first; k < last; ++k) {
            const TSubtitleInfoItem& f = findings[k];
            if (!f.Apply)
                continue;
            const TSubtitleErrorType kind = Kind(f);
            if (IsRemoval(kind)) {
                remove = true;
            } else if (kind == etOverlapping && f.InitialTime != checked.InitialTime) {
                // A later start moves the end along when it reaches the end as the earlier fixes left it.
                MoveInitialTime(work.InitialTime, work.FinalTime, f.InitialTime);
            } else if (IsTimeFixed(f)) {
                // A time fix writes only the times it changes.
                if (f.InitialTime != checked.InitialTime)
                    work.InitialTime = f.InitialTime;
                // Comparing with the checked times rather than the working ones keeps a fix that
                // moved only the end from resetting a start that an earlier fix changed.
                if (f.FinalTime != checked.FinalTime)
                    work.FinalTime = f.FinalTime;
            } else {
                work.Text = RefixText(kind, f, checked, work.Text, ocr, options);
            }
        }
        // Rows counts the rows whose result differs from the snapshot. Rows whose times moved are
        // gathered for RangesFollowTimes.
        if (work != checked) {
            if (work.InitialTime != item.InitialTime || work.FinalTime != item.FinalTime)
                timed.append(row);
            item.InitialTime = work.InitialTime;
            item.FinalTime = work.FinalTime;
            item.Text = work.Text;
            ++result.Rows;
        }
        if (remove)
            removals.append(row);
        first = last;
    }
    // Sorting and removing duplicates means ReplaceRows gets each row once, in ascending order.
    std::sort(removals.begin(), removals.end());
    removals.erase(std::unique(removals.begin(), removals.end()), removals.end());
    // While a collaboration project is online the row count is fixed: the rows stay (the guard says why).
    if (!removals.isEmpty() && !RowCountChangeAllowed())
        removals.clear();
    // This runs before the deletions, while the row numbers in timed still point at the same
    // subtitles.
    RangesFollowTimes(timed);
    // One pass over the list (and, through it, the waveform's ranges), however many rows go.
    if (!removals.isEmpty())
        Subtitles->ReplaceRows(removals, QList<QList<TSubtitleItem>>(removals.size()));
    result.Deleted = int(removals.size());
    return result;
}

TfrmInfoAndErrors::TfrmInfoAndErrors(QWidget* parent)
    : QDialog(parent), ui(new Ui::frmInfoAndErrors), FInfo(std::make_unique<TQVSubtitleInfo>(Subtitles))
{
    ui->setupUi(this);
    FModel = new TFindingsModel(FInfo.get(), this);
    ui->grdFix->setModel(FModel);
    ui->grdFix->verticalHeader()->hide();
    const int widths[] = {50, 50, 150, 200, 200};
    for (int c = 0; c < 5; ++c)
        ui->grdFix->setColumnWidth(c, widths[c]);
    ui->grdFix->horizontalHeader()->setStretchLastSection(true);

    ui->tabMain->setCurrentIndex(pgFixes);
    // The findings page stays hidden until RunChecks fills it.
    ui->tabMain->setTabVisible(pgFindings, false);
    FillComboWithOCRScripts(ui->cboOCR, OCRFolder());
    // ErrorTypes is reset on every construction, so ticks from an earlier opening are not kept.
    FillErrorTypes();
    FillFixTable();

    connect(ui->tabMain, &QTabWidget::currentChanged, this, &TfrmInfoAndErrors::tabMainChange);
    // A language change may replace sLess or sMore, so the forward button is relabelled for the
    // current page.
    connect(this, &TfrmInfoAndErrors::CaptionsChanged, this, [this] { SetCtrlsToTab(ui->tabMain->currentIndex()); });
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmInfoAndErrors::btnApplyClick);
    connect(ui->btnBack, &QPushButton::clicked, this, &TfrmInfoAndErrors::btnBackClick);
    connect(ui->btnSelectAll, &QPushButton::clicked, this, &TfrmInfoAndErrors::btnSelectAllClick);
    connect(ui->btnInvert, &QPushButton::clicked, this, &TfrmInfoAndErrors::btnInvertClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each tick is written back into ErrorTypes. FillFixTable blocks the signals while it fills
    // the table, so building the table writes nothing back.
    connect(ui->grdInfo, &QTableWidget::itemChanged, this, [](QTableWidgetItem* item) {
        if (item->column() == 0 && item->row() >= 0 && item->row() < SubtitleErrorTypeCount)
            ErrorTypes[item->row()].Enabled = item->checkState() == Qt::Checked;
    });
    SetCtrlsToTab(pgFixes);
}

TfrmInfoAndErrors::~TfrmInfoAndErrors()
{
    delete ui;
}

void TfrmInfoAndErrors::FillFixTable()
{
    // Without a script the OCR check has nothing to run: its row stays unticked and cannot be ticked.
    const bool hasScript = ui->cboOCR->count() > 0;
    if (!hasScript)
        ErrorTypes[OCRRow].Enabled = false;
    ui->cboOCR->setEnabled(hasScript);
    const QSignalBlocker blocker(ui->grdInfo);
    ui->grdInfo->setRowCount(SubtitleErrorTypeCount);
    for (int r = 0; r < SubtitleErrorTypeCount; ++r) {
        auto* check = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        // Without ItemIsEnabled the OCR tick cannot be changed by hand. The select-all and invert
        // buttons test that flag, so they pass it by too.
        if (r != OCRRow || hasScript)
            flags |= Qt::ItemIsEnabled;
        check->setFlags(flags);
        check->setCheckState(ErrorTypes[r].Enabled ? Qt::Checked : Qt::Unchecked);
        ui->grdInfo->setItem(r, 0, check);
        auto* fix = new QTableWidgetItem(ErrorTypes[r].Fix);
        fix->setFlags(flags & ~Qt::ItemIsUserCheckable);
        ui->grdInfo->setItem(r, 1, fix);
        ui->grdInfo->setItem(r, 2, new QTableWidgetItem(ErrorTypes[r].Example));
    }
    // As wide as its header, which the interface language may lengthen.
    ui->grdInfo->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->grdInfo->setColumnWidth(1, 300);
    ui->grdInfo->setColumnWidth(2, 300);
    ui->grdInfo->setColumnHidden(2, true);
    ui->grdInfo->verticalHeader()->hide();
    // One line a row, so the fourteen fixes fit without scrolling.
    ui->grdInfo->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    ui->grdInfo->horizontalHeader()->setStretchLastSection(true);
}

void TfrmInfoAndErrors::ShowPage(int page)
{
    // The target is shown before it becomes current, and the other tab is hidden only afterwards,
    // so the current tab is never the one being hidden.
    ui->tabMain->setTabVisible(page, true);
    ui->tabMain->setCurrentIndex(page);
    ui->tabMain->setTabVisible(page == pgFixes ? pgFindings : pgFixes, false);
    SetCtrlsToTab(page);
}

void TfrmInfoAndErrors::tabMainChange(int page)
{
    SetCtrlsToTab(page);
}

void TfrmInfoAndErrors::SetCtrlsToTab(int page)
{
    // The shared buttons lie below both pages; only the forward button's caption follows the page.
    ui->btnApply->setText(page == pgFixes ? sLess : sMore);
}

void TfrmInfoAndErrors::btnApplyClick()
{
    if (ui->tabMain->currentIndex() == pgFixes)
        RunChecks();
    else
        ApplyChecked();
}

void TfrmInfoAndErrors::RunChecks()
{
    TSubtitleErrorTypeSet errors;
    // The checks run are exactly the ticked rows of ErrorTypes.
    for (const TErrorType& e : ErrorTypes)
        if (e.Enabled)
            errors.Include(e.Error);
    QString ocrFile;
    // A fresh, empty script object is made on every run, so ApplyChecked has one even when OCR is
    // not used.
    FOCR = std::make_unique<TQVOCRScript>();
    if (errors.Contains(etOCR) && ui->cboOCR->count() > 0) {
        ocrFile = OCRFolder() + ui->cboOCR->currentText() + QStringLiteral(".ocr");
        // An unreadable script stops the run with a message, staying on the first page before any
        // check runs.
        if (!FOCR->Parse(ocrFile)) {
            ToolMessage(this, sBadScript.arg(ui->cboOCR->currentText()));
            return;
        }
        // The rules that cannot work are named; the others run.
        if (!FOCR->DroppedRules().isEmpty())
            ToolMessage(this, sBadRules.arg(ui->cboOCR->currentText(), FOCR->DroppedRules().join(QStringLiteral(", "))));
    } else {
        // Without a script the OCR type is dropped even if ticked, and FixErrors gets an empty
        // path.
        errors.Exclude(etOCR);
    }
    FInfo->SetErrors(errors);
    FInfo->FixErrors(ocrFile);
    FLayout = Subtitles ? Subtitles->Layout() : 0;
    // Each finding's row is recorded as it stands now, in finding order. ApplyFindings pairs
    // before[k] with findings[k] to spot later edits.
    FBefore.clear();
    FBefore.reserve(FInfo->Count());
    for (const TSubtitleInfoItem& f : FInfo->Items()) {
        const TSubtitleItem& s = (*Subtitles)[f.Index];
        FBefore.append({s.InitialTime, s.FinalTime, s.Text});
    }
    static_cast<TFindingsModel*>(FModel)->Reload();
    ShowPage(pgFindings);
}

void TfrmInfoAndErrors::ApplyChecked()
{
    if (FInfo->Count() > 0 && Subtitles) {
        // The grid's tag is set to 1 for the update and restored afterwards to whatever it was.
        const int tag = GridUI().Tag();
        GridUI().SetTag(1);
        GridUI().BeginUpdate();
        const TFindingsApplied applied = ApplyFindings(FInfo->Items(), FBefore, FLayout, *FOCR, Options);
        GridUI().EndUpdate();
        // The row count is read again because deletions shrink the document.
        GridUI().SetRowCount(Subtitles->Count());
        if (applied.Deleted > 0)
            GridUI().NotifySelChanged();
        EditorUI().UpdateSubtitlesValue();
        GridUI().Repaint();
        GridUI().SetTag(tag);
        // The document is marked changed only if a row was edited or deleted. The dialog closes in
        // every case, even with nothing to apply.
        if (applied.Rows > 0 || applied.Deleted > 0)
            SubtitlesChanged();
        if (applied.Skipped > 0)
            ToolMessage(this, sSkipped.arg(applied.Skipped));
    }
    accept();
}

void TfrmInfoAndErrors::btnBackClick()
{
    ShowPage(pgFixes);
}

void TfrmInfoAndErrors::btnSelectAllClick()
{
    if (ui->tabMain->currentIndex() == pgFixes) {
        // On the first page only enabled rows are ticked. Each setCheckState fires itemChanged,
        // which updates ErrorTypes.
        for (int r = 0; r < SubtitleErrorTypeCount; ++r)
            if (ui->grdInfo->item(r, 0)->flags() & Qt::ItemIsEnabled)
                ui->grdInfo->item(r, 0)->setCheckState(Qt::Checked);
        return;
    }
    // On the findings page all ticks are set in FInfo, then a single change notice repaints the
    // column.
    for (int k = 0; k < FInfo->Count(); ++k)
        (*FInfo)[k].Apply = true;
    static_cast<TFindingsModel*>(FModel)->ChangedAll();
}

void TfrmInfoAndErrors::btnInvertClick()
{
    // Inversion follows the same split: enabled fix rows go through the table, and findings are
    // flipped directly in FInfo.
    if (ui->tabMain->currentIndex() == pgFixes) {
        for (int r = 0; r < SubtitleErrorTypeCount; ++r) {
            QTableWidgetItem* item = ui->grdInfo->item(r, 0);
            if (item->flags() & Qt::ItemIsEnabled)
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        return;
    }
    for (int k = 0; k < FInfo->Count(); ++k)
        (*FInfo)[k].Apply = !(*FInfo)[k].Apply;
    static_cast<TFindingsModel*>(FModel)->ChangedAll();
}

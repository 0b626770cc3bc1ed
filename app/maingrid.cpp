// The main window's grid handlers: selection changes, clicks, keys, double clicks, the previous and
// next subtitle actions, select all, and filling the editors from the current row.
#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "app/videoplayer.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/multirowops.h"
#include "core/settings.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

void TfrmMain::ConnectGrid()
{
    TSubtitleGrid* grid = ui->grdSubtitles;
    // Tab leaves the grid instead of moving from cell to cell, and leaves a memo instead of typing a tab
    // character into the subtitle.
    grid->setTabKeyNavigation(false);
    ui->memSubtitle->setTabChangesFocus(true);
    ui->memTranslation->setTabChangesFocus(true);
    connect(grid, &TSubtitleGrid::SelChanged, this, &TfrmMain::grdSubtitlesSelChanged);
    connect(grid, &TSubtitleGrid::GridClick, this, &TfrmMain::grdSubtitlesClick);
    // A key released in the grid refreshes the editors just as a click does; the key code is
    // ignored.
    connect(grid, &TSubtitleGrid::GridKeyUp, this, [this](int) { grdSubtitlesClick(); });
    connect(grid, &TSubtitleGrid::GridDblClick, this, &TfrmMain::grdSubtitlesDblClick);
    connect(grid, &TSubtitleGrid::FilesDropped, this, &TfrmMain::DropFiles);
    connect(grid, &TSubtitleGrid::GridResized, this, &TfrmMain::FormResize);
    connect(grid, &TSubtitleGrid::GridContextMenu, this, [this](const QPoint& pos) {
        // Insert, delete, clipboard and mark, as far as their actions exist.
        QMenu menu(this);
        // Each nullptr marks a separator between the insert/delete, clipboard and mark groups;
        // names that Action() does not find are left out.
        const char* const items[] = {"actSubtitleInsertBefore", "actSubtitleInsert", "actSubtitleDelete", nullptr,
                                     "actCut", "actCopy", "actPaste", nullptr, "actSubtitleMark", "actSubtitleUnmark"};
        for (const char* name : items) {
            if (!name)
                menu.addSeparator();
            else if (QAction* a = Action(QLatin1String(name)))
                menu.addAction(a);
        }
        menu.exec(pos);
    });
}

// One selected row puts its 1-based position over the row count in panel 2, so index 4 of 20 rows
// reads "5/20"; no rows or several rows show the selected count instead, and the editors stay
// enabled only while at least one row is selected.
void TfrmMain::grdSubtitlesSelChanged()
{
    TSubtitleGrid* grid = ui->grdSubtitles;
    const int count = grid->GetSelectedRows().Count();
    if (count == 1)
        SetStatusText(QStringLiteral("%1/%2").arg(grid->GetSelectedRows()[0] + 1).arg(grid->RowCount()), 2);
    else
        SetStatusText(MessageText("LinesSelected").arg(count), 2);
    EnableEditor(count != 0);
}

void TfrmMain::grdSubtitlesClick()
{
    TSubtitleGrid* grid = ui->grdSubtitles;
    // The grid's tag is 1 while the editors are refilled, so their change handlers see the grid as
    // busy and store nothing; it is set to 0 afterwards, not restored to its earlier value.
    grid->SetTag(1);
    UpdateSubtitlesValue();
    grid->SetTag(0);
}

void TfrmMain::grdSubtitlesDblClick(Qt::KeyboardModifiers modifiers)
{
    const int row = ui->grdSubtitles->Selected();
    // Nothing happens without a document or when the selected row lies outside the list.
    if (!Subtitles || row < 0 || row >= Subtitles->Count())
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Without a loaded video every mode focuses the editor.
    const TDoubleClickMode mode = !FVideo->HasMedia() ? TDoubleClickMode::dmFocusTextBox
                                  : shift             ? Options.ShiftDblClickMode
                                                      : Options.DblClickMode;
    switch (mode) {
    case TDoubleClickMode::dmGoSubtitleTime:
        Action(QStringLiteral("actVideoJumpToStartSubtitle"))->trigger();
        break;
    case TDoubleClickMode::dmGoNBeforeSubtitleTime: {
        // A row that starts less than N seconds in goes to the start of the video.
        const int64_t before = int64_t((*Subtitles)[row].InitialTime) - 1000 * int64_t(shift ? Options.ShiftDblClickModeVal
                                                                                           : Options.DblClickModeVal);
        FVideo->JumpToMediaValue(static_cast<uint32_t>(std::max<int64_t>(before, 0)));
        break;
    }
    // Every other mode focuses the memo and selects its whole text; translator mode picks the
    // translation memo.
    default: {
        QPlainTextEdit* memo = TranslatorMode() ? ui->memTranslation : ui->memSubtitle;
        memo->setFocus(Qt::OtherFocusReason);
        memo->selectAll();
    }
    }
    // Whatever the mode did, the row's waveform range is selected, but only once peak data is
    // loaded.
    if (WaveformDisplay && WaveformDisplay->IsPeakDataLoaded())
        WaveformDisplay->SelectRange(row, true);
}

void TfrmMain::SelectAllSubtitles()
{
    DoSelectAllSubtitles();
}

void TfrmMain::SelectNeighbour(int step)
{
    if (!Subtitles || Subtitles->IsEmpty())
        return;
    TSubtitleGrid* grid = ui->grdSubtitles;
    const int target = grid->Selected() + step;
    // A target outside the rows leaves the selection as it is, yet the editors are still refreshed
    // below.
    if (target >= 0 && target < grid->RowCount())
        grid->SelectRow(target);
    grid->SetTag(1);
    UpdateSubtitlesValue();
    grid->SetTag(0);
}

void TfrmMain::UpdateSubtitlesValue()
{
    // With the editor panel present, it does the whole job; the form's own memos are filled only
    // without it.
    if (FEditor)
        return FEditor->Panel()->UpdateSubtitlesValue();
    const int row = ui->grdSubtitles->Selected();
    if (!Subtitles || row < 0 || row >= Subtitles->Count()) {
        ui->memSubtitle->clear();
        ui->memTranslation->clear();
        return;
    }
    const TSubtitleItem& item = (*Subtitles)[row];
    // The stored '|' line separator is shown as a line break, so "Hi|there" fills two lines.
    ui->memSubtitle->setPlainText(QString(item.Text).replace(QLatin1Char('|'), QLatin1Char('\n')));
    ui->memTranslation->setPlainText(QString(item.Translation).replace(QLatin1Char('|'), QLatin1Char('\n')));
}

void TfrmMain::GetMemoSelection(int memo, int& start, int& length) const
{
    if (FEditor)
        return FEditor->Panel()->GetMemoSelection(memo, start, length);
    // Memo 1 is the translation; any other value means the subtitle.
    const QTextCursor c = (memo == 1 ? ui->memTranslation : ui->memSubtitle)->textCursor();
    start = c.selectionStart();
    length = c.selectionEnd() - c.selectionStart();
}

void TfrmMain::SetMemoSelection(int memo, int start, int length)
{
    if (FEditor)
        return FEditor->Panel()->SetMemoSelection(memo, start, length);
    QPlainTextEdit* edit = memo == 1 ? ui->memTranslation : ui->memSubtitle;
    QTextCursor c = edit->textCursor();
    // characterCount() counts the closing paragraph separator, so one less is the last cursor
    // position; for "abc" it is 3, and start 2 with length 5 selects only "c".
    const int size = edit->document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, size));
    c.setPosition(std::clamp(start + length, 0, size), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

QObject* TfrmMain::FocusedControl() const
{
    return focusWidget();
}

void TfrmMain::SetFocusedControl(QObject* control)
{
    // A null control or one that is not a widget is ignored.
    if (auto* w = qobject_cast<QWidget*>(control))
        w->setFocus(Qt::OtherFocusReason);
}

/*
 * Builds the editor's button strip and fits the platform's standard keys into the edit actions. It
 * then connects each named action to a handler that chooses by focus. The memo path rewrites the
 * focused memo through RewriteMemo or WrapSelection, which hand the new text to the panel's
 * ReplaceMemoText. The grid path runs a row procedure over the selected rows through GridDoLoop.
 * The timing handlers work on one selected row only, found by SingleCurrentRow, and report changed
 * times through CurrentRowTimesChanged. Computed times are clamped into the unsigned 32-bit range
 * by ClampTime before they are stored.
 */
#include "app/editactions.h"

#include "app/editorpanel.h"
#include "app/mainform.h"
#include "app/subtitlegrid.h"
#include "core/clipboardrows.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/itemprocs.h"
#include "core/linebreak.h"
#include "core/multirowops.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "core/textstats.h"
#include "core/timingfuncs.h"

#include "ui_frmmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Gives the low byte as two upper-case hex digits. For example, 0x1A2B3C >> 8 is 0x1A2B, which
// gives "2B".
QString TwoHex(uint32_t value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Limits a signed sum to the range of a stored time. For example, -5 becomes 0, and a value above
// 4294967295 becomes that maximum.
uint32_t ClampTime(int64_t value)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<uint32_t>::max()));
}

} // namespace

TEditActions::TEditActions(TfrmMain* form, TEditorPanel* panel) : QObject(form), FForm(form), FPanel(panel)
{
    // The strip's buttons set their own Tab focus, since the strip is placed in the work area
    // rather than in the two tool areas below.
    MakeButtons();
    // A click on a button beside the editor leaves the focus in the memo for the format actions; Tab
    // still reaches each one. The toolbar's buttons stand for menu entries and take no focus.
    for (QWidget* area : {static_cast<QWidget*>(form->Form()->lyoEditorToolLeft),
             static_cast<QWidget*>(form->Form()->lyoEditorToolTop)})
        for (QAbstractButton* button : area->findChildren<QAbstractButton*>())
            button->setFocusPolicy(Qt::TabFocus);
    for (QAbstractButton* button : form->Form()->tlbMain->findChildren<QAbstractButton*>())
        button->setFocusPolicy(Qt::NoFocus);

    // The platform's own keys for the standard edit commands join the built-in ones, except a key
    // another action already has (Shift+Ins pastes on X11 but inserts a row before here): Qt fires
    // neither action of a key two share. A shortcut file read later still replaces them all.
    QList<QKeySequence> taken;
    // Every key any action already holds, so that no platform key is handed out a second time.
    for (QAction* a : form->Actions())
        taken += a->shortcuts();
    const std::pair<const char*, QKeySequence::StandardKey> standard[] = {{"actUndo", QKeySequence::Undo},
        {"actRedo", QKeySequence::Redo}, {"actCut", QKeySequence::Cut}, {"actCopy", QKeySequence::Copy},
        {"actPaste", QKeySequence::Paste}, {"actSubtitleSelectAll", QKeySequence::SelectAll}};
    for (const auto& [name, key] : standard)
        if (QAction* a = Action(name)) {
            QList<QKeySequence> keys = a->shortcuts();
            // Each platform key that gets added also goes into taken. Where two standard commands
            // share a platform key, only the first action in the table gets it.
            for (const QKeySequence& k : QKeySequence::keyBindings(key))
                if (!taken.contains(k)) {
                    keys.append(k);
                    taken.append(k);
                }
            // The action's existing keys stay first, with the platform's keys appended after them.
            a->setShortcuts(keys);
        }

    On("actSubtitleInsert", [this] { DoInsertSubtitle(false); });
    On("actSubtitleInsertBefore", [this] { DoInsertSubtitle(true); });
    On("actSubtitleDelete", [this] {
        // Grid focus takes precedence and deletes rows. With a memo focused, only its selected
        // text goes, and a read-only memo changes nothing.
        QPlainTextEdit* memo = GridFocused() ? nullptr : FPanel->GetMemoFocused();
        if (memo) {
            if (!memo->isReadOnly())
                memo->textCursor().removeSelectedText(); // one edit through the memo's change handler
        } else {
            DoDeleteSubtitles();
        }
    });
    On("actSubtitleMark", [] { DoMarkSubtitles(true); });
    On("actSubtitleUnmark", [] { DoMarkSubtitles(false); });
    On("actSubtitleSort", [this] { actSubtitleSortExecute(); });

    const std::pair<const char*, int> aligns[] = {{"actSubtitleAlignLeft", 1}, {"actSubtitleAlignCenter", 2},
        {"actSubtitleAlignRight", 3}, {"actSubtitleAlignNone", 0}};
    // The values stored in Align are 1 for left, 2 for centre, 3 for right and 0 for none.
    for (const auto& [name, value] : aligns)
        On(name, [this, value = value] {
            // With a memo focused, only the current row changes, set straight to this value. An
            // unchanged row is left alone, so it is not marked as changed.
            if (FPanel->GetMemoFocused()) {
                const int row = GridUI().Selected();
                if (Subtitles && row >= 0 && row < Subtitles->Count() && (*Subtitles)[row].Align != value) {
                    (*Subtitles)[row].Align = value;
                    SubtitlesChanged(); // a format that stores the alignment saves it
                }
                return;
            }
            // The grid path passes the checked state of all three alignment actions to ApplyAlign
            // for each selected row, rather than this action's value.
            const bool left = Action("actSubtitleAlignLeft")->isChecked();
            const bool center = Action("actSubtitleAlignCenter")->isChecked();
            const bool right = Action("actSubtitleAlignRight")->isChecked();
            GridDoLoop([=](TSubtitleItem& item) { ApplyAlign(item, left, center, right); }, lsSelected, true);
        });
    // What the video shows (actSubtitleShow...) follows its actions through the settings (mainsettings.cpp).

    // Memo rewrites and their row-loop counterparts.
    auto memoOrLoop = [this](const char* name, std::function<QString(const QString&)> rewrite, TSubtitleItemProc proc) {
        // The memo path replaces the memo's whole text with the rewrite of its current text. With
        // no caret given, the cursor stays where the panel's replacement leaves it.
        On(name, [this, rewrite, proc] {
            if (QPlainTextEdit* memo = FPanel->GetMemoFocused())
                RewriteMemo(memo, rewrite(FPanel->MemoText(memo)));
            else
                GridDoLoop(proc, lsSelected, true);
        });
    };
    // Breaks lines at Options.MaxLineLength, with a newline between the lines.
    memoOrLoop("actTextBreak",
        [](const QString& t) { return AutoBreakSubtitle(t, static_cast<int>(Options.MaxLineLength), QStringLiteral("\n"), true); },
        ApplyBreakSubtitles);
    memoOrLoop("actTextUnbreak", [](const QString& t) { return UnbreakSubtitles(t, QStringLiteral("\n")); },
        ApplyUnbreakSubtitles);
    memoOrLoop("actSetFormatClear", RemoveKNTags, ApplyFontClear);
    On("actTextCopyTo", [this] {
        Ui::frmMain* ui = FForm->Form();
        // Only a focused translation memo gets the subtitle memo's text. With the subtitle memo
        // focused, the selected rows are copied through the grid loop instead.
        if (FPanel->GetMemoFocused() == ui->memTranslation)
            RewriteMemo(ui->memTranslation, FPanel->MemoText(ui->memSubtitle));
        else
            GridDoLoop(ApplyCopyTextToTranslation, lsSelected, true);
    });
    const std::pair<const char*, void (*)(TSubtitleItem&)> loops[] = {{"actFixPunctuation", ApplyFixRTLPunctuation},
        {"actSetMaxLineLength", ApplySetMaximumLineLength}, {"actReverseText", ApplyReverseText},
        {"actShiftMore", ApplyShiftTimeMore}, {"actShiftLess", ApplyShiftTimeLess}};
    // These five actions have no memo path: they always work on the selected rows.
    for (const auto& [name, proc] : loops)
        On(name, [proc = proc] { GridDoLoop(proc, lsSelected, true); });
    On("actExtendLength", [] { GridDoLoopEx(ApplyExtendLength, lsSelected, true); });

    On("actSetDefaultPause", [] { DoSetDefautPause(); });
    On("actFastDivideSubtitles", [] { DoFastDivideSubtitles(); });
    On("actCombineSubtitles", [] { DoCombineSubtitles(); });
    On("actExtendToPrevious", [this] { actExtendToPreviousExecute(); });
    On("actExtendToNext", [this] { actExtendToNextExecute(); });
    On("actSetAutomaticDuration", [this] { actSetAutomaticDurationExecute(); });
    // The kinds are 0 for cut, 1 for copy and 2 for paste, as ClipboardAction reads them.
    On("actCut", [this] { ClipboardAction(0); });
    On("actCopy", [this] { ClipboardAction(1); });
    On("actPaste", [this] { ClipboardAction(2); });

    // Format tags.
    const std::tuple<const char*, const char*, void (*)(TSubtitleItem&)> tags[] = {
        {"actSetFormatBold", "B", ApplyFontBold}, {"actSetFormatItalic", "I", ApplyFontItalic},
        {"actSetFormatUnderline", "U", ApplyFontUnderline}, {"actSetFormatStrikeout", "S", ApplyFontStrikeOut}};
    // The memo path wraps the selection in a pair such as {B} and {/B}, where B is the tag letter.
    for (const auto& [name, tag, proc] : tags)
        On(name, [this, tag = tag, proc = proc] {
            if (FPanel->GetMemoFocused())
                SetTag(QLatin1String(tag));
            else
                GridDoLoop(proc, lsSelected, true);
        });
    On("actSetFormatColor", [this] {
        if (FPanel->GetMemoFocused()) {
            // Options.TextColor is read with its high byte first. For example, 0xFF8000 gives
            // "FF8000", which becomes {C:#FF8000} … {/C}.
            const uint32_t c = Options.TextColor;
            SetTagColor(TwoHex(c >> 16) + TwoHex(c >> 8) + TwoHex(c));
        } else {
            GridDoLoop(ApplyFontColor, lsSelected, true);
        }
    });
    On("actSetSing", [this] {
        // Puts the note sign with a blank on each side of the selection.
        if (FPanel->GetMemoFocused())
            SetCustomTag(QStringLiteral("\u266A"));
        else
            GridDoLoop(ApplySingTag, lsSelected, true);
    });
}

// An entry whose action the window lacks gets no button, and the following buttons fill its place
// in the column.
void TEditActions::MakeButtons()
{
    // An icon when there is one, else a short text; the action's caption is the tooltip.
    const struct {
        const char* Action;
        const char* Name;
        const char* Icon;
        const char* Text;
    } buttons[] = {
        {"actSetFormatBold", "spdBold", "format-text-bold", "B"},
        {"actSetFormatItalic", "spdItalic", "format-text-italic", "I"},
        {"actSetFormatUnderline", "spdUnderline", "format-text-underline", "U"},
        {"actSetFormatStrikeout", "spdStrikeout", "format-text-strikethrough", "S"},
        {"actSetFormatColor", "spdColor", "format-text-color", "C"},
        {"actSetFormatClear", "spdClear", "edit-clear", "\u2205"},
        {"actSetSing", "spdSing", "", "\u266A"},
        {"actSubtitleAlignLeft", "spdAlignLeft", "format-justify-left", "\u21E4"},
        {"actSubtitleAlignCenter", "spdAlignCenter", "format-justify-center", "\u2194"},
        {"actSubtitleAlignRight", "spdAlignRight", "format-justify-right", "\u21E5"},
        {"actSubtitleAlignNone", "spdAlignNone", "", "\u00B7"},
        {"actExtendToPrevious", "spdExtendToPrevious", "go-first", "\u00AB"},
        {"actExtendToNext", "spdExtendToNext", "go-last", "\u00BB"},
        {"actSetAutomaticDuration", "spdAutomaticDuration", "chronometer", "A"},
        {"actSetDefaultPause", "spdSetDefaultPause", "", "P"},
        {"actTextCopyTo", "spdTextCopyTo", "edit-copy", "\u2192"},
    };
    Ui::frmMain* ui = FForm->Form();
    auto* strip = new QWidget(ui->lyoEditorWorkarea);
    strip->setObjectName(QStringLiteral("lyoEditorButtons"));
    // Columns of six, filled top down: Tab goes down one column, then the next.
    auto* columns = new QHBoxLayout(strip);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(1);
    QVBoxLayout* column = nullptr;
    int k = 0;
    for (const auto& b : buttons) {
        QAction* action = Action(b.Action);
        if (!action)
            continue;
        auto* button = new QToolButton(strip);
        button->setObjectName(QLatin1String(b.Name));
        button->setDefaultAction(action);
        // The action's own icon (the window's icon table) first, then the desktop theme's.
        QIcon icon = action->icon();
        // An empty icon name skips the theme lookup, so those entries always fall back to their
        // text when the action has no icon.
        if (icon.isNull() && *b.Icon)
            icon = QIcon::fromTheme(QLatin1String(b.Icon));
        if (icon.isNull()) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setText(QString::fromUtf8(b.Text));
            // The action's own text would come back with every change of the action.
            connect(action, &QAction::changed, button, [button, text = QString::fromUtf8(b.Text)] { button->setText(text); });
        } else {
            button->setIcon(icon);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        button->setToolTip(action->text());
        button->setFixedSize(24, 22);
        button->setFocusPolicy(Qt::TabFocus);
        // Every sixth button starts a new column, and a stretch closes the previous one so its
        // buttons stay at the top. With all 16 actions present, the columns hold 6, 6 and 4
        // buttons.
        if (k % 6 == 0) {
            if (column)
                column->addStretch(1);
            column = new QVBoxLayout;
            column->setSpacing(1);
            columns->addLayout(column);
        }
        column->addWidget(button);
        ++k;
    }
    if (column)
        column->addStretch(1);
    // The strip sits in the work area's grid at row 0, column 2, spanning two rows.
    ui->lyoEditorWorkareaLayout->addWidget(strip, 0, 2, 2, 1);
    // The copy-to-translation button shows in translator mode; the strip hides in simple mode.
    if (QToolButton* copyTo = strip->findChild<QToolButton*>(QStringLiteral("spdTextCopyTo"))) {
        // Visibility starts from the current mode and then follows each toggle of the mode.
        copyTo->setVisible(Action("actTranslatorMode")->isChecked());
        connect(Action("actTranslatorMode"), &QAction::toggled, copyTo, &QWidget::setVisible);
    }
    strip->setVisible(!Action("actViewSimpleMode")->isChecked());
    connect(Action("actViewSimpleMode"), &QAction::toggled, strip, [strip](bool simple) { strip->setVisible(!simple); });
}

QAction* TEditActions::Action(const char* name) const
{
    return FForm->Action(QLatin1String(name));
}

void TEditActions::On(const char* name, const std::function<void()>& run)
{
    // An unknown action name connects nothing and reports nothing.
    if (QAction* a = Action(name))
        connect(a, &QAction::triggered, this, run);
}

bool TEditActions::GridFocused() const
{
    return FForm->Grid()->hasFocus();
}

void TEditActions::RewriteMemo(QPlainTextEdit* memo, const QString& text, int caret)
{
    // The caret is placed through a callback passed to the panel's ReplaceMemoText. A negative
    // caret leaves the cursor where the replacement put it.
    FPanel->ReplaceMemoText(memo, text, [caret](QPlainTextEdit* m) {
        if (caret < 0)
            return;
        QTextCursor c = m->textCursor();
        // characterCount() includes the document's closing paragraph separator, so
        // characterCount() - 1 is the last valid position. A caret past the end is clamped to it.
        c.setPosition(std::min(caret, m->document()->characterCount() - 1));
        m->setTextCursor(c);
    });
}

void TEditActions::WrapSelection(const QString& open, const QString& close)
{
    QPlainTextEdit* memo = FPanel->GetMemoFocused();
    if (!memo || memo->isReadOnly())
        return;
    const QTextCursor cursor = memo->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QString text = FPanel->MemoText(memo);
    // For example, with "abc", "b" selected (1 to 2) and the tags B, the result is "a{B}b{/B}c"
    // with the caret at 1 + 3 = 4, just before "b". An empty selection leaves the caret between
    // the two tags.
    RewriteMemo(memo, text.left(start) + open + text.mid(start, end - start) + close + text.mid(end),
        start + static_cast<int>(open.size()));
}

void TEditActions::SetTag(const QString& tag)
{
    WrapSelection(QStringLiteral("{%1}").arg(tag), QStringLiteral("{/%1}").arg(tag));
}

void TEditActions::SetTagColor(const QString& colour)
{
    WrapSelection(QStringLiteral("{C:#%1}").arg(colour), QStringLiteral("{/C}"));
}

void TEditActions::SetCustomTag(const QString& tag)
{
    WrapSelection(tag + u' ', u' ' + tag);
}

void TEditActions::ClipboardAction(int kind)
{
    // The grid comes first, then a focused memo, then an editable combo box's line edit. With none
    // of these focused, nothing happens.
    if (GridFocused()) {
        if (kind == 2)
            DoPasteSubtitlesFromClipboard();
        else
            DoCopySubtitlesToCliboard(kind == 0);
        return;
    }
    if (QPlainTextEdit* memo = FPanel->GetMemoFocused()) {
        kind == 0 ? memo->cut() : kind == 1 ? memo->copy() : memo->paste();
        return;
    }
    if (QComboBox* box = FPanel->GetComboFocused())
        if (QLineEdit* edit = box->lineEdit())
            kind == 0 ? edit->cut() : kind == 1 ? edit->copy() : edit->paste();
}

void TEditActions::DoInsertSubtitle(bool before)
{
    // Nothing is inserted without a document, with the grid disabled, or when the row count may
    // not change.
    if (!Subtitles || !GridUI().Enabled() || !RowCountChangeAllowed())
        return;
    TGridUI& grid = GridUI();
    grid.SetTag(1);
    TUniqueList& selected = grid.GetSelectedRows();
    // With several rows selected, each gets a new row after it. The new row starts 1 ms after that
    // row's hide time and lasts Options.NewSubtitleMS.
    if (selected.Count() > 1) {
        // A new empty row after every selected row, the last first so the indexes hold.
        selected.Sort();
        const QList<int> rows = selected.Items();
        grid.BeginUpdate();
        // The rows run in descending order. For selected rows {2, 5}, the row after 5 goes in
        // first, so index 2 is still the same row when its own new row follows. Indexes outside
        // the document are skipped.
        for (qsizetype k = rows.size() - 1; k >= 0; --k) {
            if (rows[k] < 0 || rows[k] >= Subtitles->Count())
                continue;
            const uint32_t start = ClampTime(int64_t((*Subtitles)[rows[k]].FinalTime) + 1);
            InsertSubtitle(rows[k] + 1, start, ClampTime(int64_t(start) + Options.NewSubtitleMS), QString(), QString(), false);
        }
        grid.EndUpdate();
        // Inserts happen only after rows.first(), so that index still names the same row.
        grid.SelectRow(rows.first());
        RefreshSubtitleGrid(true);
        grid.SetTag(0);
        return;
    }
    // The player's position (a document time: the fake start is in it) when a video is loaded; otherwise
    // the end of the row it follows, or 0 in an empty document.
    const std::optional<int64_t> video = FPanel->VideoPosition ? FPanel->VideoPosition() : std::nullopt;
    const int current = grid.Selected();
    int64_t base = 0;
    int index = -1;
    // For example, with row 3 current ending at 10000 and before false, the new row goes to index
    // 4 and spans 10001 to 10001 + NewSubtitleMS. A loaded video at 5000 makes the start 5000
    // instead. With no valid current row, index stays -1.
    if (current >= 0 && current < Subtitles->Count()) {
        base = int64_t((*Subtitles)[current].FinalTime) + 1;
        index = before ? current : current + 1;
    } else if (!Subtitles->IsEmpty()) {
        base = int64_t((*Subtitles)[Subtitles->Count() - 1].FinalTime) + 1;
    }
    if (video)
        base = *video;
    const uint32_t start = ClampTime(base);
    InsertSubtitle(index, start, ClampTime(int64_t(start) + Options.NewSubtitleMS), QString(), QString(), true);
    // When nothing is selected after the insert, this selects the new index, or the last row for
    // -1. The clamp keeps the choice within the rows.
    if (grid.GetSelectedRows().Count() == 0)
        grid.SelectRow(std::clamp(index < 0 ? Subtitles->Count() - 1 : index, 0, Subtitles->Count() - 1));
    RefreshSubtitleGrid(true);
    grid.SetTag(0);
    // Runs the window's selection-change handler directly after the grid refresh.
    FForm->grdSubtitlesSelChanged();
}

void TEditActions::actSubtitleSortExecute()
{
    // With fewer than two rows there is nothing to reorder, so nothing is marked as changed.
    if (!Subtitles || Subtitles->Count() < 2)
        return;
    GridUI().SetTag(1);
    Subtitles->SortByTimes();
    SubtitlesChanged();
    RefreshSubtitleGrid(false);
    GridUI().SetTag(0);
}

int TEditActions::SingleCurrentRow() const
{
    const int row = GridUI().Selected();
    // A multiple selection, an empty selection or an out-of-range current row all give -1, and
    // each timing handler then does nothing.
    if (!Subtitles || GridUI().GetSelectedRows().Count() != 1 || row < 0 || row >= Subtitles->Count())
        return -1;
    return row;
}

void TEditActions::CurrentRowTimesChanged(int row)
{
    const TSubtitleItem& item = (*Subtitles)[row];
    // The waveform's range is updated only when peak data is loaded. The document, grid and editor
    // are updated either way.
    if (WaveformUI().IsPeakDataLoaded())
        WaveformUI().SetRangeTimes({row}, {{item.InitialTime, item.FinalTime}}, true);
    SubtitlesChanged();
    GridUI().SetTag(1);
    GridUI().Repaint();
    EditorUI().UpdateSubtitlesValue();
    GridUI().SetTag(0);
}

void TEditActions::actExtendToPreviousExecute()
{
    const int row = SingleCurrentRow();
    // Row 0 has no previous row. For example, with the previous row hiding at 5000 and a pause of
    // 100, the show time becomes 5100. If this row hides at 5050, the show time becomes 5050
    // instead.
    if (row <= 0)
        return;
    TSubtitleItem& item = (*Subtitles)[row];
    // Never a show time after the row's own hide time.
    item.InitialTime = ClampTime(std::min<int64_t>(int64_t((*Subtitles)[row - 1].FinalTime) + Options.SubtitlePause,
        item.FinalTime));
    CurrentRowTimesChanged(row);
}

void TEditActions::actExtendToNextExecute()
{
    const int row = SingleCurrentRow();
    // The last row has no next row. For example, with the next row showing at 8000 and a pause of
    // 100, the hide time becomes 7900, but never less than this row's own show time.
    if (row < 0 || row + 1 >= Subtitles->Count())
        return;
    TSubtitleItem& item = (*Subtitles)[row];
    // Never a hide time before the row's own show time.
    item.FinalTime = ClampTime(std::max<int64_t>(int64_t((*Subtitles)[row + 1].InitialTime) - Options.SubtitlePause,
        item.InitialTime));
    CurrentRowTimesChanged(row);
}

void TEditActions::actSetAutomaticDurationExecute()
{
    const int row = SingleCurrentRow();
    if (row < 0)
        return;
    TSubtitleItem& item = (*Subtitles)[row];
    const int32_t duration = CalcDuration(item.InitialTime, item.FinalTime);
    // A negative duration from CalcDuration is passed on as 0. The new hide time is the show time
    // plus the result of AutomaticDurations.
    item.FinalTime = ClampTime(int64_t(item.InitialTime)
        + AutomaticDurations(item.Text, static_cast<uint32_t>(std::max(duration, 0)), 60, 50, 50, 0));
    CurrentRowTimesChanged(row);
}

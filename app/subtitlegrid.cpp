/*
 * Shows a subtitle list as a table: a model that formats each row's fields on demand, a delegate
 * that paints every cell itself, and a view that keeps its own row selection instead of Qt's. The
 * model holds only a row count and a pointer to the subtitles, so a change of count resets it and
 * a change of content is shown by repainting. The view's selection object tracks the current row,
 * the current column and the selected rows. Clicks and keys go through SelectCell or SelectRow,
 * and AfterSelect scrolls, repaints and emits SelChanged when the current cell moved. Clicks, the
 * context menu, key releases and dropped local files are reported as signals.
 */
#include "app/subtitlegrid.h"

#include "controls/tagrenderer.h"
#include "core/documentstate.h"
#include "core/settings.h"
#include "core/subtitles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Pixel height of every row. keyPressEvent also uses it to turn the viewport's height into a page
// of rows.
constexpr int GridRowHeight = 21;

// One column's object name, header text, designed width in pixels and whether it starts shown.
struct TColumnDef
{
    const char* Name;
    const char* Header;
    int Width;
    bool Visible;
};

// Looked up by column index, the same index the scNo… constants name in CellText and paint, so the
// entries keep that order.
const TColumnDef Columns[GridColumnCount] = {
    {"scNo", "#", 35, true},
    {"scPause", "Pause", 85, false},
    {"scShow", "Show", 85, true},
    {"scHide", "Hide", 85, true},
    {"scDuration", "Duration", 75, true},
    {"scStyle", "Style", 75, false},
    {"scActor", "Actor", 75, false},
    {"scText", "Text", 150, true},
    {"scTranslation", "Translation", 150, true},
    {"scUser", "User", 75, false},
};

// Converts Qt's modifiers into the selection's flags; Alt and other modifiers are dropped, so
// Ctrl+Shift gives ssShift | ssCtrl.
uint8_t ShiftOf(Qt::KeyboardModifiers m)
{
    uint8_t s = ssNone;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

}  // namespace

// Empty for any index outside the table.
QString GridColumnName(int column)
{
    return column >= 0 && column < GridColumnCount ? QLatin1String(Columns[column].Name) : QString();
}

// Example: 1500 ms gives the text of 1500. -250 ms, a row shown 250 ms before the previous one
// hid, gives "-" followed by the text of 250.
QString GridTimeText(int64_t ms, const QString& format)
{
    // A difference of two times can be negative; it never wraps round to a huge time.
    if (ms < 0)
        return QLatin1Char('-') + CalcTimeString(static_cast<uint32_t>(-ms), format);
    return CalcTimeString(static_cast<uint32_t>(ms), format);
}

// ---- model

TSubtitleGridModel::TSubtitleGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Headers start with the designed texts; SetHeader can replace each one later.
    for (const TColumnDef& c : Columns)
        FHeaders << QLatin1String(c.Header);
}

void TSubtitleGridModel::SetRowCount(int count)
{
    // A negative count is taken as zero. An unchanged count skips the reset and the repaint that
    // follows it.
    count = std::max(count, 0);
    if (count == FRowCount)
        return;
    // A reset costs the same for one row or a hundred thousand: the view keeps fixed row heights.
    beginResetModel();
    FRowCount = count;
    endResetModel();
}

void TSubtitleGridModel::SetHeader(int column, const QString& text)
{
    if (column < 0 || column >= GridColumnCount)
        return;
    // Out-of-range columns return above, so FHeaders always keeps GridColumnCount entries.
    FHeaders[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TSubtitleGridModel::Refresh()
{
    // Asks the view to redraw every cell's text. The count stays the same, so no reset is needed,
    // and with no rows there is nothing to mark.
    if (FRowCount > 0)
        emit dataChanged(index(0, 0), index(FRowCount - 1, GridColumnCount - 1), {Qt::DisplayRole});
}

QString TSubtitleGridModel::CellText(int column, int row) const
{
    // The model's count is set apart from the list and can exceed it. Rows past the list, or every
    // row when no list is attached, still get their number, and every other column is empty there.
    if (!FSubtitles || row < 0 || row >= FSubtitles->Count())
        return column == scNo && row >= 0 ? QString::number(row + 1) : QString();
    const TSubtitleItem& item = (*FSubtitles)[row];
    switch (column) {
    case scNo:
        return QString::number(row + 1);
    case scPause: {
        // The gap from the previous row's hide time to this row's show time, taken in 64 bits so
        // an overlap comes out negative: a show at 1000 after a hide at 1200 gives -200. The first
        // row's pause is 0.
        const int64_t pause = row > 0 ? int64_t(item.InitialTime) - int64_t((*FSubtitles)[row - 1].FinalTime) : 0;
        return GridTimeText(pause, Options.TimeFormat);
    }
    case scShow:
        return GridTimeText(item.InitialTime, Options.TimeFormat);
    case scHide:
        return GridTimeText(item.FinalTime, Options.TimeFormat);
    case scDuration:
        // Uses the duration format; a hide time before the show time shows as negative.
        return GridTimeText(int64_t(item.FinalTime) - int64_t(item.InitialTime), Options.DurationFormat);
    case scStyle:
        return item.Style;
    case scActor:
        return item.Actor;
    case scText:
        return item.Text;
    case scTranslation:
        return item.Translation;
    case scUser:
        return item.User;
    default:
        return QString();
    }
}

// A flat table: only the invisible root has children.
int TSubtitleGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TSubtitleGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant TSubtitleGridModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid())
        return CellText(index.column(), index.row());
    return {};
}

QVariant TSubtitleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < GridColumnCount)
        return FHeaders[section];
    return {};
}

// ---- delegate

TSubtitleGridDelegate::TSubtitleGridDelegate(TSubtitleGrid* grid)
    : QStyledItemDelegate(grid)
    , FGrid(grid)
{
}

// Paints in layers: the selection or alternate-row background, then translucent fills for marked
// rows and rows with errors, then tints for the number and translation columns, then the text, and
// last a dotted line above and below the current row.
void TSubtitleGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect r = option.rect;
    const int row = index.row();
    const int column = index.column();
    const QPalette& pal = option.palette;
    // The selection comes from the grid's own list, not from option.state, because the view's Qt
    // selection is switched off.
    const bool selected = FGrid->IsSelected(row);

    if (selected)
        painter->fillRect(r, pal.brush(FGrid->hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    else if (row % 2 == 1)
        painter->fillRect(r, pal.alternateBase());

    const TQVSubtitles* subs = FGrid->Subtitles();
    // The row count can exceed the list, so rows past it get no marks.
    if (subs && row < subs->Count()) {
        const TSubtitleItem& item = (*subs)[row];
        // Both fills are translucent, so on a row that is marked and has an error both show
        // through.
        if (item.Marked)
            painter->fillRect(r, QColor(0x00, 0x80, 0x00, 51));
        if (!item.ErrorType.IsEmpty())
            painter->fillRect(r, QColor(0xFF, 0x00, 0x00, 51));
    }
    if (column == scNo)
        painter->fillRect(r, QColor(0x00, 0x00, 0xFF, 26));
    else if (column == scTranslation)
        painter->fillRect(r, QColor(0x00, 0xFF, 0xFF, 8));

    // A cell shows one line of a few hundred characters at most: laying out or parsing the rest of a
    // long text would cost every repaint time that grows with its length.
    constexpr qsizetype MaxCellText = 4096;
    // Example: a 10000-character text keeps its first 4096 characters. If the 4096th is the first
    // half of a surrogate pair, 4095 stay, so no half character is drawn.
    QString text = FGrid->Model()->CellText(column, row);
    if (text.size() > MaxCellText) // left() copies only what stays; the shared text is never copied whole
        text = text.left(text.at(MaxCellText - 1).isHighSurrogate() ? MaxCellText - 1 : MaxCellText);
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    painter->setFont(option.font);
    const QRect textRect = r.adjusted(3, 0, -3, 0);
    // With WorkWithTags set, text and translation go to DrawHTMLTextEx with these arguments.
    // Otherwise they are drawn as one left-aligned elided line.
    if ((column == scText || column == scTranslation) && Options.WorkWithTags) {
        DrawHTMLTextEx(painter, textRect, text, QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("B"),
                       QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("C"),
                       QStringLiteral("|"));
    } else if (column == scText || column == scTranslation) {
        // Plain single line: tags and "|" marks appear as they are, cut with an ellipsis.
        const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    } else {
        const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        // Numbers, times, style, actor and user are centred.
        painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    // The focus mark is drawn only on the current row of a focused grid, with top and bottom lines
    // only, so the pieces from each cell join across the row.
    if (row == FGrid->Selected() && FGrid->hasFocus()) {
        painter->setPen(QPen(pal.color(QPalette::Highlight).darker(140), 1, Qt::DotLine));
        // Shrunk by one pixel so the bottom line falls inside the cell's rectangle.
        QRect f = r.adjusted(0, 0, -1, -1);
        painter->drawLine(f.topLeft(), f.topRight());
        painter->drawLine(f.bottomLeft(), f.bottomRight());
    }
    // Matches the save above, so the pen and font set here do not carry over into the next cell.
    painter->restore();
}

// ---- view

TSubtitleGrid::TSubtitleGrid(QWidget* parent)
    : QTableView(parent)
    , FModel(new TSubtitleGridModel(this))
{
    // The model must be set first: setColumnWidth and setColumnHidden below need its columns to
    // exist in the header.
    setModel(FModel);
    setItemDelegate(new TSubtitleGridDelegate(this));
    // Qt's own selection is off; FSelection holds the selection and the delegate paints it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setWordWrap(false);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Every row is GridRowHeight high and cannot be resized.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(GridRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Time columns fit their texts in this font, never narrower than their designed widths.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")) + 12;
    for (int c = 0; c < GridColumnCount; ++c) {
        const bool isTime = c == scPause || c == scShow || c == scHide || c == scDuration;
        setColumnWidth(c, isTime ? std::max(Columns[c].Width, timeWidth) : Columns[c].Width);
        setColumnHidden(c, !Columns[c].Visible);
    }
    FSelection.SetColCount(GridColumnCount);
}

// The view and the model keep the same pointer: the delegate reads marks through the view and cell
// texts through the model.
void TSubtitleGrid::SetSubtitles(const TQVSubtitles* subtitles)
{
    FSubtitles = subtitles;
    FModel->SetSubtitles(subtitles);
}

// Scrolls the current row into view at the leftmost visible column, so a change of row does not
// scroll sideways. It repaints every time, because the selected rows can change while the current
// cell stays.
void TSubtitleGrid::AfterSelect(bool currentChanged)
{
    if (currentChanged && Selected() >= 0)
        scrollTo(FModel->index(Selected(), std::max(0, horizontalHeader()->logicalIndexAt(0))));
    viewport()->update();
    if (currentChanged)
        emit SelChanged();
}

void TSubtitleGrid::SelectCell(int column, int row, Qt::KeyboardModifiers modifiers)
{
    // A row outside the count is ignored.
    if (row < 0 || row >= RowCount())
        return;
    AfterSelect(FSelection.SelectCell(column, row, ShiftOf(modifiers)));
}

void TSubtitleGrid::SelectRow(int row)
{
    AfterSelect(FSelection.SelectRow(row));
}

void TSubtitleGrid::SetRowCount(int count)
{
    // The number column grows to its widest number, so four and more digits are not cut.
    const int numberWidth = fontMetrics().horizontalAdvance(QString::number(count)) + 10;
    if (columnWidth(scNo) < numberWidth)
        setColumnWidth(scNo, numberWidth);
    FModel->SetRowCount(count);
    // Compared before SetRowCount changes the selection's own count.
    const bool countChanged = count != FSelection.RowCount();
    // True when the current cell moved, which AfterSelect needs to decide whether to scroll and
    // emit SelChanged.
    const bool changed = FSelection.SetRowCount(count);
    AfterSelect(changed);
    // The status bar shows the row count beside the current row.
    if (countChanged && !changed)
        emit SelChanged();
}

void TSubtitleGrid::SetMultiSelect(bool value)
{
    FSelection.SetMultiSelect(value);
    viewport()->update();
}

void TSubtitleGrid::SelectAllRows()
{
    // Adds rows 0 to RowCount-1 straight into the selection's list without moving the current
    // cell, so SelChanged is not emitted.
    TUniqueList& rows = FSelection.GetSelectedRows();
    const int n = RowCount();
    for (int i = 0; i < n; ++i)
        rows.Add(i);
    viewport()->update();
}

void TSubtitleGrid::BeginUpdate()
{
    // Calls nest: only the outermost BeginUpdate stops painting, and only its matching EndUpdate
    // turns painting back on and repaints.
    if (FUpdateDepth++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TSubtitleGrid::EndUpdate()
{
    // An extra EndUpdate at depth zero does nothing.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TSubtitleGrid::Repaint()
{
    viewport()->update();
}

void TSubtitleGrid::UpdateSelection()
{
    viewport()->update();
}

void TSubtitleGrid::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space past the last row or column goes to QTableView.
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (!idx.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A right click on a selected row keeps the whole selection for the menu. A right click
    // elsewhere selects that row as if no modifier were held.
    if (event->button() == Qt::LeftButton || !IsSelected(idx.row()))
        SelectCell(idx.column(), idx.row(), event->button() == Qt::LeftButton ? event->modifiers() : Qt::NoModifier);
    // QTableView never sees a press on a cell, so its own current index and drag selection stay
    // unused.
    event->accept();
}

void TSubtitleGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging does not extend the selection: only clicks and keys change it.
    event->accept();
}

void TSubtitleGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        // The row the press selected is the one the editors show before the menu opens, as after a
        // left click, so what is typed next goes into that row.
        if (Selected() >= 0) {
            // GridClick is emitted only when the release is over a cell; the menu opens even over
            // empty space, as long as a row is current.
            if (indexAt(event->position().toPoint()).isValid())
                emit GridClick();
            emit GridContextMenu(viewport()->mapToGlobal(event->position().toPoint()));
        }
        return;
    }
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit GridClick();
}

void TSubtitleGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Only a left double click with a current row is reported, with its modifiers passed on.
    if (event->button() == Qt::LeftButton && RowCount() > 0 && Selected() >= 0)
        emit GridDblClick(event->modifiers());
}

void TSubtitleGrid::keyPressEvent(QKeyEvent* event)
{
    const int rows = RowCount();
    if (rows == 0) {
        QTableView::keyPressEvent(event);
        return;
    }
    // With no current row, movement counts from row 0.
    const int current = std::max(Selected(), 0);
    // A page is the number of whole rows that fit, minus one, and at least 1: a 400-pixel viewport
    // gives 400/21 - 1 = 18.
    const int page = std::max(1, viewport()->height() / GridRowHeight - 1);
    int target = -1;
    int column = FSelection.Col();
    switch (event->key()) {
    case Qt::Key_Up: target = current - 1; break;
    case Qt::Key_Down: target = current + 1; break;
    case Qt::Key_PageUp: target = current - page; break;
    case Qt::Key_PageDown: target = current + page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = rows - 1; break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Hidden columns are skipped; past the first or last visible column nothing happens.
        int c = column + step;
        while (c >= 0 && c < GridColumnCount && isColumnHidden(c))
            c += step;
        if (c >= 0 && c < GridColumnCount) {
            // Only the column moves, without AfterSelect, so no SelChanged is emitted and only
            // scrollTo moves the view.
            FSelection.SelectColumn(c);
            scrollTo(FModel->index(current, c));
        }
        event->accept();
        return;
    }
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    // Example: PageDown on row 95 of 100 with a page of 18 targets row 113, which is clamped to
    // 99.
    target = std::clamp(target, 0, rows - 1);
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl+Home and Ctrl+End go to the first or last row alone, never toggle it into the selection.
    const bool edge = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    if (edge)
        modifiers &= ~Qt::ControlModifier;
    // A key that stays on the current row selects nothing again. The exception is Home or End
    // without Shift while several rows are selected, which selects that row again without Ctrl.
    if (target != current || Selected() < 0 || (edge && GetSelectedRows().Count() > 1 && !(modifiers & Qt::ShiftModifier)))
        SelectCell(column, target, modifiers);
    event->accept();
}

void TSubtitleGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    // Auto-repeat releases are dropped, so holding a key down reports a single GridKeyUp when the
    // key is let go.
    if (!event->isAutoRepeat())
        emit GridKeyUp(event->key());
}

void TSubtitleGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    emit GridResized();
}

void TSubtitleGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted, here and while the drag moves over the grid.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TSubtitleGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TSubtitleGrid::dropEvent(QDropEvent* event)
{
    QStringList files;
    // URLs that are not local files are dropped. The drop is accepted even when none was local,
    // but FilesDropped is then not emitted.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    if (!files.isEmpty())
        emit FilesDropped(files);
}

#pragma once
// The subtitle grid: a table view over the document list. Cells are computed on demand and painted by
// a delegate; which rows are selected is kept by TGridSelection (not by Qt's selection model), so
// selecting all of a large document costs one pass over its rows.
#include "core/documentui.h"
#include "core/gridselection.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

class TQVSubtitles;

enum TGridColumn : int {
    scNo = 0,
    scPause,
    scShow,
    scHide,
    scDuration,
    scStyle,
    scActor,
    scText,
    scTranslation,
    scUser,
    GridColumnCount
};

// Object name (scNo, ...) of a grid column, for language files and tints.
QString GridColumnName(int column);

// The grid's time text: frame numbers in frame mode, otherwise the time at 25 frames per second.
// Negative values (a hide time before the show time) are shown with a minus sign.
QString GridTimeText(int64_t ms, const QString& format);

class TSubtitleGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSubtitleGridModel(QObject* parent = nullptr);

    void SetSubtitles(const TQVSubtitles* subtitles) { FSubtitles = subtitles; }
    int RowCountValue() const { return FRowCount; }
    void SetRowCount(int count);
    void SetHeader(int column, const QString& text);
    // Every visible cell is asked again.
    void Refresh();

    // The text of one cell, as the grid shows it (tags and "|" included).
    QString CellText(int column, int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TQVSubtitles* FSubtitles = nullptr;
    int FRowCount = 0;
    QStringList FHeaders;
};

class TSubtitleGrid;

// Draws every cell: the selection, the tints of marked rows, rows with errors, the number and the
// translation columns, then the text (with its formatting tags applied when tags are shown).
class TSubtitleGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TSubtitleGridDelegate(TSubtitleGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TSubtitleGrid* FGrid;
};

class TSubtitleGrid : public QTableView, public TGridUI
{
    Q_OBJECT
public:
    explicit TSubtitleGrid(QWidget* parent = nullptr);

    TSubtitleGridModel* Model() const { return FModel; }
    TGridSelection& Selection() { return FSelection; }
    const TQVSubtitles* Subtitles() const { return FSubtitles; }
    void SetSubtitles(const TQVSubtitles* subtitles);

    // TGridUI
    int Selected() const override { return FSelection.Selected(); }
    void SelectRow(int row) override;
    TUniqueList& GetSelectedRows() override { return FSelection.GetSelectedRows(); }
    int RowCount() const override { return FSelection.RowCount(); }
    void SetRowCount(int count) override;
    int Tag() const override { return FTag; }
    void SetTag(int value) override { FTag = value; }
    bool Enabled() const override { return isEnabled(); }
    void BeginUpdate() override;
    void EndUpdate() override;
    void Repaint() override;
    void UpdateSelection() override;
    void NotifySelChanged() override { emit SelChanged(); }

    bool MultiSelect() const { return FSelection.MultiSelect(); }
    void SetMultiSelect(bool value);
    bool IsSelected(int row) const { return FSelection.IsSelected(row); }
    // Every row selected, the current row kept.
    void SelectAllRows();
    // The cell selection rules of the grid, as a click or key with these modifiers would apply them.
    void SelectCell(int column, int row, Qt::KeyboardModifiers modifiers);

signals:
    void SelChanged();                 // the current row or the row count changed
    void GridClick();                  // a row was clicked (the right button too, before its menu)
    void GridKeyUp(int key);
    void GridDblClick(Qt::KeyboardModifiers modifiers);
    void GridContextMenu(const QPoint& globalPos);
    void FilesDropped(const QStringList& files);
    void GridResized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AfterSelect(bool currentChanged);

    TSubtitleGridModel* FModel;
    TGridSelection FSelection;
    const TQVSubtitles* FSubtitles = nullptr;
    int FTag = 0;
    int FUpdateDepth = 0;
};

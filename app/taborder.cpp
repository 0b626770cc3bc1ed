/*
 * Sets a window's Tab order from its widget tree in layout order, then links the collected
 * controls in pairs. CollectWidget and CollectLayout call each other: a widget hands off to its
 * splitter panes, its layout or its child widgets, and a layout to its items, with grid items
 * first sorted by cell.
 */
#include "app/taborder.h"

#include <QGridLayout>
#include <QLayout>
#include <QList>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

namespace {

// A control the keyboard reaches; what lies inside it (a spin box's or a list's line edit) is its own.
bool IsTabStop(const QWidget* w)
{
    // StrongFocus and WheelFocus both contain the TabFocus bits; ClickFocus alone and NoFocus do
    // not.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

void CollectWidget(QWidget* w, QList<QWidget*>& out);

void CollectLayout(QLayout* layout, QList<QWidget*>& out)
{
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        items << layout->itemAt(i);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // Row by row, left to right, whatever order the cells were filled in.
        const auto cell = [grid](QLayoutItem* item) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
            return std::make_pair(row, column);
        };
        // stable_sort keeps the layout's own order for items in the same cell; the pairs compare
        // row first, so cell (1,0) comes after (0,5).
        std::stable_sort(items.begin(), items.end(), [&](QLayoutItem* a, QLayoutItem* b) { return cell(a) < cell(b); });
    }
    for (QLayoutItem* item : items) {
        if (QWidget* w = item->widget())
            CollectWidget(w, out);
        else if (QLayout* inner = item->layout())
            CollectLayout(inner, out);
    }
}

void CollectWidget(QWidget* w, QList<QWidget*>& out)
{
    // A tab stop is added as one control and not entered, so its own children never join the
    // chain.
    if (IsTabStop(w)) {
        out << w;
        return;
    }
    if (auto* splitter = qobject_cast<QSplitter*>(w)) {
        for (int i = 0; i < splitter->count(); ++i)
            CollectWidget(splitter->widget(i), out);
        return;
    }
    if (QLayout* layout = w->layout()) {
        CollectLayout(layout, out);
        return;
    }
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow())
            CollectWidget(c, out);
}

} // namespace

void SetLayoutTabOrder(QWidget* window)
{
    QList<QWidget*> order;
    CollectWidget(window, order);
    // Starting at 1 links each control to the one before it; with fewer than two controls nothing
    // is set.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

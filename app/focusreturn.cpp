#include "app/focusreturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

bool IsDialog(const QObject* object)
{
    const auto* w = qobject_cast<const QWidget*>(object);
    return w && w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet);
}

} // namespace

TFocusReturn::TFocusReturn(QWidget* main) : QObject(main), FMain(main)
{
    qApp->installEventFilter(this);
}

bool TFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && IsDialog(watched))
        Shown(static_cast<QWidget*>(watched));
    else if (event->type() == QEvent::Hide && IsDialog(watched))
        Hidden(static_cast<QWidget*>(watched));
    return false;
}

void TFocusReturn::Shown(QWidget* dialog)
{
    for (const TOpened& opened : FOpened)
        if (opened.Dialog == dialog)
            return;
    QWidget* from = QApplication::activeWindow();
    if (!from || from == dialog)
        from = dialog->parentWidget() ? dialog->parentWidget()->window() : FMain.data();
    FOpened.append(TOpened{dialog, from});
}

void TFocusReturn::Hidden(QWidget* dialog)
{
    QPointer<QWidget> from;
    for (qsizetype i = 0; i < FOpened.size(); ++i)
        if (FOpened[i].Dialog == dialog) {
            from = FOpened[i].From;
            FOpened.removeAt(i);
            break;
        }
    FOpened.removeIf([](const TOpened& opened) { return !opened.Dialog; });
    // A dialog that did not have the keyboard (the user is in another program) gives nothing back.
    const QWidget* active = QApplication::activeWindow();
    if (!from || (active && active != dialog && active != from))
        return;
    // Once the dialog is gone: the platform may still report the window it left as active, and take
    // that back when the dialog's own window goes. A modal dialog still open comes before the window
    // it blocks; another window the user has opened meanwhile keeps the keyboard.
    QTimer::singleShot(0, this, [from] {
        QWidget* target = QApplication::activeModalWidget();
        if (!target)
            target = from;
        const QWidget* now = QApplication::activeWindow();
        if (target && target->isVisible() && (!now || now == from || now == target))
            target->activateWindow();
    });
}

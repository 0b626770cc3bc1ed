#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

// Delivers one mouse event straight to a widget (no window system needed). For a move, Buttons are the
// buttons held; for a press or release, the button pressed or released.
inline void SendMouse(QWidget* W, QEvent::Type Type, QPointF Pos, Qt::MouseButtons Buttons = Qt::LeftButton,
                      Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons held = Buttons;
    if (Type != QEvent::MouseMove)
        button = Buttons & Qt::RightButton ? Qt::RightButton : Qt::LeftButton;
    if (Type == QEvent::MouseButtonRelease)
        held = Qt::NoButton;
    QMouseEvent e(Type, Pos, W->mapToGlobal(Pos), button, held, Mods);
    QApplication::sendEvent(W, &e);
}

// Runs the event loop for Ms milliseconds, so timers fire.
inline void RunEvents(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

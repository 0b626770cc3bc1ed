#include "app/startshow.h"

#include <QApplication>
#include <QWidget>

void ShowAtStart(QWidget& window)
{
    window.show();
    // The first paint waits for the window's exposure, after this returns to the event loop.
    QApplication::setActiveWindow(&window);
    // Without a window manager (a bare X server, a kiosk) nothing else gives the window the
    // keyboard, and its shortcuts would not answer until it is clicked.
    window.activateWindow();
}

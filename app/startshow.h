#pragma once

class QWidget;

// Shows the main window at start and gives it the keyboard. It is the active window before its first
// paint, so the keyboard's arrival repaints nothing: the rows and the focus are painted as they stay.
void ShowAtStart(QWidget& window);

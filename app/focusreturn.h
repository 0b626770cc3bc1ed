#pragma once
// After a dialog of the program closes, the window it was opened from takes the keyboard back. A
// window manager would activate it; without one nothing does, and the window's shortcuts and Tab
// would not answer until it is clicked. The window keeps its own focus widget meanwhile, so the
// focus comes back where it was.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class TFocusReturn : public QObject
{
public:
    // Watches every dialog of the application from now on; main is the window of last resort.
    explicit TFocusReturn(QWidget* main);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TOpened {
        QPointer<QWidget> Dialog;
        QPointer<QWidget> From; // the window active when the dialog was shown
    };
    void Shown(QWidget* dialog);
    void Hidden(QWidget* dialog);

    QPointer<QWidget> FMain;
    QList<TOpened> FOpened;
};

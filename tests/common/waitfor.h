#pragma once
// Runs the event loop until a condition holds or the time is up; true when it held. Each pass handles
// events for at most sliceMs.
#include <QCoreApplication>
#include <QElapsedTimer>

template <typename F>
bool WaitFor(F condition, int ms, int sliceMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// Runs the event loop for the given time.
inline void RunEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
}

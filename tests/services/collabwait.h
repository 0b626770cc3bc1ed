#pragma once
// Event-loop waits for the asynchronous collaboration calls. The bound only keeps a broken test from
// hanging; nothing is asserted about how long a call takes.
#include "services/knservice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

inline bool WaitFor(const std::function<bool()>& done, int boundMs = 15000)
{
    QDeadlineTimer deadline(boundMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

inline TSoapResult Await(TKNReply* reply)
{
    TSoapResult result;
    bool finished = false;
    const QMetaObject::Connection c = QObject::connect(reply, &TKNReply::Finished, [&result, &finished, reply] {
        result = reply->Result();
        finished = true;
    });
    if (!WaitFor([&] { return finished; })) {
        QObject::disconnect(c);
        result.Error = QStringLiteral("test: no report");
    }
    return result;
}

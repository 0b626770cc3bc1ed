#include "util/log.h"

#include "util/folders.h"
#include "util/textfile.h"

#include <QMutex>
#include <QMutexLocker>

QString DebugLine(const QDateTime& when, const QString& message)
{
    return when.toString(QStringLiteral("ddMMyyyy_HHmmss: ")) + message;
}

void Debug(const QString& message)
{
    static QMutex mutex;
    const QString line = DebugLine(QDateTime::currentDateTime(), message);
    QMutexLocker lock(&mutex);
    // Opened and closed for every line, so no handle stays open between lines.
    TQVTextFile file(DebugFileName(), 34, false);
    file.WriteLn(line);
}

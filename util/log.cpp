#include "util/log.h"

#include "util/folders.h"
#include "util/textfile.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// A file name may hold line breaks and other controls: written raw they would split the line or
// forge another one.
QString EscapeControls(const QString& message)
{
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029;
    };
    if (std::none_of(message.begin(), message.end(), isControl))
        return message;
    QString escaped;
    escaped.reserve(message.size() + 8);
    for (QChar c : message) {
        if (isControl(c))
            escaped += QStringLiteral("\\x%1").arg(int(c.unicode()), c.unicode() > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace

QString DebugLine(const QDateTime& when, const QString& message)
{
    return when.toString(QStringLiteral("ddMMyyyy_HHmmss: ")) + EscapeControls(message);
}

void Debug(const QString& message)
{
    static QMutex mutex;
    const QString line = DebugLine(QDateTime::currentDateTime(), message);
    QMutexLocker lock(&mutex);
    // A log that is not a regular file is not written: opening a pipe waits for a reader for ever.
    const QFileInfo log(DebugFileName());
    if (log.exists() && !log.isFile())
        return;
    // Opened and closed for every line, so no handle stays open between lines.
    TQVTextFile file(DebugFileName(), 34, false);
    file.WriteLn(line);
}

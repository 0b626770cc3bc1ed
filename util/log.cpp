#include "util/log.h"

#include "util/folders.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const QByteArray line = DebugLine(QDateTime::currentDateTime(), message).toUtf8() + '\n';
    QMutexLocker lock(&mutex);
    const QByteArray path = QFile::encodeName(DebugFileName());
    struct ::stat info {};
    if (::stat(path.constData(), &info) == 0) {
        // A log that is not a regular file is not written: opening a pipe waits for a reader for ever.
        if (!S_ISREG(info.st_mode))
            return;
        // Full: the older lines go aside, replacing the part set aside before.
        if (info.st_size >= MaxDebugFileBytes) {
            const QByteArray older = path + ".old";
            if (::rename(path.constData(), older.constData()) == 0)
                ::chmod(older.constData(), S_IRUSR | S_IWUSR);
        }
    }
    // Opened and closed for every line, so no handle stays open between lines. The log names every
    // file opened and saved: it is the user's alone, also when an older run left it readable.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR))
            ::fchmod(fd, S_IRUSR | S_IWUSR);
        for (qsizetype written = 0; written < line.size();) {
            const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
    }
    ::close(fd);
}

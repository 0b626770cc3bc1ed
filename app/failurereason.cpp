#include "app/failurereason.h"

#define CAPTIONCORE_TYPES_ONLY
#include "captioncore.h"
#undef CAPTIONCORE_TYPES_ONLY

#include <QFileInfo>

#include <cerrno>
#include <cstring>

QString LoadFailureReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("The file does not exist.");
    if (info.isDir())
        return QStringLiteral("The name is a folder, not a file.");
    if (!info.isReadable())
        return QStringLiteral("You have no permission to read the file.");
    if (info.size() > qint64(CC_MAX_FILE_SIZE))
        return QStringLiteral("The file is larger than the %1 MB the engine reads.").arg(qint64(CC_MAX_FILE_SIZE) >> 20);
    if (info.size() == 0)
        return QStringLiteral("The file is empty.");
    return QStringLiteral("The file is not in a subtitle format the engine knows.");
}

QString SaveFailureReason(const QString& fileName, int writeError)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (info.isDir())
        return QStringLiteral("The name is a folder, not a file.");
    if (!folder.exists())
        return QStringLiteral("The folder %1 does not exist.").arg(folder.absoluteFilePath());
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return QStringLiteral("The file is read-only.");
    if (!folder.isWritable())
        return QStringLiteral("You have no permission to write in the folder %1.").arg(folder.absoluteFilePath());
    switch (writeError) {
    case 0:
        break;
    case ENOSPC:
        return QStringLiteral("The disk holding the folder %1 is full.").arg(folder.absoluteFilePath());
    case EDQUOT:
        return QStringLiteral("Your disk quota on the folder %1 is used up.").arg(folder.absoluteFilePath());
    case EROFS:
        return QStringLiteral("The folder %1 is on a read-only file system.").arg(folder.absoluteFilePath());
    case EACCES:
    case EPERM:
        return QStringLiteral("You have no permission to write in the folder %1.").arg(folder.absoluteFilePath());
    default:
        return QStringLiteral("The file could not be written: %1.").arg(QString::fromLocal8Bit(std::strerror(writeError)));
    }
    return QStringLiteral("The engine could not write the file in this format and encoding.");
}

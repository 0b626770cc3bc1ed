/*
 * Turns a failed open or save into a message text by testing the file and its folder in a fixed
 * order, so that the first test that matches gives the reason. Loading checks existence, kind,
 * permission and size, then asks the engine whether it recognises the content. Saving checks the
 * path, the folder and the permissions, then the errno from the write, and falls back to a message
 * about the format.
 */
#include "app/failurereason.h"

#include "app/messages.h"
#include "core/document.h"
#include "core/enginebridge.h"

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
        return MessageText("NoSuchFile");
    if (info.isDir())
        return MessageText("NameIsFolder");
    // A pipe, a socket or a device: the engine reads regular files only.
    if (!info.isFile())
        return MessageText("NotRegularFile");
    if (!info.isReadable())
        return MessageText("NoReadPermission");
    // The byte limit is shown in MiB by shifting right by 20; for example, 67108864 bytes prints
    // 64.
    if (info.size() > qint64(CC_MAX_FILE_SIZE))
        return MessageText("FileTooLarge").arg(qint64(CC_MAX_FILE_SIZE) >> 20);
    if (info.size() == 0)
        return MessageText("FileEmpty");
    // A format the engine knows by its content, whose reader found no subtitle it could read.
    if (Engine && Engine->Initialized()) {
        QString description, extensions;
        // A format of 0 or below, or one without a description, falls through to the generic
        // unknown-format text.
        const int32_t format = Engine->GetFileFormat(fileName);
        if (format > 0 && Engine->GetFormatInfo(format, description, extensions) && !description.isEmpty())
            return MessageText("NoSubtitleRead").arg(description);
    }
    return MessageText("UnknownFormat");
}

QString SaveFailureReason(const QString& fileName, int writeError)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (info.isDir())
        return MessageText("NameIsFolder");
    if (!folder.exists())
        return MessageText("NoSuchFolder").arg(folder.absoluteFilePath());
    // A missing Qt writable flag or a missing owner-write bit both count as read-only.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return MessageText("FileReadOnly");
    if (!folder.isWritable())
        return MessageText("NoWritePermission").arg(folder.absoluteFilePath());
    // Reached only when the file-system checks found nothing; 0 means no errno was reported.
    switch (writeError) {
    case 0:
        break;
    case ENOSPC:
        return MessageText("DiskFull").arg(folder.absoluteFilePath());
    case EDQUOT:
        return MessageText("QuotaUsed").arg(folder.absoluteFilePath());
    case EROFS:
        return MessageText("ReadOnlyFileSystem").arg(folder.absoluteFilePath());
    case EACCES:
    case EPERM:
        return MessageText("NoWritePermission").arg(folder.absoluteFilePath());
    default:
        // Any other errno is shown in the C library's own words.
        return MessageText("WriteFailed").arg(QString::fromLocal8Bit(std::strerror(writeError)));
    }
    // With no errno and a writable destination, what is left to blame is the format.
    return MessageText("FormatCannotWrite");
}

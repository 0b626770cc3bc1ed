#include "app/autobackup.h"

#include "app/messages.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/settings.h"
#include "util/folders.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the backup's file before the save writes it, never more open than the document's own file
// (the owner may always read and write it): the save keeps the mode and group of a file it replaces.
// True when it made the file, which a failed save then removes.
bool PrepareBackupFile(const QString& backupName, const QString& documentFile)
{
    struct stat document {};
    if (documentFile.isEmpty() || ::stat(QFile::encodeName(documentFile).constData(), &document) != 0)
        return false;
    const QByteArray name = QFile::encodeName(backupName);
    const mode_t allowed = (document.st_mode & 0066) | 0600;
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, allowed);
    const bool made = fd >= 0;
    // A backup of the same second before this one: it may not stay more open either.
    if (!made)
        fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat backup {};
    if (::fstat(fd, &backup) == 0) {
        mode_t mode = backup.st_mode & allowed;
        // Group rights mean the document's group, or none.
        if (backup.st_gid != document.st_gid && ::fchown(fd, uid_t(-1), document.st_gid) != 0)
            mode &= ~mode_t(0070);
        (void)::fchmod(fd, mode);
    }
    ::close(fd);
    return made;
}

bool SameRows(const TQVSubtitles& a, const TQVSubtitles& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

}  // namespace

TAutoBackup::TAutoBackup(TParts parts, QObject* parent) : QObject(parent), FParts(std::move(parts))
{
    FTimer.setObjectName(QStringLiteral("tmrAutoBackup"));
    connect(&FTimer, &QTimer::timeout, this, [this] { tmrAutoBackupTimer(); });
}

void TAutoBackup::EnableDisableAutoBackup()
{
    if (Options.AutoBackup == 0) {
        FTimer.stop();
        return;
    }
    FTimer.start(int(Options.AutoBackup) * 60000);
}

bool TAutoBackup::tmrAutoBackupTimer(const QDateTime& now)
{
    // A save or a batch join holding the engine keeps its document there: no second one meanwhile.
    if (!FParts.RowCount || FParts.RowCount() == 0 || Options.CCORBusy || !FParts.Save || !Subtitles)
        return false;
    // A backup of rows the last one already holds would only fill the folder.
    if (FLastBackup && SameRows(*FLastBackup, *Subtitles))
        return false;
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const int32_t format = FParts.FormatIndex ? FParts.FormatIndex() : 0;
    // The name with its format's extension, as the save gives it, so its file can be made first.
    const auto backup = [&](const QString& documentFile, const QString& nameFrom, int column) {
        const QString name = FixFileName(AutoBackupFileName(nameFrom, now), format);
        const bool made = PrepareBackupFile(name, documentFile);
        const TSaveResult result = FParts.Save(name, format, column);
        if (made && !result.Written)
            QFile::remove(name);
        return result.Written;
    };
    if (!backup(SubtitleInfo.Original.FileName, SubtitleInfo.Original.FileName, 0))
        return false;
    if (FParts.HasTranslation && FParts.HasTranslation()) {
        const QString& translation = SubtitleInfo.Translation.FileName;
        // Never the text's backup name: an untitled translation gets a name of its own.
        backup(translation, translation.isEmpty() ? QStringLiteral("untitled-translation") : translation, 1);
    }
    FLastBackup = *Subtitles;
    if (FParts.Status)
        FParts.Status(MessageText("Autobackup").arg(time));
    return true;
}

#include "core/leftoversave.h"

#define CAPTIONCORE_TYPES_ONLY
#include "captioncore.h"
#undef CAPTIONCORE_TYPES_ONLY

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t ModifiedNs(const struct stat& st)
{
#ifdef __APPLE__
    const timespec t = st.st_mtimespec;
#else
    const timespec t = st.st_mtim;
#endif
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool IsRandomTail(QStringView tail)
{
    if (tail.size() != CC_FINISHED_SAVE_RANDOM_CHARS)
        return false;
    for (const QChar c : tail)
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
    return true;
}

}  // namespace

std::optional<TLeftoverSave> FindLeftoverSave(const QString& fileName)
{
    // A save through a symbolic link writes beside the link's target.
    const QFileInfo file(QFileInfo(fileName).canonicalFilePath());
    struct stat own {};
    if (file.filePath().isEmpty() || ::stat(QFile::encodeName(file.filePath()).constData(), &own) != 0)
        return std::nullopt;
    const QString prefix = u'.' + file.fileName() + QLatin1String(CC_FINISHED_SAVE_TAG);
    const QDir folder = file.absoluteDir();
    std::optional<TLeftoverSave> newest;
    int64_t newestNs = ModifiedNs(own);
    // A pattern of the tag alone: the file's own name may hold wildcard characters.
    const QStringList pattern{QStringLiteral(".*" CC_FINISHED_SAVE_TAG "*")};
    for (const QString& name : folder.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix) || !IsRandomTail(QStringView(name).mid(prefix.size())))
            continue;
        const QString path = folder.filePath(name);
        struct stat st {};
        // Only a text this user's save wrote, never one anybody could have put there.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (ModifiedNs(st) <= newestNs)
            continue;
        newestNs = ModifiedNs(st);
        newest = TLeftoverSave{file.filePath(), path, QFileInfo(path).lastModified()};
    }
    return newest;
}

bool FinishLeftoverSave(const TLeftoverSave& leftover)
{
    if (::rename(QFile::encodeName(leftover.Leftover).constData(), QFile::encodeName(leftover.FileName).constData()) != 0)
        return false;
    // The folder's entry goes to disk too, or a crash can bring the old file back.
    const int folder = ::open(QFile::encodeName(QFileInfo(leftover.FileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool RemoveLeftoverSave(const TLeftoverSave& leftover)
{
    return ::unlink(QFile::encodeName(leftover.Leftover).constData()) == 0;
}

/*
 * Reads a file's device, inode, size, and nanosecond modification and change times through stat.
 * An empty name, a failed stat or a non-regular file gives the default stamp with Exists false.
 */
#include "util/filestamp.h"

#include <QFile>

#include <sys/stat.h>

TFileStamp FileStampOf(const QString& fileName)
{
    struct stat st {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
#ifdef __APPLE__
    const timespec modified = st.st_mtimespec, changed = st.st_ctimespec;
#else
    const timespec modified = st.st_mtim, changed = st.st_ctim;
#endif
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
            int64_t(modified.tv_sec) * 1000000000 + modified.tv_nsec, int64_t(changed.tv_sec) * 1000000000 + changed.tv_nsec};
}

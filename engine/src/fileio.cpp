#include "fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cc {

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

mode_t NewFileMode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a save of `path` replaces: through symbolic links to their target, so the link stays a
// link. A dangling link or a missing file is written where it is named.
std::string SaveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A temporary file of ours for `base`: "." + base + "." + six characters of mkstemp.
bool IsTemporaryName(const std::string& name, const std::string& base)
{
    const std::string prefix = "." + base + ".";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Temporary files left by a save that was killed: a running save holds a lock on its own, so only
// those nobody holds are removed.
void RemoveStaleTemporaries(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string base = path.substr(folder.size());
    if (base.empty())
        return;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (!IsTemporaryName(name, base))
            continue;
        const std::string full = folder + name;
        const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            stale.push_back(full);
        ::close(fd);
    }
    ::closedir(dir);
    for (const std::string& name : stale)
        ::unlink(name.c_str());
}

// After a rename the folder's entry must reach the disk too, or a crash can bring back the old file.
void SyncFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The owner's group (and, where allowed, owner) and the mode of the file being replaced.
bool TakeOwnershipAndMode(int fd, const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        // Only root may give a file away; a group the user belongs to is kept in any case.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), st.st_gid);
    }
    // After chown, which may clear the set-id bits.
    return ::fchmod(fd, NewFileMode(path)) == 0;
}

// A file with other hard links is rewritten in place once the new bytes are safe in the temporary
// file: renaming over it would split it from its other names. The temporary file is removed only
// after the copy, so a crash meanwhile leaves the whole new text on disk.
bool CopyIntoLinkedFile(const std::string& temp, const std::string& path)
{
    const int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(out, std::string_view(buffer.data(), size_t(n)))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    return ok;
}

bool HasOtherLinks(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

} // namespace

TBigBuffer::~TBigBuffer()
{
    if (FData)
        ::munmap(FData, FCapacity);
}

bool TBigBuffer::Allocate(size_t bytes)
{
    if (FData)
        ::munmap(FData, FCapacity);
    FData = nullptr;
    FCapacity = 0;
    // A small block keeps small pages: a huge page would be cleared whole for a few bytes.
    constexpr size_t kHuge = size_t(2) << 20, kPage = 4096, kSmall = size_t(512) << 10;
    const bool huge = bytes >= kSmall;
    const size_t unit = huge ? kHuge : kPage;
    const size_t size = std::max<size_t>(unit, (bytes + unit - 1) / unit * unit);
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
#ifdef MADV_HUGEPAGE
    if (huge)
        ::madvise(p, size, MADV_HUGEPAGE);
#endif
    FData = p;
    FCapacity = size;
    return true;
}

void TBigBuffer::Shrink(size_t bytes)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t keep = std::max<size_t>(kHuge, (bytes + kHuge - 1) / kHuge * kHuge);
    if (!FData || keep >= FCapacity)
        return;
    if (::munmap(Data() + keep, FCapacity - keep) == 0)
        FCapacity = keep;
}

void AdviseHugePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {

// Opens a regular file no larger than maxSize; -1 otherwise. O_NONBLOCK keeps a FIFO from hanging.
int OpenRegular(const std::string& path, size_t maxSize, size_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxSize) {
        ::close(fd);
        return -1;
    }
    size = size_t(st.st_size);
    return fd;
}

bool ReadAll(int fd, char* data, size_t wanted, size_t& done)
{
    done = 0;
    while (done < wanted) {
        const ssize_t n = ::read(fd, data + done, wanted - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxSize)
{
    bytes.clear();
    size_t size = 0;
    const int fd = OpenRegular(path, maxSize, size);
    if (fd < 0)
        return false;
    bytes.resize(size);
    size_t done = 0;
    const bool ok = ReadAll(fd, bytes.data(), size, done);
    ::close(fd);
    bytes.resize(done);
    return ok;
}

bool ReadFileForDecoding(const std::string& path, TBigBuffer& buffer, size_t& size, size_t maxSize)
{
    size = 0;
    RemoveStaleTemporaries(SaveTarget(path));
    size_t fileSize = 0;
    const int fd = OpenRegular(path, maxSize, fileSize);
    if (fd < 0)
        return false;
    bool ok = buffer.Allocate(2 * fileSize);
    if (ok)
        ok = ReadAll(fd, buffer.Data() + fileSize, fileSize, size);
    ::close(fd);
    // A file that shrank meanwhile: its bytes move down to the upper half of what was read.
    if (ok && size < fileSize)
        std::memmove(buffer.Data() + size, buffer.Data() + fileSize, size);
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    return WriteFileAtomic(path, [&](const TByteSink& sink) { return sink(bytes); });
}

bool WriteFileAtomic(const std::string& namedPath, const std::function<bool(const TByteSink&)>& produce)
{
    if (namedPath.empty())
        return false;
    const std::string path = SaveTarget(namedPath);
    RemoveStaleTemporaries(path);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        return false;
    std::string temp = folder + "." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    temp.assign(name.data());
    // Held until the temporary file is gone: another save's clean-up leaves it alone meanwhile.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    // Large files start going to disk while the rest is still being made, so the sync before the
    // rename has little left to wait for.
    off_t written = 0, flushed = 0;
    const TByteSink sink = [&](std::string_view piece) {
        if (!WriteAll(fd, piece))
            return false;
        written += off_t(piece.size());
#ifdef SYNC_FILE_RANGE_WRITE
        constexpr off_t kFlushStep = off_t(1) << 20;
        if (written - flushed >= kFlushStep) {
            ::sync_file_range(fd, flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
            flushed = written;
        }
#endif
        return true;
    };
    bool ok = false;
    try {
        ok = produce(sink);
    } catch (...) {
        // A producer that throws leaves no temporary file behind either.
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    ok = ok && TakeOwnershipAndMode(fd, path) && ::fsync(fd) == 0;
    if (ok && HasOtherLinks(path)) {
        ok = CopyIntoLinkedFile(temp, path);
        ::unlink(temp.c_str());
        ::close(fd);
        return ok;
    }
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    ::close(fd);
    if (ok)
        SyncFolder(path);
    return ok;
}

std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return ext;
}

} // namespace cc

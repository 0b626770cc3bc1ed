#include "fileio.h"

#include "loadwatch.h"
#include "filerecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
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
#include <random>
#include <string>
#include <thread>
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

// Names of a save's temporary files beside the file it replaces: the text while it is being written
// (where the file system cannot keep it nameless), and the finished text waiting to be renamed over
// the file.
constexpr std::string_view kPartialTag = ".cw-partial-", kFinishedTag = CC_FINISHED_SAVE_TAG;
constexpr size_t kRandomChars = CC_FINISHED_SAVE_RANDOM_CHARS;

bool IsRandomTail(std::string_view tail)
{
    return tail.size() == kRandomChars && std::all_of(tail.begin(), tail.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// ".<any name>" + tag + six characters of mkstemp.
bool IsTaggedName(std::string_view name, std::string_view tag)
{
    if (name.size() < 1 + 1 + tag.size() + kRandomChars || name[0] != '.')
        return false;
    const size_t at = name.size() - kRandomChars - tag.size();
    return name.substr(at, tag.size()) == tag && IsRandomTail(name.substr(at + tag.size()));
}

// What earlier versions left for `base`: "." + base + "." + six characters of mkstemp.
bool IsOlderTemporaryName(const std::string& name, const std::string& base)
{
    const std::string prefix = "." + base + ".";
    return name.size() == prefix.size() + kRandomChars && name.compare(0, prefix.size(), prefix) == 0 &&
        IsRandomTail(std::string_view(name).substr(prefix.size()));
}

// Partial texts left in the folder by saves that were killed (of any file there: a Save As names a
// file that may never have come to be). A running save holds a lock on its own, so only those
// nobody holds are removed. A finished text is never removed: it may be newer than the file.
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
        if (!IsTaggedName(name, kPartialTag) && !IsOlderTemporaryName(name, base))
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

// Reads in pieces, so a watched load hears how far the read has come and can stop it.
bool ReadAll(int fd, char* data, size_t wanted, size_t& done)
{
    constexpr size_t kPiece = size_t(16) << 20;
    done = 0;
    while (done < wanted) {
        if (!LoadGoesOn(done, wanted))
            return false;
        const ssize_t n = ::read(fd, data + done, std::min(kPiece, wanted - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool ReadFileHead(const std::string& path, std::string& bytes, size_t head, bool& whole, size_t maxSize)
{
    bytes.clear();
    whole = false;
    size_t size = 0;
    const int fd = OpenRegular(path, maxSize, size);
    if (fd < 0)
        return false;
    bytes.resize(std::min(size, head));
    size_t done = 0;
    const bool ok = ReadAll(fd, bytes.data(), bytes.size(), done);
    ::close(fd);
    bytes.resize(done);
    whole = done == size;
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

bool ReadFileInPieces(const std::string& path, const std::function<bool(size_t)>& sized,
    const std::function<char*(size_t)>& place, const std::function<bool(std::string_view, bool, size_t&)>& consume,
    size_t& size, size_t maxSize)
{
    size = 0;
    constexpr size_t kPiece = size_t(256) << 10;
    RemoveStaleTemporaries(SaveTarget(path));
    size_t fileSize = 0;
    const int fd = OpenRegular(path, maxSize, fileSize);
    if (fd < 0)
        return false;
    bool ok = sized(fileSize), last = false;
    const char* kept = nullptr; // the bytes the previous piece left
    size_t carry = 0;
    while (ok && !last) {
        if (!LoadGoesOn(size, fileSize)) {
            ok = false;
            break;
        }
        // Full pieces but the last; a file that shrank meanwhile ends where its bytes do.
        const size_t room = std::min(kPiece, carry + (fileSize - size));
        char* const piece = place(room);
        if (carry)
            std::memmove(piece, kept, carry);
        size_t filled = carry;
        while (ok && filled < room) {
            const ssize_t n = ::read(fd, piece + filled, room - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                last = true;
                break;
            }
            filled += size_t(n);
            size += size_t(n);
        }
        last = last || size >= fileSize;
        size_t keep = 0;
        ok = ok && consume(std::string_view(piece, filled), last, keep) && keep <= filled && (last || keep < kPiece);
        kept = piece + filled - keep;
        carry = keep;
    }
    ::close(fd);
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, TFileRecord* written)
{
    return WriteFileAtomic(path, [&](const TByteSink& sink) { return sink(bytes); }, written);
}

namespace {

std::string RandomTail()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator{std::random_device{}()};
    std::string tail(kRandomChars, 'x');
    for (char& c : tail)
        c = kChars[generator() % (sizeof kChars - 1)];
    return tail;
}

// The file a save fills: nameless where the file system allows it (a kill then leaves nothing
// behind), else under a partial name, locked while it is written.
int OpenSaveFile(const std::string& folder, const std::string& base, std::string& partial)
{
    partial.clear();
#ifdef O_TMPFILE
    // Named later through /proc, which must be there.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    const int nameless =
        canName ? ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (nameless >= 0)
        return nameless;
#endif
    std::string name = folder + "." + base + std::string(kPartialTag) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    partial = name;
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// Gives the finished text its own name beside the file, never over another file: from the moment
// it holds the whole text, a kill leaves it on disk for the user, and no later open removes it.
bool NameFinishedText(int fd, const std::string& partial, const std::string& folder, const std::string& base,
    std::string& finished)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        finished = folder + "." + base + std::string(kFinishedTag) + RandomTail();
        int linked = -1;
        if (partial.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, finished.c_str(), AT_SYMLINK_FOLLOW);
        } else {
            linked = ::link(partial.c_str(), finished.c_str());
        }
        if (linked == 0) {
            if (!partial.empty())
                ::unlink(partial.c_str());
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    finished.clear();
    // A file system without links: the partial text goes straight over the file.
    return !partial.empty();
}

// Closes the last handle of a replaced file away from the save: freeing a large file's blocks takes
// milliseconds that would otherwise pass after the new text is already in place.
class TReleaser {
public:
    // A child made by fork has no copy of the thread: it is waited for first.
    TReleaser() { ::pthread_atfork([] { Get().Join(); }, nullptr, nullptr); }
    ~TReleaser() { Join(); }
    static TReleaser& Get()
    {
        static TReleaser releaser;
        return releaser;
    }
    void Close(int fd)
    {
        Join();
        try {
            FThread = std::thread([fd] { ::close(fd); });
        } catch (...) {
            ::close(fd);
        }
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::thread FThread;
};

// A handle on the file a rename is about to replace, when that frees its blocks; -1 otherwise.
int HoldReplaced(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool WriteFileAtomic(const std::string& namedPath, const std::function<bool(const TByteSink&)>& produce,
    TFileRecord* written)
{
    if (namedPath.empty())
        return false;
    const std::string path = SaveTarget(namedPath);
    RemoveStaleTemporaries(path);
    const std::string folder = FolderOf(path);
    const std::string base = path.substr(folder.size());
    if (base.empty())
        return false;
    std::string partial;
    const int fd = OpenSaveFile(folder, base, partial);
    if (fd < 0)
        return false;
    // The first failure's reason is what errno says when this returns false.
    int error = 0;
    const auto failed = [&](bool ok) {
        if (!ok && error == 0)
            error = errno;
        return ok;
    };
    // Large files start going to disk while the rest is still being made, so the sync before the
    // rename has little left to wait for.
    off_t sent = 0, flushed = 0;
    TFileDigest digest;
    const TByteSink sink = [&](std::string_view piece) {
        if (!failed(WriteAll(fd, piece)))
            return false;
        if (written)
            digest.Add(piece);
        sent += off_t(piece.size());
#ifdef SYNC_FILE_RANGE_WRITE
        constexpr off_t kFlushStep = off_t(1) << 20;
        if (sent - flushed >= kFlushStep) {
            ::sync_file_range(fd, flushed, sent - flushed, SYNC_FILE_RANGE_WRITE);
            flushed = sent;
        }
#endif
        return true;
    };
    const auto discard = [&](const std::string& name) {
        ::close(fd);
        if (!name.empty())
            ::unlink(name.c_str());
    };
    bool ok = false;
    try {
        ok = produce(sink);
    } catch (...) {
        // A producer that throws leaves no temporary file behind either.
        discard(partial);
        throw;
    }
    // On disk before it is named: a finished text left by a kill or a crash is the whole text.
    ok = ok && failed(TakeOwnershipAndMode(fd, path)) && failed(::fsync(fd) == 0);
    std::string finished;
    ok = ok && failed(NameFinishedText(fd, partial, folder, base, finished));
    const std::string& ours = finished.empty() ? partial : finished;
    // The file is the old text or the new one at every moment: a file with other hard links is
    // split from them rather than rewritten in place, which a kill would leave half done.
    const int replaced = ok ? HoldReplaced(path) : -1;
    ok = ok && failed(::rename(ours.c_str(), path.c_str()) == 0);
    if (replaced >= 0) {
        if (ok)
            TReleaser::Get().Close(replaced);
        else
            ::close(replaced);
    }
    if (!ok) {
        discard(ours);
        errno = error;
        return false;
    }
    if (written) {
        struct stat st;
        *written = TFileRecord{};
        if (::fstat(fd, &st) == 0)
            FillFileStamp(st, *written);
        digest.Finish(written->Digest);
    }
    ::close(fd);
    SyncFolder(path);
    return true;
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

#include "filerecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace cc {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full, kPrime3 = 0x165667B19E3779F9ull;

uint64_t Round(uint64_t lane, uint64_t word)
{
    return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

uint64_t Avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
}

const std::array<uint64_t, 5>& Keys()
{
    static const std::array<uint64_t, 5> keys = [] {
        std::random_device device;
        std::array<uint64_t, 5> k{};
        for (uint64_t& key : k)
            key = (uint64_t(device()) << 32) ^ device();
        return k;
    }();
    return keys;
}

} // namespace

TFileDigest::TFileDigest()
{
    std::memcpy(FLanes, Keys().data(), sizeof FLanes);
}

void TFileDigest::Blocks(const char* data, size_t count)
{
    uint64_t a = FLanes[0], b = FLanes[1], c = FLanes[2], d = FLanes[3];
    for (size_t i = 0; i < count; ++i, data += 32) {
        uint64_t w[4];
        std::memcpy(w, data, sizeof w);
        a = Round(a, w[0]);
        b = Round(b, w[1]);
        c = Round(c, w[2]);
        d = Round(d, w[3]);
    }
    FLanes[0] = a;
    FLanes[1] = b;
    FLanes[2] = c;
    FLanes[3] = d;
}

void TFileDigest::Add(std::string_view bytes)
{
    FTotal += bytes.size();
    if (FPendingSize) {
        const size_t take = std::min(sizeof FPending - FPendingSize, bytes.size());
        std::memcpy(FPending + FPendingSize, bytes.data(), take);
        FPendingSize += take;
        bytes.remove_prefix(take);
        if (FPendingSize < sizeof FPending)
            return;
        Blocks(FPending, 1);
        FPendingSize = 0;
    }
    const size_t whole = bytes.size() / sizeof FPending;
    Blocks(bytes.data(), whole);
    bytes.remove_prefix(whole * sizeof FPending);
    std::memcpy(FPending, bytes.data(), bytes.size());
    FPendingSize = bytes.size();
}

void TFileDigest::Finish(uint64_t out[2])
{
    // The tail padded with zeros; the length tells it from the same bytes followed by zeros.
    if (FPendingSize) {
        std::memset(FPending + FPendingSize, 0, sizeof FPending - FPendingSize);
        Blocks(FPending, 1);
        FPendingSize = 0;
    }
    const uint64_t* l = FLanes;
    uint64_t h = std::rotl(l[0], 1) + std::rotl(l[1], 7) + std::rotl(l[2], 12) + std::rotl(l[3], 18);
    for (int i = 0; i < 4; ++i)
        h = (h ^ Round(0, l[i])) * kPrime1 + kPrime3;
    h += FTotal;
    out[0] = Avalanche(h ^ Keys()[4]);
    out[1] = Avalanche(Round(h, l[0] ^ l[2]) ^ Round(FTotal ^ Keys()[4], l[1] ^ l[3]));
}

void FillFileStamp(const struct stat& st, TFileRecord& record)
{
    record.Device = uint64_t(st.st_dev);
    record.Inode = uint64_t(st.st_ino);
    record.Size = int64_t(st.st_size);
#ifdef __APPLE__
    record.ModifiedSeconds = int64_t(st.st_mtimespec.tv_sec);
    record.ModifiedNanoseconds = int64_t(st.st_mtimespec.tv_nsec);
    record.ChangedSeconds = int64_t(st.st_ctimespec.tv_sec);
    record.ChangedNanoseconds = int64_t(st.st_ctimespec.tv_nsec);
#else
    record.ModifiedSeconds = int64_t(st.st_mtim.tv_sec);
    record.ModifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
    record.ChangedSeconds = int64_t(st.st_ctim.tv_sec);
    record.ChangedNanoseconds = int64_t(st.st_ctim.tv_nsec);
#endif
}

bool ReadFileRecord(const std::string& path, TFileRecord& record)
{
    record = TFileRecord{};
    // O_NONBLOCK keeps a FIFO from hanging.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok)
        FillFileStamp(st, record);
    TFileDigest digest;
    constexpr size_t kChunk = size_t(1) << 20;
    const std::unique_ptr<char[]> chunk(ok ? new char[kChunk] : nullptr);
    while (ok) {
        const ssize_t n = ::read(fd, chunk.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        digest.Add(std::string_view(chunk.get(), size_t(n)));
    }
    ::close(fd);
    if (ok)
        digest.Finish(record.Digest);
    return ok;
}

} // namespace cc

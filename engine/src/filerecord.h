#pragma once
// Records of files on disk: device, inode, size and times, with a keyed digest of the bytes, so a
// caller can tell whether a file is still the one it wrote or read.

#include "captioncore.h"

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace cc {

// A keyed digest of a byte stream, fed in pieces of any size: the same bytes digest the same
// however they are cut. The keys are drawn once per load of the engine, so no file can be made to
// match a digest it did not produce.
class TFileDigest {
public:
    TFileDigest();
    void Add(std::string_view bytes);
    void Finish(uint64_t out[2]);

private:
    void Blocks(const char* data, size_t count);
    uint64_t FLanes[4];
    char FPending[32];
    size_t FPendingSize = 0;
    uint64_t FTotal = 0;
};

// The record's device, inode, size and times from a stat result.
void FillFileStamp(const struct stat& st, TFileRecord& record);

// The record of a file as it is on disk, its bytes read; false when it is no regular file or
// cannot be read.
bool ReadFileRecord(const std::string& path, TFileRecord& record);

} // namespace cc

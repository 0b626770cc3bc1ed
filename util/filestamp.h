#pragma once
// What the file system records of one version of a file: a save writes a new file and renames it
// over the old, and every write moves the change time, which no program can set back.
#include <QString>
#include <cstdint>

struct TFileStamp {
    bool Exists = false; // a regular file (through symbolic links)
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp FileStampOf(const QString& fileName);

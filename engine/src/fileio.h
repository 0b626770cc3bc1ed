#pragma once
// File access of the engine: bounded whole-file reads and atomic writes.

#include "captioncore.h"

#include <functional>
#include <string>
#include <string_view>

namespace cc {

// Files past this size are refused rather than read into memory. Room for what the engine itself
// writes: a million cues as SCC or GPAC TTXT come to nearly 300 MiB.
inline constexpr size_t kMaxFileSize = CC_MAX_FILE_SIZE;

// A scratch block straight from the system, asked to be backed by huge pages when large: the
// engine's big buffers (a whole file, its decoded text) then cost far fewer page faults.
class TBigBuffer {
public:
    TBigBuffer() = default;
    TBigBuffer(const TBigBuffer&) = delete;
    TBigBuffer& operator=(const TBigBuffer&) = delete;
    ~TBigBuffer();
    bool Allocate(size_t bytes);
    // Gives the whole huge pages past the first `bytes` back to the system.
    void Shrink(size_t bytes);
    char* Data() const { return static_cast<char*>(FData); }
    size_t Capacity() const { return FCapacity; }

private:
    void* FData = nullptr;
    size_t FCapacity = 0;
};

// Asks for huge pages over the whole 2 MiB pages inside a large block not yet written to (such
// as a list just reserved for every cue of a file): far fewer page faults when it fills.
void AdviseHugePages(void* data, size_t bytes);

// The first `head` bytes of a file no larger than maxSize (all of a smaller one); `whole` tells which.
bool ReadFileHead(const std::string& path, std::string& bytes, size_t head, bool& whole, size_t maxSize = kMaxFileSize);
// Reads the file into the upper half of a block twice its size (at Data() + size), leaving the lower
// half for its text decoded in place.
bool ReadFileForDecoding(const std::string& path, TBigBuffer& buffer, size_t& size, size_t maxSize = kMaxFileSize);
// Reads a regular file no larger than maxSize piece by piece into storage the caller gives:
// sized(the file's size) first; then for each piece place(n) gives room for its n bytes (the
// reader first copies there the bytes the previous piece left), and consume(piece, last, keep)
// takes it, setting `keep` to how many of its last bytes it leaves for the next piece. `size`
// receives the bytes read. False when the file cannot be read, a watched load is stopped or a
// callback refuses.
bool ReadFileInPieces(const std::string& path, const std::function<bool(size_t)>& sized,
    const std::function<char*(size_t)>& place, const std::function<bool(std::string_view, bool, size_t&)>& consume,
    size_t& size, size_t maxSize = kMaxFileSize);
// Writes a temporary file in the same folder and renames it over the target, so the file is the old
// text or the new one at every moment; on failure the target is left untouched, the temporary file
// removed and errno tells why (0 when the producer gave up). A symbolic link is written through to
// its target; the replaced file's group and mode are kept; a file with other hard links is split
// from them. Partial texts that killed saves left in the folder are removed; a finished text that a
// kill kept from its rename stays (".name.cw-saved-XXXXXX"): it gets that name only once its whole
// text is on disk. `written`, when given, receives the record of the file as renamed into place,
// its digest taken from the bytes as they went out.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, TFileRecord* written = nullptr);
// The same, the bytes coming in pieces: produce calls sink for each piece and returns false to
// give up (nothing is then left behind).
using TByteSink = std::function<bool(std::string_view)>;
bool WriteFileAtomic(const std::string& path, const std::function<bool(const TByteSink&)>& produce,
    TFileRecord* written = nullptr);
// Lower-case extension with its dot ("" when none).
std::string LowerExtension(const std::string& path);

} // namespace cc

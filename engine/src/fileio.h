#pragma once
// File access of the engine: bounded whole-file reads and atomic writes.

#include <string>
#include <string_view>

namespace cc {

// Files past this size are refused rather than read into memory.
inline constexpr size_t kMaxFileSize = size_t(256) << 20;

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxSize = kMaxFileSize);
// Writes a temporary file in the same folder and renames it over the target; on failure the
// target is left untouched and the temporary file removed.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);
// Lower-case extension with its dot ("" when none).
std::string LowerExtension(const std::string& path);

} // namespace cc

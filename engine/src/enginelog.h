#pragma once
// The engine's log: why a file was refused as a whole, what a save could not write. The entry
// points answer only success or failure, so the reason goes to the standard error stream, one
// line each, prefixed "CaptionCore: ".

#include <string_view>

namespace cc {

void EngineLog(std::string_view message);

} // namespace cc

#pragma once
// The engine's log: why a file was refused as a whole, what a save could not write. The entry
// points answer only success or failure, so the reason goes to the standard error stream, one
// line each, prefixed "CaptionCore: ".

#include <string_view>

namespace cc {

void EngineLog(std::string_view message);

// Keeps the log quiet while it lives, on this thread (a writer run again only to count what it lost).
class TEngineLogQuiet {
public:
    TEngineLogQuiet();
    ~TEngineLogQuiet();
    TEngineLogQuiet(const TEngineLogQuiet&) = delete;
    TEngineLogQuiet& operator=(const TEngineLogQuiet&) = delete;

private:
    bool FWas;
};

} // namespace cc

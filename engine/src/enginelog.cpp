/*
 * Writes each message as one prefixed line to standard error, flushed at once, unless a quiet
 * guard lives on this thread.
 */
#include "enginelog.h"

#include <cstdio>
#include <string>

namespace cc {

namespace {
thread_local bool tQuiet = false;
} // namespace

// The saved flag lets nested guards restore in order.
TEngineLogQuiet::TEngineLogQuiet() : FWas(tQuiet) { tQuiet = true; }
TEngineLogQuiet::~TEngineLogQuiet() { tQuiet = FWas; }

void EngineLog(std::string_view message)
{
    if (tQuiet)
        return;
    std::string line = "CaptionCore: ";
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace cc

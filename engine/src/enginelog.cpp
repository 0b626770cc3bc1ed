#include "enginelog.h"

#include <cstdio>
#include <string>

namespace cc {

void EngineLog(std::string_view message)
{
    std::string line = "CaptionCore: ";
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace cc

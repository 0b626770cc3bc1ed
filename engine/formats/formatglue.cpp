#include "formatglue.h"

#include "tags.h"

namespace cc {

// The joined text is returned as it is, not copied: every cue of every reader and writer comes here.
u16 ToEngineText(u16v text, bool tags)
{
    u16 joined = JoinLines(text, kCrLf);
    if (!tags)
        return StripSysTags(joined);
    return joined;
}

u16 FromEngineText(u16v text, bool tags)
{
    u16 joined = JoinLines(text, u"\n");
    if (!tags)
        return StripSysTags(joined);
    return joined;
}

uint32_t TimeOf(int32_t ms)
{
    return ms < 0 ? 0u : static_cast<uint32_t>(ms);
}

std::string HeaderText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace cc

#include "formatglue.h"

#include "tags.h"

namespace cc {

u16 ToEngineText(u16v text, bool tags)
{
    const u16 joined = JoinLines(text, kCrLf);
    return tags ? joined : StripSysTags(joined);
}

u16 FromEngineText(u16v text, bool tags)
{
    const u16 joined = JoinLines(text, u"\n");
    return tags ? joined : StripSysTags(joined);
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

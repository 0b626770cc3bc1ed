#pragma once
// What the readers and writers of this folder's binary and XML formats share when they hand
// their cues to the engine: line ends, tag handling and time bounds.
#include "formatapi.h"
#include "textutil.h"
#include "timetext.h"

namespace cc {

// A codec text ('\n' between lines, system tags) as an engine text.
u16 ToEngineText(u16v text, bool tags);
// An engine text as a codec text; with tag handling off the system tags are dropped.
u16 FromEngineText(u16v text, bool tags);
uint32_t TimeOf(int32_t ms);
// 8-bit header text that may be a null pointer.
std::string HeaderText(const char* text);

} // namespace cc

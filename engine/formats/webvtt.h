#pragma once
#include "formatapi.h"

namespace cc {
bool ReadWebVtt(const TReadInput& in, TReadResult& out);
bool WriteWebVtt(const TWriteInput& in, TWriteOutput& out);
int ProbeWebVtt(const TProbeInput& in);
// A timestamp at s[pos] as the WebVTT parsing rules collect one ("mm:ss.ttt", "h+:mm:ss.ttt"),
// pos moved past it; false for anything they refuse.
bool ParseWebVttTimestamp(std::u16string_view s, size_t& pos, int64_t& ms);
} // namespace cc

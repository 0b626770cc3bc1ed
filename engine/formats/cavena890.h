#pragma once
// Cavena 890: a 388-byte header of fixed text fields followed by 128-byte subtitle blocks,
// each with frame-count times and two text lines of 51 bytes (ISO 6937 letters and accents,
// 0x88/0x98 switching italics on and off).
#include "formatapi.h"

namespace cc {

bool ReadCavena890(const TReadInput& in, TReadResult& out);
bool WriteCavena890(const TWriteInput& in, TWriteOutput& out);
int ProbeCavena890(const TProbeInput& in);

} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSubRip(const TReadInput& in, TReadResult& out);
bool WriteSubRip(const TWriteInput& in, TWriteOutput& out);
int ProbeSubRip(const TProbeInput& in);
} // namespace cc

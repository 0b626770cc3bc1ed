/*
 * Entry points that read, write and score a guess for Spruce STL subtitle files.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSpruceStl(const TReadInput& in, TReadResult& out);
bool WriteSpruceStl(const TWriteInput& in, TWriteOutput& out);
int ProbeSpruceStl(const TProbeInput& in);
} // namespace cc

/*
 * Entry points that read, write and score a guess for SubStation Alpha v4 files.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSubStationAlpha(const TReadInput& in, TReadResult& out);
bool WriteSubStationAlpha(const TWriteInput& in, TWriteOutput& out);
int ProbeSubStationAlpha(const TProbeInput& in);
} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
// Advanced SubStation Alpha; SubStation Alpha (ssa.h) shares the implementation.
bool ReadAdvancedSubStationAlpha(const TReadInput& in, TReadResult& out);
bool WriteAdvancedSubStationAlpha(const TWriteInput& in, TWriteOutput& out);
int ProbeAdvancedSubStationAlpha(const TProbeInput& in);

bool ReadSubStation(const TReadInput& in, TReadResult& out, bool advanced);
bool WriteSubStation(const TWriteInput& in, TWriteOutput& out, bool advanced);
int ProbeSubStation(const TProbeInput& in, bool advanced);
} // namespace cc

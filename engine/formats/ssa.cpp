// SubStation Alpha (.ssa, v4): the older dialect of ass.cpp, with [V4 Styles] and a Marked field.
#include "ssa.h"

#include "ass.h"

namespace cc {
bool ReadSubStationAlpha(const TReadInput& in, TReadResult& out) { return ReadSubStation(in, out, false); }
bool WriteSubStationAlpha(const TWriteInput& in, TWriteOutput& out) { return WriteSubStation(in, out, false); }
int ProbeSubStationAlpha(const TProbeInput& in) { return ProbeSubStation(in, false); }
} // namespace cc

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

// The number of fields of an event line laid out as the cue layout says (TReadResult::cueLayout;
// empty: the usual ten).
size_t EventFieldCount(std::u16string_view cueLayout);
// An event line as the file wrote it with its start and end set to the times, each changed time in
// the form the line gave it (hours as wide); the rest of the line as it was. False when the line
// has no such fields.
bool RetimeEvent(std::u16string_view line, std::u16string_view cueLayout, int32_t start, int32_t end, std::u16string& out);
} // namespace cc

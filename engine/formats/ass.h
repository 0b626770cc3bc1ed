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

// How many fields an event line has and which of them are its times, laid out as a loaded file's
// cue layout says (TReadResult::cueLayout; empty: the usual ten).
struct TEventFields {
    size_t count = 10;
    size_t start = 1;
    size_t end = 2;
};
TEventFields EventFields(std::u16string_view cueLayout);
// An event line as the file wrote it with its start and end set to the times, each changed time in
// the form the line gave it (hours as wide); the rest of the line as it was. False when the line
// has no such fields.
bool RetimeEvent(std::u16string_view line, const TEventFields& fields, int32_t start, int32_t end, std::u16string& out);
} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSubRip(const TReadInput& in, TReadResult& out);
bool WriteSubRip(const TWriteInput& in, TWriteOutput& out);
int ProbeSubRip(const TProbeInput& in);
// A cue as the file has it (counter, timing line, text) with its times set to `start` and `end`,
// each changed time written in the form the file gave it; false when it has no timing line or a
// time's form is not one to keep.
bool RetimeSubRipCue(std::u16string_view cue, int64_t start, int64_t end, std::u16string& out);
} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadMicroDvd(const TReadInput& in, TReadResult& out);
bool WriteMicroDvd(const TWriteInput& in, TWriteOutput& out);
int ProbeMicroDvd(const TProbeInput& in);
// The frame rate a save counts in: the rate a loaded file named in its first line, else the caller's.
float MicroDvdRate(const TWriteInput& in);
// A cue line as the file wrote it with each frame whose time changed (from `was` to `now`, start and
// end) set anew at `fps`; an empty end frame stays empty while the end is unchanged. False when the
// line starts with no frames.
bool RetimeMicroDvdCue(std::u16string_view line, const int64_t (&was)[2], const int64_t (&now)[2], float fps,
    std::u16string& out);
} // namespace cc

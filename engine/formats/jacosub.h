/*
 * Declares the read, write and probe functions for JACOSub subtitles.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadJacoSub(const TReadInput& in, TReadResult& out);
bool WriteJacoSub(const TWriteInput& in, TWriteOutput& out);
int ProbeJacoSub(const TProbeInput& in);
} // namespace cc

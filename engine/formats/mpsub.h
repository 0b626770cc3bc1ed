/*
 * Declares the MPSub reader, writer and probe over the format API types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadMpSub(const TReadInput& in, TReadResult& out);
bool WriteMpSub(const TWriteInput& in, TWriteOutput& out);
int ProbeMpSub(const TProbeInput& in);
} // namespace cc

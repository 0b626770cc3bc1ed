/*
 * Declares the MPL2 reader, writer and probe over the format API types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadMpl2(const TReadInput& in, TReadResult& out);
bool WriteMpl2(const TWriteInput& in, TWriteOutput& out);
int ProbeMpl2(const TProbeInput& in);
} // namespace cc

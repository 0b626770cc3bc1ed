/*
 * Declares the PowerDivX reader, writer and probe over the format API types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadPowerDivX(const TReadInput& in, TReadResult& out);
bool WritePowerDivX(const TWriteInput& in, TWriteOutput& out);
int ProbePowerDivX(const TProbeInput& in);
} // namespace cc

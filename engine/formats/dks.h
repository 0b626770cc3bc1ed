/*
 * Declares the DKS reader, writer and probe.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadDks(const TReadInput& in, TReadResult& out);
bool WriteDks(const TWriteInput& in, TWriteOutput& out);
int ProbeDks(const TProbeInput& in);
} // namespace cc

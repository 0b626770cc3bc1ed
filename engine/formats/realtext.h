/*
 * Declares the RealText reader, writer and probe over the format API types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadRealText(const TReadInput& in, TReadResult& out);
bool WriteRealText(const TWriteInput& in, TWriteOutput& out);
int ProbeRealText(const TProbeInput& in);
} // namespace cc

/*
 * Declares a format's reader, writer and probe, built on the engine's format-API records.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadZeroG(const TReadInput& in, TReadResult& out);
bool WriteZeroG(const TWriteInput& in, TWriteOutput& out);
int ProbeZeroG(const TProbeInput& in);
} // namespace cc

/*
 * Declares the Phoenix reader, writer and probe over the format API types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadPhoenix(const TReadInput& in, TReadResult& out);
bool WritePhoenix(const TWriteInput& in, TWriteOutput& out);
int ProbePhoenix(const TProbeInput& in);
} // namespace cc

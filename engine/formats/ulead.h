/*
 * Reads, writes and probes the Ulead DVD Workshop subtitle format.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadUlead(const TReadInput& in, TReadResult& out);
bool WriteUlead(const TWriteInput& in, TWriteOutput& out);
int ProbeUlead(const TProbeInput& in);
} // namespace cc

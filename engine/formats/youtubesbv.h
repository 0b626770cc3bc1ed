/*
 * Declares the SBV reader, writer and probe over the engine's format types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadYouTubeSbv(const TReadInput& in, TReadResult& out);
bool WriteYouTubeSbv(const TWriteInput& in, TWriteOutput& out);
int ProbeYouTubeSbv(const TProbeInput& in);
} // namespace cc

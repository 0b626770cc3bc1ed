/*
 * Declares the DVDSubtitle reader, writer and probe.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadDvdSubtitle(const TReadInput& in, TReadResult& out);
bool WriteDvdSubtitle(const TWriteInput& in, TWriteOutput& out);
int ProbeDvdSubtitle(const TProbeInput& in);
} // namespace cc

/*
 * Entry points that read, write and score a guess for Sony DVD Architect subtitle text.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSonyDvdArchitect(const TReadInput& in, TReadResult& out);
bool WriteSonyDvdArchitect(const TWriteInput& in, TWriteOutput& out);
int ProbeSonyDvdArchitect(const TProbeInput& in);
} // namespace cc

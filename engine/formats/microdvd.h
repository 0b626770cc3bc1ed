#pragma once
#include "formatapi.h"

namespace cc {
bool ReadMicroDvd(const TReadInput& in, TReadResult& out);
bool WriteMicroDvd(const TWriteInput& in, TWriteOutput& out);
int ProbeMicroDvd(const TProbeInput& in);
} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSami(const TReadInput& in, TReadResult& out);
bool WriteSami(const TWriteInput& in, TWriteOutput& out);
int ProbeSami(const TProbeInput& in);
} // namespace cc

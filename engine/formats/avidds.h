#pragma once
#include "formatapi.h"

namespace cc {
bool ReadAvidDs(const TReadInput& in, TReadResult& out);
bool WriteAvidDs(const TWriteInput& in, TWriteOutput& out);
int ProbeAvidDs(const TProbeInput& in);
} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadWebVtt(const TReadInput& in, TReadResult& out);
bool WriteWebVtt(const TWriteInput& in, TWriteOutput& out);
int ProbeWebVtt(const TProbeInput& in);
} // namespace cc

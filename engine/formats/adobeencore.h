#pragma once
#include "formatapi.h"

namespace cc {
bool ReadAdobeEncore(const TReadInput& in, TReadResult& out);
bool WriteAdobeEncore(const TWriteInput& in, TWriteOutput& out);
int ProbeAdobeEncore(const TProbeInput& in);
} // namespace cc

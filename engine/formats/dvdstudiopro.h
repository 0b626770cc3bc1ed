#pragma once
#include "formatapi.h"

namespace cc {
bool ReadDvdStudioPro(const TReadInput& in, TReadResult& out);
bool WriteDvdStudioPro(const TWriteInput& in, TWriteOutput& out);
int ProbeDvdStudioPro(const TProbeInput& in);
} // namespace cc

namespace cc {
// Shared with Spruce STL, which differs in its separators and styling codes.
bool ReadDvdStudioProLike(const TReadInput& in, TReadResult& out);
int ProbeDvdStudioProLike(const TProbeInput& in, bool wantTabs);
} // namespace cc

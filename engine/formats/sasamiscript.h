/*
 * Declares the Sasami Script reader, writer and probe the engine calls.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSasamiScript(const TReadInput& in, TReadResult& out);
bool WriteSasamiScript(const TWriteInput& in, TWriteOutput& out);
int ProbeSasamiScript(const TProbeInput& in);
} // namespace cc

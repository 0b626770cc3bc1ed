/*
 * Declares the QuickTime Text reader, writer and probe over the format API types.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadQuickTimeText(const TReadInput& in, TReadResult& out);
bool WriteQuickTimeText(const TWriteInput& in, TWriteOutput& out);
int ProbeQuickTimeText(const TProbeInput& in);
} // namespace cc

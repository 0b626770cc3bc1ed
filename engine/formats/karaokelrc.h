/*
 * Declares the read, write and probe functions for karaoke LRC lyrics.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadKaraokeLrc(const TReadInput& in, TReadResult& out);
bool WriteKaraokeLrc(const TWriteInput& in, TWriteOutput& out);
int ProbeKaraokeLrc(const TProbeInput& in);
} // namespace cc

/*
 * Entry points to read, write and score TMPlayer subtitles.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadTmPlayer(const TReadInput& in, TReadResult& out);
bool WriteTmPlayer(const TWriteInput& in, TWriteOutput& out);
int ProbeTmPlayer(const TProbeInput& in);
} // namespace cc

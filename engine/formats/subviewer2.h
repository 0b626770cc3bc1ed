/*
 * Entry points to read, write and score SubViewer 2.0 subtitles.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSubViewer2(const TReadInput& in, TReadResult& out);
bool WriteSubViewer2(const TWriteInput& in, TWriteOutput& out);
int ProbeSubViewer2(const TProbeInput& in);
} // namespace cc

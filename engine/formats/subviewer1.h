/*
 * Entry points to read, write and score SubViewer 1.0 subtitles.
 */
#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSubViewer1(const TReadInput& in, TReadResult& out);
bool WriteSubViewer1(const TWriteInput& in, TWriteOutput& out);
int ProbeSubViewer1(const TProbeInput& in);
} // namespace cc

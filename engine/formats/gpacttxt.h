#pragma once
// GPAC TTXT: the XML dump of a 3GPP timed-text track. Each TextSample starts at its
// sampleTime and lasts until the next one; an empty sample clears the screen. Styling is
// given by Style records over character ranges of the sample.
#include "formatapi.h"

namespace cc {

bool ReadGpacTtxt(const TReadInput& in, TReadResult& out);
bool WriteGpacTtxt(const TWriteInput& in, TWriteOutput& out);
int ProbeGpacTtxt(const TProbeInput& in);

} // namespace cc

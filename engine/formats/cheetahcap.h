#pragma once
// Cheetah CAP (binary): a 128-byte header (0xEA 0x22 0x01 0x00, cue count) and one record
// per cue: its length, a kind byte, in and out time codes (hours, minutes, seconds, frames),
// layout bytes and the text, lines ended by 0x00, italics switched by 0x01/0x02.
#include "formatapi.h"

namespace cc {

bool ReadCheetahCap(const TReadInput& in, TReadResult& out);
bool WriteCheetahCap(const TWriteInput& in, TWriteOutput& out);
int ProbeCheetahCap(const TProbeInput& in);

} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadWebVtt(const TReadInput& in, TReadResult& out);
bool WriteWebVtt(const TWriteInput& in, TWriteOutput& out);
int ProbeWebVtt(const TProbeInput& in);
// A timestamp at s[pos] as the WebVTT parsing rules collect one ("mm:ss.ttt", "h+:mm:ss.ttt"),
// pos moved past it; false for anything they refuse.
bool ParseWebVttTimestamp(std::u16string_view s, size_t& pos, int64_t& ms);
// A cue block as the file wrote it (identifier, timing line, text) with its times set to start and
// end: each changed timestamp written in the form it had, minutes and seconds alone while it stays
// under an hour; the other timestamp, the arrow's blanks and the settings as they were. False when
// the block has no timing line.
bool RetimeWebVttCue(std::u16string_view cue, int64_t start, int64_t end, std::u16string& out);
// The cue settings that place a cue where a numeric-keypad alignment (1..9, as ASS's \an) puts it:
// "line:0" at the top, "line:50%,center" in the middle, "align:left" or "align:right" at a side;
// empty for the bottom centre, where a cue goes anyway.
std::u16string WebVttSettingsOfNumpad(int numpad);
} // namespace cc

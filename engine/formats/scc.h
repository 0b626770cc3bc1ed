#pragma once
// Scenarist SCC: CEA-608 byte pairs in hexadecimal, one line per time code, at 29.97
// frames per second (";" before the frames marks drop-frame time codes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cea608.h"
#include "formatapi.h"

namespace cc {

inline constexpr char kSccHeader[] = "Scenarist_SCC V1.0";

// Frame numbers at 30000/1001 frames per second and their time code labels.
uint32_t SccFrameToMs(int64_t frame);
int64_t SccMsToFrame(uint32_t ms);
std::string SccTimeCode(int64_t frame, bool dropFrame);
bool SccParseTimeCode(std::string_view text, int64_t& frame);

bool SccProbe(std::string_view text);
bool SccRead(std::string_view text, std::vector<TCaptionCue>& cues);
// Pop-on captions, loaded ahead so each appears on its start frame where the gap allows, as bytes
// into out (handed to the file in pieces where the engine takes them).
bool SccWrite(const std::vector<TCaptionCue>& cues, TWriteOutput& out);

// Feeds every pair of an SCC text to the decoder at its time; endMs is the time after the last pair.
bool SccDecode(std::string_view text, TCea608Decoder& decoder, uint32_t& endMs);
// The pairs (first byte high, parity bits clear) that load a caption's text as this writer lays it
// out, its control codes sent twice or, not `controlsTwice`, once.
void SccLoadWords(std::u16string_view text, std::vector<uint16_t>& words, bool controlsTwice = true);
// A save into the loaded file (its bytes): the captions left alone keep their words and time codes,
// an edited one's words change where they stand. False when the file cannot be kept so.
bool SccWriteKeeping(std::string_view file, const TWriteInput& in, TWriteOutput& out);

bool ReadScc(const TReadInput& in, TReadResult& out);
bool WriteScc(const TWriteInput& in, TWriteOutput& out);
int ProbeScc(const TProbeInput& in);

} // namespace cc

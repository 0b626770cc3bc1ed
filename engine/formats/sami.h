#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSami(const TReadInput& in, TReadResult& out);
bool WriteSami(const TWriteInput& in, TWriteOutput& out);
int ProbeSami(const TProbeInput& in);
// A cue's text as the writer puts it in its paragraph.
std::u16string SamiParagraphText(std::u16string_view text, bool tags);
// The cue text a paragraph's content reads as.
std::u16string SamiTextOf(std::u16string_view content, bool tags);
} // namespace cc

#pragma once
#include "formatapi.h"

namespace cc {
bool ReadSami(const TReadInput& in, TReadResult& out);
bool WriteSami(const TWriteInput& in, TWriteOutput& out);
int ProbeSami(const TProbeInput& in);
// A cue's text as the writer puts it in its paragraph.
std::u16string SamiParagraphText(std::u16string_view text, bool tags);
// The cue text a SYNC's block (what follows its tag, up to the next SYNC) reads as in the file's
// language class `cls` (empty: the file gives none): its paragraphs of that class or of none.
std::u16string SamiBlockText(std::u16string_view block, std::u16string_view cls, bool tags);
// The cue text a paragraph's content reads as.
std::u16string SamiTextOf(std::u16string_view content, bool tags);
} // namespace cc

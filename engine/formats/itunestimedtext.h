#pragma once
// iTunes Timed Text (.itt): the TTML profile with SMPTE frame time codes and a file-level
// language, font, size, colour, region and alignment.
#include <string>
#include <vector>

#include "formatapi.h"
#include "ttml.h"

namespace cc {

// The file-level values of an iTunes Timed Text file.
struct TIttHeader {
    std::string language = "en";
    std::string fontName = "arialbd.ttf";
    int fontSize = 60;
    uint32_t fontColor = 0xFFFFFFFF; // AARRGGBB
    int x = 10, y = 90, w = 80, h = 10;
    int alignment = 0;               // 0 centre, 1 left, 2 right
};

std::string IttWrite(const std::vector<TTtmlCue>& cues, const TIttHeader& header, double fps);

bool ReadItunesTimedText(const TReadInput& in, TReadResult& out);
bool WriteItunesTimedText(const TWriteInput& in, TWriteOutput& out);
int ProbeItunesTimedText(const TProbeInput& in);

} // namespace cc

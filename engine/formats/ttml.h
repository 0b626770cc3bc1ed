#pragma once
// Timed Text Markup Language (TTML, DFXP) and its iTunes profile (iTT): both read by one
// parser; the writer differs in timing (clock times or SMPTE frames) and in the header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatapi.h"

namespace cc {

struct TTtmlTiming {
    double frameRate = 30;        // ttp:frameRate
    double frameRateMultiplier = 1;
    double subFrameRate = 1;
    double tickRate = 1;
    bool smpte = false;           // frame labels count frames at the nominal rate
};

// Clock time (hh:mm:ss.fff, hh:mm:ss:ff[.sub]) or offset time (12.5s, 300f, 90000t ...).
bool TtmlParseTime(std::string_view text, const TTtmlTiming& timing, double& seconds);

struct TTtmlRegion {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    bool Empty() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

struct TTtmlCue {
    uint32_t start = 0;
    uint32_t end = 0;
    std::u16string text;       // lines split by '\n', styling as system tags
    bool hasRegion = false;    // the cue, its span or its division names a region
    TTtmlRegion region;        // percent of the root container
};

// The file-level values of an iTunes Timed Text file.
struct TIttHeader {
    std::string language = "en";
    std::string fontName = "arialbd.ttf";
    int fontSize = 60;
    uint32_t fontColor = 0xFFFFFFFF; // AARRGGBB
    int x = 10, y = 90, w = 80, h = 10;
    int alignment = 0;               // 0 centre, 1 left, 2 right
};

bool TtmlProbe(const char* data, size_t size);
// False when the data is no TTML document; cues without a usable begin are skipped.
bool TtmlRead(const char* data, size_t size, std::vector<TTtmlCue>& cues);
std::string TtmlWrite(const std::vector<TTtmlCue>& cues);
std::string IttWrite(const std::vector<TTtmlCue>& cues, const TIttHeader& header, double fps);

bool ReadTtml(const TReadInput& in, TReadResult& out);
bool WriteTtml(const TWriteInput& in, TWriteOutput& out);
int ProbeTtml(const TProbeInput& in);
bool ReadItunesTimedText(const TReadInput& in, TReadResult& out);
bool WriteItunesTimedText(const TWriteInput& in, TWriteOutput& out);
int ProbeItunesTimedText(const TProbeInput& in);

} // namespace cc

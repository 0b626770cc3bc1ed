#pragma once
// Building blocks shared by several format readers and writers.

#include "formatapi.h"
#include "textutil.h"
#include "timetext.h"

#include <functional>

namespace cc {

// Formats that only stamp start times: a cue lasts until the next stamp; an empty text only ends
// the cue before it.
struct TTimedEntry {
    int64_t time = 0;
    u16 text;
};
void EntriesToCues(const std::vector<TTimedEntry>& entries, TReadResult& out, int64_t lastDuration = 3000);
// Whether a writer of such a format needs an empty stamp after cue i to end it.
bool NeedsEndStamp(std::span<const TEngineSubtitle> subs, size_t i);

// Formats whose cue starts on a line holding both times and the first text line; the text runs on
// until an empty line or the next cue line. The parser fills start, end and the line's text.
using TCueLineParser = std::function<bool(u16v line, int64_t& start, int64_t& end, u16v& text)>;
bool ReadCueLines(u16v text, const TCueLineParser& parseCueLine, TReadResult& out);

// Formats whose cue is a timing line followed by text lines up to the line that ends the text (not
// part of it). The parser reads a raw line into start and end. `spans`: each cue's place in the
// text is reported, from its timing line to past its last line, for a save that keeps the file.
using TTimingLineParser = std::function<bool(u16v line, int64_t& start, int64_t& end)>;
bool ReadTimedBlocks(u16v text, const TTimingLineParser& parseTiming, const std::function<bool(u16v line)>& endsText,
                     TReadResult& out, bool spans = false);

// Writes each cue as a start stamp and its text joined by lineBreak, plus an empty stamp where the
// next cue does not end it.
bool WriteStampedCues(std::span<const TEngineSubtitle> subs, TWriteOutput& out, const char* stampFormat, u16v lineBreak);

// About how often `needle` stands in the text, for reserving a reader's lists: counted in the head
// and scaled to the whole with some room, so a large text is not read one more time; never more
// than an occurrence every `leastApart` units allows.
size_t EstimateInText(u16v text, u16v needle, size_t leastApart);

// Room a writer needs for the texts plus `perCue` code units of each cue.
size_t TextSize(std::span<const TEngineSubtitle> subs, size_t perCue);

// Counts, among the first maxLines non-empty lines, those the predicate accepts.
struct TProbeCount {
    int hits = 0;
    int lines = 0;
};
TProbeCount CountLines(u16v text, const std::function<bool(u16v)>& accept, int maxLines = 60);
// Score from counts: nothing accepted is 0; a majority of accepted lines scores `full`.
int ScoreLines(const TProbeCount& count, int full, int minHits = 1);
// Whether the first non-empty line starts with the text (case-insensitive).
bool FirstLineStartsWith(u16v text, std::string_view prefix);

// Styling that covers whole lines (MicroDVD, MPL2 ...): a mask of B=1 I=2 U=4 S=8 and a colour.
struct TLineStyle {
    unsigned mask = 0;
    bool hasColor = false;
    uint32_t rgb = 0;
    bool operator==(const TLineStyle&) const = default;
};
enum : unsigned { kStyleB = 1, kStyleI = 2, kStyleU = 4, kStyleS = 8 };
struct TStyledLine {
    TLineStyle style;
    u16 text;
};
// Joins styled lines into a CR LF text with system tags, a style running across lines kept as one span.
u16 StyledLinesToSys(const std::vector<TStyledLine>& lines, bool tags);
// Splits a text into lines with the styles active at each line's start (tags inside a line end
// up on the line they open on); system tags are removed from the texts.
std::vector<TStyledLine> SysToStyledLines(u16v text);

} // namespace cc

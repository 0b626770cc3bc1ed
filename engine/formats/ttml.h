#pragma once
// Timed Text Markup Language (TTML, DFXP): the parser of the whole family (iTunes Timed Text
// reads through it too) and the TTML writer with one region per positioned subtitle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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

// Times past this many seconds do not fit an engine time.
constexpr double kTtmlMaxSeconds = 4294967.0;

std::string_view TtmlTrim(std::string_view s);
bool TtmlParseNumber(std::string_view s, double& value, bool allowFraction = true);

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
    // Read: where the cue's element stands, as the offset of its '<' in the decoded text (npos
    // when unknown) or else of its name in the document pugixml parsed (UTF-8, -1 when unknown);
    // the element's name; the time (ms) its own begin and end count from, and whether it lies in a
    // sequential container (where its times move the elements after it), for an edit written into
    // that element.
    size_t sourceUnit = std::u16string_view::npos;
    size_t sourceEndTag = std::u16string_view::npos; // where its first "</tag>" lies, when known
    ptrdiff_t sourceOffset = -1;
    std::string tag;
    int64_t timeBase = 0;
    bool sequential = false;
};

// hh:mm:ss.fff, hours widening past 99.
std::string TtmlClockTime(uint32_t ms);

// Receives the cues of a read one by one. Restart: the cues so far are void, the document is read
// again from its start (the pull reader met something only pugixml reads).
class TTtmlSink {
public:
    virtual ~TTtmlSink() = default;
    virtual void Cue(const TTtmlCue& cue) = 0;
    virtual void Restart() = 0;
    // The cue texts' lines split by "\r\n", as the engine holds them, so a sink with tags on keeps
    // a text as it stands.
    virtual bool WideLines() const { return false; }
};

// Where each cue's element stands in the loaded text, gathered cue by cue, and recorded when every
// cue's element was found.
class TTtmlSpans {
public:
    explicit TTtmlSpans(std::u16string_view text) : m_text(text) {}
    // False once some cue's element was not found: no span is recorded then.
    bool Add(const TTtmlCue& cue);
    void Restart() { *this = TTtmlSpans(m_text); }
    // The spans into out when every cue of out.subtitles[first...] has one; else those cues'
    // formatData (TtmlLoadedTimes) is cleared.
    void Finish(TReadResult& out, size_t first);

private:
    std::u16string_view m_text;
    std::vector<TCueSpan> m_spans;
    size_t m_unit = 0, m_byte = 0;
    bool m_ok = true;
};
// What a save into the loaded file needs of a loaded cue's times (its formatData): the times as
// loaded, so an edit of the text alone leaves the time attributes as written, and what they count
// from. Nine units: initial and final time, base, sequential flag; the cue's text as loaded
// follows them, so a text edit goes into the element's content as the file wrote it.
std::u16string_view TtmlLoadedTimes(char16_t (&units)[9], int32_t initial, int32_t final, int64_t base,
    bool sequential);
// A loaded cue's <p> element with its times and content brought to the cue (times only where
// they changed since the load, counted from the element's time base; `loaded` is what TTtmlSpans
// kept); a new cue's element, in absolute times, when `element` is empty. Empty when the element
// cannot take the change (its times would move others', or fall before its base). madeAnew is set
// when a text edit could not be put into the element's content, which then is the writer's whole.
// `head` is the document before the first cue: a changed time is written in the form of the one it
// replaces, at the frame rate its root states.
std::u16string TtmlCueElement(std::u16string_view element, std::u16string_view loaded, const TEngineSubtitle& sub,
    bool tags, bool* madeAnew = nullptr, std::u16string_view head = {});
// Whether the cues of a loaded cue's container count their times from zero, so a new element put
// beside it can hold absolute times.
bool TtmlAbsoluteTimes(std::u16string_view loaded);

bool TtmlProbe(const char* data, size_t size);
// False when the data is no TTML document; cues without a usable begin are skipped.
bool TtmlRead(const char* data, size_t size, std::vector<TTtmlCue>& cues);
std::string TtmlWrite(const std::vector<TTtmlCue>& cues);

// Shared with iTunes Timed Text: cues of a load (from the engine's decoded text), cues of a
// save, the content probe score and the styled text of a paragraph.
bool TtmlReadCues(const TReadInput& in, TTtmlSink& sink);
bool TtmlReadCues(const TReadInput& in, std::vector<TTtmlCue>& cues);
// The cues of a save, one at a time, each converted as it is written (no copy of them all).
class TTtmlCuesOf {
public:
    TTtmlCuesOf(const TWriteInput& in, bool regions) : m_in(in), m_regions(regions) {}
    size_t size() const { return m_in.subtitles.size(); }
    // The cue's position, as a cue holds it; false when it has none.
    bool Region(size_t i, TTtmlRegion& region) const;
    // Valid until the next call.
    const TTtmlCue& operator[](size_t i);

private:
    const TWriteInput& m_in;
    bool m_regions;
    TTtmlCue m_cue;
};
int TtmlProbeInput(const TProbeInput& in);
class TXmlWriter;
void TtmlWriteStyledText(TXmlWriter& xml, const std::u16string& text);

bool ReadTtml(const TReadInput& in, TReadResult& out);
bool WriteTtml(const TWriteInput& in, TWriteOutput& out);
int ProbeTtml(const TProbeInput& in);

} // namespace cc

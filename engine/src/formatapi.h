#pragma once
// How a format plugs into the engine
// ----------------------------------
// Every format is one row of the table in registry.cpp (TFormatInfo): description, extension
// patterns ("*.srt" or "*.sub;*.txt"), short name, frame-based flag, binary flag and three
// functions. A row whose reader or writer is null answers its information but refuses load or
// save; a row whose probe is null is never picked by detection. Rows never move: the row's
// position is the 1-based format index the program stores.
//
// Reader  bool (*)(const TReadInput&, TReadResult&)
//   in.bytes  the raw file (for a load from text: that text as UTF-8).
//   in.text   the bytes decoded to UTF-16 by the encoding layer; empty for binary rows, which
//             decode their own bytes (encodings.h offers DecodeBytes for text inside them).
//   in.fps    frames per second, already > 0 (0 or less became 25).
//   in.tags   tag handling: when on, map the format's styling to {B} {I} {U} {S} {C:#RRGGBB}
//             and {/B} ... {/C} (tags.h); styling without a system tag stays verbatim in braces;
//             when off, drop all styling.
//   in.editableText when set: in.text lies in storage the engine keeps with the document, and the
//             reader may rewrite what it has already read in place (never growing a range) and
//             let cues borrow ranges of it (TEngineText::Borrow), then set out.borrowsInput
//             (otherwise the engine lets the text go after the read). in.bytes then holds only
//             the head of the file (binary rows always get all of it).
//   out.subtitles gets one TEngineSubtitle per cue: times in ms, text with "\r\n" between lines.
//   Texts may be assigned (owned copies), borrowed from in.editableText, or kept in out.texts
//   (out.texts.Keep), which the engine keeps with the document: no allocation per cue.
//   Position records: set out.extraInfoType (2, 3 or 5) and give a subtitle
//   `extra = out.KeepExtra(&rec, sizeof rec)`; the engine owns that copy until the document closes.
//   A caller may write a new position into it (the bridge hands it out as the engine's): KeepExtra
//   keeps a second copy right after it, as loaded, so a save sees which cues were moved.
//   Data only a save in the same format can use (styles, headers, cue settings) goes to
//   out.formatHeader and each subtitle's formatData with formatData owner = the reader's index
//   (set by the engine). Readers that can say where each cue stood in in.text fill out.spans (one
//   per cue, in order) and out.headerEnd: a save in the same format then writes every untouched
//   cue, the header and whatever lies between the cues (comments, skipped blocks, blank lines) back
//   as it was (fidelity.h). Return false when the input is not this format or holds nothing usable;
//   skip a broken cue and go on when the rest is sound. Never read past the input, never loop on
//   input that does not advance.
//
// Writer  bool (*)(const TWriteInput&, TWriteOutput&)
//   in.subtitles the cues to write (text with "\r\n" and system tags), in.fps (> 0), in.tags,
//   in.header: the header record passed to SaveSubtitleFile (TXAS_Info*, T890_Info*,
//   TEBU_Info*) or null; each subtitle's `extra` is null or the position record of this format's
//   kind as the caller built it. in.formatHeader / subtitle.formatData are what a reader of the
//   same format kept (use them only when in.SameFormat(sub) / in.headerFromSameFormat).
//   Text rows fill out.text (UTF-16, "\r\n" line ends); the engine encodes it in the requested
//   code page (default UTF-8 with BOM) and writes the file atomically. Long writers may call
//   out.Spill() after each cue to pass the text written so far on (false: stop, return false); a
//   writer that calls it once after every cue lets a save keep the rest of a loaded file. Binary rows fill out.bytes
//   and set out.binary; the engine writes those bytes unchanged. Return false to refuse.
//
// Probe   int (*)(const TProbeInput&)
//   in.bytes the first bytes of the file, in.text their decoded text (empty for a huge or
//   undecodable head), in.extension the lower-case extension with its dot (may be empty). Return
//   a content score 0..100, 0 meaning "not this format". Detection takes the highest score; the
//   extension only breaks ties between equal scores.

#include "captioncore.h"
#include "enginetext.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TEngineSubtitle {
    int32_t initialTime = 0;
    int32_t finalTime = 0;
    TEngineText text;
    // Format-private data of the cue (ASS layer and style, WebVTT settings, ...), with the index
    // of the format that wrote it.
    TEngineText formatData;
    // Position record: owned by the document (loaded files) or by the caller of AddSubtitle.
    const void* extra = nullptr;
    // The cue as it stood in the loaded file: what lay between the cue before it and this one
    // (leadLength units: blank lines, comments, blocks the reader skipped), then the cue itself.
    // Empty for cues made by the caller.
    TEngineText source;
    uint32_t leadLength = 0;
    uint32_t loadIndex = 0; // its place in the loaded file
    int16_t formatDataOwner = 0; // see formatData

    // Times or text changed since the load: the cue is written anew (textEdited: the text did).
    bool edited : 1 = false;
    bool textEdited : 1 = false;
    // Its position record is no longer the one loaded (set by the engine before a save).
    bool repositioned : 1 = false;
};
// A large file's cues are most of what its load writes to fresh memory: 64 bytes each.
static_assert(sizeof(TEngineSubtitle) <= 64);

// Offsets into the reader's text of one cue: from its first unit to past its last line's end. In 32
// bits, as a file the engine reads is far shorter; a save keeps no layout of a longer text.
struct TCueSpan {
    TCueSpan() = default;
    TCueSpan(size_t first, size_t past)
        : begin(uint32_t(std::min<size_t>(first, UINT32_MAX))), end(uint32_t(std::min<size_t>(past, UINT32_MAX)))
    {
    }
    uint32_t begin = 0;
    uint32_t end = 0;
};

// Ranges of a text a reader rewrote in place, with what stood there, in offset order. A markup tag
// that became the system tag of the same length ("<i>" as "{I}", "</B>" as "{/B}") takes 4 bytes:
// it is rebuilt from the system tag; any other rewrite keeps its original whole.
class TRewrites {
public:
    // Room for `tags` tags, huge pages asked for when large.
    void reserve(size_t tags);
    // The tag `original` at `offset` ("<i>", "</I>": an opening or closing of i b u or s in either
    // case), now its system tag.
    void Tag(size_t offset, std::u16string_view original, TTextPool& texts);
    void Text(size_t offset, TEngineText original) { FTexts.push_back({offset, std::move(original)}); }
    bool empty() const { return FTags.empty() && FTexts.empty(); }
    // Puts back what was rewritten inside `text`, which starts at `offset` of the rewritten text.
    void Restore(size_t offset, std::u16string& text) const;
    // Whether anything was rewritten in the `size` units from `offset`.
    bool Touches(size_t offset, size_t size) const;

private:
    struct TText {
        size_t offset;
        TEngineText original;
    };
    std::vector<uint32_t> FTags; // offset << 1 | upper
    std::vector<TText> FTexts;
};

struct TReadInput {
    std::string_view bytes;
    std::u16string_view text;
    char16_t* editableText = nullptr;
    float fps = 25;
    bool tags = true;
};

struct TReadResult {
    std::vector<TEngineSubtitle> subtitles;
    int32_t extraInfoType = 0;
    std::u16string formatHeader;
    std::vector<std::unique_ptr<unsigned char[]>> extraPool;
    size_t extraUsed = 0, extraRoom = 0; // of the last block of extraPool
    TTextPool texts;
    bool borrowsInput = false;
    std::vector<TCueSpan> spans;
    size_t headerEnd = 0;
    // Set by a reader that gives its cues their source, lead and load index itself, in place of
    // spans (only with in.editableText): kept when the engine keeps the layout, cleared otherwise.
    bool sourcesGiven = false;
    // What a reader rewrote in place in in.text (in.editableText), for a save that writes it back.
    TRewrites rewritten;
    // False when the writer lays out a cue otherwise than the file did (fields in another order):
    // a save keeping the file then writes no cue of it anew.
    bool writerFitsLayout = true;
    // How the file lays out a cue where that differs from the writer's own way (the field names of
    // an ASS/SSA Format line in another order); a save keeping the file hands it to the writer.
    std::u16string cueLayout;

    const void* KeepExtra(const void* record, size_t size);
};

struct TWriteInput {
    std::span<const TEngineSubtitle> subtitles;
    float fps = 25;
    bool tags = true;
    const void* header = nullptr;
    int32_t formatIndex = 0;
    std::u16string_view formatHeader;
    bool headerFromSameFormat = false;
    // A loaded file's own cue layout (TReadResult::cueLayout); empty: the writer's usual one.
    std::u16string_view cueLayout;

    bool SameFormat(const TEngineSubtitle& sub) const { return sub.formatDataOwner == formatIndex; }
};

struct TWriteOutput {
    std::u16string text;
    std::string bytes;
    bool binary = false;
    // Set by the engine when the text can go to the file piece by piece: Spill() hands a large
    // enough text over and empties it, so a big document is never held whole. Writers call it
    // between cues; a false result means the write failed and the writer should return false.
    std::function<bool(std::u16string_view)> spill;
    // When set, each Spill() call records the length of the text written so far: where a cue ends.
    std::vector<size_t>* cueEnds = nullptr;
    // Set by a save keeping a loaded file: its cues written anew rather than kept or changed in place.
    size_t rewrittenCues = 0;
    bool Spill(bool force = false);
    // The same for binary output (binary set first): set by the engine, SpillBytes() hands bytes
    // over once there are enough of them.
    std::function<bool(std::string_view)> spillBytes;
    bool SpillBytes();
};

struct TProbeInput {
    std::string_view bytes;
    std::u16string_view text;
    std::string_view extension;
};

using TFormatReader = bool (*)(const TReadInput&, TReadResult&);
using TFormatWriter = bool (*)(const TWriteInput&, TWriteOutput&);
using TFormatProbe = int (*)(const TProbeInput&);

struct TFormatInfo {
    const char16_t* description;
    const char16_t* extensions;
    const char16_t* name;
    bool frameBased;
    bool binary;
    TFormatReader reader;
    TFormatWriter writer;
    TFormatProbe probe;
};

// Fixed slots of the table.
enum : int32_t {
    CC_FORMAT_ITT = 4,
    CC_FORMAT_CAVENA890 = 9,
    CC_FORMAT_EBUSTL = 17,
    CC_FORMAT_ASS = 27,
    CC_FORMAT_TTML = 33
};

int32_t FormatsCount();
// Null when the index is outside 1..FormatsCount().
const TFormatInfo* FormatAt(int32_t index);
// Index of a format whose name or description equals the text (case-insensitive), -1 when none.
int32_t FindFormat(std::u16string_view name);
// Best format for the content, the extension breaking ties; 0 when no probe claims it.
int32_t DetectFormat(std::string_view bytes, std::u16string_view text, std::string_view extension);
// Frame rate a frame-based format uses: 0, negative, NaN or absurd rates become 25.
inline float EffectiveFps(float fps) { return fps > 0 && fps <= 1000 ? fps : 25.0f; }

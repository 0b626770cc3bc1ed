#pragma once
// Saves that keep the loaded file: a document read by a reader that reports where its cues stood
// writes back, in the same format, its header, the text between cues and every cue it did not
// change exactly as they were, in the file's line ends and byte-order mark; only edited and new
// cues are made by the format's writer.

#include "formatapi.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TSourceLayout {
    bool present = false;
    TEngineText prefix;         // the file up to the first cue's lead (header, signature line)
    std::u16string tail;        // the file after the last cue
    std::u16string newline;     // the file's line end
    bool unmarked = false;      // a text file read without a byte-order mark
    bool numbered = false;      // cues start with a counter line the writer renumbers
    size_t separatorLines = 0;  // empty lines a format puts between cues
    std::u16string parting;     // the blank lines a SAMI file puts after each SYNC block
    bool stamped = false;
    size_t loadedCount = 0;     // cues the file had
    bool elements = false;      // cues are XML elements, edited in place (TTML)
    std::u16string_view text;   // the loaded text the cues' sources lie in
    TRewrites patches;          // what the reader rewrote in it
    bool writerFits = true;     // the writer can lay a cue out as the file does
    std::u16string cueLayout;   // how, where the writer's usual way differs (ASS/SSA field order)
    bool endless = false;       // the file's last line has no line end
    // Loaded cues as they were read, by load index, kept when first edited: an edit is written as
    // the change the writer makes between the two, applied to the cue as the file had it.
    struct TLoadedCue {
        int32_t initialTime = 0;
        int32_t finalTime = 0;
        TEngineText text;
    };
    std::unordered_map<uint32_t, TLoadedCue> loaded;
};

namespace cc {

// Offset past the line end that follows the offset `from` ("\r\n", "\n" or "\r"); the text's size
// when none follows.
size_t PastLineEnd(std::u16string_view text, size_t from);

// Turns a reader's spans over `text` (kept by the caller for the document's life; ranges the reader
// rewrote are put back from result.rewritten) into each cue's source and the layout; false, nothing set, when the reader gave no usable spans.
// The edit the writer makes between a cue as loaded (`before`) and as it is now (`after`), applied
// to the cue as the file has it (`source`): the changed run, widened by the writer's text around it
// until it stands once in the source. False when it stands nowhere there.
bool ApplyWriterEdit(std::u16string_view source, std::u16string_view before, std::u16string_view after, std::u16string& out);

bool TakeLayout(std::u16string_view text, const TFormatInfo* info, TReadResult& result, TSourceLayout& layout);

// A deleted cue's lead that holds more than blank lines (a comment, a skipped block) stays where it
// stood: it joins the next cue's lead, or the tail after the last cue.
void KeepLeadOfDeleted(const TEngineSubtitle& deleted, TEngineSubtitle* next, TSourceLayout& layout);
// A deleted SAMI cue whose start ended the cue before it is cleared in place: its SYNC stays with
// &nbsp; in its paragraphs of the language read (`cls`), and joins the cue before; where another
// language's text is in it, that text and its SYNCs stay (before the next cue when no cue of the file
// comes before). False when it cannot be, and nothing changed.
bool ClearDeletedInPlace(const TEngineSubtitle& deleted, TEngineSubtitle* previous, TEngineSubtitle* next,
                         TSourceLayout& layout, std::u16string_view cls);
// A deleted cue that was the first or last of a cumulative set (EBU STL) leaves that mark to the
// member beside it.
void KeepSetOfDeleted(const TEngineSubtitle& deleted, TEngineSubtitle* previous, TEngineSubtitle* next);
// The last cue deleted: what of its lead a format keeps after the cues goes into the document's
// format header (EBU STL: its comment blocks).
void KeepLeadOfDeletedLast(const TEngineSubtitle& deleted, std::u16string& formatHeader, int32_t formatHeaderOwner);

// A cue inserted next to a loaded one takes the fields of its neighbour that say how it looks (the
// ASS/SSA layer, style and margins; not the actor or effect), as a new line made from it would.
void InheritLook(const TEngineSubtitle& neighbour, TEngineSubtitle& inserted);

// Whether a save keeping the layout writes cue i as the file had it, never passing its text to the
// format's writer (not even as the neighbour of a cue the writer makes).
bool WrittenFromSource(const TSourceLayout& layout, std::span<const TEngineSubtitle> subs, size_t i);

enum class TLayoutWrite { Written, Failed, NotPossible };
// Notes a loaded cue as it was read before its first edit.
void KeepLoaded(TSourceLayout& layout, const TEngineSubtitle& s);

// Writes the whole document keeping its layout into out.text, handed on through out.Spill() after
// each cue when out.spill is set (the caller spills the rest). NotPossible, before any text is
// written, when the writer does not mark its cues' ends (the caller then writes the plain way);
// Failed when the writer or a spill fails. out.rewrittenCues counts the loaded cues the writer made
// anew rather than changed in place.
TLayoutWrite WriteKeepingLayout(const TFormatInfo* info, const TWriteInput& input, const TSourceLayout& layout,
    TWriteOutput& out);

} // namespace cc

#pragma once
// Edits written into a loaded cue's own text, so a save that keeps the file changes only what the
// user changed: an ASS/SSA event's \pos, a SAMI cue's SYNC starts and paragraph text, a TTML
// element's attributes and the region its rectangle needs.

#include "formatapi.h"
#include "textutil.h"

#include <vector>

namespace cc {

// Nothing but blanks and line ends.
bool IsBlank(u16v s);
// The first line end of the text ("\r\n", "\n" or "\r"); CR LF when it has none.
u16 DetectNewline(u16v text);

// An ASS/SSA event line as it stood with only its \pos set to the record (zeros: none): the last
// \pos(...) of its override blocks (the one the reader took) changed or taken out, or a block with
// one put before the text, the last of its `fields`. False when the line has no text field.
bool RepositionEvent(u16v line, const TExtraInfoKind3& pos, size_t fields, u16& out);

// Where each <SYNC ...> tag of a SAMI cue's text starts.
std::vector<size_t> SyncTags(u16v body);
// Whether a SAMI cue's text holds a SYNC of its own that ends it (`cls`: the file's language class).
bool SamiEndsItself(u16v body, u16v cls);
// A SYNC block (from its tag) that clears the screen where it showed a cue: each paragraph of the
// class (or of none) that shows text holds &nbsp;, the rest stays. False when none shows text.
bool SamiClearedBlock(u16v block, u16v cls, u16& out);
// What stays of a deleted SAMI cue's text (from its SYNC) where another language's text is in it:
// the other languages' paragraphs and SYNCs as they were; the cue's own paragraphs cleared in place
// (`clear`: the SYNC ends the cue before) or taken out, a SYNC left with none of the file's going
// whole, as do the SYNCs of the cue's language alone that cleared it. False when no other
// language's text stays.
bool SamiKeptOfDeleted(u16v body, u16v cls, bool clear, u16& out);
// How a SAMI cue ends, for a save that keeps the file.
struct TSamiEnd {
    bool atNext = false;     // the cue that follows starts where it ends
    bool followed = false;   // a cue follows it
    bool kept = false;       // its end is the one read
    bool lastOfFile = false; // the file's last cue: its end, given no SYNC of its own, was made up
};

// A SAMI cue as it stood with only what was edited changed (see the definition); false when it
// cannot be done in place. `cls` is the file's language class of the cue's text.
bool SamiInPlace(u16v body, const TEngineSubtitle& s, u16v cls, const TSamiEnd& end, bool tags, u16& out);

// Sets (or, given no value, takes out) an attribute of the element's start tag.
void SetAttribute(u16& element, u16v name, u16v value);
// The id of a TTML region of `head` with the rectangle; when it has none, one is added (false when
// the head has no place for it).
bool RegionFor(u16& head, const TExtraInfoKind5& wanted, u16& id);

} // namespace cc

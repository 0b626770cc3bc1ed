#pragma once
// Markup one format keeps verbatim in the engine's texts that other formats cannot hold: the ASS
// escapes \n (soft break) and \h (hard space), ASS override blocks ({\an8\fad(200,200)}, {\k20}),
// and WebVTT's voice, class, language and ruby spans and inline timestamps. A save into another
// format writes the plain meaning instead of the marks.

#include "textutil.h"

namespace cc {

struct TForeignMarkup {
    bool assEscapes = true; // the target reads \n and \h itself
    bool vttSpans = true;   // the target reads <v> <c> <lang> <ruby> <rt> and timestamps itself
    bool spansKept = false; // only ruby and timestamps go: <v> <c> <lang> stay
    bool assOverrides = true; // the target reads {\...} override blocks itself
};

// False, nothing written, when the text holds no such markup for the target. Otherwise `out` gets
// the text without it, `voice` the name of the first <v Name> span (possibly empty) and `numpad`,
// when given, the first \an alignment of a dropped override block (1..9, 0 when none).
bool StripForeignMarkup(u16v text, const TForeignMarkup& keep, u16& out, u16& voice, int* numpad = nullptr);

} // namespace cc

#pragma once
// Broadcast character tables (CEA-608, Latin-1, the EBU tables) lack much of the punctuation
// texts carry. Their writers put the nearest character the table holds in its place: curly quotes
// as straight ones, dashes as '-', the ellipsis as "...", ligatures as their letters, unusual
// spaces as the plain one. What has no near form is written '?' and counted for the save's report.

#include "textutil.h"

#include <functional>

namespace cc {

// The text with each character the table cannot write replaced by its plain form, where the table
// can write all of that. Others stay for the writer to write as '?' (NoteUnwritable).
u16 WithNearestChars(u16v text, const std::function<bool(char16_t)>& writable);

// Characters a save wrote as '?': counted by the writers, reset and reported by the save.
void ResetUnwritable();
void NoteUnwritable();
size_t UnwritableCount();
// Subtitles a save shortened to fit the format's limits: counted by the writers, reset with the above.
void NoteCut();
size_t CutCount();

} // namespace cc

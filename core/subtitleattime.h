#pragma once

#include "core/subtitles.h"

#include <cstdint>

// The row whose span [InitialTime, FinalTime] holds the time, -1 for none; among several, the first
// in list order. Rows may be in any order, overlap or nest. An index over the rows' times answers in
// O(log n); it follows inserted, deleted, sorted or replaced rows by itself, and times edited in place
// once SubtitleTimesChanged was called.
int SubtitleIndexAtTime(const TQVSubtitles& list, uint32_t time);

// Rows' times may have been edited in place: the next lookup checks them (SubtitlesChanged and
// RangesFollowTimes call it).
void SubtitleTimesChanged();

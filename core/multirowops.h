#pragma once
// Operations on the grid's selected rows as one set: default pause, divide, combine, adjust by
// synchronisation points, mark, delete and select all. Each keeps the waveform's ranges in step with
// the rows by index, holds the grid's busy flag while it works and repaints once at the end; none
// records an undo step.
#include <QString>
#include <cstdint>
#include <vector>

// One synchronisation point: the row and the time at which it is to start.
struct TAdjustSubItem {
    int32_t SubtitleIndex = 0;
    uint32_t NewInitialTime = 0;
};

struct TAdjustSubtitles {
    std::vector<TAdjustSubItem> Items;
    int32_t Count = 0; // points used, from the front of Items
};

struct TAdjustResult {
    bool Changed = false; // rows were moved and the document marked modified
    QString Error;        // why the points were refused; empty when they were not
};

// Closes the gaps before the selected rows that are smaller than the default pause.
void DoSetDefautPause();
// Divides each selected subtitle at its line breaks into one subtitle per line.
void DoFastDivideSubtitles();
// Joins the selected subtitles (two or more) into one in the place of the first.
void DoCombineSubtitles();
// Moves the rows between the points by linear interpolation of the points' shifts. Points outside the
// document are ignored; two points whose rows start at the same time refuse the whole adjustment.
TAdjustResult DoAdjustSubtitles(const TAdjustSubtitles& points);
void DoMarkSubtitles(bool mark);
void DoDeleteSubtitles();
void DoSelectAllSubtitles();

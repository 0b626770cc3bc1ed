#pragma once

#include "core/documentui.h"

#include <QString>
#include <cstdint>

// Modified flag of column 0 (text) or 1 (translation); other columns do nothing.
void SubtitleChanged(int column, bool value);
// Marks the document modified: the text, and the translation too in translator mode.
void SubtitlesChanged();

// "File "%s" has changed.%sDo you want to save the changes?." with the name and CR LF.
QString SaveQuestionText(const QString& fileName);
TSaveAnswer MsgSaveSubtitle(const QString& fileName);
// The file a column's text is known by: the name it was saved under, else the file it was read from;
// empty for a text that has neither.
QString ColumnFileName(int column);

// Closes the document after asking to save each modified file. False means the user cancelled, or
// chose to save and the save did not happen: the caller stops with the document untouched.
// keepEngineDocument: the engine document is the next one's, loaded before this close (the open road).
[[nodiscard]] bool CloseSubtitle(bool keepEngineDocument = false);

// The list and both file records emptied (the project name is kept).
void ResetDocument();

// The name with the format's first extension, or as it is when it already has one of the format's
// extensions (any case); unchanged when the engine cannot describe the format.
QString FixFileName(const QString& fileName, int32_t formatIndex);

// The time itself, or its frame number at the settings' frame rate in frame mode.
int64_t CalcTimeValue(uint32_t time);
QString CalcTimeString(uint32_t time, const QString& format);
// final - initial; negative when the subtitle ends before it starts.
int32_t CalcDuration(uint32_t initialTime, uint32_t finalTime);

#pragma once

#include "core/subtitles.h"

#include <QString>
#include <cstdint>

class TCaptionCore;

// The open document and its companions, one instance each for the whole run. The objects are made by
// InitializeDocument and freed by FinalizeDocument, which the main window calls at start and close.
extern TQVSubtitles* Subtitles;
extern TSubtitleFiles SubtitleInfo;
extern TCaptionCore* Engine;
extern int32_t LastSubtitleIndex;      // subtitle last shown over the video, -1 for none
extern int32_t VideoStartSubtitleTime; // video position marked by the start-subtitle action, ms
extern uint8_t PlayMode;               // 0 plain, 1 play the waveform selection and stop, 2 play from its start

// Creates the engine bridge over the library at the given path (check Engine->Initialized()), then
// the document list. Calling it again first frees what exists.
void InitializeDocument(const QString& engineLibrary);
// Frees the document list, then the engine bridge (which unloads the library).
void FinalizeDocument();

/*
 * Defines the program-wide document globals. Initializing first frees any previous objects, hooks
 * RangesFollowRows onto the new list's row changes, and resets file info, loaded sources and the
 * shown index.
 */
#include "core/document.h"

#include "core/enginebridge.h"
#include "core/rowloops.h"
#include "core/sourcefile.h"

TQVSubtitles* Subtitles = nullptr;
TSubtitleFiles SubtitleInfo;
TCaptionCore* Engine = nullptr;
int32_t LastSubtitleIndex = -1;
int32_t VideoStartSubtitleTime = 0;
uint8_t PlayMode = 0;

void InitializeDocument(const QString& engineLibrary)
{
    FinalizeDocument();
    Engine = new TCaptionCore(engineLibrary);
    Subtitles = new TQVSubtitles;
    Subtitles->AddRowsListener(RangesFollowRows);
    SubtitleInfo = TSubtitleFiles{};
    LoadedSource[0] = LoadedSource[1] = TSourceFile{};
    LastSubtitleIndex = -1;
}

void FinalizeDocument()
{
    delete Subtitles;
    Subtitles = nullptr;
    delete Engine;
    Engine = nullptr;
}

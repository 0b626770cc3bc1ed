#pragma once
// A subtitle file read through the engine off the window's thread: the engine loads it and its cues
// are copied into a new list on a worker thread while the window waits, taking no input; a load that
// lasts shows a progress dialog whose Cancel stops it. Nothing here touches the open document.

#include "core/subtitles.h"

#include <QString>
#include <cstdint>

class QWidget;

enum class TLoadOutcome { Loaded, Failed, Cancelled };

struct TLoadedSubtitles {
    TQVSubtitles Items; // the list filled (storage handed in is reused)
    int32_t Format = 0;
    int32_t CodePage = 0;
};

// How long a load goes on before its progress dialog shows.
inline int LoadProgressDelayMs = 1000;
// How long a load is waited for before the window's events run again (at most the delay above): a
// load ending sooner runs no event loop inside the open, as a load on the window's thread would.
inline int LoadQuietWaitMs = 200;

// Loads the file and reads its cues into `loaded`. Loaded: the engine document stays open. Failed or
// cancelled: the engine document is closed and `loaded.Items` is empty; nothing is shown for either.
TLoadOutcome LoadSubtitlesWithProgress(QWidget* window, const QString& fileName, float fps, int32_t formatIndex,
                                       int32_t encoding, TLoadedSubtitles& loaded);

#pragma once
// Why a file could not be opened or saved, found from the file system, in words for a message box's
// informative text.
#include <QString>

// Missing, a folder, not a regular file (a pipe, a device), unreadable, larger than the engine reads, or else not a format the engine knows.
QString LoadFailureReason(const QString& fileName);
// A folder, a read-only file, a missing or read-only folder, the file system's own reason for a
// failed write (an errno value, as TCaptionCore::LastSaveError gives it), or else what the engine reported.
QString SaveFailureReason(const QString& fileName, int writeError = 0);

#pragma once
// The program's log: one time-stamped line per call, appended to CUDR.log in the per-user folder,
// readable by the user alone. Once it holds MaxDebugFileBytes its lines move to CUDR.log.old (replacing
// the lines set aside before) and a new log starts.

#include <QDateTime>
#include <QString>

inline constexpr qint64 MaxDebugFileBytes = 2 * 1024 * 1024;

// Safe to call from any thread; a line that cannot be written is lost and nothing is reported.
void Debug(const QString& message);
// "ddMMyyyy_HHmmss: " followed by the message, its control characters written as "\xNN".
QString DebugLine(const QDateTime& when, const QString& message);

#pragma once
// The program's log: one time-stamped line per call, appended to CUDR.log in the per-user folder.

#include <QDateTime>
#include <QString>

// Safe to call from any thread; a line that cannot be written is lost and nothing is reported.
void Debug(const QString& message);
// "ddMMyyyy_HHmmss: " followed by the message, its control characters written as "\xNN".
QString DebugLine(const QDateTime& when, const QString& message);

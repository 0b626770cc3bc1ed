#pragma once
#include <QString>

// Annotations for hearing-impaired viewers and characters typed twice.

bool IsHearingImpaired(const QString& text);
QString RHearingImpaired(const QString& line);
QString FixHearingImpaired(const QString& text, const QString& lineBreak);
// Every character of the set counts; characters outside the basic plane are compared whole.
bool HasRepeatedChar(const QString& text, const QString& characters);
QString FixRepeatedChar(const QString& text, const QString& characters);

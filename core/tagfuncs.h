#pragma once
#include <QString>

// Clean-up of subtitle texts for the checks and fixes. The line break is given by the caller:
// "|" for stored texts, CR LF for an editor's text.

QString FixTags(const QString& text, const QString& openChar, const QString& closeChar);
QString RemoveUnnecessaryDots(const QString& text);
QString RemoveUnnecessarySpaces(const QString& text, const QString& lineBreak);
bool HasProhibitedChars(const QString& text, const QString& list);

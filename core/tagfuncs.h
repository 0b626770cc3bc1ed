#pragma once
#include <QString>

// Clean-up of subtitle texts for the checks and fixes. The line break is given by the caller:
// "|" for stored texts, CR LF for an editor's text.

QString FixTags(const QString& text, const QString& openChar, const QString& closeChar);
QString RemoveUnnecessaryDots(const QString& text);
QString RemoveUnnecessarySpaces(const QString& text, const QString& lineBreak);
bool HasProhibitedChars(const QString& text, const QString& list);
// The text as a viewer sees it: the markup of other formats that the text keeps verbatim (ASS
// override blocks, WebVTT voice, class and timestamp tags, HTML tags, ruby readings) taken out; the
// system's own tags stay.
QString ViewerText(const QString& text);

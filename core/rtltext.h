#pragma once
#include <QString>

// Texts of right-to-left languages stored in the wrong visual order. Reversal keeps every grapheme
// cluster (surrogate pairs, combining marks, CR LF) whole.

QString ReverseText(const QString& text, const QString& lineBreak, bool keepLineOrder);
QString FixRTLPunctuation(const QString& text, const QString& lineBreak);
QString FixSubString(const QString& line);

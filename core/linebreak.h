#pragma once
#include <QString>
#include <cstdint>

// Putting line breaks into texts and taking them out. The line break is given by the caller.

QString UnbreakSubtitles(const QString& text, const QString& lineBreak);
QString AutoBreakSubtitle(const QString& text, int maximumLineLength, const QString& lineBreak, bool unbreakFirst);
QString SmartLineAdjust(const QString& text, int maximumLineLength, const QString& lineBreak);
QString SetMaximumLineLength(const QString& text, int maximumLineLength);
// Pieces as "initial||final||text||" records, one per "|" line of the text.
QString FastDivideLines(const QString& text, uint32_t initialTime, uint32_t finalTime, bool dotsOnSplit,
                        int maximumLineLength, const QString& lineBreak);

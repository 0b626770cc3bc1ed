#pragma once
#include <QString>
#include <cstdint>

// Measures behind the character counts under the editors. Texts come from the editors, whose
// lines are separated by CR LF.

QString RemoveKNTags(const QString& text);
double GetSubtitleCPS(const QString& text, uint32_t initialTime, uint32_t finalTime);
uint32_t GetSubtitleCPSAsColor(double charactersPerSecond, uint32_t defaultColor);
QString GetLengthForEachLine(const QString& text);

#pragma once
#include <QString>
#include <cstdint>

// Measures behind the character counts under the editors. Texts come from the editors, whose
// lines are separated by CR LF.

QString RemoveKNTags(const QString& text);
double GetSubtitleCPS(const QString& text, uint32_t initialTime, uint32_t finalTime);
uint32_t GetSubtitleCPSAsColor(double charactersPerSecond, uint32_t defaultColor);
// "5/5=10": each line's length without tags, then the total with them. With maxChars >= 0 the lengths
// stop once that many characters are written, "…" standing for the lines left: "1/1/…=5000000".
QString GetLengthForEachLine(const QString& text, qsizetype maxChars = -1);

// What the character-count label under an editor shows, and the colour behind the duration box.
struct TCharCountInfo {
    QString Text;               // empty for an empty editor
    bool ChangeColor = false;   // false for an empty editor: the duration box keeps its colour
    uint32_t Color = 0xFF000000;
    bool ShowColor = false;     // only outside the comfortable band
};

// editorText with CR LF line breaks; the speed uses the current locale's decimal separator.
TCharCountInfo GetCharCountInfo(const QString& editorText, uint32_t initialTime, uint32_t finalTime);

#pragma once
// The styles file: one style per line, 21 comma-separated fields, no header and no quoting.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct TStyleItem
{
    QString Title;
    QString FontName;
    int32_t FontSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    int32_t ColorPrimary = 0;        // ARGB read as a signed number: opaque white is -1
    int32_t ColorSec = 0;
    int32_t ColorOutline = 0;
    int32_t ColorShadow = 0;
    int32_t Outline = 0;
    int32_t Shadow = 0;
    int32_t ScaleX = 0;
    int32_t ScaleY = 0;
    int32_t Rotation = 0;
    int32_t Spacing = 0;
    int32_t MarginLeft = 0;
    int32_t MarginRight = 0;
    int32_t MarginVert = 0;
    uint8_t Align = 0;               // 1..9 laid out like a numeric keypad

    bool operator==(const TStyleItem&) const = default;
};

using TStyleList = QList<TStyleItem>;

// One line of the file as a style; empty when the line does not hold 21 valid fields.
std::optional<TStyleItem> ParseStyleLine(const QString& line);
QString StyleToLine(const TStyleItem& style);
// False when the title or font name holds a comma or line break, which the line format cannot keep.
bool CanStoreStyle(const TStyleItem& style);

class TQVStylesFile
{
public:
    // Reads the file; skippedLines, when given, receives the 1-based numbers of lines it could not read.
    explicit TQVStylesFile(const QString& fileName, QList<int>* skippedLines = nullptr);

    const QString& FileName() const { return FFileName; }
    TStyleList& Styles() { return FStyles; }
    const TStyleList& Styles() const { return FStyles; }
    void SetStyles(const TStyleList& styles) { FStyles = styles; }

    // Appends the file's styles; a line that does not parse is skipped. Returns the number skipped;
    // skippedLines, when given, receives their 1-based line numbers.
    int ReadStyles(QList<int>* skippedLines = nullptr);
    // Replaces the file (atomically) with the list. An empty list, or a style the format cannot keep,
    // leaves the file as it is and returns false.
    bool SaveStyles() const;
    // As SaveStyles, but an empty list empties the file: the user removed every style.
    bool WriteStyles() const;

private:
    QString FFileName;
    TStyleList FStyles;
};

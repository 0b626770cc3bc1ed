#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <optional>

class QPainter;

// A tagged text with its tags applied: the characters to draw and their formats.
struct TTaggedText {
    QString Text;
    QList<QTextLayout::FormatRange> Formats;
};

// Names of the tags the renderer applies; the grid passes "{", "}", "B", "I", "U", "S", "C".
struct TTagNames {
    QString Open;
    QString Close;
    QString Bold;
    QString Italic;
    QString Underline;
    QString StrikeOut;
    QString Color;
};

// Applies the tags (matched without regard to case; styles are on/off flags; one colour level is
// remembered) and drops them and every control character from the text.
TTaggedText ParseTaggedText(const QString& text, const TTagNames& names, const QFont& font, const QColor& color);

// Draws a tagged text on one line inside the rectangle, cut after the last character that fits.
// Qt's bidirectional layout orders right-to-left runs; the line break is drawn as a character.
void DrawHTMLTextEx(QPainter* canvas, const QRectF& rect, const QString& text, const QString& tagOpen,
                    const QString& tagClose, const QString& boldName, const QString& italicName,
                    const QString& underlineName, const QString& strikeOutName, const QString& colorName,
                    const QString& lineBreak);

// "#RRGGBB" or "RRGGBB", optionally quoted, as an opaque colour; empty is black. Nothing for a bad value.
std::optional<QRgb> HTMLHex2Color(const QString& text);
QString CloseTag(const QString& name);
QString GetTagValue(const QString& tag);

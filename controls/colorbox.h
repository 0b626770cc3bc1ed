#pragma once
// A drop-down of named colours, each with its swatch; a colour that has no name is listed by its
// "#RRGGBB" text. Colours are opaque: alpha is not offered.
#include <QColor>
#include <QComboBox>

class TColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);

    QRgb Color() const;
    // Selects the colour (alpha dropped), adding an entry for it when no named colour matches.
    void SetColor(QRgb color);

signals:
    void ColorChanged(QRgb color);

private:
    int AddColor(const QString& name, QRgb color);
};

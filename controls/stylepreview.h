#pragma once
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QWidget>

namespace Controls {

// One line of text drawn the way a subtitle style renders it: shadow, outline, then the text, with
// optional letter spacing. Namespaced: the document list carries the same class name.
class TQVSubtitles : public QWidget
{
    Q_OBJECT
public:
    explicit TQVSubtitles(QWidget* Parent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString& Value);
    QFont Font() const { return FFont; }
    void SetFont(const QFont& Value);
    bool Outline() const { return FOutline; }
    void SetOutline(bool Value);
    QRgb OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(QRgb Value);
    uint8_t OutlineValue() const { return FOutlineValue; }
    void SetOutlineValue(uint8_t Value);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool Value);
    QRgb ShadowColor() const { return FShadowColor; }
    void SetShadowColor(QRgb Value);
    uint8_t ShadowValue() const { return FShadowValue; }
    void SetShadowValue(uint8_t Value);
    QRgb TextColor() const { return FTextColor; }
    void SetTextColor(QRgb Value);
    uint8_t Spacing() const { return FSpacing; }
    void SetSpacing(uint8_t Value);
    // Scale factors (1 = 100%) and a clockwise rotation in degrees, about the text's centre.
    void SetScale(double X, double Y);
    void SetRotation(double Degrees);
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    double Rotation() const { return FRotation; }

    // Sizes the control to the text plus outline and shadow (its size hint too, for layouts).
    void UpdateRect();
    QSize sizeHint() const override;
    // The glyph outline as painted, its top-left at Origin; per character when spacing is on.
    QPainterPath TextPath(QPointF Origin) const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    template <typename T>
    void Store(T& Field, T Value);
    QSizeF PlainSize() const;
    // Maps the plain text box onto the control: scaled and rotated about its centre.
    QTransform Placement() const;

    QString FText = QStringLiteral("Cuewright");
    QFont FFont;
    bool FOutline = true;
    bool FShadow = true;
    uint8_t FOutlineValue = 2;
    uint8_t FShadowValue = 2;
    uint8_t FSpacing = 0;
    QRgb FOutlineColor = 0xFF000000;
    QRgb FShadowColor = 0xFF000000;
    QRgb FTextColor = 0xFFFFFFFF;
    double FScaleX = 1.0;
    double FScaleY = 1.0;
    double FRotation = 0.0;
};

} // namespace Controls

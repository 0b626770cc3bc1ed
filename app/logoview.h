#pragma once
// The product logo as the start and about windows show it: the logo turning back and forth about
// its vertical axis, tinted while the mouse is over it.
#include <QColor>
#include <QWidget>

class QSvgRenderer;
class QVariantAnimation;

class TLogoView : public QWidget
{
    Q_OBJECT
public:
    explicit TLogoView(QWidget* parent = nullptr);

    // The logo file inside the program's resources.
    static QString LogoResource();

    double Angle() const { return FAngle; }
    QColor Diffuse() const { return FDiffuse; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FadeTo(const QColor& colour);

    QSvgRenderer* FRenderer;
    QVariantAnimation* FTurn;
    QVariantAnimation* FFade;
    double FAngle = -30.0;
    QColor FDiffuse;
};

/*
 * Fills a combo with seventeen named colours, each stored in the item data as an opaque QRgb,
 * beside a 16×12 swatch. SetColor forces full alpha, looks for that value in the data, and appends
 * a "#RRGGBB" entry when nothing matches.
 */
#include "controls/colorbox.h"

#include <QPixmap>

namespace {

QIcon Swatch(QRgb color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(QColor::fromRgb(color));
    return QIcon(pixmap);
}

} // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent)
{
    for (const char* name : {"white", "yellow", "black", "red", "lime", "blue", "aqua", "fuchsia", "gray", "silver",
                             "maroon", "green", "navy", "olive", "purple", "teal", "orange"})
        AddColor(QString::fromLatin1(name), QColor(QString::fromLatin1(name)).rgb());
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit ColorChanged(Color()); });
}

int TColorBox::AddColor(const QString& name, QRgb color)
{
    addItem(Swatch(color), name, QVariant::fromValue<uint>(color | 0xFF000000u));
    return count() - 1;
}

QRgb TColorBox::Color() const
{
    // With no current item the colour reads as opaque black.
    return currentIndex() < 0 ? 0xFF000000u : currentData().toUInt();
}

void TColorBox::SetColor(QRgb color)
{
    color |= 0xFF000000u;
    int index = findData(QVariant::fromValue<uint>(color));
    if (index < 0)
        index = AddColor(QColor::fromRgb(color).name(QColor::HexRgb).toUpper(), color);
    setCurrentIndex(index);
}

/*
 * Reads and writes the application's plain-text clipboard; with no clipboard object, reading gives
 * an empty string and writing does nothing.
 */
#include "app/systemclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString TSystemClipboard::Text() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void TSystemClipboard::SetText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

#pragma once
#include <QByteArray>
#include <QString>

// Converter name for a Windows code page number, as Qt's ICU-backed converters accept it.
// 0 stands for UTF-8; an empty result means no converter on this system.
QByteArray CodePageConverterName(int codePage);

// Whether the code page holds any text whatever, without looking at it: UTF-8 (which writes a byte read
// from a broken sequence back as that byte), and a code page with no converter here (the writer
// refuses it).
bool CodePageHoldsAnyText(int codePage);

// UTF-16 or UTF-32 (either byte order): they hold every character, but not a broken sequence's byte,
// which the text keeps as a lone surrogate.
bool IsUtf16Or32CodePage(int codePage);

// Whether the code page can hold every character of the text (encoded and decoded back unchanged).
// A code page with no converter here counts as able (the writer refuses it).
bool CodePageCanHold(int codePage, const QString& text);

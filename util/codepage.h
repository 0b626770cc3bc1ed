#pragma once
#include <QByteArray>

// Converter name for a Windows code page number, as Qt's ICU-backed converters accept it.
// 0 stands for UTF-8; an empty result means no converter on this system.
QByteArray CodePageConverterName(int codePage);

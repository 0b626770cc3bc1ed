#pragma once
// Numeric conversions, clamps and a few platform queries.

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

// Round to the nearest integer, halves to the even neighbour; saturates at the type's range, NaN gives 0.
int32_t RoundToInt(double value);
int64_t RoundToInt64(double value);

// Numbers are written with "." whatever the locale and read with "." or ","; the separator argument is kept
// for callers and not read.
float StrToSingle(const QString& text, float defaultValue, QChar separator = u',');
QString SingleToStr(float value, QChar separator = u',', bool oneDecimal = false);
int16_t Single2SmallInt(float sample);
QString BoolToStr(bool value);

// Clamp in place; nothing changes when minimum > maximum.
void Constrain(float& value, float minimum, float maximum);
void Constrain(int32_t& value, int32_t minimum, int32_t maximum);
void Constrain(int64_t& value, int64_t minimum, int64_t maximum);
// Below the minimum gives the minimum, else above the maximum the maximum, with no check of minimum > maximum.
int32_t ValueRange(int32_t value, int32_t minimum, int32_t maximum);
// -1 when c is 0, else round(a * b / c).
int32_t MulDiv(float a, float b, float c);
void ZeroMemory(void* block, size_t size);
// Asks the system to back the whole 2 MiB pages inside a large block not yet written to with huge
// pages, so filling it takes a few page faults instead of one per 4 KiB. Nothing where unsupported.
void AdviseHugePages(void* block, size_t size);
// 1-based position of subText in text without regard to case; 0 when absent.
int PosCS(const QString& subText, const QString& text);

// A 32-bit integer: optional leading spaces and sign, then decimal digits or hexadecimal after "$", "x" or "0x".
// Hexadecimal takes the full 32 bits ("$FFFFFFFF" is -1), as colour values are written that way.
std::optional<int32_t> ReadInteger(const QString& text);
bool IsInteger(const QString& text);

void GetSystemFonts(QStringList& list);
bool IsShiftKeyPressed();

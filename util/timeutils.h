#pragma once
// Conversions between times (unsigned 32-bit milliseconds), their texts, frame counts and media units.

#include <QString>

#include <cstdint>

void DecodeTime(uint32_t time, uint16_t& hours, uint16_t& minutes, uint16_t& seconds, uint16_t& milliseconds);
int32_t TimeToFrames(uint32_t time, float rate);
// 0 when the rate is 0 or negative.
uint32_t FramesToTime(float frames, float rate);
// Format letters h, m, s, z (fractions of a second) and f (frames), e.g. "hh:mm:ss,zzz".
QString TimeToString(uint32_t time, const QString& format = QStringLiteral("hh:mm:ss,zzz"), float rate = 25);
// 0 for a malformed text or one past the 32-bit range.
uint32_t StringToTime(const QString& text, bool noHours = false);
bool TimeInFormat(const QString& text, const QString& format);
// Media time in 100-nanosecond units.
int64_t RefTimeToMSecs(int64_t refTime);
// Day fractions, as time-edit controls use them (1.0 is 24 hours).
double MSecsToTTime(uint32_t time);
uint32_t TTimeToMSecs(double dayFraction);

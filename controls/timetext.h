#pragma once
#include <QString>

#include <cstdint>

// Short time-line label: "m:ss.f" or "s.f", the fraction in units of Precision ms. The fraction keeps its
// leading zeros: 61050 ms at precision 10 reads "1:01.05".
QString TimeMSToShortString(uint32_t MS, uint32_t Precision);

#pragma once
#include <QString>
#include <cstdint>

// Pure timing calculations; the callers store the results in the items.
// Every result stays within 0 .. UINT32_MAX: nothing wraps around below 0.

uint32_t SetDurationLimits(uint32_t duration, uint32_t maximum, uint32_t minimum);
uint32_t SetDelay(uint32_t time, int32_t delay);
uint32_t TimeExpander(const QString& text, uint32_t duration, uint32_t step, uint32_t minimumCharacters,
                      uint32_t durationLimit, bool expand);
uint32_t ExtendLength(uint32_t nextInitialTime);
uint32_t AutomaticDurations(const QString& text, uint32_t duration, uint32_t msPerChar, uint32_t msPerWord,
                            uint32_t msPerLine, int mode);
void ShiftTime(uint32_t initialTime, uint32_t finalTime, int32_t shift, uint32_t& newInitialTime,
               uint32_t& newFinalTime);
// A later show time: when it reaches the hide time, the hide time moves along so the subtitle keeps
// its length (a reversed one its length turned round, an empty one 1 ms).
void MoveInitialTime(uint32_t& initialTime, uint32_t& finalTime, uint32_t newInitialTime);

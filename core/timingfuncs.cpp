/*
 * Timing arithmetic on millisecond values held as uint32_t. Sums and differences are taken in
 * int64_t and clamped back through ClampToTime, so no result wraps around.
 */
#include "core/timingfuncs.h"

#include "util/strutils.h"

#include <algorithm>

namespace {

uint32_t ClampToTime(int64_t value)
{
    // For example, 100 plus a delay of -250 gives -150, which is clamped to 0.
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

} // namespace

uint32_t SetDurationLimits(uint32_t duration, uint32_t maximum, uint32_t minimum)
{
    // Signed comparisons, minimum first: crossed limits let the minimum win.
    const auto d = static_cast<int32_t>(duration);
    if (d < static_cast<int32_t>(minimum))
        return minimum;
    if (d > static_cast<int32_t>(maximum))
        return maximum;
    return duration;
}

uint32_t SetDelay(uint32_t time, int32_t delay)
{
    return ClampToTime(int64_t(time) + delay);
}

uint32_t TimeExpander(const QString& text, uint32_t duration, uint32_t step, uint32_t minimumCharacters,
                      uint32_t durationLimit, bool expand)
{
    // Expanding from 1500 ms with a limit of 2000 and a step of 500 gives 2000; a text longer than
    // minimumCharacters always triggers the step.
    bool condition = minimumCharacters > 0 && uint32_t(text.size()) > minimumCharacters;
    if (expand) {
        if (durationLimit > 0 && duration < durationLimit)
            condition = true;
        return condition ? ClampToTime(int64_t(duration) + step) : duration;
    }
    if (durationLimit > 0 && duration > durationLimit)
        condition = true;
    return condition ? ClampToTime(int64_t(duration) - step) : duration;
}

uint32_t ExtendLength(uint32_t nextInitialTime)
{
    // The result is one millisecond before the next start; 0 stays 0 instead of underflowing.
    return nextInitialTime == 0 ? 0 : nextInitialTime - 1;
}

uint32_t AutomaticDurations(const QString& text, uint32_t duration, uint32_t msPerChar, uint32_t msPerWord,
                            uint32_t msPerLine, int mode)
{
    // LineCount is given "|", the break used in stored texts.
    const int64_t lines = LineCount(text, QStringLiteral("|"));
    const uint32_t computed =
        ClampToTime(int64_t(text.size()) * msPerChar + int64_t(WordCount(text)) * msPerWord + lines * msPerLine);
    // Mode 0 takes the computed value, mode 1 the longer of the two, mode 2 the shorter; any other
    // mode keeps the duration.
    switch (mode) {
    case 0:
        return computed;
    case 1:
        return computed > duration ? computed : duration;
    case 2:
        return computed < duration ? computed : duration;
    default:
        return duration;
    }
}

void ShiftTime(uint32_t initialTime, uint32_t finalTime, int32_t shift, uint32_t& newInitialTime,
               uint32_t& newFinalTime)
{
    // The shift is limited so that both times stay in range: the duration is always kept.
    const int64_t low = std::min(initialTime, finalTime);
    const int64_t high = std::max(initialTime, finalTime);
    // With times 1000 and 3000, a shift of -5000 is limited to -1000, giving 0 and 2000.
    const int64_t delta = std::clamp<int64_t>(shift, -low, int64_t(UINT32_MAX) - high);
    newInitialTime = uint32_t(initialTime + delta);
    newFinalTime = uint32_t(finalTime + delta);
}

void MoveInitialTime(uint32_t& initialTime, uint32_t& finalTime, uint32_t newInitialTime)
{
    if (newInitialTime >= finalTime) {
        // With times 1000 and 3000 and a new start of 5000, the length is 2000, so the hide time
        // becomes 7000, capped at UINT32_MAX.
        const uint64_t length = std::max<uint64_t>(finalTime >= initialTime ? finalTime - initialTime : initialTime - finalTime, 1);
        finalTime = uint32_t(std::min<uint64_t>(newInitialTime + length, UINT32_MAX));
    }
    initialTime = newInitialTime;
}

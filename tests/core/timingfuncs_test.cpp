/*
 * Checks the millisecond timing helpers, which work on unsigned 32-bit times and clamp at 0 and
 * UINT32_MAX instead of wrapping: duration limits, delays, TimeExpander, ExtendLength,
 * AutomaticDurations and ShiftTime.
 */
#include "core/timingfuncs.h"

#include <gtest/gtest.h>

TEST(TimingFuncs, SetDurationLimitsClampsAndMinimumWinsWhenCrossed)
{
    struct Case { uint32_t duration, maximum, minimum, expected; };
    // Arguments are duration, maximum and minimum, and both bounds are inclusive: 4000 and 800
    // come back unchanged.
    const Case cases[] = {
        {300, 4000, 800, 800},
        {5000, 4000, 800, 4000},
        {2000, 4000, 800, 2000},
        {4000, 4000, 800, 4000},
        {800, 4000, 800, 800},
        // Crossed limits: below the minimum gives the minimum, everything else the maximum.
        {100, 500, 1000, 1000},
        {700, 500, 1000, 1000},
        {1200, 500, 1000, 500},
        {5000, 500, 1000, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetDurationLimits(c.duration, c.maximum, c.minimum), c.expected)
            << c.duration << " " << c.maximum << " " << c.minimum;
}

TEST(TimingFuncs, SetDelayStopsAtZero)
{
    EXPECT_EQ(SetDelay(1000, -1500), 0u);
    EXPECT_EQ(SetDelay(1000, -1000), 0u);
    EXPECT_EQ(SetDelay(1000, 500), 1500u);
    EXPECT_EQ(SetDelay(0, INT32_MIN), 0u);
    // Times above the signed range neither wrap nor turn negative.
    EXPECT_EQ(SetDelay(3000000000u, -1000), 2999999000u);
    EXPECT_EQ(SetDelay(UINT32_MAX, 10), UINT32_MAX);
}

TEST(TimingFuncs, TimeExpanderTestsAreJoinedByOr)
{
    struct Case { const char* text; uint32_t duration, step, minChars, limit; bool expand; uint32_t expected; };
    // One step is added or removed when the text is longer than minChars, or when the duration is
    // below the limit in expand mode or above it in reduce mode. A zero minChars or limit switches
    // that test off, and a duration equal to the limit is left alone.
    const Case cases[] = {
        {"Hello", 1000, 200, 3, 0, true, 1200},
        {"Hi", 1000, 200, 3, 0, true, 1000},
        {"Hi", 1000, 200, 0, 1500, true, 1200},
        {"Hi", 2000, 200, 0, 1500, false, 1800},
        {"Hi", 1000, 200, 0, 0, true, 1000},
        {"Hello", 1000, 200, 3, 0, false, 800},
        {"Hi", 1500, 200, 0, 1500, true, 1500},
        // Reducing more than the duration stops at 0 instead of wrapping.
        {"Hi", 100, 200, 0, 50, false, 0},
        {"Hello", 150, 200, 3, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeExpander(QString::fromUtf8(c.text), c.duration, c.step, c.minChars, c.limit, c.expand),
                  c.expected)
            << c.text << " " << c.duration;
}

TEST(TimingFuncs, TimeExpanderCountsUtf16UnitsTagsAndBars)
{
    // "{B}שלום{/B}|x" is 13 units; "😀😀" is 4 units.
    EXPECT_EQ(TimeExpander(QString::fromUtf8("{B}שלום{/B}|x"), 1000, 100, 12, 0, true), 1100u);
    EXPECT_EQ(TimeExpander(QString::fromUtf8("{B}שלום{/B}|x"), 1000, 100, 13, 0, true), 1000u);
    EXPECT_EQ(TimeExpander(QString::fromUtf8("😀😀"), 1000, 100, 3, 0, true), 1100u);
}

TEST(TimingFuncs, ExtendLengthEndsOneMillisecondBeforeAndNeverWraps)
{
    EXPECT_EQ(ExtendLength(5000), 4999u);
    EXPECT_EQ(ExtendLength(1), 0u);
    EXPECT_EQ(ExtendLength(0), 0u);
}

TEST(TimingFuncs, AutomaticDurationsByMode)
{
    const QString text = QStringLiteral("Hello world|Bye");
    // "Hello world|Bye" has 15 units, 3 words and 2 lines: 15*60 + 3*50 + 2*50 = 1150. Mode 0
    // always uses it, mode 1 only when longer than the given 2000 or 1000, mode 2 only when
    // shorter, and mode 3 keeps the given duration.
    EXPECT_EQ(AutomaticDurations(text, 0, 60, 50, 50, 0), 1150u);
    EXPECT_EQ(AutomaticDurations(text, 2000, 60, 50, 50, 1), 2000u);
    EXPECT_EQ(AutomaticDurations(text, 1000, 60, 50, 50, 1), 1150u);
    EXPECT_EQ(AutomaticDurations(text, 2000, 60, 50, 50, 2), 1150u);
    EXPECT_EQ(AutomaticDurations(text, 1000, 60, 50, 50, 2), 1000u);
    EXPECT_EQ(AutomaticDurations(text, 1234, 60, 50, 50, 3), 1234u);
    // An empty text still has one line.
    EXPECT_EQ(AutomaticDurations(QString(), 0, 60, 50, 50, 0), 50u);
}

TEST(TimingFuncs, AutomaticDurationsCountsWordsOfEveryScript)
{
    // With 1 ms per unit and 1000 ms per word the result separates the two counts. Words split at
    // blanks and at punctuation other than the apostrophe, unspaced CJK text is one word, and
    // blanks with commas make none.
    struct Case { const char* text; uint32_t words, units; };
    const Case cases[] = {
        {"Привет, мир!", 2, 12},
        {"שלום עולם", 2, 9},
        {"مرحبا بالعالم", 2, 13},
        {"你好世界", 1, 4},
        {"don't stop", 2, 10},
        {"😀 😀", 2, 5},
        {"  ,,  ", 0, 6},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        ASSERT_EQ(uint32_t(text.size()), c.units) << c.text;
        EXPECT_EQ(AutomaticDurations(text, 0, 1, 1000, 0, 0), c.units + 1000 * c.words) << c.text;
    }
}

// Arguments are show time, hide time and signed shift; results come back through the two
// references, preset to 1 so an output left unwritten fails the check.
TEST(TimingFuncs, ShiftTimeKeepsTheDurationAtTheEdges)
{
    struct Case { uint32_t initial, final; int32_t shift; uint32_t newInitial, newFinal; };
    const Case cases[] = {
        {1000, 2000, -300, 700, 1700},
        {1000, 2000, 500, 1500, 2500},
        {1000, 2000, -1000, 0, 1000},
        // Past 0: both times stop so that the show time is 0 and the duration stays.
        {1000, 2000, -1500, 0, 1000},
        {0, 500, INT32_MIN, 0, 500},
        // A hide time before the show time: the earlier of the two stops at 0.
        {2000, 1000, -1500, 1000, 0},
        // Past the top of the range.
        {UINT32_MAX - 1000, UINT32_MAX - 500, 2000, UINT32_MAX - 500, UINT32_MAX},
    };
    for (const Case& c : cases) {
        uint32_t newInitial = 1, newFinal = 1;
        ShiftTime(c.initial, c.final, c.shift, newInitial, newFinal);
        EXPECT_EQ(newInitial, c.newInitial) << c.initial << " " << c.shift;
        EXPECT_EQ(newFinal, c.newFinal) << c.final << " " << c.shift;
    }
}

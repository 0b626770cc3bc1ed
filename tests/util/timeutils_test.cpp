#include "util/timeutils.h"

#include "printers.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kExample = 3'723'456; // 1 h 2 min 3 s 456 ms

TEST(TimeUtils, DecodeTime)
{
    uint16_t h, m, s, ms;
    DecodeTime(kExample, h, m, s, ms);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 456);
    DecodeTime(UINT32_MAX, h, m, s, ms);
    EXPECT_EQ(h, 1193); // hours are not reduced modulo 24
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 47);
    EXPECT_EQ(ms, 295);
}

TEST(TimeUtils, TimeToString)
{
    struct Case {
        uint32_t time;
        const char* format;
        float rate;
        const char* expected;
    } cases[] = {
        {kExample, "hh:mm:ss", 25, "01:02:03"},
        {kExample, "hh:mm:ss,zzz", 25, "01:02:03,456"},
        {kExample, "hh:mm:ss.zzz", 25, "01:02:03.456"},
        {kExample, "h:mm:ss.zz", 25, "1:02:03.45"},
        {kExample, "mm:ss.zzz", 25, "62:03.456"},
        {kExample, "ss.z", 25, "3723.4"},
        {kExample, "hh:mm:ss:ff", 25, "01:02:03:11"},
        {kExample, "hh:mm:ss.zzz (x)", 25, "01:02:03.456"},
        {kExample, "hh:mm:ss,zzzz", 25, "01:02:03,456"},
        {kExample, "hh HH:mm", 25, "01 01:02"}, // an upper-case run of the counted length is replaced too
        {kExample, "h:h", 25, "h:h"},           // a letter in two places is replaced nowhere
        {kExample, "--", 25, "--"},
        {999, "ss:ff", 25, "00:24"},
        {999, "ss:ff", 23.976f, "00:23"},
        {999, "ss:ff", 29.97f, "00:29"},
        {999, "ss:ff", 0, "00:00"},
        {0, "hh:mm:ss,zzz", 25, "00:00:00,000"},
        {7, "ss.zzz", 25, "00.007"},
        {360'000'000, "hh:mm:ss", 25, "100:00:00"},
        // Past 65 536 seconds the absorbed seconds keep counting (no 16-bit wrap).
        {70'000'000, "ss", 25, "70000"},
        {UINT32_MAX, "ss.zzz", 25, "4294967.295"},
        {UINT32_MAX, "mm:ss", 25, "71582:47"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeToString(c.time, c.format, c.rate), QString(c.expected)) << c.format << " " << c.time;
}

TEST(TimeUtils, StringToTime)
{
    struct Case {
        const char* text;
        bool noHours;
        uint32_t expected;
    } cases[] = {
        {"01:02:03,456", false, 3'723'456},
        {"01:02:03.5", false, 3'723'500},
        {"01:02:03", false, 3'723'000},
        {"1:2", false, 3'720'000},
        {"1:2", true, 62'000},
        {"02:03,45", true, 123'450},
        {"01:02:03", true, 62'030},
        {"01::03,5", false, 3'603'500},
        {"00:75:00", false, 4'500'000},
        {"01:02:03:04:05", false, 3'723'000},
        {"01:02:03,456", true, 63'456},
        {"9:01:02;003", true, 542'003}, // with three separators the field between the first two is ignored
        
        {"12", false, 0},
        {":12", false, 0},
        {"12:", true, 0},
        {"1a:2", false, 0},
        {"", false, 0},
        {"-1:00", false, 0},
        // A fraction of more than three digits is a decimal fraction.
        {"00:00:01,4567", false, 1'456},
        {"00:00:01,0009", false, 1'000},
        // 32-bit range: the largest time is read, one more millisecond is malformed.
        {"1193:02:47,295", false, UINT32_MAX},
        {"1193:02:47,296", false, 0},
        {"2000:00:00", false, 0},
        {"99999999999:00", false, 0}, // a field that is no 32-bit number reads as 0
        {"0:2147483647", true, 0},
        // Any field out of range makes the whole text malformed, whichever field it is.
        {"00:99999999999:05", false, 0},
        {"00:00:99999999999", false, 0},
        {"99999999999:05,1", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToTime(c.text, c.noHours), c.expected) << c.text << (c.noHours ? " (no hours)" : "");

    for (uint32_t t : {0u, 1u, 999u, kExample, 86'399'999u, UINT32_MAX})
        EXPECT_EQ(StringToTime(TimeToString(t, "hh:mm:ss,zzz", 25)), t) << t;
}

TEST(TimeUtils, TimeInFormat)
{
    EXPECT_TRUE(TimeInFormat("01:02:03,456", "hh:mm:ss,zzz"));
    EXPECT_FALSE(TimeInFormat("1:02:03,456", "hh:mm:ss,zzz"));
    EXPECT_FALSE(TimeInFormat("01:02:03.456", "hh:mm:ss,zzz"));
    EXPECT_TRUE(TimeInFormat("ab:cd:ef,ghi", "hh:mm:ss,zzz")); // digits are not checked
    EXPECT_FALSE(TimeInFormat("01:02,03:456", "hh:mm:ss,zzz"));
}

TEST(TimeUtils, Conversions)
{
    EXPECT_EQ(FramesToTime(50, 25), 2000u);
    EXPECT_EQ(FramesToTime(50, 0), 0u);
    EXPECT_EQ(FramesToTime(50, -25), 0u);
    EXPECT_EQ(FramesToTime(1, 23.976f), 42u);
    EXPECT_EQ(FramesToTime(-5, 25), 0u);
    EXPECT_EQ(TimeToFrames(456, 25), 11);
    EXPECT_EQ(TimeToFrames(20, 25), 0);  // 0.5 frames: halves to even
    EXPECT_EQ(TimeToFrames(60, 25), 2);  // 1.5 frames
    EXPECT_EQ(TimeToFrames(1000, 0), 0);
    EXPECT_EQ(RefTimeToMSecs(12'345'678), 1234);
    EXPECT_EQ(MSecsToTTime(0), 0.0);
    EXPECT_EQ(MSecsToTTime(43'200'000), 0.5);
    EXPECT_EQ(TTimeToMSecs(0.5), 43'200'000u);
    EXPECT_EQ(TTimeToMSecs(1.5), 43'200'000u);
    for (uint32_t t : {0u, 1u, kExample, 86'399'999u})
        EXPECT_EQ(TTimeToMSecs(MSecsToTTime(t)), t) << t;
}

} // namespace

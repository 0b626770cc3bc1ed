#include "util/sysutils.h"

#include <QLocale>

#include "printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SysUtils, SingleToStrWritesDotWhateverTheLocale)
{
    struct Case {
        float value;
        bool oneDecimal;
        const char* expected;
    } cases[] = {
        {25.0f, false, "25"},      {25.0f, true, "25"},       {23.976f, false, "23.976"}, {29.97f, false, "29.970"},
        {29.97f, true, "30.0"},    {59.94f, false, "59.940"}, {0.1f, false, "0.100"},     {23.976f, true, "24.0"},
    };
    const QLocale saved;
    for (const char* name : {"C", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        for (const Case& c : cases)
            EXPECT_EQ(SingleToStr(c.value, u',', c.oneDecimal), QString(c.expected)) << name << " " << c.value;
    }
    QLocale::setDefault(saved);
}

TEST(SysUtils, StrToSingleReadsEitherSeparator)
{
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"23.976", 23.976f}, {"23,976", 23.976f}, {" 25 ", 25.0f}, {"-1.5", -1.5f},
        {"", 9.0f},          {"abc", 9.0f},       {"1,2.3", 9.0f}, {"nan", 9.0f}, {"inf", 9.0f}, {"1e40", 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(StrToSingle(c.text, 9.0f), c.expected) << c.text;
    for (float rate : {23.976f, 25.0f, 29.97f, 59.94f})
        EXPECT_NEAR(StrToSingle(SingleToStr(rate), 0), rate, 0.0005f);
}

TEST(SysUtils, RoundingIsHalfToEven)
{
    struct SampleCase {
        float sample;
        int16_t expected;
    } samples[] = {{1.0f, 32767}, {-1.0f, -32767}, {-1.5f, -32768}, {0.5f, 16384}, {2.0f, 32767}, {0.0f, 0}};
    for (const SampleCase& c : samples)
        EXPECT_EQ(Single2SmallInt(c.sample), c.expected) << c.sample;
    EXPECT_EQ(Single2SmallInt(std::nanf("")), 0);

    EXPECT_EQ(MulDiv(3, 4, 0), -1);
    EXPECT_EQ(MulDiv(3, 4, 8), 2);
    EXPECT_EQ(MulDiv(5, 1, 2), 2);
    EXPECT_EQ(MulDiv(7, 1, 2), 4);
    EXPECT_EQ(MulDiv(-5, 1, 2), -2);
    EXPECT_EQ(MulDiv(1e30f, 1e30f, 1), INT32_MAX);

    EXPECT_EQ(RoundToInt(0.5), 0);
    EXPECT_EQ(RoundToInt(1.5), 2);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt64(1e300), INT64_MAX);
}

TEST(SysUtils, Clamps)
{
    int32_t v = 20;
    Constrain(v, 10, 5); // minimum above maximum: unchanged
    EXPECT_EQ(v, 20);
    v = 3;
    Constrain(v, 10, 5);
    EXPECT_EQ(v, 3);
    Constrain(v, 5, 10);
    EXPECT_EQ(v, 5);
    int64_t w = 1LL << 40;
    Constrain(w, int64_t(0), int64_t(100));
    EXPECT_EQ(w, 100);
    float f = -2.0f;
    Constrain(f, -1.0f, 1.0f);
    EXPECT_EQ(f, -1.0f);

    EXPECT_EQ(ValueRange(5, 0, 10), 5);
    EXPECT_EQ(ValueRange(-1, 0, 10), 0);
    EXPECT_EQ(ValueRange(11, 0, 10), 10);
    // No check of minimum > maximum: below the minimum gives it, everything else the maximum.
    EXPECT_EQ(ValueRange(3, 10, 5), 10);
    EXPECT_EQ(ValueRange(20, 10, 5), 5);
}

TEST(SysUtils, IsInteger)
{
    for (const char* text : {"  42", "$1F", "-7", "+7", "0x1f", "X1F", "2147483647", "-2147483648", "$FFFFFFFF"})
        EXPECT_TRUE(IsInteger(text)) << text;
    for (const char* text : {"42 ", "4.2", "", "-", "$", "0x", " ", "2147483648", "$1G", "\t1", "1e3"})
        EXPECT_FALSE(IsInteger(text)) << text;
}

TEST(SysUtils, SmallHelpers)
{
    EXPECT_EQ(PosCS("ABC", "xxabcxx"), 3);
    EXPECT_EQ(PosCS("abd", "xxabcxx"), 0);
    EXPECT_EQ(PosCS("", "abc"), 0);
    EXPECT_EQ(BoolToStr(true), "1");
    EXPECT_EQ(BoolToStr(false), "0");
    unsigned char block[5] = {1, 2, 3, 4, 5};
    ZeroMemory(block, sizeof block);
    for (unsigned char b : block)
        EXPECT_EQ(b, 0);

    QStringList fonts{"first"};
    GetSystemFonts(fonts);
    EXPECT_EQ(fonts.first(), "first"); // appended, never cleared
    EXPECT_FALSE(IsShiftKeyPressed());
}

} // namespace

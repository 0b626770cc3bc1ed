#include <gtest/gtest.h>

#include "core/settings.h"

#include <cstring>

TEST(SettingsDefaults, KeyValuesAndFrameRates)
{
    const TOptions o = DefaultOptions();
    uint32_t fpsBits = 0;
    std::memcpy(&fpsBits, &o.FPS, sizeof fpsBits);
    EXPECT_EQ(fpsBits, 0x41BFCED9u);
    EXPECT_EQ(o.TimeFormat, "hh:mm:ss.zzz");
    EXPECT_EQ(o.DurationFormat, "mm:ss.zzz");
    EXPECT_EQ(o.RepeatableChars.size(), 13);
    EXPECT_EQ(o.RepeatableChars, QString::fromUtf8("-¡!¿?\";\\/_[]="));
    EXPECT_EQ(o.DblClickMode, TDoubleClickMode::dmGoSubtitleTime);
    EXPECT_EQ(o.ShiftDblClickMode, TDoubleClickMode::dmGoNBeforeSubtitleTime);
    EXPECT_EQ(o.HunspellLang, "en_US");
    EXPECT_EQ(o.AutoBackup, 5);

    ASSERT_EQ(FPSList.size(), 8u);
    EXPECT_FLOAT_EQ(FPSList[2], 23.976f);
    EXPECT_FLOAT_EQ(FPSList[3], 23.978f);
    EXPECT_FLOAT_EQ(FPSList[6], 29.997f);
}

TEST(SettingsDefaults, ExtractionProgramFollowsVlcPresence)
{
    AudioExtract.SC = "/usr/bin/ffprobe";
    DefaultValues();
    EXPECT_EQ(AudioExtract.SC, "/usr/bin/ffprobe");
    if (VLClocation().isEmpty()) {
        EXPECT_TRUE(AudioExtract.FileName.isEmpty());
        EXPECT_TRUE(AudioExtract.Params.isEmpty());
    } else {
        EXPECT_EQ(AudioExtract.Params, AudioExtractParamsVLC);
    }
    EXPECT_EQ(Network.Poll, 5);
    EXPECT_EQ(Network.UserID, -1);
    EXPECT_EQ(AudioExtractParamsFor("/opt/x/FFmpeg"), AudioExtractParamsFFmpeg);
    EXPECT_TRUE(AudioExtractParamsFor("/usr/bin/avconv").isEmpty());
}

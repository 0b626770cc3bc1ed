/*
 * Checks the defaults that DefaultOptions and DefaultValues put into the global settings records.
 * These cover option values, the frame-rate list, the audio extraction program picked by whether
 * VLC is found, network defaults and the fixed-layout header records. Some globals are written
 * before DefaultValues runs, to show which fields it resets and which it leaves alone.
 */
#include <gtest/gtest.h>

#include "core/settings.h"

#include "core/engineio.h"

#include <QStandardPaths>
#include <cstring>

TEST(SettingsDefaults, KeyValuesAndFrameRates)
{
    const TOptions o = DefaultOptions();
    uint32_t fpsBits = 0;
    // FPS is compared by its bit pattern. This checks the exact float stored, not one within
    // EXPECT_FLOAT_EQ's tolerance.
    std::memcpy(&fpsBits, &o.FPS, sizeof fpsBits);
    EXPECT_EQ(fpsBits, 0x41BFCED9u);
    EXPECT_EQ(o.TimeFormat, "hh:mm:ss.zzz");
    EXPECT_EQ(o.DurationFormat, "mm:ss.zzz");
    // The size is counted in QChars, not bytes: ¡ and ¿ take two bytes each in the UTF-8 literal
    // but one QChar each, giving 13.
    EXPECT_EQ(o.RepeatableChars.size(), 13);
    EXPECT_EQ(o.RepeatableChars, QString::fromUtf8("-¡!¿?\";\\/_[]="));
    EXPECT_EQ(o.DblClickMode, TDoubleClickMode::dmGoSubtitleTime);
    EXPECT_EQ(o.ShiftDblClickMode, TDoubleClickMode::dmGoNBeforeSubtitleTime);
    EXPECT_EQ(o.HunspellLang, "en_US");
    EXPECT_EQ(o.AutoBackup, 5);

    ASSERT_EQ(FPSList.size(), 8u);
    // Neighbouring entries differ only in the third decimal, so their order and exact values are
    // both pinned.
    EXPECT_FLOAT_EQ(FPSList[2], 23.976f);
    EXPECT_FLOAT_EQ(FPSList[3], 23.978f);
    EXPECT_FLOAT_EQ(FPSList[6], 29.997f);
}

TEST(SettingsDefaults, ExtractionProgramFollowsVlcPresence)
{
    // SC is set beforehand to show that DefaultValues leaves it as it was.
    AudioExtract.SC = "/usr/bin/ffprobe";
    DefaultValues();
    EXPECT_EQ(AudioExtract.SC, "/usr/bin/ffprobe");
    if (VLClocation().isEmpty()) {
        // Without VLC, ffmpeg from the search path with its own template (nothing when it is missing).
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        EXPECT_EQ(AudioExtract.FileName, ffmpeg);
        EXPECT_EQ(AudioExtract.Params, ffmpeg.isEmpty() ? QString() : AudioExtractParamsFFmpeg);
    } else {
        EXPECT_EQ(AudioExtract.Params, AudioExtractParamsVLC);
    }
    EXPECT_EQ(Network.Poll, 5);
    EXPECT_EQ(Network.UserID, -1);
    // The template is chosen from the program path. A mixed-case FFmpeg path still gets the ffmpeg
    // template, and a program with no known template gets an empty one.
    EXPECT_EQ(AudioExtractParamsFor("/opt/x/FFmpeg"), AudioExtractParamsFFmpeg);
    EXPECT_TRUE(AudioExtractParamsFor("/usr/bin/avconv").isEmpty());
}

TEST(SettingsDefaults, HeaderRecords)
{
    // Filling the record with 0x55 first shows which bytes DefaultValues writes. Every checked
    // range must be overwritten, the zero ranges included.
    std::memset(&Info890, 0x55, sizeof Info890);
    DefaultValues();
    const auto* b = reinterpret_cast<const unsigned char*>(&Info890);
    auto field = [&](int offset, int length) { return QByteArray(reinterpret_cast<const char*>(b + offset), length); };
    EXPECT_EQ(field(0, 2), QByteArray(2, '\0'));
    EXPECT_EQ(field(2, 38), QByteArray("Tape Number").leftJustified(38, '\0'));
    EXPECT_EQ(field(138, 10), QByteArray(10, '\0'));
    EXPECT_EQ(field(187, 7), QByteArray("HLV23N1"));
    EXPECT_EQ(b[194], 0);
    EXPECT_EQ(field(246, 7), QByteArray("HLV23N1"));
    EXPECT_EQ(b[253], 0);
    EXPECT_EQ(field(256, 11), QByteArray("00:00:00:00"));
    EXPECT_EQ(field(267, 26), QByteArray(26, '\0'));
    EXPECT_EQ(field(331, 57), QByteArray("Episode Title").leftJustified(57, '\0'));

    // The other header records are checked through their named fields, not raw offsets.
    EXPECT_EQ(EBUInfo.DiskFormatCode, 1);
    EXPECT_EQ(EBUInfo.DisplayStandardCode, '0');
    EXPECT_EQ(EBUInfo.CountryOrigin, "URY");
    EXPECT_EQ(XASInfo.FontName, "arialbd.ttf");
    EXPECT_EQ(XASInfo.FontColor, 0xFFFFFFFFu);
    EXPECT_EQ(XASInfo.Y, 90);
}

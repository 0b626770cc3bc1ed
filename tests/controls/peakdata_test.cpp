#include "controls/peakdata.h"
#include "controls/waveformdisplay.h"
#include "wavefixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class PeakTest : public ::testing::Test
{
protected:
    QString Write(const TWaveLayout& Layout, const QByteArray& Samples, const QString& Name = QString())
    {
        const QString name = Dir.filePath(Name.isEmpty() ? QStringLiteral("a%1.wav").arg(++Counter) : Name);
        EXPECT_TRUE(WriteFile(name, MakeWave(Layout, Samples)));
        return name;
    }
    TQVPeakData Build(const QString& FileName, std::vector<int>* Progress = nullptr)
    {
        TQVWAVEFile w;
        EXPECT_TRUE(w.Open(FileName));
        TQVPeakData d;
        TQVPeakCreationEvent ev;
        if (Progress)
            ev = [Progress](QObject*, TQVPeakCreationEventType t, int p) { Progress->push_back(t == pcetProgress ? p : -1 - int(t)); };
        EXPECT_TRUE(d.CreatePeakTab(w, ev, nullptr));
        return d;
    }
    QTemporaryDir Dir;
    int Counter = 0;
};

TEST_F(PeakTest, TableSizeAndBlocks)
{
    TWaveLayout mono;
    std::vector<int> progress;
    TQVPeakData d = Build(Write(mono, QByteArray(441000 * 2, '\0')), &progress);
    EXPECT_EQ(d.FSamplesPerPeak, 441u);
    EXPECT_EQ(d.PeakTabSize(), 1000u);
    // Start, progress in steps (never one per peak) from 0 up to at most 99, stop.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), -1);
    EXPECT_EQ(progress.back(), -3);
    EXPECT_LE(progress.size(), 110u);
    for (size_t i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0);
        EXPECT_LE(progress[i], 99);
    }

    TWaveLayout stereo;
    stereo.Channels = 2;
    stereo.Rate = 48000;
    // Left channel loud in the second block only: one entry covers both channels' values.
    std::vector<int16_t> v(48000 * 2, 0);
    v[960 + 2 * 5] = 1000;
    v[960 + 2 * 7 + 1] = -2000;
    TQVPeakData s = Build(Write(stereo, SampleBytes(v)));
    EXPECT_EQ(s.FSamplesPerPeak, 480u);
    ASSERT_EQ(s.PeakTabSize(), 100u);
    // Scaled to full range by 32768 / 2000.
    EXPECT_EQ(s.FPeakTab[1].Max, 16384);
    EXPECT_EQ(s.FPeakTab[1].Min, -32768);
    EXPECT_EQ(s.FPeakTab[0].Max, 0);
}

TEST_F(PeakTest, SampleFormatsMapToSigned16)
{
    TWaveLayout s8;
    s8.Rate = 100; // one sample per peak
    s8.Bits = 8;
    TQVPeakData d8 = Build(Write(s8, QByteArray("\xFF\x80\x00", 3)));
    ASSERT_EQ(d8.PeakTabSize(), 3u);
    EXPECT_EQ(d8.FPeakTab[0].Max, 32512);
    EXPECT_EQ(d8.FPeakTab[1].Max, 0);
    EXPECT_EQ(d8.FPeakTab[2].Min, -32768);

    TWaveLayout f;
    f.Rate = 100;
    f.Tag = 3;
    f.Bits = 32;
    TQVPeakData df = Build(Write(f, FloatBytes({1.0f, -1.0f, 2.0f, -2.0f})));
    ASSERT_EQ(df.PeakTabSize(), 4u);
    EXPECT_EQ(df.FPeakTab[0].Max, 32767);
    EXPECT_EQ(df.FPeakTab[1].Min, -32767);
    EXPECT_EQ(df.FPeakTab[2].Max, 32767);
    EXPECT_EQ(df.FPeakTab[3].Min, -32768);

    TWaveLayout s24;
    s24.Rate = 100;
    s24.Bits = 24;
    TQVPeakData d24 = Build(Write(s24, Int24Bytes({8388607, -8388608, 4096 * 256})));
    ASSERT_EQ(d24.PeakTabSize(), 3u);
    EXPECT_EQ(d24.FPeakTab[0].Max, 32767);
    EXPECT_EQ(d24.FPeakTab[1].Min, -32768);
    EXPECT_EQ(d24.FPeakTab[2].Max, 4096);

    TWaveLayout s32;
    s32.Rate = 100;
    s32.Bits = 32;
    TQVPeakData d32 = Build(Write(s32, SampleBytes<int32_t>({INT32_MAX, INT32_MIN})));
    EXPECT_EQ(d32.FPeakTab[0].Max, 32767);
    EXPECT_EQ(d32.FPeakTab[1].Min, -32768);
}

TEST_F(PeakTest, ShortEightBitReadAddsNoFalsePeak)
{
    // 2.5 blocks of silence (128): the last, partial block must not read as full negative level.
    TWaveLayout s8;
    s8.Bits = 8;
    s8.Rate = 8000; // 80 samples per peak
    TQVPeakData d = Build(Write(s8, QByteArray(200, '\x80')));
    ASSERT_EQ(d.PeakTabSize(), 3u);
    for (const TQVPeak& p : d.FPeakTab) {
        EXPECT_EQ(p.Max, 0);
        EXPECT_EQ(p.Min, 0);
    }
}

TEST_F(PeakTest, Normalisation)
{
    TWaveLayout s;
    s.Rate = 100;
    TQVPeakData q = Build(Write(s, SampleBytes<int16_t>({16384, -8192})));
    EXPECT_EQ(q.FPeakTab[0].Max, 32767);
    EXPECT_EQ(q.FPeakTab[1].Min, -16384);
    TQVPeakData full = Build(Write(s, SampleBytes<int16_t>({100, -32768})));
    EXPECT_EQ(full.FPeakTab[0].Max, 100);
    // Silence loads as an all-zero table; nothing divides by its zero level.
    TQVPeakData silent = Build(Write(s, SampleBytes<int16_t>({0, 0, 0})));
    EXPECT_EQ(silent.PeakTabSize(), 3u);
    EXPECT_FALSE(silent.NormalizePeakTab(-1));
    EXPECT_EQ(silent.FPeakTab[2].Max, 0);

    TQVPeakData t;
    t.FPeakTab = {{100, -50}};
    EXPECT_FALSE(t.NormalizePeakTab(1.1));
    EXPECT_TRUE(t.NormalizePeakTab(1.2));
    EXPECT_EQ(t.FPeakTab[0].Max, 120);
    EXPECT_EQ(t.FPeakTab[0].Min, -60);
}

TEST_F(PeakTest, CacheNameTable)
{
    EXPECT_EQ(TQVPeakData::CacheFileName("/a/b.wav"), "/a/b.qvp");
    EXPECT_EQ(TQVPeakData::CacheFileName("/a/b.c.wav"), "/a/b.c.qvp");
    EXPECT_EQ(TQVPeakData::CacheFileName("/a/b"), "/a/b.qvp");
    EXPECT_EQ(TQVPeakData::CacheFileName("/a/b.qvp"), "/a/b.qvp");
}

TEST_F(PeakTest, CacheRoundTripThroughTheDisplay)
{
    TWaveLayout s;
    std::vector<int16_t> v(44100 * 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(std::lround(12000 * std::sin(double(i) / 50)));
    const QString wav = Write(s, SampleBytes(v), "round.wav");
    TQVWaveformDisplay first;
    first.resize(400, 120);
    ASSERT_TRUE(first.LoadWaveFromFile(wav));
    const QString cache = Dir.filePath("round.qvp");
    ASSERT_TRUE(QFileInfo::exists(cache));
    EXPECT_EQ(QFileInfo(cache).size(), 34 + 200 * 4);
    EXPECT_EQ(first.LengthMS(), 2000);

    // Without the WAVE file the cache alone loads the same table.
    ASSERT_TRUE(QFile::remove(wav));
    TQVWaveformDisplay second;
    second.resize(400, 120);
    ASSERT_TRUE(second.LoadWaveFromFile(wav));
    EXPECT_EQ(second.LengthMS(), 2000);
    ASSERT_EQ(second.Peaks().PeakTabSize(), first.Peaks().PeakTabSize());
    for (uint32_t i = 0; i < first.Peaks().PeakTabSize(); ++i) {
        EXPECT_EQ(second.Peaks().FPeakTab[i].Max, first.Peaks().FPeakTab[i].Max);
        EXPECT_EQ(second.Peaks().FPeakTab[i].Min, first.Peaks().FPeakTab[i].Min);
    }
    EXPECT_EQ(second.Peaks().FWaveFormat.nSamplesPerSec, 44100u);
    EXPECT_EQ(second.Peaks().FSamplesPerPeak, 441u);
}

TEST_F(PeakTest, DamagedCachesAreIgnoredAndRebuilt)
{
    TWaveLayout s;
    std::vector<int16_t> v(4410 * 3, 0);
    v[100] = 32767;
    const QString wav = Write(s, SampleBytes(v), "dmg.wav");
    const QString cache = Dir.filePath("dmg.qvp");
    QByteArray good;
    {
        TQVWaveformDisplay d;
        ASSERT_TRUE(d.LoadWaveFromFile(wav));
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    ASSERT_EQ(good.size(), 34 + 30 * 4);
    auto with = [&](int Offset, const QByteArray& Bytes) {
        QByteArray b = good;
        b.replace(Offset, Bytes.size(), Bytes);
        return b;
    };
    QByteArray huge;
    PutU32(huge, 0x7FFFFFFF);
    QByteArray zero;
    PutU32(zero, 0);
    struct { const char* Name; QByteArray Bytes; } cases[] = {
        {"header only", good.left(34)},
        {"bad magic", with(0, "XXPeakFile")},
        {"bad version", with(10, QByteArray("\x02\x01\x00\x00", 4))},
        {"huge peak count", with(30, huge)},
        {"zero peak count", with(30, zero)},
        {"peaks cut short", good.left(good.size() - 6)},
        {"zero sample rate", with(18, zero)},
        {"trailing bytes", good + QByteArray(4, '\x7F')},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(cache, c.Bytes)) << c.Name;
        TQVWaveformDisplay d;
        ASSERT_TRUE(d.LoadWaveFromFile(wav)) << c.Name;
        EXPECT_EQ(d.Peaks().PeakTabSize(), 30u) << c.Name;
        EXPECT_EQ(d.Peaks().FPeakTab[0].Max, 32767) << c.Name;
        // The rebuilt table replaced the damaged cache.
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), good) << c.Name;
    }
    // A damaged cache without its WAVE file loads nothing.
    ASSERT_TRUE(WriteFile(cache, good.left(40)));
    ASSERT_TRUE(QFile::remove(wav));
    TQVWaveformDisplay d;
    EXPECT_FALSE(d.LoadWaveFromFile(wav));
    EXPECT_FALSE(d.IsPeakDataLoaded());
}

TEST_F(PeakTest, UnwritableCacheDoesNotStopTheLoad)
{
    // A folder in the cache's place cannot be replaced by a file, whoever runs the test.
    TWaveLayout s;
    const QString wav = Write(s, QByteArray(8820, '\x01'), "x.wav");
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("x.qvp")));
    TQVWaveformDisplay d;
    EXPECT_TRUE(d.LoadWaveFromFile(wav));
    EXPECT_TRUE(d.IsPeakDataLoaded());
    EXPECT_EQ(d.Peaks().PeakTabSize(), 10u);
    EXPECT_EQ(d.LengthMS(), 100);
}

TEST_F(PeakTest, SaveFlagAndRefusedFiles)
{
    TWaveLayout s;
    const QString wav = Write(s, QByteArray(882, '\x01'), "nosave.wav");
    TQVWaveformDisplay d;
    d.SetSavePeakToFile(false);
    ASSERT_TRUE(d.LoadWaveFromFile(wav));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("nosave.qvp")));

    TWaveLayout slow;
    slow.Rate = 50; // below 100 Hz a peak would hold no sample
    TQVWaveformDisplay e;
    EXPECT_FALSE(e.LoadWaveFromFile(Write(slow, QByteArray(100, '\x01'))));
    EXPECT_FALSE(e.IsPeakDataLoaded());
    EXPECT_FALSE(e.LoadWaveFromFile(Dir.filePath("none.wav")));
}

} // namespace

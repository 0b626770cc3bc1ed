#include "controls/wavefile.h"
#include "wavefixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WaveFileTest : public ::testing::Test
{
protected:
    QString Write(const QByteArray& Bytes)
    {
        const QString name = Dir.filePath(QStringLiteral("f%1.wav").arg(++Counter));
        EXPECT_TRUE(WriteFile(name, Bytes));
        return name;
    }
    QTemporaryDir Dir;
    int Counter = 0;
};

TEST_F(WaveFileTest, OpensTheFormatsItCanDecode)
{
    struct { const char* Name; uint16_t Tag; uint16_t Bits; uint32_t FmtSize; uint16_t Sub; TQVSampleKind Kind; } cases[] = {
        {"pcm8", 1, 8, 16, 0, TQVSampleKind::UInt8},
        {"pcm16", 1, 16, 16, 0, TQVSampleKind::Int16},
        {"pcm24", 1, 24, 16, 0, TQVSampleKind::Int24},
        {"pcm32", 1, 32, 18, 0, TQVSampleKind::Int32},
        {"float32", 3, 32, 18, 0, TQVSampleKind::Float32},
        {"float64", 3, 64, 18, 0, TQVSampleKind::Float64},
        {"extensible pcm24", 0xFFFE, 24, 40, 1, TQVSampleKind::Int24},
        {"extensible float", 0xFFFE, 32, 40, 3, TQVSampleKind::Float32},
        {"adpcm", 2, 4, 20, 0, TQVSampleKind::Unsupported},
        {"pcm12", 1, 12, 16, 0, TQVSampleKind::Unsupported},
        {"extensible without sub-format", 0xFFFE, 16, 22, 1, TQVSampleKind::Unsupported},
    };
    for (const auto& c : cases) {
        TWaveLayout s;
        s.Tag = c.Tag;
        s.Bits = c.Bits;
        s.FmtSize = c.FmtSize;
        s.SubFormat = c.Sub;
        TQVWAVEFile w;
        const bool ok = w.Open(Write(MakeWave(s, QByteArray(96, '\0'))));
        EXPECT_EQ(ok, c.Kind != TQVSampleKind::Unsupported) << c.Name;
        EXPECT_EQ(w.SampleKind(), c.Kind) << c.Name;
    }
}

TEST_F(WaveFileTest, CanonicalHeaderAndDuration)
{
    TWaveLayout s;
    s.Channels = 2;
    TQVWAVEFile w;
    ASSERT_TRUE(w.Open(Write(MakeWave(s, QByteArray(1764000, '\0')))));
    EXPECT_EQ(w.HeaderSize(), 44);
    EXPECT_EQ(w.DataSize(), 1764000);
    EXPECT_EQ(w.GetWaveFormatEx().cbSize, 0);
    EXPECT_EQ(w.GetWaveFormatEx().wExtra, 0);
    EXPECT_EQ(w.GetNbsSamples(), 882000);
    EXPECT_EQ(w.GetDurationMs(), 10000u);
    w.SeekMS(1000);
    char b[4];
    EXPECT_EQ(w.Read(b, 4), 4);
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.GetDurationMs(), 0u);
}

TEST_F(WaveFileTest, ChunksAreWalkedWithPadding)
{
    // An odd-sized LIST chunk is followed by its pad byte; the data chunk after it must still be found.
    TWaveLayout s;
    s.BeforeData = Chunk("LIST", QByteArray("abc", 3)) + Chunk("junk", QByteArray(10, 'x'));
    s.FmtSize = 18;
    const QByteArray samples = SampleBytes<int16_t>({1, 2, 3, 4});
    TQVWAVEFile w;
    ASSERT_TRUE(w.Open(Write(MakeWave(s, samples))));
    EXPECT_EQ(w.DataSize(), 8);
    int16_t v[4] = {};
    EXPECT_EQ(w.Read(v, 8), 8);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 4);
}

TEST_F(WaveFileTest, ReadingStopsAtTheEndOfTheDataChunk)
{
    TWaveLayout s;
    s.AfterData = Chunk("LIST", QByteArray(100, 'z'));
    TQVWAVEFile w;
    ASSERT_TRUE(w.Open(Write(MakeWave(s, SampleBytes<int16_t>({7, 8, 9})))));
    char buf[200];
    EXPECT_EQ(w.Read(buf, sizeof buf), 6);
    EXPECT_EQ(w.Read(buf, sizeof buf), 0);
}

TEST_F(WaveFileTest, TruncatedDataEndsAtTheFileEnd)
{
    TWaveLayout s;
    s.DeclaredDataSize = 1000000;
    TQVWAVEFile w;
    ASSERT_TRUE(w.Open(Write(MakeWave(s, SampleBytes<int16_t>({1, 2, 3, 4, 5})))));
    EXPECT_EQ(w.DataSize(), 10);
    EXPECT_EQ(w.GetNbsSamples(), 5);
}

TEST_F(WaveFileTest, RefusesBrokenFiles)
{
    TWaveLayout noData;
    noData.WithData = false;
    noData.AfterData = Chunk("LIST", QByteArray(12, 'q'));
    TWaveLayout noChannels;
    noChannels.Channels = 0;
    TWaveLayout noRate;
    noRate.Rate = 0;
    QByteArray rifx = MakeWave(TWaveLayout(), QByteArray(8, '\0'));
    rifx[3] = 'X';
    QByteArray noWave = MakeWave(TWaveLayout(), QByteArray(8, '\0'));
    noWave[8] = 'X';
    const QByteArray cutFormat = MakeWave(TWaveLayout(), QByteArray(8, '\0')).left(18);
    const QByteArray shortFormat = MakeWave(TWaveLayout(), QByteArray(8, '\0')).left(30);
    struct { const char* Name; QByteArray Bytes; } cases[] = {
        {"no data chunk", MakeWave(noData, {})},
        {"no channels", MakeWave(noChannels, QByteArray(8, '\0'))},
        {"rate 0", MakeWave(noRate, QByteArray(8, '\0'))},
        {"RIFX", rifx},
        {"not WAVE", noWave},
        {"format size cut", cutFormat},
        {"format chunk cut", shortFormat},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        TQVWAVEFile w;
        EXPECT_FALSE(w.Open(Write(c.Bytes))) << c.Name;
        EXPECT_FALSE(w.IsOpen()) << c.Name;
        EXPECT_EQ(w.GetDurationMs(), 0u) << c.Name;
    }
    TQVWAVEFile w;
    EXPECT_FALSE(w.Open(Dir.filePath("missing.wav")));
}

TEST_F(WaveFileTest, SeekAndExtract)
{
    TWaveLayout s;
    s.Rate = 4000; // 8000 bytes per second, blocks of 2
    QByteArray samples(16000, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i % 251);
    TQVWAVEFile w;
    ASSERT_TRUE(w.Open(Write(MakeWave(s, samples))));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(w.ExtractToStream(0, 1000, &out), 8048);
    const QByteArray b = out.data();
    ASSERT_EQ(b.size(), 8048);
    EXPECT_EQ(b.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<uint32_t>(b.constData() + 4), 8040u);
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(b.mid(40, 4), "data");
    EXPECT_EQ(b.mid(48), samples.left(8000));
    // The stretch is read back as a WAVE file of its own.
    const QString part = Write(b);
    TQVWAVEFile back;
    ASSERT_TRUE(back.Open(part));
    EXPECT_EQ(back.GetDurationMs(), 1000u);

    QBuffer reversed;
    reversed.open(QIODevice::WriteOnly);
    EXPECT_EQ(w.ExtractToStream(1500, 500, &reversed), 48);
    // SeekMS(1) lands on a whole frame: 8 bytes in.
    w.SeekMS(1);
    char c[2];
    ASSERT_EQ(w.Read(c, 2), 2);
    EXPECT_EQ(c[0], samples[8]);
}

} // namespace

#include "util/zlibutils.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Deflates with the given window bits: 15 zlib, 31 gzip, -15 raw.
QByteArray Deflate(const QByteArray& data, int windowBits, int level = Z_BEST_COMPRESSION)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size())) + 32), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

const QByteArray kText = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello, wörld.\r\n\r\n";

TEST(ZlibUtils, CompressesInZlibFormatAtEveryLevel)
{
    const QByteArray max = ZLibCompressFromBytes("abc", TCompressionLevel::clMax);
    EXPECT_TRUE(max.startsWith(QByteArray::fromHex("78da")));
    EXPECT_EQ(GZDecompressStream(max), QByteArray("abc"));
    EXPECT_EQ(ZLibCompressFromBytes({}, TCompressionLevel::clMax).size(), 8);
    for (auto level : {TCompressionLevel::clNone, TCompressionLevel::clFastest, TCompressionLevel::clDefault,
                       TCompressionLevel::clMax})
        EXPECT_EQ(GZDecompressStream(ZLibCompressFromBytes(kText, level)), kText);
}

TEST(ZlibUtils, RecognisesZlibGzipAndRawDeflate)
{
    const struct {
        const char* Name;
        int WindowBits;
    } cases[] = {{"zlib", 15}, {"gzip", 31}, {"raw deflate", -15}};
    for (const auto& c : cases) {
        const QByteArray packed = Deflate(kText, c.WindowBits);
        EXPECT_EQ(GZDecompressStream(packed), kText) << c.Name;
        EXPECT_EQ(GZDecompressStreamToString(packed), QString::fromUtf8(kText)) << c.Name;
    }
}

TEST(ZlibUtils, TruncatedOrCorruptDataFails)
{
    for (int windowBits : {15, 31, -15}) {
        const QByteArray packed = Deflate(kText.repeated(20), windowBits);
        EXPECT_FALSE(GZDecompressStream(packed.left(packed.size() / 2)).has_value()) << windowBits;
        EXPECT_FALSE(GZDecompressStreamToString(packed.left(packed.size() - 1)).has_value()) << windowBits;
    }
    EXPECT_FALSE(GZDecompressStream(QByteArray::fromHex("78da")).has_value());
    EXPECT_FALSE(GZDecompressStream(QByteArray::fromHex("1f8b0800ffffffffffff")).has_value());
    EXPECT_FALSE(GZDecompressStream({}).has_value());
    QByteArray badCrc = Deflate(kText, 31);
    badCrc[badCrc.size() - 6] = char(badCrc[badCrc.size() - 6] ^ 0x55);
    EXPECT_FALSE(GZDecompressStream(badCrc).has_value());
}

TEST(ZlibUtils, OutputIsCapped)
{
    // A few kilobytes that would expand to 60 MiB.
    const QByteArray bomb = Deflate(QByteArray(60 * 1024 * 1024, '\0'), 31);
    ASSERT_LT(bomb.size(), 100 * 1024);
    EXPECT_FALSE(GZDecompressStream(bomb).has_value());
    const QByteArray small = Deflate(QByteArray(4096, 'x'), 15);
    EXPECT_FALSE(GZDecompressStream(small, 4095).has_value());
    EXPECT_EQ(GZDecompressStream(small, 4096)->size(), 4096);
}

TEST(ZlibUtils, TextKeepsItsByteOrderMarkAndHonoursTheCodePage)
{
    const QByteArray withBom = ZLibCompressFromBytes(QByteArray::fromHex("efbbbf61"), TCompressionLevel::clMax);
    EXPECT_EQ(GZDecompressStreamToString(withBom), QString(QChar(0xFEFF)) + "a");
    const QByteArray latin = ZLibCompressFromBytes(QByteArray::fromHex("e9"), TCompressionLevel::clMax);
    EXPECT_EQ(GZDecompressStreamToString(latin, 1252), QStringLiteral("é"));
}

} // namespace

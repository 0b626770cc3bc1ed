/*
 * Inflates zlib, gzip or raw deflate data into bytes or text, and deflates bytes in the zlib
 * format. GZDecompressStream picks a window-bits setting from the first two bytes with
 * WindowBitsFor and runs Inflate with a cap on output size. It retries as raw deflate when a zlib
 * guess fails. GZDecompressStreamToString then decodes the result through a code-page converter.
 */
#include "util/zlibutils.h"

#include "util/codepage.h"

#include <QStringDecoder>
#include <limits>
#include <zlib.h>

namespace {

int WindowBitsFor(const QByteArray& input)
{
    if (input.size() >= 2) {
        const unsigned b0 = quint8(input[0]);
        const unsigned b1 = quint8(input[1]);
        // The zlib test needs method 8 in the low nibble, a window field of at most 7 and a 16-bit
        // header divisible by 31; e.g. 0x78 0x9C gives 30,876 = 31 × 996.
        if ((b0 & 0x0F) == Z_DEFLATED && (b0 >> 4) <= 7 && (b0 * 256 + b1) % 31 == 0)
            return MAX_WBITS;
        if (b0 == 0x1F && b1 == 0x8B)
            return MAX_WBITS + 16;
    }
    // Negative window bits make zlib read headerless deflate.
    return -MAX_WBITS;
}

std::optional<QByteArray> Inflate(const QByteArray& input, int windowBits, qint64 maxOutput)
{
    // avail_in is a uInt, so larger input cannot be handed over in one call.
    if (input.size() > qsizetype(std::numeric_limits<uInt>::max()))
        return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    zs.avail_in = uInt(input.size());

    QByteArray output;
    char chunk[65536];
    int rc = Z_OK;
    bool tooBig = false;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 produced = qint64(sizeof chunk) - zs.avail_out;
        // The cap is checked before appending. With maxOutput 100,000, a second full chunk would
        // reach 131,072 and fail the whole call, keeping no partial output.
        if (output.size() + produced > maxOutput) {
            tooBig = true;
            break;
        }
        output.append(chunk, produced);
        // All input used up before the end of the stream: the data was cut short.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && produced == 0))
            break;
    }
    inflateEnd(&zs);
    // Any end other than Z_STREAM_END, such as corrupt data, fails; bytes after the first stream's
    // end are never read.
    if (tooBig || rc != Z_STREAM_END)
        return std::nullopt;
    return output;
}

} // namespace

std::optional<QByteArray> GZDecompressStream(const QByteArray& input, qint64 maxOutput)
{
    const int windowBits = WindowBitsFor(input);
    auto output = Inflate(input, windowBits, maxOutput);
    // Raw deflate data can start with two bytes that pass the zlib header check.
    if (!output && windowBits == MAX_WBITS)
        output = Inflate(input, -MAX_WBITS, maxOutput);
    return output;
}

std::optional<QString> GZDecompressStreamToString(const QByteArray& input, int codePage, qint64 maxOutput)
{
    const auto bytes = GZDecompressStream(input, maxOutput);
    if (!bytes)
        return std::nullopt;
    const QByteArray name = CodePageConverterName(codePage);
    if (name.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(*bytes));
}

QByteArray ZLibCompressFromBytes(const QByteArray& bytes, TCompressionLevel level)
{
    int zlevel = Z_DEFAULT_COMPRESSION;
    switch (level) {
    case TCompressionLevel::clNone: zlevel = Z_NO_COMPRESSION; break;
    case TCompressionLevel::clFastest: zlevel = Z_BEST_SPEED; break;
    case TCompressionLevel::clDefault: zlevel = Z_DEFAULT_COMPRESSION; break;
    case TCompressionLevel::clMax: zlevel = Z_BEST_COMPRESSION; break;
    }
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    // compressBound gives zlib's worst-case size, so the buffer always suffices. size comes back
    // as the count of bytes written, and a failure yields an empty array.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                  uLong(bytes.size()), zlevel)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

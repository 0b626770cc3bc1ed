#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Largest output an inflate may produce unless the caller asks otherwise: a small download
// must not expand without bound.
constexpr qint64 kMaxInflatedBytes = 50 * 1024 * 1024;

enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Inflates the whole input, recognising a zlib stream, then gzip, else raw deflate. nullopt for
// corrupt or truncated data, or when the output would pass maxOutput bytes.
std::optional<QByteArray> GZDecompressStream(const QByteArray& input, qint64 maxOutput = kMaxInflatedBytes);

// Inflates and decodes the bytes in the code page (0 = UTF-8); a byte-order mark stays a character.
std::optional<QString> GZDecompressStreamToString(const QByteArray& input, int codePage = 0,
                                                  qint64 maxOutput = kMaxInflatedBytes);

// Deflates in the zlib format (header and Adler-32 trailer).
QByteArray ZLibCompressFromBytes(const QByteArray& bytes, TCompressionLevel level);

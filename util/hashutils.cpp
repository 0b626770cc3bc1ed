#include "util/hashutils.h"

#include "util/codepage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringEncoder>

QByteArray GetBytesWithChosenEncoding(const QString& text, int codePage)
{
    const QByteArray name = CodePageConverterName(codePage);
    if (name.isEmpty())
        return {};
    // Only the Unicode forms carry a byte-order mark; WriteBom does nothing for 8-bit code pages.
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::WriteBom);
    if (!encoder.isValid())
        return {};
    QByteArray bytes = encoder.encode(text);
    // The Unicode forms hold every character.
    if (name.startsWith("UTF"))
        return bytes;
    // A character the 8-bit code page cannot hold becomes "?", as in a text file written in it.
    // The converter's own substitute and error flag differ between characters, so a character
    // counts as held only when it reads back unchanged; checked one by one only when needed.
    auto readsBack = [&](QStringView part, const QByteArray& encoded) {
        QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
        return QString(decoder.decode(encoded)) == part;
    };
    if (readsBack(text, bytes))
        return bytes;
    bytes.clear();
    QStringEncoder single(name.constData(), QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, n);
        const QByteArray encoded = single.encode(character);
        if (readsBack(character, encoded)) {
            bytes += encoded;
        } else {
            bytes += '?';
            single = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
        }
        i += n;
    }
    return bytes;
}

QString CalculateMD5HashFromBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

namespace {

constexpr qint64 kHashBlock = 65536;

// Adds the block's 8-byte little-endian words to the sum; a short last word is zero-padded.
quint64 SumWords(const QByteArray& block)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < block.size(); i += 8) {
        quint64 word = 0;
        const qsizetype n = std::min<qsizetype>(8, block.size() - i);
        for (qsizetype b = 0; b < n; ++b)
            word |= quint64(quint8(block[i + b])) << (8 * b);
        sum += word;
    }
    return sum;
}

} // namespace

QString CalculateFileHash(const QString& fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    quint64 hash = quint64(size);
    const QByteArray head = file.read(kHashBlock);
    if (head.size() != std::min(size, kHashBlock))
        return {};
    hash += SumWords(head);
    // A file shorter than one block is read again from its start.
    if (!file.seek(std::max<qint64>(0, size - kHashBlock)))
        return {};
    const QByteArray tail = file.read(kHashBlock);
    if (tail.size() != std::min(size, kHashBlock))
        return {};
    hash += SumWords(tail);
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')).toUpper();
}

QString EncodeBase64FromBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

namespace {

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF) with at least one
// multi-byte sequence.
bool IsMultiByteUtf8(const QByteArray& bytes)
{
    bool multiByte = false;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const quint8 b = quint8(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        quint32 cp = 0;
        quint32 min = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const quint8 c = quint8(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        multiByte = true;
        i += extra + 1;
    }
    return multiByte;
}

} // namespace

QString EncodeBase64String(const QString& text)
{
    bool latin1 = true;
    for (QChar c : text) {
        if (c.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    }
    // Latin-1 bytes that would read back as UTF-8 go as UTF-8 too, so decoding is never ambiguous.
    if (latin1) {
        const QByteArray bytes = text.toLatin1();
        if (!IsMultiByteUtf8(bytes))
            return EncodeBase64FromBytes(bytes);
    }
    return EncodeBase64FromBytes(text.toUtf8());
}

std::optional<QString> DecodeBase64String(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& bytes = *decoded;
    if (IsMultiByteUtf8(bytes))
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}

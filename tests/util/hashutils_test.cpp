/*
 * Pins the hashing and encoding helpers: text to bytes in a chosen code page, upper-case hex MD5,
 * a file hash built from a file's size and its head and tail, and Base64 for bytes and for texts.
 * Each test feeds fixed inputs and compares them with literal expected strings. Any change in byte
 * layout, padding or letter case therefore shows up as a mismatch.
 */
#include "util/hashutils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Name labels the failure message. CodePage 0 asks for the default encoding, and an empty Bytes
// marks a code page with no converter.
struct TEncodingCase {
    const char* Name;
    QString Text;
    int CodePage;
    QByteArray Bytes;
};

TEST(HashUtils, BytesCarryTheEncodingsByteOrderMark)
{
    const TEncodingCase cases[] = {
        {"utf-8 by default", QStringLiteral("abc"), 0, QByteArray::fromHex("efbbbf616263")},
        {"utf-8 by number", QStringLiteral("é"), 65001, QByteArray::fromHex("efbbbfc3a9")},
        {"utf-16 little-endian", QStringLiteral("ab"), 1200, QByteArray::fromHex("fffe61006200")},
        {"utf-16 big-endian", QStringLiteral("ab"), 1201, QByteArray::fromHex("feff00610062")},
        {"8-bit code page has no mark", QStringLiteral("é€"), 1252, QByteArray::fromHex("e980")},
        {"cyrillic code page", QStringLiteral("Жж"), 1251, QByteArray::fromHex("c6e6")},
        {"no converter gives nothing", QStringLiteral("abc"), 99999, QByteArray()},
        {"a character the code page lacks is a question mark", QStringLiteral("a日😀é"), 1252,
         QByteArray::fromHex("613f3fe9")},
    };
    // Hex forms are compared so that a failure prints readable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(GetBytesWithChosenEncoding(c.Text, c.CodePage).toHex(), c.Bytes.toHex()) << c.Name;
}

TEST(HashUtils, Md5IsUpperCaseHex)
{
    EXPECT_EQ(CalculateMD5HashFromBytes({}), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(CalculateMD5HashFromBytes("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(HashUtils, MovieHashSumsSizeHeadAndTail)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The pattern file is larger than the all-zero file and its bytes cycle through 0 to 250, so
    // its head and tail hold different data.
    QByteArray pattern(140000, Qt::Uninitialized);
    for (int i = 0; i < pattern.size(); ++i)
        pattern[i] = char(i % 251);

    // All-zero content adds nothing, so the hash is just the size: 131072 is hex 20000.
    EXPECT_EQ(CalculateFileHash(write("zero.bin", QByteArray(131072, '\0'))), "0000000000020000");
    EXPECT_EQ(CalculateFileHash(write("pattern.bin", pattern)), "E39A4F0FC67D3F73");
    // Shorter than one block: the whole file counts as head and as tail.
    EXPECT_EQ(CalculateFileHash(write("one.bin", QByteArray::fromHex("0100000000000000"))), "000000000000000A");
    // A missing file or an empty path gives an empty string instead of a hash.
    EXPECT_EQ(CalculateFileHash(dir.filePath("missing.bin")), "");
    EXPECT_EQ(CalculateFileHash(QString()), "");
}

TEST(HashUtils, Base64OfTexts)
{
    // The input is chosen so the output holds '+' and '/', which pins the standard Base64
    // alphabet.
    EXPECT_EQ(EncodeBase64FromBytes(QByteArray::fromHex("fbff00")), "+/8A");
    EXPECT_EQ(EncodeBase64String("abc"), "YWJj");
    // Latin-1 texts keep the single-byte form that existing settings files hold.
    EXPECT_EQ(EncodeBase64String(QStringLiteral("é")), "6Q==");
    // A character Latin-1 cannot hold is not turned into "?".
    EXPECT_EQ(EncodeBase64String(QStringLiteral("€")), "4oKs");
    EXPECT_EQ(DecodeBase64String("YWJj"), QStringLiteral("abc"));
    EXPECT_EQ(DecodeBase64String("6Q=="), QStringLiteral("é"));
    // An empty input decodes to a null QString, not to a failure.
    EXPECT_EQ(DecodeBase64String(""), QString());
}

TEST(HashUtils, Base64StringRoundTripsEveryText)
{
    // The texts cover null text, text that looks like mis-decoded UTF-8, characters outside
    // Latin-1, a surrogate pair and a NUL. Whichever byte form the encoder picks must decode back
    // to the same text.
    const QString texts[] = {
        QString(), QStringLiteral("p@ss word"), QStringLiteral("Ünïcödé ß"), QStringLiteral("Ã©"),
        QStringLiteral("€ and é"), QStringLiteral("日本語のパスワード"), QStringLiteral("emoji 😀"),
        QString(QChar(0)) + QStringLiteral("\x01\xff"),
    };
    for (const QString& text : texts)
        EXPECT_EQ(DecodeBase64String(EncodeBase64String(text)), text) << text.toStdString();
}

TEST(HashUtils, MalformedBase64IsAFailure)
{
    // Invalid characters, misplaced padding, a trailing stray character and non-ASCII input must
    // each give an empty optional, not a partial decode.
    for (const char* bad : {"@@@@", "YW=J", "YWJj!", "é"})
        EXPECT_FALSE(DecodeBase64String(QString::fromUtf8(bad)).has_value()) << bad;
}

} // namespace

/*
 * Turns raw bytes into text and reads and writes line-oriented files. DecodeTextData tries a
 * byte-order mark, strict UTF-8, ICU charset detection filtered by LooksDecoded, then
 * Windows-1252, and TextLines and ReadTextFileLines split its result. TQVTextFile opens its device
 * in the constructor and closes it in the destructor, using QFile to read or append and QSaveFile
 * to rewrite, and it keeps the last device error in FErrorCode. ReadSmallFile works on a raw
 * descriptor, so it can refuse anything but a regular file and stop one byte past its limit.
 */
#include "util/textfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <unicode/ucsdet.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A guess whose text holds C1 controls or replacement characters decoded the wrong way.
bool LooksDecoded(const QString& text)
{
    // U+0080 to U+009F are control codes that text does not use, and U+FFFD marks bytes the
    // decoder could not map, so either one rejects the guess.
    for (QChar c : text)
        if ((c.unicode() >= 0x80 && c.unicode() <= 0x9F) || c.unicode() == 0xFFFD)
            return false;
    return true;
}

std::optional<QString> DecodeStrict(const QByteArray& data, const char* name)
{
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> DecodeDetected(const QByteArray& data)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::optional<QString> result;
    // Detection looks at no more than the first 1 MiB, but the chosen charset then decodes the
    // whole array.
    const int32_t sample = static_cast<int32_t>(std::min<qsizetype>(data.size(), 1 << 20));
    ucsdet_setText(detector, data.constData(), sample, &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector, &count, &status);
    for (int32_t i = 0; U_SUCCESS(status) && matches && i < count && !result; ++i) {
        UErrorCode matchStatus = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &matchStatus);
        // ICU lists matches by falling confidence; those under 10 are skipped, and the first that
        // decodes strictly and passes LooksDecoded ends the loop.
        if (U_FAILURE(matchStatus) || !name || ucsdet_getConfidence(matches[i], &matchStatus) < 10)
            continue;
        // Without a byte-order mark the UTF-16/32 guesses are noise; UTF-8 was tried already.
        const QByteArray charset(name);
        if (charset.startsWith("UTF-"))
            continue;
        if (std::optional<QString> text = DecodeStrict(data, name); text && LooksDecoded(*text))
            result = std::move(text);
    }
    ucsdet_close(detector);
    return result;
}

}  // namespace

QString DecodeTextData(const QByteArray& data)
{
    QString text;
    // A byte-order mark settles the encoding outright; without one, plain ASCII and valid UTF-8
    // are taken as UTF-8 before any guessing.
    if (auto encoding = QStringConverter::encodingForData(data)) {
        text = QStringDecoder(*encoding)(data);
    } else if (std::optional<QString> utf8 = DecodeStrict(data, "UTF-8")) {
        text = std::move(*utf8);
    } else if (std::optional<QString> detected = DecodeDetected(data)) {
        text = std::move(*detected);
    } else {
        text = QStringDecoder("windows-1252")(data);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

TQVCustomFile::TQVCustomFile(const QString& fileName, uint8_t mode, bool overwrite)
    : FFileName(fileName), FFileMode(mode), FOverwrite(overwrite)
{
}

TQVTextFile::TQVTextFile(const QString& fileName, uint8_t mode, bool overwrite) : TQVCustomFile(fileName, mode, overwrite)
{
    Open();
}

TQVTextFile::~TQVTextFile()
{
    Close();
}

void TQVTextFile::StoreResult()
{
    FErrorCode = FFile ? static_cast<int32_t>(FFile->error()) : 0;
}

void TQVTextFile::Open()
{
    if (FFileName.isEmpty() || FFile)
        return;
    const bool exists = QFileInfo::exists(FFileName);
    bool opened;
    // Mode 0 reads only a file that exists; a missing file in mode 0 falls to the last branch and
    // is created for writing.
    if (exists && FFileMode == 0) {
        FFile = std::make_unique<QFile>(FFileName);
        opened = FFile->open(QIODevice::ReadOnly);
        // A UTF-8 byte-order mark is not part of the first line.
        if (opened && FFile->peek(3) == QByteArray("\xEF\xBB\xBF", 3))
            FFile->skip(3);
    } else if (exists && FOverwrite) {
        // QSaveFile writes to a temporary file that takes the original's place only when Close
        // commits it.
        FFile = std::make_unique<QSaveFile>(FFileName);
        opened = FFile->open(QIODevice::WriteOnly);
    } else {
        FFile = std::make_unique<QFile>(FFileName);
        opened = FFile->open(exists ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly);
    }
    FReady = opened;
    // A failed open can leave the device reporting NoError, so OpenError is stored instead and
    // ErrorCode is never 0 after a failure.
    FErrorCode = opened ? 0 : static_cast<int32_t>(FFile->error() != QFileDevice::NoError ? FFile->error() : QFileDevice::OpenError);
}

void TQVTextFile::Close()
{
    if (!FReady || !FFile || !FFile->isOpen())
        return;
    // commit closes the file as well, so nothing is left to flush; FReady stays true, and the
    // isOpen checks in the other methods make later calls return false.
    if (auto* save = dynamic_cast<QSaveFile*>(FFile.get())) {
        if (!save->commit())
            FErrorCode = static_cast<int32_t>(save->error() != QFileDevice::NoError ? save->error() : QFileDevice::WriteError);
        return;
    }
    if (!FFile->flush())
        FErrorCode = static_cast<int32_t>(QFileDevice::WriteError);
    FFile->close();
}

bool TQVTextFile::Eof()
{
    if (!FReady || !FFile->isOpen())
        return false;
    if (!FFile->isReadable())
        return true; // a file open for writing is always at its end
    return FFile->atEnd();
}

bool TQVTextFile::ReadLn(QString& line)
{
    line.clear();
    if (!FReady || !FFile->isOpen())
        return false;
    if (!FFile->isReadable()) {
        FErrorCode = static_cast<int32_t>(QFileDevice::ReadError);
        return false;
    }
    // An empty file, or one already read to its end, gives false and leaves ErrorCode as it was.
    if (FFile->atEnd())
        return false;
    QByteArray bytes;
    char c;
    // Bytes are read one at a time so that LF, CR and CR LF all end a line: "a\r\nb\rc" gives "a",
    // "b" and "c".
    while (FFile->getChar(&c)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            char next;
            // peek leaves a byte that is not LF in place, so a lone CR does not take the first
            // byte of the next line.
            if (FFile->peek(&next, 1) == 1 && next == '\n')
                FFile->skip(1);
            break;
        }
        bytes += c;
    }
    StoreResult();
    line = QString::fromUtf8(bytes);
    return FErrorCode == 0;
}

bool TQVTextFile::WriteLn(const QString& line)
{
    if (!FReady || !FFile->isOpen())
        return false;
    if (!FFile->isWritable()) {
        FErrorCode = static_cast<int32_t>(QFileDevice::WriteError);
        return false;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    const bool written = FFile->write(bytes) == bytes.size();
    StoreResult();
    // A short write that the device does not flag still counts as WriteError, so a false return
    // never leaves ErrorCode at 0.
    if (!written && FErrorCode == 0)
        FErrorCode = static_cast<int32_t>(QFileDevice::WriteError);
    return written;
}

QString FormatBytesSize(int32_t count)
{
    double value = count;
    const char* unit = " bytes";
    // The thresholds are strict, so exactly 1024 stays "1024 bytes", while 1536 gives 1.5 kb.
    if (count > 1073741824) {
        value /= 1073741824.0;
        unit = " gb";
    } else if (count > 1048576) {
        value /= 1048576.0;
        unit = " mb";
    } else if (count > 1024) {
        value /= 1024.0;
        unit = " kb";
    }
    // "#.##": at most two decimals, no trailing zeros, no leading zero before the separator.
    QString number = QString::number(value, 'f', 2);
    while (number.endsWith(u'0'))
        number.chop(1);
    if (number.endsWith(u'.'))
        number.chop(1);
    if (number.startsWith(QLatin1String("0.")))
        number.remove(0, 1);
    else if (number.startsWith(QLatin1String("-0.")))
        number.remove(1, 1);
    if (number == QLatin1String("0") || number == QLatin1String("-0"))
        number.clear();
    // The trimming above looks for '.', so the locale's separator goes in only afterwards.
    number.replace(u'.', QLocale().decimalPoint());
    return number + QLatin1String(unit);
}

std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes, QString* why)
{
    const auto fail = [why](const QString& reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Opened without waiting, then looked at: a pipe or a device is never read.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno)));
    struct ::stat info {};
    QByteArray bytes;
    QString problem;
    if (::fstat(fd, &info) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        problem = QStringLiteral("not a regular file");
    else if (info.st_size > maxBytes)
        problem = QStringLiteral("%1 bytes, more than the %2 such a file holds").arg(info.st_size).arg(maxBytes);
    else {
        // A file that grows while it is read is read up to the limit and one byte more.
        bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes.size() && got <= maxBytes) {
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            got += n;
            // A full buffer doubles, capped at maxBytes + 1: with maxBytes 100, a 40-byte file
            // that has grown past 100 bytes fills 41, then 82, then 101 bytes, and reaching 101
            // ends the loop as too large.
            if (got == bytes.size() && got <= maxBytes)
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxBytes + 1));
        }
        // Only what was read is kept, so a file that shrank after fstat yields its current bytes.
        bytes.truncate(got);
        if (problem.isEmpty() && got > maxBytes)
            problem = QStringLiteral("more than the %1 bytes such a file holds").arg(maxBytes);
    }
    ::close(fd);
    if (!problem.isEmpty())
        return fail(problem);
    return bytes;
}

std::optional<int64_t> GetFileSize(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return static_cast<int64_t>(file.size());
}

QStringList ReadTextFileLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TextLines(file.readAll());
}

QStringList TextLines(const QByteArray& data)
{
    QString text = DecodeTextData(data);
    if (text.isEmpty())
        return {};
    // CR LF is folded before lone CRs, or each CR LF would end two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line mark leaves an empty last entry: "a\nb\n" gives "a" and "b", while "a\n\nb"
    // keeps its empty middle line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

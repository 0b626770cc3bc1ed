#include "core/styles.h"

#include "util/log.h"
#include "util/textfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

constexpr int StyleFieldCount = 21;

// A few lines a style: a file far larger is not a styles file, and is not read.
constexpr qint64 MaxStylesFileBytes = 4 * 1024 * 1024;

QStringList FileLines(const QByteArray& data)
{
    // A byte-order mark decides the encoding; otherwise the file is UTF-8.
    QString text;
    if (auto enc = QStringConverter::encodingForData(data)) {
        QStringDecoder dec(*enc);
        text = dec(data);
    } else {
        text = QString::fromUtf8(data);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

std::optional<TStyleItem> ParseStyleLine(const QString& line)
{
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < StyleFieldCount)
        return std::nullopt;
    int32_t n[StyleFieldCount] = {};
    for (int i = 2; i < StyleFieldCount; ++i) {
        bool ok = false;
        n[i] = f[i].toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    TStyleItem s;
    s.Title = f[0];
    s.FontName = f[1];
    s.FontSize = n[2];
    s.Bold = static_cast<uint8_t>(n[3]) != 0;
    s.Italic = static_cast<uint8_t>(n[4]) != 0;
    s.Underline = static_cast<uint8_t>(n[5]) != 0;
    s.Strikeout = static_cast<uint8_t>(n[6]) != 0;
    s.ColorPrimary = n[7];
    s.ColorSec = n[8];
    s.ColorOutline = n[9];
    s.ColorShadow = n[10];
    s.Outline = n[11];
    s.Shadow = n[12];
    s.ScaleX = n[13];
    s.ScaleY = n[14];
    s.Rotation = n[15];
    s.Spacing = n[16];
    s.MarginLeft = n[17];
    s.MarginRight = n[18];
    s.MarginVert = n[19];
    s.Align = static_cast<uint8_t>(n[20]);
    return s;
}

bool CanStoreStyle(const TStyleItem& s)
{
    static const QString bad = QStringLiteral(",\r\n");
    for (QChar c : bad)
        if (s.Title.contains(c) || s.FontName.contains(c))
            return false;
    return true;
}

QString StyleToLine(const TStyleItem& s)
{
    QStringList f{s.Title, s.FontName};
    for (int32_t v : {s.FontSize, int32_t(s.Bold), int32_t(s.Italic), int32_t(s.Underline), int32_t(s.Strikeout),
                      s.ColorPrimary, s.ColorSec, s.ColorOutline, s.ColorShadow, s.Outline, s.Shadow, s.ScaleX,
                      s.ScaleY, s.Rotation, s.Spacing, s.MarginLeft, s.MarginRight, s.MarginVert, int32_t(s.Align)})
        f << QString::number(v);
    return f.join(QLatin1Char(','));
}

TQVStylesFile::TQVStylesFile(const QString& fileName, QList<int>* skippedLines)
    : FFileName(fileName)
{
    ReadStyles(skippedLines);
}

int TQVStylesFile::ReadStyles(QList<int>* skippedLines)
{
    if (FFileName.isEmpty())
        return 0;
    QString why;
    const std::optional<QByteArray> data = ReadSmallFile(FFileName, MaxStylesFileBytes, &why);
    if (!data) {
        if (!why.isEmpty())
            Debug(QStringLiteral("Styles file %1 not read: %2").arg(FFileName, why));
        return 0;
    }
    int skipped = 0;
    int number = 0;
    for (const QString& line : FileLines(*data)) {
        ++number;
        if (auto style = ParseStyleLine(line)) {
            FStyles.append(*style);
        } else {
            ++skipped;
            if (skippedLines)
                skippedLines->append(number);
        }
    }
    return skipped;
}

bool TQVStylesFile::SaveStyles() const
{
    return !FStyles.isEmpty() && WriteStyles();
}

bool TQVStylesFile::WriteStyles() const
{
    if (FFileName.isEmpty())
        return false;
    QByteArray out;
    for (const TStyleItem& s : FStyles) {
        if (!CanStoreStyle(s))
            return false;
        out += StyleToLine(s).toUtf8() + '\n';
    }
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(out);
    return file.commit();
}

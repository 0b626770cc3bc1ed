#include "core/subtitletemplate.h"

#include "util/textfile.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The file's lines; a line ends at CR LF, LF or CR.
std::optional<QStringList> ReadLines(const QString& fileName)
{
    TQVTextFile file(fileName, 0, false);
    if (!file.Ready())
        return std::nullopt;
    QStringList lines;
    QString line;
    while (file.ReadLn(line))
        lines.append(line);
    if (file.ErrorCode() != 0)
        return std::nullopt;
    return lines;
}

void AppendLine(QString& target, const QString& line)
{
    if (target.isEmpty())
        target = line;
    else
        target += kCrLf + line;
}

bool IsLine(const QString& line, QLatin1String marker)
{
    return line.trimmed().compare(marker, Qt::CaseInsensitive) == 0;
}

} // namespace

TQVSubtitleTemplate::TQVSubtitleTemplate(const QString& fileName, bool readOnlyHeader)
{
    LoadFromFile(fileName, readOnlyHeader);
}

void TQVSubtitleTemplate::LoadFromFile(const QString& fileName, bool readOnlyHeader)
{
    FFileName = fileName;
    Clear();
    if (!fileName.isEmpty())
        ReadTemplate(readOnlyHeader);
}

void TQVSubtitleTemplate::Clear()
{
    FSuccess = false;
    Header.clear();
    Body.clear();
    Footer.clear();
    Text.clear();
    SubPadding = 0;
    FPSPadding = 0;
}

void TQVSubtitleTemplate::ReadTemplate(bool readOnlyHeader)
{
    if (readOnlyHeader)
        FSuccess = true;
    else
        ReadFormatting();
}

bool TQVSubtitleTemplate::SaveToFile(const QString&)
{
    return false;
}

void TQVSubtitleTemplate::ReadFormattingFromStrings(const QStringList& buffer)
{
    QString* part = &Header;
    for (const QString& line : buffer) {
        if (IsLine(line, QLatin1String("{repeatsub}")))
            part = &Body;
        else if (IsLine(line, QLatin1String("{endrepeat}")))
            part = &Footer;
        else
            AppendLine(*part, line);
    }
}

void TQVSubtitleTemplate::ReadFormatting()
{
    const auto lines = ReadLines(FFileName);
    if (!lines)
        return;
    const auto marker = std::find_if(lines->begin(), lines->end(),
                                     [](const QString& line) { return IsLine(line, QLatin1String("[format text]")); });
    if (marker == lines->end())
        return;
    const QStringList format(marker + 1, lines->end());
    for (const QString& line : format)
        AppendLine(Text, line);
    ReadFormattingFromStrings(format);
    FSuccess = !Header.isEmpty() || !Body.isEmpty() || !Footer.isEmpty();
}

TQVSubtitleCustomFormat::TQVSubtitleCustomFormat(const QString& fileName, bool readOnlyHeader)
{
    LoadFromFile(fileName, readOnlyHeader);
}

namespace {

// Key values of the "[Information]" section, keys compared without regard to case.
class TInformation {
public:
    explicit TInformation(const QStringList& lines)
    {
        bool inSection = false;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                if (IsLine(line, QLatin1String("[format text]")))
                    break;
                inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Information"),
                                                                          Qt::CaseInsensitive) == 0;
                continue;
            }
            // Values keep their blanks: a new-line text such as " / " depends on them.
            const qsizetype eq = raw.indexOf(QLatin1Char('='));
            if (inSection && eq > 0) {
                const QString key = raw.left(eq).trimmed().toLower();
                if (!key.isEmpty() && !FValues.contains(key))
                    FValues.insert(key, raw.mid(eq + 1));
            }
        }
    }

    std::optional<QString> Value(const char* key) const
    {
        const auto it = FValues.constFind(QString::fromLatin1(key).toLower());
        if (it == FValues.constEnd())
            return std::nullopt;
        return *it;
    }
    QString String(const char* key, const QString& fallback) const { return Value(key).value_or(fallback); }
    int Integer(const char* key, int fallback) const
    {
        bool ok = false;
        const int value = Value(key).value_or(QString()).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }

private:
    QHash<QString, QString> FValues;
};

// Frame rates are written with "." and read with either separator.
float ReadFrameRate(const std::optional<QString>& text, float fallback)
{
    if (!text)
        return fallback;
    bool ok = false;
    const float value = QString(*text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toFloat(&ok);
    return ok ? value : fallback;
}

} // namespace

void TQVSubtitleCustomFormat::ReadTemplate(bool readOnlyHeader)
{
    if (FFileName.isEmpty() || !QFile::exists(FFileName))
        return;
    const auto lines = ReadLines(FFileName);
    if (!lines)
        return;
    const TInformation info(*lines);
    Name = info.String("Name", QString());
    Extension = info.String("Extension", QString());
    TimeFormat = info.String("Time Structure", QStringLiteral("hh:mm:ss,zzz"));
    Time = info.Integer("Time", 1) != 0;
    FPS = ReadFrameRate(info.Value("FPS"), 25.0f);
    const QString separator = info.String("Decimal separator", QStringLiteral(","));
    DecSeparator = separator.isEmpty() ? QLatin1Char(',') : separator.front();
    NewLineChar = info.String("New line char", QStringLiteral("|"));
    SubPadding = uint8_t(std::clamp(info.Integer("SubPadding", 0), 0, 255));
    FPSPadding = uint8_t(std::clamp(info.Integer("FPSPadding", 0), 0, 255));
    if (Name.isEmpty())
        return;
    TQVSubtitleTemplate::ReadTemplate(readOnlyHeader);
}

bool TQVSubtitleCustomFormat::SaveToFile(const QString& fileName)
{
    QStringList lines{
        QStringLiteral(";"),
        QStringLiteral("; Tavrin Cuewright 5 - Subtitle Template File"),
        QStringLiteral(";"),
        QString(),
        QStringLiteral("[Information]"),
        QStringLiteral("Name=") + Name,
        QStringLiteral("Extension=") + Extension,
        QStringLiteral("Time Structure=") + TimeFormat,
        QStringLiteral("Time=") + (Time ? QLatin1Char('1') : QLatin1Char('0')),
        QStringLiteral("FPS=") + QString::number(double(FPS), 'f', 3),
        QStringLiteral("Decimal separator=") + DecSeparator,
        QStringLiteral("New line char=") + NewLineChar,
        QStringLiteral("SubPadding=") + QString::number(SubPadding),
        QStringLiteral("FPSPadding=") + QString::number(FPSPadding),
        QString(),
        QStringLiteral("[Format text]"),
    };
    // Parts hold CR LF between their lines; the file gets one line end per line.
    auto appendPart = [&](const QString& part) { lines += part.split(kCrLf); };
    if (!Text.isEmpty()) {
        appendPart(Text);
    } else {
        if (!Header.isEmpty())
            appendPart(Header);
        lines += QStringLiteral("{repeatsub}");
        appendPart(Body);
        lines += QStringLiteral("{endrepeat}");
        if (!Footer.isEmpty())
            appendPart(Footer);
    }
    // An existing file is replaced only once every line is written.
    TQVTextFile file(fileName, 33, true);
    if (!file.Ready())
        return false;
    for (const QString& line : lines) {
        if (!file.WriteLn(line))
            return false;
    }
    file.Close();
    return file.ErrorCode() == 0;
}

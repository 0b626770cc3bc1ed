/*
 * Loads and saves subtitle templates kept in INI form. LoadFromFile stores the file name, clears
 * the parts, then calls the virtual ReadTemplate. The base version either marks success at once
 * (header only) or reads the "Format text" section: the whole text goes into Text, and it is split
 * into Header, Body and Footer at the marker lines. The custom-format subclass first reads the
 * Information keys and hands on to the base reading only when a name is present. Saving writes
 * those keys, then the format lines, taken from Text or rebuilt from the three parts around the
 * markers.
 */
#include "core/subtitletemplate.h"

#include "core/inifile.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kInformation = QStringLiteral("Information");
const QString kFormatText = QStringLiteral("Format text");

// The format part is free text: section or key lines in it belong to the format.
bool LoadTemplate(const QString& fileName, TQVIniFile& ini)
{
    // Set before loading, so that the section's lines come back verbatim and are not parsed as
    // further keys or sections.
    ini.SetTextSection(kFormatText);
    return ini.LoadFromFile(fileName);
}

void AppendLine(QString& target, const QString& line)
{
    // The first line gets no separator, so a part never starts with CR LF.
    if (target.isEmpty())
        target = line;
    else
        target += kCrLf + line;
}

bool IsLine(const QString& line, QLatin1String marker)
{
    // Markers match ignoring surrounding blanks and case: "  {RepeatSub} " counts as
    // "{repeatsub}".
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
    // A header-only read skips the format part and counts as success without it.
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
    // Lines before any marker go to Header. For example, "<html>", "{repeatsub}", "x",
    // "{endrepeat}", "</html>" gives Header "<html>", Body "x" and Footer "</html>". The marker
    // lines themselves are dropped.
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
    TQVIniFile ini;
    // A missing file or section leaves FSuccess false, as set by Clear.
    if (!LoadTemplate(FFileName, ini) || !ini.SectionExists(kFormatText))
        return;
    const QStringList format = ini.ReadSectionLines(kFormatText);
    for (const QString& line : format)
        AppendLine(Text, line);
    // The parts are appended to, so this relies on Clear having emptied them first.
    ReadFormattingFromStrings(format);
    // A section holding only marker lines leaves all three parts empty and counts as a failure.
    FSuccess = !Header.isEmpty() || !Body.isEmpty() || !Footer.isEmpty();
}

TQVSubtitleCustomFormat::TQVSubtitleCustomFormat(const QString& fileName, bool readOnlyHeader)
{
    // The constructor loads here rather than through the base constructor. Inside the base
    // constructor, the virtual ReadTemplate would resolve to the base version.
    LoadFromFile(fileName, readOnlyHeader);
}

namespace {

// Frame rates are written with "." and read with either separator.
float ReadFrameRate(QString text, float fallback)
{
    bool ok = false;
    // "25,5" becomes "25.5" and then 25.5; empty or unparsable text gives the fallback.
    const float value = text.replace(QLatin1Char(','), QLatin1Char('.')).toFloat(&ok);
    return ok ? value : fallback;
}

} // namespace

void TQVSubtitleCustomFormat::ReadTemplate(bool readOnlyHeader)
{
    // Returning early keeps FSuccess false, as left by Clear.
    if (FFileName.isEmpty() || !QFile::exists(FFileName))
        return;
    TQVIniFile ini;
    if (!LoadTemplate(FFileName, ini))
        return;
    Name = ini.ReadString(kInformation, QStringLiteral("Name"));
    Extension = ini.ReadString(kInformation, QStringLiteral("Extension"));
    TimeFormat = ini.ReadString(kInformation, QStringLiteral("Time Structure"), QStringLiteral("hh:mm:ss,zzz"));
    Time = ini.ReadBool(kInformation, QStringLiteral("Time"), true);
    FPS = ReadFrameRate(ini.ReadString(kInformation, QStringLiteral("FPS")), 25.0f);
    const QString separator = ini.ReadString(kInformation, QStringLiteral("Decimal separator"), QStringLiteral(","));
    // Only the first character is kept; an empty value falls back to ','.
    DecSeparator = separator.isEmpty() ? QLatin1Char(',') : separator.front();
    // Only the new-line text is read untrimmed: one such as " / " depends on its blanks.
    NewLineChar = ini.ReadRawString(kInformation, QStringLiteral("New line char"), QStringLiteral("|"));
    // Clamped before narrowing, so 300 becomes 255 and -5 becomes 0 instead of wrapping.
    SubPadding = uint8_t(std::clamp(ini.ReadInteger(kInformation, QStringLiteral("SubPadding"), 0), 0, 255));
    FPSPadding = uint8_t(std::clamp(ini.ReadInteger(kInformation, QStringLiteral("FPSPadding"), 0), 0, 255));
    EscapeHTML = ini.ReadString(kInformation, QStringLiteral("Escape")).compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
    // Without a name the format part is never read and the template counts as failed.
    if (Name.isEmpty())
        return;
    TQVSubtitleTemplate::ReadTemplate(readOnlyHeader);
}

bool TQVSubtitleCustomFormat::SaveToFile(const QString& fileName)
{
    TQVIniFile ini;
    ini.SetTextSection(kFormatText);
    ini.LoadFromText(QStringLiteral(";\n; Tavrin Cuewright 5 - Subtitle Template File\n;\n\n"));
    const std::pair<const char*, QString> information[] = {
        {"Name", Name},
        {"Extension", Extension},
        {"Time Structure", TimeFormat},
        {"Time", Time ? QStringLiteral("1") : QStringLiteral("0")},
        {"FPS", QString::number(double(FPS), 'f', 3)},
        {"Decimal separator", DecSeparator},
        {"New line char", NewLineChar},
        {"SubPadding", QString::number(SubPadding)},
        {"FPSPadding", QString::number(FPSPadding)},
    };
    // A value with a line break would end its line early and corrupt the file.
    for (const auto& [key, value] : information)
        if (!ini.WriteString(kInformation, QLatin1String(key), value))
            return false;
    // The key is written only when set; an absent key reads back as false.
    if (EscapeHTML && !ini.WriteString(kInformation, QStringLiteral("Escape"), QStringLiteral("HTML")))
        return false;

    // Parts hold CR LF between their lines; the file gets one line end per line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    auto appendPart = [&](const QString& part) { lines += part.split(lineBreak); };
    // Text is preferred because it keeps the marker lines where they were. Otherwise both markers
    // are always written, even around an empty body.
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
    // The file is written only after the section lines were accepted.
    return ini.WriteSectionLines(kFormatText, lines) && ini.SaveToFile(fileName);
}

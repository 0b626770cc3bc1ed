/*
 * Reads and writes INI text while keeping every line exactly as it was read, so a save changes
 * only the lines that were written. The text is split into sections; the first one has no header
 * and holds any lines before the first header. Each line keeps its raw text, and key lines also
 * keep a trimmed key and value. Lookups compare section and key names without regard to case and
 * take the first match. A section named by FTextSection holds free lines with no key parsing and
 * runs to the end of the file: WriteString refuses it, and WriteSectionLines accepts nothing else.
 * Files are decoded by their BOM, else as UTF-8, else as Latin-1, and are saved as UTF-8 through
 * QSaveFile.
 */
#include "core/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HoldsLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

// A file with any BOM is remembered only as having one. ToBytes always writes the UTF-8 BOM, so a
// UTF-16 file with a BOM is saved back as UTF-8 with a BOM.
QString DecodeText(const QByteArray& bytes, bool& hadBOM)
{
    hadBOM = false;
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        hadBOM = true;
        QStringDecoder decoder(*encoding, QStringConverter::Flag::Default);
        return decoder.decode(bytes);
    }
    // Any invalid sequence makes the whole file fall back to Latin-1, which maps each byte to one
    // character and cannot fail.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

void TQVIniFile::Clear()
{
    FSections.clear();
}

void TQVIniFile::LoadFromText(const QString& text)
{
    Clear();
    // Text with no line break keeps "\n" as its break.
    FLineBreak = QStringLiteral("\n");
    // The headerless first section collects lines above any header; SectionIndex never returns it
    // because HasHeader is false.
    FSections.append(TSection{});
    bool breakSeen = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto addLine = [this](const QString& raw) {
        TSection& current = FSections.last();
        // Inside the text section every later line is kept raw, including lines that look like
        // headers, so that section ends only at the end of the text.
        if (current.HasHeader && IsTextSection(current.Name)) {
            current.Lines.append(TLine{raw, {}, {}});
            return;
        }
        const QString trimmed = raw.trimmed();
        if (trimmed.size() >= 2 && trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // The header line is the section's first line, which ReadSectionLines skips and
            // WriteSectionLines keeps.
            FSections.append(TSection{trimmed.mid(1, trimmed.size() - 2), true, {TLine{raw, {}, {}}}});
            return;
        }
        TLine line{raw, {}, {}};
        const qsizetype eq = trimmed.indexOf(u'=');
        // A key needs at least one character before "="; comments and lines like "=x" keep an
        // empty Key and are never found. " Name = Bob " gives the key "Name" and the value "Bob".
        if (!trimmed.startsWith(u';') && eq > 0) {
            line.Key = trimmed.left(eq).trimmed();
            line.Value = trimmed.mid(eq + 1).trimmed();
        }
        current.Lines.append(line);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // The first break decides FLineBreak for the whole file, so mixed endings are all
        // rewritten with it on save.
        const bool crlf = c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n';
        if (!breakSeen) {
            FLineBreak = crlf ? QStringLiteral("\r\n") : QString(c);
            breakSeen = true;
        }
        addLine(text.mid(start, i - start));
        if (crlf)
            ++i;
        start = i + 1;
    }
    // A text ending in a break adds no empty last line, so "a\nb\n" gives two lines and is written
    // back the same.
    if (start < n)
        addLine(text.mid(start));
}

bool TQVIniFile::LoadFromFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool hadBOM = false;
    LoadFromText(DecodeText(bytes, hadBOM));
    // Set after LoadFromText, which does not touch FWriteBOM.
    FWriteBOM = hadBOM;
    return true;
}

QString TQVIniFile::ToText() const
{
    QString text;
    for (const TSection& section : FSections)
        for (const TLine& line : section.Lines) {
            // Every line, the last included, is followed by the break, so the output always ends
            // with one.
            text += line.Raw;
            text += FLineBreak;
        }
    return text;
}

QByteArray TQVIniFile::ToBytes() const
{
    QByteArray bytes;
    if (FWriteBOM)
        bytes = QByteArray("\xEF\xBB\xBF");
    bytes += ToText().toUtf8();
    return bytes;
}

bool TQVIniFile::SaveToFile(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    const QByteArray bytes = ToBytes();
    // QSaveFile replaces the target only on commit, so any failure leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

qsizetype TQVIniFile::SectionIndex(const QString& section) const
{
    // Only the first section with a matching name is ever found; later duplicates are kept but
    // cannot be reached.
    for (qsizetype i = 0; i < FSections.size(); ++i)
        if (FSections[i].HasHeader && SameName(FSections[i].Name, section))
            return i;
    return -1;
}

const TQVIniFile::TSection* TQVIniFile::FindSection(const QString& section) const
{
    const qsizetype i = SectionIndex(section);
    return i >= 0 ? &FSections[i] : nullptr;
}

const TQVIniFile::TLine* TQVIniFile::FindLine(const QString& section, const QString& key) const
{
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (!line.Key.isEmpty() && SameName(line.Key, key))
                return &line;
    return nullptr;
}

QStringList TQVIniFile::Sections() const
{
    QStringList names;
    for (const TSection& s : FSections)
        if (s.HasHeader)
            names.append(s.Name);
    return names;
}

QStringList TQVIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (!line.Key.isEmpty())
                keys.append(line.Key);
    return keys;
}

bool TQVIniFile::IsTextSection(const QString& section) const
{
    return !FTextSection.isEmpty() && SameName(section, FTextSection);
}

qsizetype TQVIniFile::AddSection(const QString& section)
{
    // A free-text section runs to the end of the file, so new sections go before it.
    qsizetype at = FSections.size();
    for (qsizetype i = 0; i < FSections.size(); ++i)
        if (FSections[i].HasHeader && IsTextSection(FSections[i].Name)) {
            at = i;
            break;
        }
    // Keep sections apart by one blank line, as a freshly written file has them.
    if (at > 0 && !FSections[at - 1].Lines.isEmpty() && !FSections[at - 1].Lines.last().Raw.trimmed().isEmpty())
        FSections[at - 1].Lines.append(TLine{});
    FSections.insert(at, TSection{section, true, {TLine{QLatin1Char('[') + section + QLatin1Char(']'), {}, {}}, TLine{}}});
    return at;
}

bool TQVIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TQVIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindLine(section, key) != nullptr;
}

QString TQVIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const TLine* line = FindLine(section, key);
    return line ? line->Value : defaultValue;
}

QString TQVIniFile::ReadRawString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const TLine* line = FindLine(section, key);
    // Key lines always hold "=", so this is the text after the first one, untrimmed: "Key = a b "
    // gives " a b ".
    return line ? line->Raw.mid(line->Raw.indexOf(u'=') + 1) : defaultValue;
}

QStringList TQVIniFile::ReadSectionLines(const QString& section) const
{
    QStringList lines;
    if (const TSection* s = FindSection(section))
        for (qsizetype i = 1; i < s->Lines.size(); ++i)
            lines.append(s->Lines[i].Raw);
    return lines;
}

int TQVIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const TLine* line = FindLine(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    // Base 10 only, so "0x10" or "12abc" fails and the default is returned.
    const int value = line->Value.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TQVIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any non-zero integer reads as true, and a value that is not a number gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TQVIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString keyName = key.trimmed();
    const QString sectionName = section.trimmed();
    // Keys containing "=" or starting with ";" or "[" would be parsed back as something else, and
    // so would a section name containing "]". Line breaks would split the line on reload.
    if (keyName.isEmpty() || keyName.contains(u'=') || keyName.startsWith(u';') || keyName.startsWith(u'[')
        || HoldsLineBreak(keyName) || sectionName.isEmpty() || sectionName.contains(u']')
        || HoldsLineBreak(sectionName) || HoldsLineBreak(value) || IsTextSection(sectionName))
        return false;
    qsizetype index = SectionIndex(sectionName);
    if (index < 0)
        index = AddSection(sectionName);
    TSection* target = &FSections[index];
    // New keys go after the last key or non-blank line. For example, in [header, "a=1", ""] a new
    // key lands after "a=1" and before the blank separator.
    qsizetype insertAt = 1; // after the header line
    for (qsizetype i = 0; i < target->Lines.size(); ++i) {
        TLine& line = target->Lines[i];
        if (line.Key.isEmpty()) {
            if (!line.Raw.trimmed().isEmpty())
                insertAt = i + 1; // comments stay above new keys
            continue;
        }
        if (SameName(line.Key, keyName)) {
            // The raw line is rebuilt from the stored key, so its spacing is lost: the raw line
            // keeps the value as given, and Value keeps it trimmed.
            line.Value = value.trimmed();
            line.Raw = line.Key + QLatin1Char('=') + value;
            return true;
        }
        insertAt = i + 1;
    }
    target->Lines.insert(insertAt, TLine{keyName + QLatin1Char('=') + value, keyName, value.trimmed()});
    return true;
}

bool TQVIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TQVIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TQVIniFile::WriteSectionLines(const QString& section, const QStringList& lines)
{
    const QString sectionName = section.trimmed();
    if (!IsTextSection(sectionName) || sectionName.contains(u']') || HoldsLineBreak(sectionName))
        return false;
    for (const QString& line : lines)
        if (HoldsLineBreak(line))
            return false;
    qsizetype index = SectionIndex(sectionName);
    if (index < 0)
        index = AddSection(sectionName);
    QList<TLine>& target = FSections[index].Lines;
    // Keeps the header line and replaces every line after it.
    target.resize(1); // the header
    for (const QString& line : lines)
        target.append(TLine{line, {}, {}});
    return true;
}

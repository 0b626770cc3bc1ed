#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An INI file kept line by line, so a read and write keeps its shape: comments, blank lines, the order
// of sections and keys and the spelling of their names. Section and key names match without regard
// to case; the first of duplicate names wins. Keys are read trimmed, and values too except through
// ReadRawString; lines starting with ";" are comments.
class TQVIniFile {
public:
    // Reads the file (byte-order mark, else UTF-8, else Latin-1). False when it cannot be read.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    void LoadFromText(const QString& text);
    void Clear();
    // Names a section whose lines after its header are free text up to the end of the file: no keys, no
    // further sections, kept verbatim. Set before loading; it always stays the last section.
    void SetTextSection(const QString& section) { FTextSection = section; }

    // Lines joined by the line break, each one followed by it.
    QString ToText() const;
    QByteArray ToBytes() const;
    // Atomic replace (temporary file, then rename); false with a reason when it fails.
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;

    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool value) { FWriteBOM = value; }
    QString LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString& value) { FLineBreak = value; }

    QStringList Sections() const;
    QStringList ReadSection(const QString& section) const; // key names in file order
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // A value that is not a decimal integer reads as the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // The value exactly as written after the "=", blanks included.
    QString ReadRawString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // The lines after the section's header, as written.
    QStringList ReadSectionLines(const QString& section) const;

    // Replaces the key's value in place, or adds the key at the end of its section (a new section goes
    // to the end of the file, before a free-text section). Refuses (false) the free-text section and
    // names or values that would break the file's lines.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    // Replaces the lines of the free-text section (added at the end when missing). Refuses another
    // section or lines holding a line break.
    bool WriteSectionLines(const QString& section, const QStringList& lines);

private:
    struct TLine {
        QString Raw;  // the line as read or written
        QString Key;  // trimmed key; empty for comments, blanks and other lines
        QString Value;
    };
    struct TSection {
        QString Name; // empty for the lines before the first section header
        bool HasHeader = false;
        QList<TLine> Lines;
    };

    qsizetype SectionIndex(const QString& section) const;
    const TSection* FindSection(const QString& section) const;
    const TLine* FindLine(const QString& section, const QString& key) const;
    bool IsTextSection(const QString& section) const;
    qsizetype AddSection(const QString& section);

    QList<TSection> FSections;
    QString FTextSection;
    QString FLineBreak = QStringLiteral("\n");
    bool FWriteBOM = false;
};

#pragma once
// Custom-format templates (".cfp"): an information section in INI form, then after the line
// "[Format text]" a header, a body repeated per subtitle after "{repeatsub}", and a footer after
// "{endrepeat}".
#include <QString>
#include <QStringList>
#include <cstdint>

class TQVSubtitleTemplate {
public:
    TQVSubtitleTemplate() = default;
    TQVSubtitleTemplate(const QString& fileName, bool readOnlyHeader);
    virtual ~TQVSubtitleTemplate() = default;

    // Sets the file name, clears, and reads the template when a name is given.
    void LoadFromFile(const QString& fileName, bool readOnlyHeader);
    // Empties the parts and the paddings and clears Success; the other settings stay.
    void Clear();
    // Splits lines into header, body and footer by the marker lines, appending to the parts held.
    void ReadFormattingFromStrings(const QStringList& buffer);

    virtual void ReadTemplate(bool readOnlyHeader);
    virtual bool SaveToFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    bool Success() const { return FSuccess; }

    QString Name;
    QString Extension;
    QString TimeFormat;
    bool Time = true;
    QChar DecSeparator = QLatin1Char(',');
    uint8_t SubPadding = 0;
    uint8_t FPSPadding = 0;
    QString Header; // lines joined by CR LF, like Body, Footer and Text
    QString Body;
    QString Footer;
    QString Text; // the whole format part as read, marker lines included

protected:
    // Reads the format part of the file; Success tells whether it held any text.
    void ReadFormatting();

    QString FFileName;
    bool FSuccess = false;
};

class TQVSubtitleCustomFormat : public TQVSubtitleTemplate {
public:
    TQVSubtitleCustomFormat() = default;
    TQVSubtitleCustomFormat(const QString& fileName, bool readOnlyHeader);

    void ReadTemplate(bool readOnlyHeader) override;
    // Writes the whole template, replacing the file; false when it cannot be written.
    bool SaveToFile(const QString& fileName) override;

    float FPS = 25.0f;
    QString NewLineChar = QStringLiteral("|"); // "[enter]" stands for a real line break
    // "Escape=HTML": texts taken from the document are written as HTML text (<, >, &, " escaped), so a
    // markup template keeps its own structure whatever the subtitles hold.
    bool EscapeHTML = false;
};

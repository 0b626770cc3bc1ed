/*
 * Exercises TQVSubtitleCustomFormat, which loads a template with two sections: an information
 * section of Key=value lines, and a format text section that is split into Header, Body and Footer
 * at the {repeatsub} and {endrepeat} marker lines. SaveToFile writes the template back. The
 * constructor takes a path and a flag; with the flag true only the information is read, and
 * Success() tells whether the loaded template is usable. Every test builds its files in a
 * QTemporaryDir through Write and compares raw bytes through ReadAll, so both the parsed fields
 * and the exact saved text are checked.
 */
#include "core/subtitletemplate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file shows up as a mismatch
// in the comparison that uses it.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// EXPECT_TRUE only records a failed open and carries on, so the path is returned either way and
// the template read that follows reports its own failure.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

TEST(SubtitleTemplate, ShippedTemplatesAreValidAndRoundTripByteForByte)
{
    const QDir folder(QDir::cleanPath(QStringLiteral(CW_TEST_DATA "/../../data/CustomFormats")));
    const QStringList files = folder.entryList({QStringLiteral("*.cfp")}, QDir::Files);
    // At least two shipped templates must be found, otherwise the loop below would pass without
    // checking anything.
    ASSERT_GE(files.size(), 2);
    QTemporaryDir dir;
    for (const QString& name : files) {
        // Each shipped file must load in information-only mode and in full mode, have a non-empty
        // body, and save back byte for byte as it was; the comparison goes through std::string so
        // a mismatch prints both texts.
        TQVSubtitleCustomFormat probe(folder.filePath(name), true);
        EXPECT_TRUE(probe.Success()) << name.toStdString();
        TQVSubtitleCustomFormat full(folder.filePath(name), false);
        ASSERT_TRUE(full.Success()) << name.toStdString();
        EXPECT_FALSE(full.Body.isEmpty());
        ASSERT_TRUE(full.SaveToFile(dir.filePath(name)));
        EXPECT_EQ(QString::fromUtf8(ReadAll(dir.filePath(name))).toStdString(), QString::fromUtf8(ReadAll(folder.filePath(name))).toStdString()) << name.toStdString();
    }
}

TEST(SubtitleTemplate, WrittenFieldsReadBack)
{
    QTemporaryDir dir;
    // The German default locale uses a decimal comma, yet the check below shows the frame rate is
    // saved as 23.976 with a point; the C locale is set again before the file is read back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TQVSubtitleCustomFormat source;
    source.Name = QStringLiteral("Sample ü");
    source.Extension = QStringLiteral("*.sub");
    source.TimeFormat = QStringLiteral("hh:mm:ss:ff");
    source.Time = false;
    source.FPS = 23.976f;
    source.DecSeparator = QLatin1Char('.');
    source.NewLineChar = QStringLiteral("[enter]");
    source.SubPadding = 3;
    source.FPSPadding = 250;
    // A header holding an empty line and a body spanning two lines must both survive the round
    // trip unchanged.
    source.Header = QStringLiteral("Title\r\n\r\nAfter an empty line");
    source.Body = QStringLiteral("{SubCount} {knStart}\r\n{knText}");
    source.Footer = QStringLiteral("END");
    const QString first = dir.filePath("first.cfp");
    ASSERT_TRUE(source.SaveToFile(first));
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(ReadAll(first).contains("\nFPS=23.976\n"));

    TQVSubtitleCustomFormat read(first, false);
    ASSERT_TRUE(read.Success());
    EXPECT_EQ(read.Name, source.Name);
    EXPECT_EQ(read.Extension, source.Extension);
    EXPECT_EQ(read.TimeFormat, source.TimeFormat);
    EXPECT_EQ(read.Time, source.Time);
    EXPECT_FLOAT_EQ(read.FPS, 23.976f);
    EXPECT_EQ(read.DecSeparator, source.DecSeparator);
    EXPECT_EQ(read.NewLineChar, source.NewLineChar);
    EXPECT_EQ(read.SubPadding, 3);
    EXPECT_EQ(read.FPSPadding, 250);
    EXPECT_EQ(read.Header, source.Header);
    EXPECT_EQ(read.Body, source.Body);
    EXPECT_EQ(read.Footer, source.Footer);

    const QString second = dir.filePath("second.cfp");
    ASSERT_TRUE(read.SaveToFile(second));
    // Saving the read-back template gives the same bytes as the first save, so nothing drifts over
    // repeated saves.
    EXPECT_EQ(ReadAll(second), ReadAll(first));
}

TEST(SubtitleTemplate, BlanksRoundTripAndLineBreaksAreRefused)
{
    QTemporaryDir dir;
    TQVSubtitleCustomFormat source;
    source.Name = QStringLiteral(" padded ");
    source.NewLineChar = QStringLiteral(" / ");
    source.Body = QStringLiteral("{knText}");
    const QString name = dir.filePath("t.cfp");
    ASSERT_TRUE(source.SaveToFile(name));
    EXPECT_TRUE(ReadAll(name).contains("\nNew line char= / \n"));
    TQVSubtitleCustomFormat read(name, false);
    ASSERT_TRUE(read.Success());
    EXPECT_EQ(read.Name, "padded"); // only the new-line text keeps its blanks
    EXPECT_EQ(read.NewLineChar, source.NewLineChar);

    // A line break in a value would end its line early; the file on disk stays as it was.
    const QByteArray before = ReadAll(name);
    // Each field in turn gets a line feed: SaveToFile must refuse and leave the earlier file
    // intact, and the old value is put back so the next pass has only one bad field.
    for (QString* field : {&source.Name, &source.NewLineChar}) {
        const QString kept = *field;
        *field = QStringLiteral("a\nb");
        EXPECT_FALSE(source.SaveToFile(name));
        EXPECT_EQ(ReadAll(name), before);
        *field = kept;
    }
}

TEST(SubtitleTemplate, InformationValuesAndDefaults)
{
    QTemporaryDir dir;
    // Each row gives an information section and the values expected after loading; keys a row
    // leaves out take the defaults of the first row: 25 fps, Time true, ',' as separator,
    // "hh:mm:ss,zzz" and "|".
    const struct {
        const char* Name;
        QByteArray Information;
        float FPS;
        bool Time;
        QChar Separator;
        QString TimeFormat;
        QString NewLine;
    } cases[] = {
        {"defaults", "Name=x\n", 25.0f, true, QLatin1Char(','), QStringLiteral("hh:mm:ss,zzz"), QStringLiteral("|")},
        {"comma frame rate", "Name=x\nFPS=23,976\n", 23.976f, true, QLatin1Char(','), "hh:mm:ss,zzz", "|"},
        {"point frame rate", "Name=x\nfps=29.997\n", 29.997f, true, QLatin1Char(','), "hh:mm:ss,zzz", "|"},
        {"unreadable frame rate", "Name=x\nFPS=fast\n", 25.0f, true, QLatin1Char(','), "hh:mm:ss,zzz", "|"},
        {"frames, keys in any case", "NAME=x\nTIME=0\nTime Structure=ss\nNew Line Char=<br>\n", 25.0f, false,
         QLatin1Char(','), "ss", "<br>"},
        {"empty separator", "Name=x\nDecimal separator=\n", 25.0f, true, QLatin1Char(','), "hh:mm:ss,zzz", "|"},
        {"separator's first character", "Name=x\nDecimal separator=.;\n", 25.0f, true, QLatin1Char('.'),
         "hh:mm:ss,zzz", "|"},
        {"only the new-line text keeps its blanks",
         "Name=x\nTime Structure= ss \nDecimal separator= .\nNew line char= / \n", 25.0f, true, QLatin1Char('.'), "ss",
         " / "},
    };
    // Every file starts with a comment line and a lower-case section name and has a one-line
    // format part. The rows show a frame rate read with either comma or point, "fast" leaving 25,
    // keys matched in any case, an empty separator keeping ',' and ".;" giving '.'.
    for (const auto& c : cases) {
        const QString file = Write(dir, "t.cfp", "; comment\n[information]\n" + c.Information + "[Format text]\nx\n");
        TQVSubtitleCustomFormat t(file, false);
        EXPECT_TRUE(t.Success()) << c.Name;
        EXPECT_FLOAT_EQ(t.FPS, c.FPS) << c.Name;
        EXPECT_EQ(t.Time, c.Time) << c.Name;
        EXPECT_EQ(t.DecSeparator, c.Separator) << c.Name;
        EXPECT_EQ(t.TimeFormat, c.TimeFormat) << c.Name;
        EXPECT_EQ(t.NewLineChar, c.NewLine) << c.Name;
    }
}

TEST(SubtitleTemplate, FormatPartSplitsAtMarkers)
{
    QTemporaryDir dir;
    const QByteArray info = "[Information]\r\nName=x\r\n";
    // The first row shows markers matched in any case and with blanks around them. The blank line
    // right after the section line is dropped, blank lines inside the header are kept, lines are
    // joined with "\r\n", and the body line keeps its own spaces. Without markers everything, a
    // later "[Other]" line included, is header.
    const struct {
        const char* Name;
        QByteArray Format;
        bool Valid;
        QString Header, Body, Footer;
    } cases[] = {
        {"markers in capitals and blanks",
         "\r\n  [FORMAT TEXT] \r\n\r\nhead\r\n\r\nhead 2\r\n {REPEATSUB}\t\r\n body \r\n {EndRepeat}\r\nfoot\r\n", true,
         QStringLiteral("head\r\n\r\nhead 2"), QStringLiteral(" body "), QStringLiteral("foot")},
        {"no marker: all header", "[Format text]\nKey=value\n[Other]\n", true, QStringLiteral("Key=value\r\n[Other]"),
         QString(), QString()},
        {"lone CR line ends", "[Format text]\r{repeatsub}\rb\r{endrepeat}\r", true, QString(), QStringLiteral("b"),
         QString()},
        {"empty format part", "[Format text]\n\n{repeatsub}\n{endrepeat}\n", false, QString(), QString(), QString()},
        {"no format section", "head\n", false, QString(), QString(), QString()},
    };
    // With the flag false, an empty format part or a file without a format section is invalid; a
    // lone carriage return ends a line just as "\r\n" does.
    for (const auto& c : cases) {
        const QString file = Write(dir, "t.cfp", info + c.Format);
        TQVSubtitleCustomFormat t(file, false);
        EXPECT_EQ(t.Success(), c.Valid) << c.Name;
        EXPECT_EQ(t.Header, c.Header) << c.Name;
        EXPECT_EQ(t.Body, c.Body) << c.Name;
        EXPECT_EQ(t.Footer, c.Footer) << c.Name;
        // Read for its information only, a named template is valid whatever its format part holds.
        EXPECT_TRUE(TQVSubtitleCustomFormat(file, true).Success()) << c.Name;
    }
}

// A name given only after the format section line is not seen; an empty name fails in both modes,
// and a missing file or an empty path fails too.
TEST(SubtitleTemplate, UnnamedOrMissingTemplatesAreNotValid)
{
    QTemporaryDir dir;
    // Section and key lines after "[Format text]" are format text, not information.
    const QString nameInFormat = Write(dir, "f.cfp", "[Format text]\n[Information]\nName=x\n");
    EXPECT_FALSE(TQVSubtitleCustomFormat(nameInFormat, true).Success());
    const QString unnamed = Write(dir, "u.cfp", "[Information]\nName=\n[Format text]\nx\n");
    EXPECT_FALSE(TQVSubtitleCustomFormat(unnamed, true).Success());
    EXPECT_FALSE(TQVSubtitleCustomFormat(unnamed, false).Success());
    EXPECT_FALSE(TQVSubtitleCustomFormat(dir.filePath("missing.cfp"), true).Success());
    EXPECT_FALSE(TQVSubtitleCustomFormat(QString(), true).Success());
    TQVSubtitleCustomFormat t;
    t.Name = QStringLiteral("x");
    // Saving into a folder that does not exist makes SaveToFile return false.
    EXPECT_FALSE(t.SaveToFile(dir.filePath("no/such/folder/t.cfp")));
}

} // namespace

/*
 * Tests for TQVIniFile, an INI reader and writer that keeps the loaded text line by line, so an
 * untouched file saves back unchanged. Section and key lookups ignore case, values are trimmed
 * unless read raw, and the first of duplicate keys wins. Writes edit the text in place and refuse
 * names or values that would break the line format. An optional text section keeps free lines up
 * to the end of the file, and loading from disk detects a UTF-8 byte order mark and otherwise
 * falls back to Latin-1.
 */
#include <gtest/gtest.h>

#include "core/inifile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns the whole file, or an empty array if it cannot be opened, so a failed read never matches
// the expected bytes.
QByteArray ReadBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(TQVIniFile, ReadsCaseInsensitiveTrimmedFirstWins)
{
    TQVIniFile ini;
    // Comment lines and lines without "=" are skipped. Section names keep their inner spaces ("
    // Other ") and are matched ignoring case only. A value is split at the first "=", so "x=1=2"
    // reads "1=2".
    ini.LoadFromText(QStringLiteral("; comment=not a key\r\n[Information]\r\n  Name = Simple list \r\n"
                                    "name=second\r\nFPS=25.000\r\nbad line\r\n[ Other ]\r\nx=1=2\r\n"));
    EXPECT_EQ(ini.Sections(), (QStringList{"Information", " Other "}));
    EXPECT_EQ(ini.ReadString("INFORMATION", "NAME"), "Simple list");
    // ReadSection lists every key line, including the duplicate "name", even though ReadString
    // returns only the first.
    EXPECT_EQ(ini.ReadSection("information"), (QStringList{"Name", "name", "FPS"}));
    EXPECT_EQ(ini.ReadString(" Other ", "x"), "1=2");
    EXPECT_EQ(ini.ReadString("Information", "missing", "dflt"), "dflt");
    EXPECT_FALSE(ini.ValueExists("Information", "comment"));
    EXPECT_EQ(ini.ReadInteger("Information", "FPS", 7), 7); // not a decimal integer
    // The line break comes from the loaded text and is reused for new lines.
    EXPECT_EQ(ini.LineBreak(), "\r\n");
}

TEST(TQVIniFile, UnchangedTextRoundTripsAndEditsKeepShape)
{
    const QString text = QStringLiteral("; head\n\n[A]\nk1=v1\n; note\n\n[B]\nk=old\n\n");
    TQVIniFile ini;
    ini.LoadFromText(text);
    EXPECT_EQ(ini.ToText(), text);

    ASSERT_TRUE(ini.WriteString("b", "K", "new"));
    ASSERT_TRUE(ini.WriteString("A", "k2", "v2"));
    ASSERT_TRUE(ini.WriteInteger("C", "n", -5));
    // An existing key is rewritten in place. A new key goes after the section's last non-blank
    // line and before its trailing blanks (k2 after "; note"). A new section is appended with a
    // blank line after it.
    EXPECT_EQ(ini.ToText(), QStringLiteral("; head\n\n[A]\nk1=v1\n; note\nk2=v2\n\n[B]\nk=new\n\n[C]\nn=-5\n\n"));
}

TEST(TQVIniFile, RefusesWhatWouldBreakLines)
{
    TQVIniFile ini;
    // Values with CR or LF, keys containing "=", section names containing "]" and empty keys are
    // all refused, and a refused write adds nothing.
    EXPECT_FALSE(ini.WriteString("S", "k", "a\nb"));
    EXPECT_FALSE(ini.WriteString("S", "k", "a\rb"));
    EXPECT_FALSE(ini.WriteString("S", "k=", "v"));
    EXPECT_FALSE(ini.WriteString("S]", "k", "v"));
    EXPECT_FALSE(ini.WriteString("S", "", "v"));
    EXPECT_TRUE(ini.ToText().isEmpty());
}

TEST(TQVIniFile, RawValuesKeepTheirBlanks)
{
    TQVIniFile ini;
    // "PAD" and "s" find "pad" and "S" by case-insensitive match. "empty=" reads as an empty
    // string rather than the default, while "none" has no "=" and so yields the default.
    ini.LoadFromText(QStringLiteral("[S]\nsep= / \n  pad =\tx\t\nempty=\nnone\n"));
    const struct {
        const char* Key;
        QString Raw, Trimmed;
    } cases[] = {
        {"sep", QStringLiteral(" / "), QStringLiteral("/")},
        {"PAD", QStringLiteral("\tx\t"), QStringLiteral("x")},
        {"empty", QString(), QString()},
        {"none", QStringLiteral("dflt"), QStringLiteral("dflt")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadRawString("s", c.Key, "dflt"), c.Raw) << c.Key;
        EXPECT_EQ(ini.ReadString("s", c.Key, "dflt"), c.Trimmed) << c.Key;
    }
    ASSERT_TRUE(ini.WriteString("S", "new", "  two  "));
    EXPECT_EQ(ini.ReadRawString("S", "new"), "  two  ");
    EXPECT_EQ(ini.ReadString("S", "new"), "two");
}

TEST(TQVIniFile, TextSectionKeepsFreeLinesToTheEnd)
{
    const QString text = QStringLiteral("[A]\nk=v\n\n[Format text]\n  head \n[A]\nk=other\n; not a comment\n\n");
    TQVIniFile ini;
    ini.SetTextSection(QStringLiteral("format TEXT"));
    // SetTextSection matches the header ignoring case. After "[Format text]" every line to the end
    // is kept as text, including "[A]" and "; not a comment", so ReadString still finds the first
    // [A].
    ini.LoadFromText(text);
    EXPECT_EQ(ini.ToText(), text);
    EXPECT_EQ(ini.Sections(), (QStringList{"A", "Format text"}));
    EXPECT_EQ(ini.ReadSectionLines("Format text"), (QStringList{"  head ", "[A]", "k=other", "; not a comment", ""}));
    EXPECT_TRUE(ini.ReadSection("Format text").isEmpty());
    EXPECT_EQ(ini.ReadString("A", "k"), "v");

    // Key writes into the text section, line writes into an ordinary section and lines containing
    // a line break are all refused, and the text stays unchanged.
    EXPECT_FALSE(ini.WriteString("Format text", "k", "v"));
    EXPECT_FALSE(ini.WriteSectionLines("A", {"x"}));
    EXPECT_FALSE(ini.WriteSectionLines("Format text", {"a\nb"}));
    EXPECT_EQ(ini.ToText(), text);

    // New sections stay before the free text, which would otherwise swallow them.
    ASSERT_TRUE(ini.WriteString("B", "n", "1"));
    // WriteSectionLines replaces the free lines wholesale; the original trailing blank line goes
    // with them.
    ASSERT_TRUE(ini.WriteSectionLines("Format text", {"[B]", " x "}));
    const QString edited = QStringLiteral("[A]\nk=v\n\n[B]\nn=1\n\n[Format text]\n[B]\n x \n");
    EXPECT_EQ(ini.ToText(), edited);
    ini.LoadFromText(edited);
    EXPECT_EQ(ini.ReadSectionLines("Format text"), (QStringList{"[B]", " x "}));

    TQVIniFile fresh;
    fresh.SetTextSection(QStringLiteral("T"));
    // With no such section yet, the header is created with one line per entry, and the empty entry
    // becomes a blank line.
    ASSERT_TRUE(fresh.WriteSectionLines("T", {"a", ""}));
    EXPECT_EQ(fresh.ToText(), QStringLiteral("[T]\na\n\n"));

    TQVIniFile plain; // without a text section every section is parsed
    plain.LoadFromText(text);
    EXPECT_EQ(plain.Sections(), (QStringList{"A", "Format text", "A"}));
    // Without SetTextSection, "Format text" is an ordinary section, so writing lines to it is
    // refused.
    EXPECT_FALSE(plain.WriteSectionLines("Format text", {"x"}));
}

TEST(TQVIniFile, DecodesByteOrderMarkAndFallsBackToLatin1)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.ini");
    // The bytes start with a UTF-8 byte order mark: WriteBOM reports it, and SaveToFile writes the
    // same bytes back, mark included.
    ASSERT_TRUE(WriteBytes(name, QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xA9t\xC3\xA9\n")));
    TQVIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(name));
    EXPECT_TRUE(ini.WriteBOM());
    EXPECT_EQ(ini.ReadString("S", "k"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(ini.SaveToFile(name));
    EXPECT_EQ(ReadBytes(name), QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xA9t\xC3\xA9\n"));

    // The same text as Latin-1 bytes without a mark reads back as the same string, and WriteBOM
    // becomes false.
    ASSERT_TRUE(WriteBytes(name, QByteArray("[S]\nk=\xE9t\xE9\n")));
    ASSERT_TRUE(ini.LoadFromFile(name));
    EXPECT_FALSE(ini.WriteBOM());
    EXPECT_EQ(ini.ReadString("S", "k"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

    QString error;
    // Loading a missing file fails and fills the optional error string; saving into a missing
    // folder fails as well.
    EXPECT_FALSE(ini.LoadFromFile(dir.filePath("missing.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.SaveToFile(dir.filePath("no/such/folder/a.ini"), &error));
}

} // namespace

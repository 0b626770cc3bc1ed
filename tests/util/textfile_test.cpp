#include "util/textfile.h"

#include "printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TextFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(TextFileTest, ReadsEveryLineEndAndSkipsByteOrderMark)
{
    const QString name = Path("in.txt");
    WriteAll(name, "\xEF\xBB\xBF" "one\r\ntwo\rthree\n\nf\xC3\xBCnf");
    TQVTextFile file(name, 0, false);
    ASSERT_TRUE(file.Ready());
    QStringList lines;
    QString line;
    while (!file.Eof()) {
        ASSERT_TRUE(file.ReadLn(line));
        lines += line;
    }
    EXPECT_EQ(lines, (QStringList{"one", "two", "three", "", QStringLiteral("f\u00FCnf")}));
    EXPECT_FALSE(file.ReadLn(line)); // at the end: no line, no endless loop
    EXPECT_FALSE(file.WriteLn("x")); // open for reading only
    EXPECT_NE(file.ErrorCode(), 0);
}

TEST_F(TextFileTest, MissingFileOpenedForReadingIsCreatedEmpty)
{
    const QString name = Path("new.txt");
    TQVTextFile file(name, 0, false);
    EXPECT_TRUE(file.Ready());
    EXPECT_TRUE(file.Eof());
    EXPECT_TRUE(QFile::exists(name));
}

TEST_F(TextFileTest, AppendAndOverwrite)
{
    const QString name = Path("log.txt");
    for (const char* text : {"first", "second"}) {
        TQVTextFile file(name, 34, false);
        ASSERT_TRUE(file.Ready());
        EXPECT_TRUE(file.WriteLn(text));
    }
    EXPECT_EQ(ReadAll(name), "first\nsecond\n");
    {
        TQVTextFile file(name, 33, true);
        ASSERT_TRUE(file.WriteLn(QStringLiteral("\u00E9t\u00E9")));
        EXPECT_EQ(ReadAll(name), "first\nsecond\n"); // replaced only when closed
    }
    EXPECT_EQ(ReadAll(name), "\xC3\xA9t\xC3\xA9\n");
}

TEST_F(TextFileTest, NotReadyObjectsFailEverything)
{
    QString line = "stale";
    TQVTextFile unnamed(QString(), 0, false);
    EXPECT_FALSE(unnamed.Ready());
    EXPECT_FALSE(unnamed.ReadLn(line));
    EXPECT_FALSE(unnamed.WriteLn("x"));
    EXPECT_FALSE(unnamed.Eof());

    TQVTextFile unwritable(Path("no/such/folder/file.txt"), 34, false);
    EXPECT_FALSE(unwritable.Ready());
    EXPECT_NE(unwritable.ErrorCode(), 0);
    EXPECT_FALSE(unwritable.WriteLn("x"));
}

TEST_F(TextFileTest, Sizes)
{
    struct Case {
        int32_t count;
        const char* expected;
    } cases[] = {{1536, "1.5 kb"},      {1024, "1024 bytes"}, {1500000, "1.43 mb"}, {1048576, "1024 kb"},
                 {0, " bytes"},         {1, "1 bytes"},       {1025, "1 kb"},       {2147483647, "2 gb"},
                 {1610612736, "1.5 gb"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatBytesSize(c.count), QString(c.expected)) << c.count;

    const QString name = Path("five.bin");
    WriteAll(name, "12345");
    EXPECT_EQ(GetFileSize(name), 5);
    EXPECT_FALSE(GetFileSize(Path("missing.bin")).has_value());
}


// A whole file read as lines is decoded the way subtitle files are, not assumed to be UTF-8.
TEST_F(TextFileTest, WholeFileLinesDetectTheirEncoding)
{
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"Le caf\xE9 \xE9tait tr\xE8s bon.\r\nUne na\xEFve cr\xE8me br\xFBl\xE9" "e, s'il vous pla\xEEt.",
         {QString::fromUtf8("Le caf\xC3\xA9 \xC3\xA9tait tr\xC3\xA8s bon."),
          QString::fromUtf8("Une na\xC3\xAFve cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, s'il vous pla\xC3\xAEt.")}},
        {"caf\xE9", {QString::fromUtf8("caf\xC3\xA9")}},
        {"caf\xC3\xA9\n", {QString::fromUtf8("caf\xC3\xA9")}},
        {"\xEF\xBB\xBF" "a\rb", {"a", "b"}},
        {QByteArray("\xFF\xFEh\0i\0\n\0", 8), {"hi"}},
    };
    for (const auto& c : cases) {
        const QString name = Path("plain.txt");
        WriteAll(name, c.bytes);
        EXPECT_EQ(ReadTextFileLines(name), c.lines) << c.bytes.toHex().constData();
    }
}

} // namespace

TEST_F(TextFileTest, SmallFilesAreReadOnlyWhenRegularAndWithinTheLimit)
{
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* What;
        QString Name;
        QByteArray Bytes; // written first unless empty and not named "empty"
        std::optional<QByteArray> Read;
        bool Said;
    } cases[] = {
        {"missing", dir.filePath("missing"), {}, std::nullopt, false},
        {"a pipe, never waited on", fifo, {}, std::nullopt, true},
        {"a folder", dir.path(), {}, std::nullopt, true},
        {"empty", dir.filePath("empty"), {}, QByteArray(), false},
        {"at the limit", dir.filePath("ten"), "0123456789", QByteArray("0123456789"), false},
        {"past the limit", dir.filePath("eleven"), "0123456789A", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.Bytes.isEmpty() || QByteArray(c.What) == "empty") {
            QFile f(c.Name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Bytes);
        }
        QString why;
        EXPECT_EQ(ReadSmallFile(c.Name, 10, &why), c.Read);
        EXPECT_EQ(!why.isEmpty(), c.Said) << why.toStdString();
    }
}

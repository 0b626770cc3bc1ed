/*
 * Checks TQVStylesFile, which reads a comma-separated list of styles when it is constructed and
 * writes the list back with SaveStyles. Bad lines are skipped instead of failing the whole read,
 * and a save that would lose styles is refused and leaves the file as it was.
 */
#include <gtest/gtest.h>

#include "core/styles.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test writes to the same name in its own temporary folder, and the bytes are written
// unchanged, so a byte-order mark or CR line ends reach the reader.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& data)
{
    const QString path = dir.filePath("CUDR.kns");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

}  // namespace

TEST(StylesFile, ReadsGoodLinesAndSkipsBadOnes)
{
    QTemporaryDir dir;
    // A UTF-8 byte-order mark before the first line must not become part of the first style's
    // title.
    const QString path = WriteFile(dir,
        "\xEF\xBB\xBF" "Default,DejaVu Sans,20,1,0,0,1,-1,-256,-16777216,0,2,1,100,100,0,0,10,10,20,2\r\n"
        "\r\n"                                                                  // empty line
        "Broken,Font,big,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2\r\n"              // not a number
        "Short,Font,1,0\r\n"                                                     // too few fields
        "Extra,Mono,12,0,1,0,0,0,0,0,0,0,0,100,100,0,0,0,0,0,8,ignored,fields\n"
        "Last,Mono,12,0,0,1,0,0,0,0,0,0,0,100,100,0,0,0,0,0,5");              // no final line end
    TQVStylesFile styles(path);
    ASSERT_EQ(styles.Styles().size(), 3);
    const TStyleItem& d = styles.Styles()[0];
    EXPECT_EQ(d.Title, "Default");
    EXPECT_EQ(d.FontName, "DejaVu Sans");
    EXPECT_TRUE(d.Bold);
    EXPECT_TRUE(d.Strikeout);
    // Signed colour fields are read as two's complement: -1 is 0xFFFFFFFF, -256 is 0xFFFFFF00 and
    // -16777216 is 0xFF000000.
    EXPECT_EQ(static_cast<uint32_t>(d.ColorPrimary), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(d.ColorSec), 0xFFFFFF00u);
    EXPECT_EQ(static_cast<uint32_t>(d.ColorOutline), 0xFF000000u);
    EXPECT_EQ(d.Align, 2);
    // Fields past the expected count are ignored and do not reject the line.
    EXPECT_EQ(styles.Styles()[1].Title, "Extra");
    EXPECT_TRUE(styles.Styles()[1].Italic);
    EXPECT_EQ(styles.Styles()[2].Title, "Last");
    EXPECT_EQ(styles.ReadStyles(), 3);           // reading again appends, skipping the same three lines
    EXPECT_EQ(styles.Styles().size(), 6);
}

TEST(StylesFile, MissingFileGivesEmptyList)
{
    TQVStylesFile styles("/nonexistent/folder/CUDR.kns");
    EXPECT_TRUE(styles.Styles().isEmpty());
    EXPECT_FALSE(styles.SaveStyles());
}

TEST(StylesFile, SaveRoundTripAndRefusals)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "Old,Mono,12,0,0,0,0,0,0,0,0,0,0,100,100,0,0,0,0,0,2\n");
    TQVStylesFile styles(path);
    TStyleItem s;
    s.Title = "Top";
    s.FontName = "DejaVu Serif";
    s.Bold = true;
    s.ColorPrimary = -1;
    s.Align = 8;
    styles.SetStyles({s});
    ASSERT_TRUE(styles.SaveStyles());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Fields the test left unset are written as 0, and the line ends with a bare line feed.
    EXPECT_EQ(f.readAll(), QByteArray("Top,DejaVu Serif,0,1,0,0,0,-1,0,0,0,0,0,0,0,0,0,0,0,0,8\n"));
    f.close();
    // Reading the saved file back gives an equal list, so each written field is read into the same
    // member.
    EXPECT_EQ(TQVStylesFile(path).Styles(), TStyleList{s});

    // An empty list or a title with a comma would lose styles: the old file stays.
    styles.SetStyles({});
    EXPECT_FALSE(styles.SaveStyles());
    s.Title = "A, B";
    styles.SetStyles({s});
    EXPECT_FALSE(styles.SaveStyles());
    EXPECT_EQ(TQVStylesFile(path).Styles().size(), 1);
    EXPECT_EQ(TQVStylesFile(path).Styles()[0].Title, "Top");
}

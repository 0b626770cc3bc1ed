#include <gtest/gtest.h>

#include "core/projectfile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray ReadBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QByteArray NewProjectBytes("\xEF\xBB\xBF[Subtitle files]\nOriginal=/path/movie.en.srt\nTranslated=/path/movie.fr.srt\n\n"
                                 "[Movie file]\nMovie=/path/movie.mp4\nPosition=0\n\n[Other]\nFocused node=12\n\n");

TEST(TQVProjectFile, NewFileHasTheFormatsShapeAndReadsBack)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("p.stp");
    TQVProjectFile project(name);
    project.SetOriginal("/path/movie.en.srt");
    project.SetTranslation("/path/movie.fr.srt");
    project.SetMovie("/path/movie.mp4");
    project.SetFocusedNode(12);
    ASSERT_TRUE(project.SaveProject());
    EXPECT_EQ(ReadBytes(name), NewProjectBytes);

    TQVProjectFile read(name);
    ASSERT_TRUE(read.ReadProject());
    EXPECT_EQ(read.Original(), "/path/movie.en.srt");
    EXPECT_EQ(read.Translation(), "/path/movie.fr.srt");
    EXPECT_EQ(read.Movie(), "/path/movie.mp4");
    EXPECT_EQ(read.MoviePos(), 0);
    EXPECT_EQ(read.FocusedNode(), 12);
    // Saving what was read writes the same bytes.
    ASSERT_TRUE(read.SaveProject());
    EXPECT_EQ(ReadBytes(name), NewProjectBytes);
}

struct TReadCase {
    const char* content;
    const char* original;
    int moviePos;
    int focused;
};

TEST(TQVProjectFile, ReadTakesDefaultsForMissingOrBadKeys)
{
    const TReadCase cases[] = {
        {"[Other]\nFocused node=3\n", "", 0, 3},
        {"[movie FILE]\nPosition=abc\n[subtitle files]\noriginal=/a.srt\n", "/a.srt", 0, -1},
        {"[Movie file]\nPosition=1500\n[Other]\nFocused node=x\n", "", 1500, -1},
        {"[Subtitle files]\nOriginal= /my dir/a.srt \n", " /my dir/a.srt ", 0, -1}, // a path keeps its blanks
    };
    QTemporaryDir dir;
    for (const TReadCase& c : cases) {
        const QString name = dir.filePath("r.stp");
        ASSERT_TRUE(WriteBytes(name, c.content));
        TQVProjectFile project(name);
        project.SetMovie("kept?");
        ASSERT_TRUE(project.ReadProject());
        SCOPED_TRACE(c.content);
        EXPECT_EQ(project.Original(), c.original);
        EXPECT_EQ(project.Translation(), "");
        EXPECT_EQ(project.Movie(), ""); // a read sets every field
        EXPECT_EQ(project.MoviePos(), c.moviePos);
        EXPECT_EQ(project.FocusedNode(), c.focused);
    }
}

TEST(TQVProjectFile, SaveKeepsOtherSectionsAndRefusesLineBreaks)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("x.stp");
    ASSERT_TRUE(WriteBytes(name, "[Extra]\nkeep=me\n\n[Other]\nFocused node=1\nmine=2\n\n"));
    TQVProjectFile project(name);
    project.SetOriginal("/o.srt");
    project.SetFocusedNode(4);
    ASSERT_TRUE(project.SaveProject());
    EXPECT_EQ(ReadBytes(name), QByteArray("\xEF\xBB\xBF[Extra]\nkeep=me\n\n[Other]\nFocused node=4\nmine=2\n\n"
                                          "[Subtitle files]\nOriginal=/o.srt\nTranslated=\n\n"
                                          "[Movie file]\nMovie=\nPosition=0\n\n"));

    const QByteArray before = ReadBytes(name);
    project.SetMovie("/evil\n[Other]\nFocused node=99");
    QString error;
    EXPECT_FALSE(project.SaveProject(&error));
    EXPECT_TRUE(error.contains("line break"));
    EXPECT_EQ(ReadBytes(name), before);
}

TEST(TQVProjectFile, EmptyNameOrMissingFileTouchesNothing)
{
    TQVProjectFile none("");
    none.SetOriginal("/o.srt");
    EXPECT_TRUE(none.SaveProject());
    EXPECT_TRUE(none.ReadProject());
    EXPECT_EQ(none.Original(), "/o.srt");

    QTemporaryDir dir;
    TQVProjectFile missing(dir.filePath("missing.stp"));
    missing.SetFocusedNode(5);
    EXPECT_TRUE(missing.ReadProject());
    EXPECT_EQ(missing.FocusedNode(), 5);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.stp")));
}

} // namespace

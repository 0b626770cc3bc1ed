#include <gtest/gtest.h>

#include "core/sourcefile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file rewritten behind the program's back with its size and time kept is caught by the hash
// alone, wherever the changed byte lies: the first word, a chunk boundary, the short last word.
TEST(SourceFileCheck, SameSizeAndTimeButOtherBytesIsAChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.ass"));
    QByteArray bytes(40003, 'a');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    for (const int at : {0, 7, 16383, 16384, 32768, 40000, 40002}) {
        SCOPED_TRACE(at);
        Write(path, bytes);
        const TSourceFile recorded = RecordSourceFile(path, 27, 65001);
        ASSERT_FALSE(recorded.IsEmpty());
        EXPECT_TRUE(SourceFileUnchanged(recorded));

        QByteArray changed = bytes;
        changed[at] = char(changed[at] ^ 0x20);
        Write(path, changed);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(recorded.Modified, QFileDevice::FileModificationTime));
        f.close();
        EXPECT_FALSE(SourceFileUnchanged(recorded));

        Write(path, bytes);
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::ReadWrite));
        ASSERT_TRUE(g.setFileTime(recorded.Modified, QFileDevice::FileModificationTime));
        g.close();
        EXPECT_TRUE(SourceFileUnchanged(recorded)) << "the same bytes back";
    }
}

TEST(SourceFileCheck, AGoneOrEmptyRecordIsNeverUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.srt"));
    Write(path, {});
    const TSourceFile recorded = RecordSourceFile(path, 1, -1);
    EXPECT_TRUE(SourceFileUnchanged(recorded));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(SourceFileUnchanged(recorded));
    EXPECT_FALSE(SourceFileUnchanged(TSourceFile()));
    EXPECT_TRUE(RecordSourceFile(dir.filePath(QStringLiteral("missing.srt")), 1, -1).IsEmpty());
}

} // namespace

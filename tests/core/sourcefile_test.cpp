#include <gtest/gtest.h>

#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/sourcefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class SourceFileCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeDocument(CW_REAL_ENGINE);
        ASSERT_TRUE(Engine->Initialized());
    }
    void TearDown() override { FinalizeDocument(); }
    QTemporaryDir dir;
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Sets the modification time back to the nanosecond, as `touch -d` does.
void SetModified(const QString& path, int64_t ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A file rewritten behind the program's back with its size and time kept is caught by its bytes,
// wherever the changed byte lies: the first word, a block or read boundary, the short last word;
// the same bytes back, or a file merely touched, are no change.
TEST_F(SourceFileCheck, SameSizeAndTimeButOtherBytesIsAChange)
{
    const QString path = dir.filePath(QStringLiteral("script.ass"));
    QByteArray bytes(1048576 + 40003, 'a');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    for (const int at : {0, 7, 31, 32, 16383, 16384, 1048575, 1048576, 1048576 + 40002}) {
        SCOPED_TRACE(at);
        Write(path, bytes);
        const TSourceFile recorded = RecordSourceFile(path, 27, 65001);
        ASSERT_FALSE(recorded.IsEmpty());
        EXPECT_TRUE(SourceFileUnchanged(recorded));

        QByteArray changed = bytes;
        changed[at] = char(changed[at] ^ 0x20);
        Write(path, changed);
        SetModified(path, recorded.Stamp.ModifiedNs);
        EXPECT_FALSE(SourceFileUnchanged(recorded));

        Write(path, bytes);
        SetModified(path, recorded.Stamp.ModifiedNs);
        EXPECT_TRUE(SourceFileUnchanged(recorded)) << "the same bytes back";
        SetModified(path, recorded.Stamp.ModifiedNs + 1000000000);
        EXPECT_TRUE(SourceFileUnchanged(recorded)) << "touched";
    }
}

TEST_F(SourceFileCheck, AGoneOrEmptyRecordIsNeverUnchanged)
{
    const QString path = dir.filePath(QStringLiteral("empty.srt"));
    Write(path, {});
    const TSourceFile recorded = RecordSourceFile(path, 1, -1);
    EXPECT_TRUE(SourceFileUnchanged(recorded));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(SourceFileUnchanged(recorded));
    EXPECT_FALSE(SourceFileUnchanged(TSourceFile()));
    EXPECT_TRUE(RecordSourceFile(dir.filePath(QStringLiteral("missing.srt")), 1, -1).IsEmpty());
}

// The record a save leaves, taken from the bytes as they were written, is the record of the file as
// it is read afterwards: byte-order marks the engine leaves out, 8-bit and UTF-16 texts alike.
TEST_F(SourceFileCheck, TheRecordOfASaveIsTheRecordOfTheFileWritten)
{
    for (const char* name : {"styled.ass", "coords_lf.srt", "czech_1250.srt", "utf16.srt", "sample.vtt"}) {
        SCOPED_TRACE(name);
        const QString copy = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(Engine->LoadSubtitle(TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(name)), 25, 0, -1));
        const int32_t format = Engine->CurrentFormatIndex();
        ASSERT_TRUE(Engine->SaveSubtitle(copy, format, 25, -1, -1, -1, nullptr));
        const TSourceFile saved = RecordSavedFile(copy, format, -1);
        const TSourceFile read = RecordSourceFile(copy, format, -1);
        ASSERT_FALSE(saved.IsEmpty());
        EXPECT_EQ(saved.Stamp, read.Stamp);
        EXPECT_EQ(saved.Digest, read.Digest);
        EXPECT_TRUE(SourceFileUnchanged(saved));
        Engine->CloseSubtitle();
    }
    // A failed save leaves no record.
    ASSERT_TRUE(Engine->LoadSubtitle(TestDataPath(QStringLiteral("engine/fidelity/styled.ass")), 25, 0, -1));
    EXPECT_FALSE(Engine->SaveSubtitle(dir.filePath(QStringLiteral("missing/x.ass")), 27, 25, -1, -1, -1, nullptr));
    EXPECT_TRUE(RecordSavedFile(dir.filePath(QStringLiteral("missing/x.ass")), 27, -1).IsEmpty());
}

} // namespace

// Malformed, truncated and binary input never crashes a reader, and a record pointer handed out
// stays valid until the document closes.
#include "enginetestutil.h"

#include <gtest/gtest.h>

#include "common/testenv.h"

namespace {

class BadInput : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

// Every fixture cut short, or with bytes overwritten, through every reader: a load either fails
// or yields no more cues than the whole file has.
TEST_F(BadInput, TruncatedAndDamagedFixtures)
{
    const QStringList files = QDir(TestDataPath("engine")).entryList(QDir::Files);
    ASSERT_GE(files.size(), 30);
    const QString path = dir.filePath("damaged");
    for (const QString& name : files) {
        const QByteArray whole = ReadBytes(TestDataPath("engine/" + name));
        ASSERT_TRUE(LoadFile(TestDataPath("engine/" + name))) << name.toStdString();
        const int32_t count = GetSubtitleCount();
        const int32_t format = CurrentFormatIndex();
        QList<QByteArray> variants;
        for (int cut : {1, int(whole.size() / 3), int(whole.size() / 2), int(whole.size() - 1)})
            variants << whole.left(cut);
        QByteArray damaged = whole;
        for (int i = 7; i < damaged.size(); i += 13)
            damaged[i] = char(damaged[i] ^ 0x5A);
        variants << damaged;
        for (const QByteArray& v : variants) {
            ASSERT_TRUE(WriteBytes(path, v));
            if (LoadFile(path, format)) {
                EXPECT_LE(GetSubtitleCount(), count + 1) << name.toStdString();
            }
            LoadFile(path); // detection too
        }
    }
}

TEST_F(BadInput, BinaryAndHugeLines)
{
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const QString path = dir.filePath("binary.sub");
    ASSERT_TRUE(WriteBytes(path, binary));
    EXPECT_FALSE(LoadFile(path));
    // One enormous line of markup openers: readers must stay linear.
    QByteArray line = "1\n00:00:01,000 --> 00:00:02,000\n" + QByteArray(2000000, '<') + ">\n";
    ASSERT_TRUE(WriteBytes(path, line));
    EXPECT_TRUE(LoadFile(path, GetFormatIndex(u"SubRip")));
    for (const char16_t* format : {u"SAMI", u"RealText", u"WebVTT", u"Advanced SubStation Alpha", u"JACOSub"}) {
        const QByteArray braces = QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n") + QByteArray(1000000, '{') +
            QByteArray(1000000, '<') + "}>";
        ASSERT_TRUE(WriteBytes(path, braces));
        LoadFile(path, GetFormatIndex(format));
    }
}

TEST_F(BadInput, RecordsStayValidUntilClose)
{
    ASSERT_TRUE(LoadFile(TestDataPath("engine/ass.ass")));
    void* record = nullptr;
    GetSubtitleExtraInfo(1, &record);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(DeleteSubtitle(1));
    EXPECT_TRUE(ClearSubtitles());
    // Still readable: the block belongs to the document until it closes.
    EXPECT_EQ(static_cast<TExtraInfoKind3*>(record)->X, 320);
}

TEST_F(BadInput, JoinedFilesOnlyHandOutRecordsOfTheReportedKind)
{
    CreateNewSubtitle();
    const TExtraInfoKind5 region{10, 90, 80, 95};
    AddSubtitle(9000000, 9001000, u"In a region", &region);
    const QString ttml = dir.filePath("regions.ttml");
    ASSERT_TRUE(SaveFile(ttml, GetFormatIndex(u"TTML/DFXP")));
    ASSERT_TRUE(LoadFile(TestDataPath("engine/ass.ass")));
    ASSERT_TRUE(LoadSubtitleFile(U16(ttml).c_str(), 25, 0, -1, -1));
    ASSERT_EQ(GetSubtitleCount(), 4);
    EXPECT_EQ(GetSubtitleExtraInfoType() & 0xFF, 5);
    void* record = reinterpret_cast<void*>(1);
    GetSubtitleExtraInfo(1, &record); // the ASS cue's 8-byte \pos record
    EXPECT_EQ(record, nullptr);
    GetSubtitleExtraInfo(3, &record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<TExtraInfoKind5*>(record)->Bottom, 95);
}


// A SubRip cue whose times no cue can hold is a cue of its own at the largest time; it never becomes
// text of the cue before.
TEST_F(BadInput, SubRipTimesPastTheTimeRangeAreCuesOfTheirOwn)
{
    const QString path = dir.filePath("far.srt");
    for (const char* far : {"9999999999:00:00,000 --> 9999999999:00:01,000", "999999:00:00,000 --> 999999:00:01,000"}) {
        ASSERT_TRUE(WriteBytes(path, QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nFirst\r\n\r\n2\r\n") + far +
                                         "\r\nFar away\r\n\r\n3\r\n00:00:03,000 --> 00:00:04,000\r\nThird\r\n"));
        ASSERT_TRUE(LoadFile(path, GetFormatIndex(u"SubRip"))) << far;
        const std::vector<TCue> cues = EngineCues();
        ASSERT_EQ(cues.size(), 3u) << far;
        EXPECT_EQ(cues[0], (TCue{1000, 2000, u"First"}));
        EXPECT_EQ(cues[1], (TCue{INT32_MAX, INT32_MAX, u"Far away"}));
        EXPECT_EQ(cues[2], (TCue{3000, 4000, u"Third"}));
    }
}

} // namespace

#include "enginetestutil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/testenv.h"

namespace {

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_F(EntryPoints, InformationAndNames)
{
    EXPECT_EQ(GetModuleVersion(), 0x100);
    EXPECT_FALSE(EngineText(GetModuleDescription).empty());
    ASSERT_GE(GetSupportedFormatsCount(), 35);

    const struct {
        int32_t index;
        const char16_t* name;
        const char16_t* extensions;
    } fixed[] = {{4, u"iTunes Timed Text", u"*.itt"}, {9, u"Cavena 890", u"*.890"}, {17, u"EBU STL", u"*.stl"},
        {27, u"Advanced SubStation Alpha", u"*.ass"}, {33, u"TTML/DFXP", u"*.ttml;*.dfxp;*.xml"}};
    for (const auto& f : fixed) {
        int32_t dl = 0, el = 0;
        char16_t e1 = 0, e2 = 0;
        ASSERT_TRUE(GetFormatInformation(f.index, &e1, &e2, &dl, &el));
        std::u16string d(size_t(dl), u'\0'), e(size_t(el), u'\0');
        ASSERT_TRUE(GetFormatInformation(f.index, d.data(), e.data(), &dl, &el));
        EXPECT_EQ(d, f.name);
        EXPECT_EQ(e, f.extensions);
        EXPECT_EQ(GetFormatIndex(f.name), f.index);
    }
    // Every index answers; each extension list is made of *.ext patterns.
    for (int32_t i = 1; i <= GetSupportedFormatsCount(); ++i) {
        int32_t dl = 0, el = 0;
        char16_t e1 = 0, e2 = 0;
        ASSERT_TRUE(GetFormatInformation(i, &e1, &e2, &dl, &el)) << i;
        std::u16string d(size_t(dl), u'\0'), e(size_t(el), u'\0');
        GetFormatInformation(i, d.data(), e.data(), &dl, &el);
        EXPECT_GT(dl, 0);
        EXPECT_EQ(e.substr(0, 2), u"*.") << i;
        int32_t nl = 0;
        char16_t e3 = 0;
        GetFormatName(i, &e3, &nl);
        std::u16string name(size_t(nl), u'\0');
        GetFormatName(i, name.data(), &nl);
        EXPECT_EQ(GetFormatIndex(name.c_str()), i);
    }
    int32_t dl = 0, el = 0;
    char16_t e1 = 0, e2 = 0;
    EXPECT_FALSE(GetFormatInformation(0, &e1, &e2, &dl, &el));
    EXPECT_FALSE(GetFormatInformation(GetSupportedFormatsCount() + 1, &e1, &e2, &dl, &el));
    EXPECT_EQ(dl, 0);
    EXPECT_EQ(GetFormatIndex(u"no such format"), -1);
    EXPECT_EQ(GetFormatIndex(nullptr), -1);
    EXPECT_TRUE(IsFrameBased(GetFormatIndex(u"MicroDVD")));
    EXPECT_FALSE(IsFrameBased(GetFormatIndex(u"SubRip")));
}

TEST_F(EntryPoints, NothingOpenIsHarmless)
{
    CloseSubtitleFile();
    EXPECT_TRUE(CloseSubtitleFile());
    EXPECT_EQ(GetSubtitleCount(), 0);
    EXPECT_EQ(AddSubtitle(0, 1, u"x", nullptr), -1);
    EXPECT_FALSE(DeleteSubtitle(0));
    EXPECT_EQ(CurrentFormatIndex(), -1);
    EXPECT_FALSE(SaveFile(dir.filePath("x.srt"), 25));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.srt")));
    SetAbsoluteDelay(100, -1, -1);
}

TEST_F(EntryPoints, EditingTheDocument)
{
    CreateNewSubtitle();
    EXPECT_EQ(AddSubtitle(1000, 2000, u"one\r\ntwo", nullptr), 0);
    EXPECT_EQ(AddSubtitle(3000, 4000, u"lf\nonly", nullptr), 1);
    EXPECT_EQ(AddSubtitle(5000, 6000, u"", nullptr), 2);
    EXPECT_TRUE(InsertSubtitle(0, 0, 500, u"first"));
    EXPECT_FALSE(InsertSubtitle(9, 0, 500, u"bad"));
    EXPECT_TRUE(MoveSubtitle(0, 3));
    EXPECT_FALSE(MoveSubtitle(0, 4));
    EXPECT_TRUE(DeleteSubtitle(1));
    EXPECT_TRUE(SetSubtitle(0, 1100, 2100, u"changed"));
    std::vector<TCue> expected = {{1100, 2100, u"changed"}, {5000, 6000, u""}, {0, 500, u"first"}};
    EXPECT_EQ(EngineCues(), expected);

    SetAbsoluteDelay(-1000, 1, -1);
    expected[1] = {4000, 5000, u""};
    expected[2] = {0, 0, u"first"}; // never below 0
    EXPECT_EQ(EngineCues(), expected);

    int32_t length = 0;
    char16_t empty = 0;
    EXPECT_TRUE(GetSubtitleText(1500, &empty, &length));
    EXPECT_EQ(length, 7);
    EXPECT_FALSE(GetSubtitleText(3000, &empty, &length));

    // A first call with length 0 writes nothing; a short buffer is never overrun.
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    length = 2;
    int32_t a = 0, b = 0;
    ASSERT_TRUE(GetSubtitle(0, &a, &b, buffer, &length));
    EXPECT_EQ(length, 7);
    EXPECT_EQ(buffer[0], u'c');
    EXPECT_EQ(buffer[2], u'#');
    EXPECT_FALSE(GetSubtitle(7, &a, &b, buffer, &length));

    EXPECT_TRUE(ClearSubtitles());
    EXPECT_EQ(GetSubtitleCount(), 0);
}

TEST_F(EntryPoints, TagHandlingFlagUsesTheLowByte)
{
    SetSubtitleWorkWithTags(0x7F00);
    EXPECT_EQ(GetSubtitleWorkWithTags(), 0);
    SetSubtitleWorkWithTags(0x1);
    EXPECT_EQ(GetSubtitleWorkWithTags(), 1);
}

TEST_F(EntryPoints, SaveIsAtomicAndFailureLeavesOldFile)
{
    const QString path = dir.filePath("keep.srt");
    ASSERT_TRUE(WriteBytes(path, "old content"));
    FillDocument({{0, 1000, u"x"}});
    // A code page no converter knows fails before anything is written.
    EXPECT_FALSE(SaveFile(path, 25, 99999));
    EXPECT_EQ(ReadBytes(path), QByteArray("old content"));
    // A missing folder fails too.
    EXPECT_FALSE(SaveFile(dir.filePath("missing/x.srt"), 25));
    EXPECT_TRUE(SaveFile(path, 25));
    EXPECT_TRUE(ReadBytes(path).contains("00:00:00,000 --> 00:00:01,000"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(EntryPoints, LoadFailuresKeepNothingHalfDone)
{
    EXPECT_FALSE(LoadFile(dir.filePath("absent.srt")));
    EXPECT_FALSE(LoadFile(dir.path())); // a folder
    const QString junk = dir.filePath("junk.srt");
    ASSERT_TRUE(WriteBytes(junk, QByteArray("\x00\x01\x02 not a subtitle", 18)));
    EXPECT_FALSE(LoadFile(junk));
    EXPECT_EQ(GetFileFormat(U16(junk).c_str()), 0);
    EXPECT_FALSE(LoadFile(junk, 999));
    EXPECT_FALSE(LoadFile(junk, -3));
}

TEST_F(EntryPoints, AppendJoinsFilesInOrder)
{
    const QString a = dir.filePath("a.srt"), b = dir.filePath("b.srt");
    ASSERT_TRUE(WriteBytes(a, "1\n00:00:01,000 --> 00:00:02,000\nA\n"));
    ASSERT_TRUE(WriteBytes(b, "1\n00:00:03,000 --> 00:00:04,000\nB\n"));
    CreateNewSubtitle();
    ASSERT_TRUE(LoadSubtitleFile(U16(a).c_str(), 25, 0, -1, -1));
    ASSERT_TRUE(LoadSubtitleFile(U16(b).c_str(), 25, 0, -1, -1));
    const std::vector<TCue> expected = {{1000, 2000, u"A"}, {3000, 4000, u"B"}};
    EXPECT_EQ(EngineCues(), expected);
    // Without append the second load replaces the document.
    ASSERT_TRUE(LoadFile(b));
    EXPECT_EQ(GetSubtitleCount(), 1);
}

// Loaded texts point into what the document keeps of each file: they must survive appends, edits
// around them, a save and a clear, whatever line breaks and markup the files had.
TEST_F(EntryPoints, LoadedTextsSurviveAppendsAndEdits)
{
    const QString crlf = dir.filePath("crlf.srt"), lf = dir.filePath("lf.srt"), out = dir.filePath("out.srt");
    ASSERT_TRUE(WriteBytes(crlf, "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>one</i>\r\n<font color=\"red\">two</font>\r\n\r\n"
                                 "2\r\n00:00:03,000 --> 00:00:04,000\r\nplain \xC3\xA9\r\n\r\n"));
    ASSERT_TRUE(WriteBytes(lf, "1\n00:00:05,000 --> 00:00:06,000\n<b>lf</b>\nlines\n\n"));
    // Not UTF-8: converted text, which the cues point into just the same.
    const QString latin = dir.filePath("latin.srt");
    ASSERT_TRUE(WriteBytes(latin, "1\r\n00:00:07,000 --> 00:00:08,000\r\n<i>\xE9t\xE9</i>\r\nd\xE9j\xE0 vu\r\n\r\n"));
    ASSERT_TRUE(LoadFile(crlf));
    ASSERT_TRUE(LoadSubtitleFile(U16(lf).c_str(), 25, 0, -1, 1));
    ASSERT_TRUE(LoadSubtitleFile(U16(latin).c_str(), 25, 0, -1, 1));
    EXPECT_NE(GetCurrentCodePage(), 65001);
    std::vector<TCue> expected = {{1000, 2000, u"{I}one{/I}\r\n{C:#FF0000}two{/C}"}, {3000, 4000, u"plain é"},
        {5000, 6000, u"{B}lf{/B}\r\nlines"}, {7000, 8000, u"{I}été{/I}\r\ndéjà vu"}};
    EXPECT_EQ(EngineCues(), expected);
    ASSERT_TRUE(DeleteSubtitle(3));

    EXPECT_TRUE(SetSubtitle(1, 3000, 4000, u"set\nhere"));
    EXPECT_TRUE(InsertSubtitle(0, 0, 500, u"inserted"));
    EXPECT_TRUE(MoveSubtitle(3, 0));
    EXPECT_TRUE(DeleteSubtitle(2));
    expected = {{5000, 6000, u"{B}lf{/B}\r\nlines"}, {0, 500, u"inserted"}, {3000, 4000, u"set\r\nhere"}};
    EXPECT_EQ(EngineCues(), expected);

    // The same file appended again and the first one loaded over it.
    ASSERT_TRUE(LoadSubtitleFile(U16(lf).c_str(), 25, 0, -1, 1));
    expected.push_back({5000, 6000, u"{B}lf{/B}\r\nlines"});
    EXPECT_EQ(EngineCues(), expected);
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
    ASSERT_TRUE(LoadFile(out));
    EXPECT_EQ(EngineCues(), expected);

    EXPECT_TRUE(ClearSubtitles());
    EXPECT_EQ(AddSubtitle(0, 1, u"after clear", nullptr), 0);
    EXPECT_EQ(EngineCues(), (std::vector<TCue>{{0, 1, u"after clear"}}));
}

// A binary format picked by detection reads all the file's bytes, not just the head the probes look
// at, with or without a byte-order mark.
TEST_F(EntryPoints, DetectedBinaryFormatReadsTheWholeFile)
{
    const int32_t scc = GetFormatIndex(u"Scenarist SCC");
    std::vector<TCue> cues;
    for (int i = 0; i < 3000; ++i)
        cues.push_back({i * 2000, i * 2000 + 1000, U16(QString("Caption number %1").arg(i))});
    FillDocument(cues);
    const QString path = dir.filePath("big.scc");
    ASSERT_TRUE(SaveFile(path, scc, -1, 29.97f));
    const QByteArray bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 200000);
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
        ASSERT_TRUE(WriteBytes(path, QByteArray(mark) + bytes));
        ASSERT_TRUE(LoadFile(path, 0, -1, 29.97f));
        EXPECT_EQ(CurrentFormatIndex(), scc);
        const std::vector<TCue> back = EngineCues();
        ASSERT_EQ(back.size(), cues.size()) << (*mark ? "with mark" : "without mark");
        EXPECT_EQ(back.back().text, cues.back().text);
    }
}


// A watched load reports its progress and stops when the watcher says so; a stopped load leaves the
// engine document it would have replaced as it was.
struct TWatchLog {
    std::vector<int32_t> reports;
    int32_t stopAt = -1; // stop at the first report at or past this; -1: never
};

int32_t Watch(void* context, int32_t permille)
{
    auto* log = static_cast<TWatchLog*>(context);
    log->reports.push_back(permille);
    return log->stopAt >= 0 && permille >= log->stopAt ? 0 : 1;
}

TEST_F(EntryPoints, WatchedLoadReportsProgressAndStopsWhenAsked)
{
    // Two formats read by lines, large enough for many reports from the reader.
    QByteArray srt, microDvd;
    for (int i = 0; i < 60000; ++i) {
        srt += QByteArray::number(i + 1) + "\r\n00:" + QByteArray::number(10 + i / 6000) + ":00,000 --> 00:" +
               QByteArray::number(10 + i / 6000) + ":01,000\r\nLine " + QByteArray::number(i) + "\r\n\r\n";
        microDvd += "{" + QByteArray::number(i * 50) + "}{" + QByteArray::number(i * 50 + 25) + "}Line " +
                    QByteArray::number(i) + "|second\r\n";
    }
    const QString big[] = {dir.filePath("big.srt"), dir.filePath("big.sub")};
    ASSERT_TRUE(WriteBytes(big[0], srt));
    ASSERT_TRUE(WriteBytes(big[1], microDvd));
    const QString small = dir.filePath("small.srt");
    ASSERT_TRUE(WriteBytes(small, "1\r\n00:00:01,000 --> 00:00:02,000\r\nkept\r\n"));

    const struct {
        int32_t stopAt;
        bool loads;
    } cases[] = {{-1, true}, {0, false}, {150, false}, {600, false}};
    for (const QString& file : big) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.toStdString() + " stop at " + std::to_string(c.stopAt));
            ASSERT_TRUE(LoadSubtitleFile(U16(small).c_str(), 25, 0, -1, 0));
            TWatchLog log;
            log.stopAt = c.stopAt;
            SetLoadMonitor(Watch, &log);
            EXPECT_EQ(LoadSubtitleFile(U16(file).c_str(), 25, 0, -1, 0) != 0, c.loads);
            SetLoadMonitor(nullptr, nullptr);
            ASSERT_FALSE(log.reports.empty());
            EXPECT_TRUE(std::is_sorted(log.reports.begin(), log.reports.end()));
            if (c.loads) {
                EXPECT_EQ(log.reports.back(), 1000);
                EXPECT_GT(log.reports.size(), 5u); // the reader reported along the way
                EXPECT_EQ(GetSubtitleCount(), 60000);
            } else {
                // Stopped at once: no report after the one that said stop.
                EXPECT_GE(log.reports.back(), c.stopAt);
                EXPECT_LT(log.reports.back(), 1000);
                EXPECT_EQ(EngineCues(), (std::vector<TCue>{{1000, 2000, u"kept"}}));
            }
        }
    }

    // A text load is watched the same way; with no monitor nothing reports.
    TWatchLog log;
    log.stopAt = 0;
    SetLoadMonitor(Watch, &log);
    EXPECT_FALSE(LoadSubtitleFromText(U16(QString::fromLatin1(srt)).c_str(), 25, 0));
    SetLoadMonitor(nullptr, nullptr);
    EXPECT_EQ(EngineCues().size(), 1u);
    const size_t reported = log.reports.size();
    EXPECT_TRUE(LoadSubtitleFile(U16(big[0]).c_str(), 25, 0, -1, 0));
    EXPECT_EQ(log.reports.size(), reported);
}

} // namespace

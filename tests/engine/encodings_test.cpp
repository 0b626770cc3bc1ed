// The encoding layer through the entry points: the default chain on load, explicit code pages,
// UTF-8 with a byte-order mark by default on save, and code pages nothing converts.
#include "enginetestutil.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

class Encodings : public ::testing::Test {
protected:
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

const char kCue[] = "1\r\n00:00:01,000 --> 00:00:02,000\r\n";

TEST_F(Encodings, DefaultChainOnLoad)
{
    const struct {
        QByteArray bytes;
        int32_t codePage;
        const char* text;
    } cases[] = {
        {QByteArray(kCue) + "caf\xC3\xA9", 65001, "café"},                       // UTF-8 without a mark
        {QByteArray("\xEF\xBB\xBF") + kCue + "caf\xC3\xA9", 65001, "café"},      // with one
        {QByteArray(kCue) + "caf\xE9 cr\xE8me br\xFBl\xE9" "e", 1252, "café crème brûlée"}, // not UTF-8
        {QByteArray("\xFE\xFF\0" "1", 4), 1201, nullptr},                          // UTF-16BE mark
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("in.srt");
        QByteArray bytes = c.bytes;
        if (c.codePage == 1201) {
            const QString s = QString::fromLatin1(kCue) + QString::fromUtf8("ж");
            bytes = "\xFE\xFF";
            for (QChar ch : s) {
                bytes.append(char(ch.unicode() >> 8));
                bytes.append(char(ch.unicode() & 0xFF));
            }
        }
        ASSERT_TRUE(WriteBytes(path, bytes));
        ASSERT_TRUE(LoadFile(path)) << c.codePage;
        EXPECT_EQ(GetCurrentCodePage(), c.codePage);
        EXPECT_EQ(Utf8(EngineCues()[0].text), c.text ? c.text : "ж");
    }
}

TEST_F(Encodings, ExplicitCodePageWinsAndSavesInIt)
{
    const QString path = dir.filePath("in.srt");
    ASSERT_TRUE(WriteBytes(path, QByteArray(kCue) + "\xCF\xF0\xE8\xE2\xE5\xF2")); // "Привет" in 1251
    ASSERT_TRUE(LoadFile(path, 0, 1251));
    EXPECT_EQ(GetCurrentCodePage(), 1251);
    EXPECT_EQ(Utf8(EngineCues()[0].text), "Привет");
    ASSERT_TRUE(LoadFile(path, 0, 1252));
    EXPECT_EQ(Utf8(EngineCues()[0].text), "Ïðèâåò");

    FillDocument({{1000, 2000, u"Привет"}});
    const QString out = dir.filePath("out.srt");
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip"), 1251));
    EXPECT_TRUE(ReadBytes(out).endsWith("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n"));
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
    EXPECT_TRUE(ReadBytes(out).startsWith("\xEF\xBB\xBF" "1\r\n"));
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip"), 1200));
    EXPECT_TRUE(ReadBytes(out).startsWith(QByteArray("\xFF\xFE" "1\0", 4)));
    ASSERT_TRUE(LoadFile(out));
    EXPECT_EQ(GetCurrentCodePage(), 1200);
    EXPECT_EQ(Utf8(EngineCues()[0].text), "Привет");
}

TEST_F(Encodings, UnconvertibleCodePageFailsWithoutWriting)
{
    const QString path = dir.filePath("in.srt");
    ASSERT_TRUE(WriteBytes(path, QByteArray(kCue) + "x"));
    EXPECT_FALSE(LoadFile(path, 0, 4242));
    FillDocument({{1000, 2000, u"x"}});
    const QString out = dir.filePath("never.srt");
    EXPECT_FALSE(SaveFile(out, GetFormatIndex(u"SubRip"), 4242));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Every code page of the program's list that a converter handles round-trips plain text.
TEST_F(Encodings, ListedCodePagesRoundTrip)
{
    const int32_t pages[] = {37, 437, 500, 708, 720, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865,
        866, 869, 870, 874, 875, 932, 936, 949, 950, 1026, 1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148,
        1149, 1200, 1201, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000, 10001, 10002, 10003,
        10004, 10005, 10006, 10007, 10008, 10010, 10017, 10021, 10029, 10079, 10081, 10082, 12000, 12001, 20000,
        20001, 20002, 20003, 20004, 20005, 20105, 20106, 20107, 20108, 20127, 20261, 20269, 20273, 20277, 20278,
        20280, 20284, 20285, 20290, 20297, 20420, 20423, 20424, 20833, 20838, 20866, 20871, 20880, 20905, 20924,
        20932, 20936, 20949, 21025, 21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603,
        28605, 29001, 38598, 50220, 50221, 50222, 50225, 50227, 51932, 51936, 51949, 52936, 54936, 57002, 57003,
        57004, 57005, 57006, 57007, 57008, 57009, 57010, 57011, 65000, 65001};
    ASSERT_EQ(std::size(pages), 140u);
    FillDocument({{1000, 2000, u"Plain text 123"}});
    int converted = 0;
    QStringList refused;
    for (int32_t cp : pages) {
        const QString out = dir.filePath(QString("cp%1.srt").arg(cp));
        if (!SaveFile(out, GetFormatIndex(u"SubRip"), cp)) {
            refused << QString::number(cp);
            continue;
        }
        ++converted;
        ASSERT_TRUE(LoadSubtitleFile(U16(out).c_str(), 25, GetFormatIndex(u"SubRip"), cp, 0)) << cp;
        EXPECT_EQ(Utf8(EngineCues()[0].text), "Plain text 123") << cp;
        FillDocument({{1000, 2000, u"Plain text 123"}});
    }
    // The common pages must all be there; the rest depends on the installed ICU and iconv data.
    EXPECT_GE(converted, 120) << refused.join(' ').toStdString();
    RecordProperty("refused", refused.join(' ').toStdString());
}

} // namespace

// Long ASCII runs with one wider character at every offset around the block sizes of the
// converters, under LF and CR LF line breaks: decoded, re-encoded and split exactly.
TEST_F(Encodings, WideCharactersAtEveryOffsetOfLongLines)
{
    const QString wide[] = {QStringLiteral("é"), QStringLiteral("ж"), QStringLiteral("€"), QStringLiteral("😀")};
    QString input, expected;
    std::vector<TCue> cues;
    int n = 0;
    for (int offset = 0; offset <= 40; ++offset)
        for (const QString& w : wide) {
            const QString text = QString(offset, u'a') + w + QString(40 - offset, u'b');
            const QString times = QString::asprintf("%02d:%02d:%02d,000 --> %02d:%02d:%02d,500", n / 3600, n / 60 % 60,
                n % 60, n / 3600, n / 60 % 60, n % 60);
            const QString lf = n % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n");
            input += QString::number(n + 1) + lf + times + lf + text + lf + text + lf + lf;
            expected += QString::number(n + 1) + "\r\n" + times + "\r\n" + text + "\r\n" + text + "\r\n\r\n";
            cues.push_back({n * 1000, n * 1000 + 500, U16(text + "\r\n" + text)});
            ++n;
        }
    const QString in = dir.filePath("in.srt"), out = dir.filePath("out.srt");
    ASSERT_TRUE(WriteBytes(in, input.toUtf8()));
    ASSERT_TRUE(LoadFile(in));
    EXPECT_EQ(GetCurrentCodePage(), 65001);
    EXPECT_EQ(EngineCues(), cues);
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
    EXPECT_EQ(ReadBytes(out), input.toUtf8()); // an untouched file comes back as it was
    CloseSubtitleFile();
    FillDocument(cues);
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
    EXPECT_EQ(ReadBytes(out), "\xEF\xBB\xBF" + expected.toUtf8());
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip"), 1200));
    ASSERT_TRUE(LoadFile(out));
    EXPECT_EQ(EngineCues(), cues);
}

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

namespace {

// A SubRip cue of the given text; cue n starts at second n.
QByteArray SubRipCue(int n, const QByteArray& text)
{
    return QByteArray::number(n + 1) + "\r\n" +
        QString::asprintf("%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\r\n", n / 3600, n / 60 % 60, n % 60, n / 3600,
            n / 60 % 60, n % 60).toLatin1() + text + "\r\n\r\n";
}

// `head`, cues of x and y, then a cue of `text` whose byte `into` lies at file offset `at`; `cues`
// counts the cues.
QByteArray PlacedAt(const QByteArray& head, const QByteArray& text, qsizetype at, qsizetype into, int& cues)
{
    QByteArray bytes = head;
    while (at - into - bytes.size() > 300)
        bytes += SubRipCue(cues++, QByteArray(60, 'x'));
    const qsizetype textStart = SubRipCue(cues + 1, "").size() - 4;
    bytes += SubRipCue(cues, QByteArray(at - into - bytes.size() - textStart - SubRipCue(cues, "").size(), 'y'));
    ++cues;
    return bytes + SubRipCue(cues++, text);
}

} // namespace

// Large UTF-8 files are read and decoded in pieces (of 256 KiB), each in place in the text's block.
// A character cut by a piece's end, a broken sequence there in a file with a mark, a file that is
// not UTF-8 only past its first piece, and a small file loaded after a large one: each reads as its
// whole bytes would, and a file left untouched saves back byte for byte.
TEST_F(Encodings, LargeFilesReadInPiecesAsAWhole)
{
    constexpr qsizetype kPiece = qsizetype(256) << 10;
    const QString in = dir.filePath("in.srt"), out = dir.filePath("out.srt");
    const QString wide[] = {QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("😀"), QStringLiteral("ж")};
    // Wide characters of 2, 3 and 4 bytes cut by both piece ends after each of their bytes.
    for (int cut = 1; cut <= 3; ++cut) {
        QByteArray bytes;
        std::vector<TCue> cues;
        int n = 0;
        for (const qsizetype at : {kPiece, 2 * kPiece}) {
            QString text;
            for (int k = 0; k < 12; ++k)
                text += wide[(k + cut) % 4];
            const QByteArray utf8 = text.toUtf8();
            // The first character longer than `cut` bytes.
            const auto length = [](uchar c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; };
            qsizetype into = 0;
            while (into < utf8.size() && length(static_cast<uchar>(utf8[into])) <= cut)
                ++into;
            ASSERT_LT(into, utf8.size());
            const int first = n;
            bytes = PlacedAt(bytes, utf8, at, into + cut, n);
            ASSERT_EQ(bytes[at] & 0xC0, 0x80);
            for (int k = first; k < n - 1; ++k)
                cues.push_back({k * 1000, k * 1000 + 500, {}}); // texts of x or y
            cues.push_back({(n - 1) * 1000, (n - 1) * 1000 + 500, U16(text)});
        }
        ASSERT_TRUE(WriteBytes(in, bytes));
        ASSERT_TRUE(LoadFile(in)) << cut;
        EXPECT_EQ(GetCurrentCodePage(), 65001);
        const std::vector<TCue> loaded = EngineCues();
        ASSERT_EQ(loaded.size(), cues.size()) << cut;
        for (size_t k = 0; k < cues.size(); ++k) {
            EXPECT_EQ(loaded[k].initial, cues[k].initial);
            if (!cues[k].text.empty())
                EXPECT_EQ(Utf8(loaded[k].text), Utf8(cues[k].text)) << cut << " cue " << k;
            else
                EXPECT_EQ(loaded[k].text.find_first_not_of(u"xy"), std::u16string::npos) << cut << " cue " << k;
        }
        ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
        EXPECT_EQ(ReadBytes(out), bytes) << cut;
    }

    // A mark, and sequences broken at the piece's end: each reads as it does in a small file (each
    // broken byte kept, for a save to write back).
    const QByteArray broken[] = {"\xF0\x9F\x98" "A", "\xE2\x82" "B", "\xC3" "C", "\xF0\x9F\x98\x80\x80" "D"};
    for (const QByteArray& tail : broken)
        for (qsizetype into = 1; into < tail.size(); ++into) {
            const QByteArray text = "<i>" + tail + "</i>";
            ASSERT_TRUE(WriteBytes(in, "\xEF\xBB\xBF" + SubRipCue(0, text)));
            ASSERT_TRUE(LoadFile(in));
            const std::u16string expected = EngineCues().at(0).text;
            int n = 0;
            const QByteArray bytes = PlacedAt("\xEF\xBB\xBF", text, kPiece, 3 + into, n);
            ASSERT_TRUE(WriteBytes(in, bytes));
            ASSERT_TRUE(LoadFile(in));
            const std::vector<TCue> loaded = EngineCues();
            ASSERT_EQ(loaded.size(), size_t(n));
            EXPECT_EQ(loaded.back().text, expected) << tail.toHex().toStdString() << " " << into;
        }

    // Not UTF-8 only past the first piece, and past the first MiB: the file is read again and its
    // code page detected where its first non-ASCII bytes are.
    {
        int n = 0;
        QByteArray bytes = PlacedAt("", "caf\xE9 cr\xE8me", (qsizetype(1) << 20) + 5000, 0, n);
        for (int k = 0; k < 20; ++k)
            bytes += SubRipCue(n++, "Caf\xE9 cr\xE8me br\xFBl\xE9" "e, d\xE9j\xE0 vu \xE0 la fran\xE7" "aise.");
        ASSERT_TRUE(WriteBytes(in, bytes));
        ASSERT_TRUE(LoadFile(in));
        EXPECT_EQ(GetCurrentCodePage(), 1252);
        EXPECT_EQ(Utf8(EngineCues().back().text), "Café crème brûlée, déjà vu à la française.");
        ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
        EXPECT_EQ(ReadBytes(out), bytes);
    }

    // A small file after the large ones: nothing of theirs comes with it, with or without a last line end.
    for (const QByteArray& end : {QByteArray("\r\n\r\n"), QByteArray()}) {
        const QByteArray bytes = "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xD0\xB4\xD0\xB0" + end;
        ASSERT_TRUE(WriteBytes(in, bytes));
        ASSERT_TRUE(LoadFile(in));
        EXPECT_EQ(EngineCues(), (std::vector<TCue>{{1000, 2000, u"да"}}));
        ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"SubRip")));
        EXPECT_EQ(ReadBytes(out), bytes);
    }
}

#include <gtest/gtest.h>

#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "fakeengine.h"
#include "util/strutils.h"

#include <QDir>
#include <cstring>

namespace {

class EngineDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeDocument(CW_FAKE_ENGINE);
        ASSERT_TRUE(Engine->Initialized());
        fake.Reset();
    }
    void TearDown() override { FinalizeDocument(); }
    TFakeEngine& fake = TFakeEngine::Get();
};

struct TReadCase {
    const char* name;
    int32_t kind;
    std::vector<unsigned char> record;
    TSubtitleRect rect;
    int32_t align;
};

void PrintTo(const TReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<unsigned char> Ints(std::initializer_list<int32_t> values)
{
    std::vector<unsigned char> bytes(values.size() * 4);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

class ReadPositions : public EngineDocument, public ::testing::WithParamInterface<TReadCase> {};

TEST_P(ReadPositions, FillsAlignAndRectFromTheRecordKind)
{
    const TReadCase& c = GetParam();
    fake.SetDocument(c.kind, 1, 1);
    fake.AddLoaded(10, 20, u"a", c.record.empty() ? nullptr : c.record.data(), static_cast<int32_t>(c.record.size()));
    TQVSubtitles list;
    ASSERT_EQ(ReadEngineSubtitles(list), 1);
    EXPECT_EQ(list[0].R, c.rect);
    EXPECT_EQ(list[0].Align, c.align);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadPositions,
    ::testing::Values(
        TReadCase{"Kind2VerticalPositionAndAlignment", 2, {9, 7, 3, 9}, {0, 7, 0, 0}, 3},
        TReadCase{"Kind3Point", 3, Ints({-5, 10}), {-5, 10, 0, 0}, 0},
        TReadCase{"Kind5RightBeforeTop", 5, Ints({1, 2, 3, 4}), {1, 3, 2, 4}, 0},
        TReadCase{"OnlyLowByteOfKindCounts", 0x105, Ints({1, 2, 3, 4}), {1, 3, 2, 4}, 0},
        TReadCase{"OtherKindIgnored", 4, Ints({1, 2, 3, 4}), {0, 0, 0, 0}, 0},
        TReadCase{"NoRecord", 5, {}, {0, 0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineDocument, ReadTurnsLineBreaksIntoBarsAndMarksCapitals)
{
    fake.AddLoaded(1000, 2000, u"HELLO\r\nWORLD", nullptr, 0);
    fake.AddLoaded(3000, 4000, u"Hello\r\nthere", nullptr, 0);
    fake.AddLoaded(5000, 6000, u"123", nullptr, 0);
    fake.AddLoaded(7000, 8000, u"", nullptr, 0);
    TQVSubtitles list;
    list.Add(TSubtitleItem{});
    ASSERT_EQ(ReadEngineSubtitles(list), 4);
    ASSERT_EQ(list.Count(), 5); // appended
    EXPECT_EQ(list[1].Text, "HELLO|WORLD");
    EXPECT_TRUE(list[1].Marked);
    EXPECT_EQ(list[2].Text, "Hello|there");
    EXPECT_FALSE(list[2].Marked);
    EXPECT_TRUE(list[3].Marked);
    EXPECT_TRUE(list[4].Marked);
    EXPECT_EQ(list[4].InitialTime, 7000u);
    EXPECT_EQ(list[4].FinalTime, 8000u);
    EXPECT_TRUE(list[4].ErrorType.IsEmpty());
}

TEST_F(EngineDocument, CapitalsAreJudgedBeyondAscii)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"\u00C9T\u00C9 42", true},    // accented capitals
        {u"\u00C9t\u00E9", false},      // accented small letters
        {u"ABC\u00DF", false},           // sharp s has no single capital
        {u"\u0416\u0418\u0417\u041D\u042C", true}, // Cyrillic capitals
        {u"STRASSE\r\nstra\u00DFe", false},
    };
    for (const auto& [text, marked] : cases)
        fake.AddLoaded(0, 1, text, nullptr, 0);
    TQVSubtitles list;
    ASSERT_EQ(ReadEngineSubtitles(list), static_cast<int>(std::size(cases)));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i].Marked, cases[i].second) << list[i].Text.toStdString();
}

TEST(FromEngineText, EveryLineBreakBecomesOneBar)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"no breaks", "no breaks"},
        {"a\r\nb", "a|b"},
        {"a\nb\rc", "a|b|c"},
        {"a\r\r\nb", "a||b"},
        {"\n\r", "||"},
        {"end\r\n", "end|"},
        {"\r\n\r\n", "||"},
        {"{I}x{/I}\r\ny", "{I}x{/I}|y"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        const QString shared = input; // a shared text is copied, never changed in place
        EXPECT_EQ(FromEngineText(input), expected);
        EXPECT_EQ(shared, input);
    }
}

TQVSubtitles TwoPositionedItems()
{
    TQVSubtitles list;
    TSubtitleItem a;
    a.InitialTime = 1000;
    a.FinalTime = 2000;
    a.Text = "one|two";
    a.Translation = "un|deux";
    a.Align = 0x102; // only the low byte goes into a 4-byte record
    a.R = {-2, 0x1FF, 300, 400};
    list.Add(a);
    TSubtitleItem b;
    b.InitialTime = 3000;
    b.FinalTime = 4000;
    b.Text = "three";
    b.Align = 3;
    b.R = {1, 2, 3, 4};
    list.Add(b);
    return list;
}

struct TSaveCase {
    int32_t format;
    const char* records;
    const char* header;
};

class SaveRecords : public EngineDocument, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveRecords, PassesPositionAndHeaderBytesForTheFormat)
{
    XASInfo = TXASInfoData{"en-US", "Arial", 18, 0xFFFFFF00, 1, 2, 3, 4, 5};
    EBUInfo = TEBUInfoData{1, "850", 2, "00", "0A", "", "40", "23"};
    Info890 = T890_Info{};
    std::memcpy(Info890.TapeNumber, "Tape", 4);
    std::memcpy(Info890.PrimaryFont, "HLV23N1", 7);
    const TEngineSaveResult result = SaveEngineSubtitles(TwoPositionedItems(), "/tmp/out.x", 0, GetParam().format, 25, -1);
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(fake.LogOf("records"), GetParam().records);
    std::string header = fake.LogOf("header");
    if (GetParam().format == 9) {
        std::string expected(388 * 2, '0');
        expected.replace(2 * 2, 8, "54617065");          // "Tape" at offset 2
        expected.replace(187 * 2, 14, "484C5632334E31"); // "HLV23N1" at 187, no terminator
        EXPECT_EQ(header, expected);
    } else {
        EXPECT_EQ(header, GetParam().header);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveRecords,
    ::testing::Values(
        TSaveCase{1, "null;null;", "null"},
        TSaveCase{4, "null;null;", "\"en-US\",\"Arial\",18,4294967040,1,2,3,4,5"},
        TSaveCase{9, "null;null;", ""},
        TSaveCase{17, "00FF0200;00020300;", "1,\"850\",2,\"00\",\"0A\",null,\"40\",\"23\""},
        TSaveCase{27, "FEFFFFFFFF010000;0100000002000000;", "null"},
        TSaveCase{33, "FEFFFFFF2C010000FF01000090010000;01000000030000000200000004000000;", "null"}),
    [](const auto& info) { return "Format" + std::to_string(info.param.format); });

TEST_F(EngineDocument, SaveFillsANewDocumentAndClosesIt)
{
    fake.Format(u"SubRip", u"*.srt");
    fake.Format(u"MicroDVD", u"*.sub;*.txt");
    const TQVSubtitles list = TwoPositionedItems();

    // Written under the name given, whatever its extension.
    TEngineSaveResult result = SaveEngineSubtitles(list, "/tmp/dir.v1/movie.en.txt", 1, 1, 23.976f, 1252);
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(result.FileName, "/tmp/dir.v1/movie.en.txt");
    EXPECT_EQ(fake.LogOf("save"), "/tmp/dir.v1/movie.en.txt|1|23.976000|1252|-1|-1");
    EXPECT_EQ(fake.LogOf("calls"), "CreateNewSubtitle;AddSubtitle(1000,2000,un\r\ndeux);AddSubtitle(3000,4000,);"
                                   "SaveSubtitleFile;CloseSubtitleFile;");

    // Refused before the write: nothing saved, the engine document still closed.
    fake.Reset();
    fake.Format(u"SubRip", u"*.srt");
    fake.Format(u"MicroDVD", u"*.sub;*.txt");
    QString seen;
    result = SaveEngineSubtitles(list, "/tmp/movie", 0, 2, 25, -1, [&](const QString& name) {
        seen = name;
        return false;
    });
    EXPECT_FALSE(result.Saved);
    EXPECT_EQ(seen, "/tmp/movie");
    EXPECT_EQ(fake.LogOf("calls"), "CreateNewSubtitle;AddSubtitle(1000,2000,one\r\ntwo);AddSubtitle(3000,4000,three);"
                                   "CloseSubtitleFile;");
}

TEST_F(EngineDocument, FixFileNameTakesTheFirstExtensionUnlessTheNameHasOneOfTheFormats)
{
    fake.Format(u"SubRip", u"*.srt");
    fake.Format(u"MicroDVD", u"*.sub;*.txt");
    fake.Format(u"Broken", u"*.x", false);
    fake.Format(u"No extension", u"");
    const struct {
        const char* name;
        int32_t format;
        const char* expected;
    } cases[] = {
        {"/a/b.txt", 1, "/a/b.srt"},
        {"/a/b", 1, "/a/b.srt"},
        {"/a/b.", 1, "/a/b.srt"},
        {"/a/b.txt", 2, "/a/b.txt"},
        {"/a/b.TXT", 2, "/a/b.TXT"},
        {"/a/b.sub", 2, "/a/b.sub"},
        {"/a/b.subx", 2, "/a/b.sub"},
        {"/a/b.xt", 2, "/a/b.sub"},
        {"/a/b.en.txt", 1, "/a/b.en.srt"},
        {"/a.d/b", 2, "/a.d/b.sub"},
        {"/a/b.txt", 3, "/a/b.txt"},
        {"/a/b.txt", 4, "/a/b.txt"},
        {"/a/b.txt", 9, "/a/b.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixFileName(c.name, c.format), c.expected) << c.name << " " << c.format;
}

} // namespace

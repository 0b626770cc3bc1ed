#include "formattestutil.h"
#include "common/testenv.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>

namespace {

constexpr int32_t kEbu = 17;

// The header defaults the program starts with.
TEBU_Info DefaultEbuInfo()
{
    TEBU_Info info{};
    info.DiskFormatCode = 1;
    info.CodePageNumber = "850";
    info.DisplayStandardCode = '0';
    info.CharCodeTableNumber = "00";
    info.LanguageCode = "0A";
    info.CountryOrigin = "URY";
    info.MaxNumberDisplayableChars = "40";
    info.MaxNumberDisplayableRows = "23";
    return info;
}

std::string Field(const QByteArray& bytes, int offset, int size)
{
    return bytes.mid(offset, size).toStdString();
}

// A TTI block as another program writes it.
QByteArray Tti(int number, int extension, const int in[4], const int out[4], int vp, int jc, const QByteArray& text,
    int comment = 0)
{
    QByteArray block(128, char(0x8F));
    block[0] = 0;
    block[1] = char(number & 0xFF);
    block[2] = char(number >> 8);
    block[3] = char(extension);
    block[4] = 0;
    for (int i = 0; i < 4; ++i) {
        block[5 + i] = char(in[i]);
        block[9 + i] = char(out[i]);
    }
    block[13] = char(vp);
    block[14] = char(jc);
    block[15] = char(comment);
    block.replace(16, text.size(), text);
    return block;
}

QByteArray Gsi(const char* diskFormat, char displayStandard, const char* table)
{
    QByteArray gsi(1024, ' ');
    gsi.replace(0, 3, "850");
    gsi.replace(3, 8, diskFormat);
    gsi[11] = displayStandard;
    gsi.replace(12, 2, table);
    gsi.replace(14, 2, "09");
    return gsi;
}

class EbuStl : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QString Path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(EbuStl, DefaultHeaderFieldsSitAtTheirOffsets)
{
    const TEBU_Info info = DefaultEbuInfo();
    TExtraInfoKind2 bottom{0, 20, 2, 0};
    CreateNewSubtitle();
    AddSubtitle(1000, 2500, u"{I}First{/I} line", &bottom);
    AddSubtitle(3000, 4000, u"Two\r\nlines", &bottom);
    ASSERT_TRUE(SaveFile(Path("a.stl"), kEbu, -1, 25, &info));
    const QByteArray b = ReadBytes(Path("a.stl"));
    ASSERT_EQ(b.size(), 1024 + 2 * 128);

    EXPECT_EQ(Field(b, 0, 3), "850");
    EXPECT_EQ(Field(b, 3, 8), "STL30.01");
    EXPECT_EQ(b[11], '0');
    EXPECT_EQ(Field(b, 12, 2), "00");
    EXPECT_EQ(Field(b, 14, 2), "0A");
    EXPECT_EQ(Field(b, 16, 208 - 16), std::string(192, ' ')); // titles, translator, list reference
    EXPECT_TRUE(QString::fromLatin1(b.mid(224, 12)).contains(QRegularExpression("^[0-9]{12}$"))); // dates YYMMDD
    EXPECT_EQ(b.mid(224, 6), b.mid(230, 6));
    EXPECT_EQ(Field(b, 236, 2), "01");
    EXPECT_EQ(Field(b, 238, 5), "00002"); // blocks
    EXPECT_EQ(Field(b, 243, 5), "00002"); // subtitles
    EXPECT_EQ(Field(b, 248, 3), "001");
    EXPECT_EQ(Field(b, 251, 2), "40");
    EXPECT_EQ(Field(b, 253, 2), "23");
    EXPECT_EQ(b[255], '1');
    EXPECT_EQ(Field(b, 256, 8), "00000000");
    EXPECT_EQ(Field(b, 264, 8), "00000100"); // first cue at 1 s
    EXPECT_EQ(Field(b, 272, 2), "11");
    EXPECT_EQ(Field(b, 274, 3), "URY");
    EXPECT_EQ(Field(b, 277, 1024 - 277), std::string(1024 - 277, ' '));

    // First TTI: number 0, one block, 30 frames per second time codes, position record, text codes.
    const QByteArray t = b.mid(1024, 128);
    EXPECT_EQ(uint8_t(t[3]), 0xFF);
    EXPECT_EQ(QByteArray(t.mid(5, 8)), QByteArray("\x00\x00\x01\x00\x00\x00\x02\x0F", 8));
    EXPECT_EQ(t[13], 20);
    EXPECT_EQ(t[14], 2);
    EXPECT_EQ(t[15], 0);
    EXPECT_EQ(t.mid(16, 13), QByteArray("\x80" "First\x81 line\x8F"));
    EXPECT_EQ(uint8_t(t[127]), 0x8F);
    EXPECT_EQ(QByteArray(b.mid(1024 + 128 + 16, 10)), QByteArray("Two\x8Alines\x8F"));
}

TEST_F(EbuStl, HeaderTextsAreBoundedToTheirFields)
{
    TEBU_Info info = DefaultEbuInfo();
    info.DiskFormatCode = 0;
    info.CodePageNumber = "85012";
    info.DisplayStandardCode = 'x';
    info.LanguageCode = nullptr;
    info.CountryOrigin = "URUGUAY";
    info.MaxNumberDisplayableRows = "7";
    FillDocument({{0, 1000, u"x"}});
    ASSERT_TRUE(SaveFile(Path("b.stl"), kEbu, -1, 25, &info));
    const QByteArray b = ReadBytes(Path("b.stl"));
    EXPECT_EQ(Field(b, 0, 11), "850STL25.01");
    EXPECT_EQ(b[11], ' ');
    EXPECT_EQ(Field(b, 14, 2), "  ");
    EXPECT_EQ(Field(b, 253, 2), "07");
    EXPECT_EQ(Field(b, 274, 4), "URU ");

    // Without a header the defaults apply.
    ASSERT_TRUE(SaveFile(Path("c.stl"), kEbu, -1, 25, nullptr));
    EXPECT_EQ(Field(ReadBytes(Path("c.stl")), 0, 16), "850STL30.010000A");
}

TEST_F(EbuStl, ReadsWhatItWritesWithPositionsTagsAccentsAndLongTexts)
{
    const TEBU_Info info = DefaultEbuInfo();
    const std::u16string longText = u"{I}Un texto muy largo con acentos: canción, pingüino, año, "
                                    u"Łódź, Œuvre, Straße{/I}\r\ny una segunda línea que también "
                                    u"es larga, {U}subrayada{/U} y {C:#FFFF00}amarilla{/C} y más.";
    const std::vector<TCue> cues = {
        {1000, 2500, u"{I}Hola{/I} señor"},
        {2600, 5000, longText},
        {3600000, 3601000, u"Une heure après"},
    };
    const TExtraInfoKind2 records[] = {{0, 20, 2, 0}, {0, 1, 1, 0}, {0, 22, 3, 0}};
    CreateNewSubtitle();
    for (size_t i = 0; i < cues.size(); ++i)
        AddSubtitle(cues[i].initial, cues[i].final, cues[i].text.c_str(), &records[i]);
    ASSERT_TRUE(SaveFile(Path("r.stl"), kEbu, -1, 25, &info));
    const QByteArray bytes = ReadBytes(Path("r.stl"));
    // The long text takes an extension block: four blocks for three subtitles.
    ASSERT_EQ(bytes.size(), 1024 + 4 * 128);
    EXPECT_EQ(bytes.mid(238, 10), QByteArray("0000400003"));
    EXPECT_EQ(uint8_t(bytes[1024 + 128 + 3]), 0x00);
    EXPECT_EQ(uint8_t(bytes[1024 + 256 + 3]), 0xFF);
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(Path("r.stl")));
    EXPECT_EQ(CurrentFormatIndex(), kEbu);
    EXPECT_EQ(EngineCues(), cues);
    EXPECT_EQ(GetSubtitleExtraInfoType() & 0xFF, 2);
    for (int32_t i = 0; i < 3; ++i) {
        void* record = nullptr;
        GetSubtitleExtraInfo(i, &record);
        ASSERT_NE(record, nullptr);
        const auto* k2 = static_cast<const TExtraInfoKind2*>(record);
        EXPECT_EQ(k2->VerticalPosition, records[i].VerticalPosition) << i;
        EXPECT_EQ(k2->Alignment, records[i].Alignment) << i;
    }
}

TEST_F(EbuStl, CharacterTablesOfTheHeader)
{
    const struct {
        const char* table;
        std::u16string text;
        QByteArray bytes;
    } cases[] = {
        {"00", u"é à ü ç Ø ß", QByteArray("\xC2" "e \xC1" "a \xC8" "u \xCB" "c \xE9 \xFB")},
        {"01", u"Привет", QByteArray("\xBF\xE0\xD8\xD2\xD5\xE2")},
        {"02", u"مرحبا", QByteArray("\xE5\xD1\xCD\xC8\xC7")},
        {"03", u"Καλημέρα", QByteArray("\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1")},
        {"04", u"שלום", QByteArray("\xF9\xEC\xE5\xED")},
    };
    for (const auto& c : cases) {
        TEBU_Info info = DefaultEbuInfo();
        info.CharCodeTableNumber = c.table;
        FillDocument({{0, 1000, c.text}});
        ASSERT_TRUE(SaveFile(Path("t.stl"), kEbu, -1, 25, &info));
        const QByteArray b = ReadBytes(Path("t.stl"));
        EXPECT_EQ(b.mid(12, 2), QByteArray(c.table));
        EXPECT_EQ(b.mid(1024 + 16, c.bytes.size()), c.bytes) << c.table;
        ASSERT_TRUE(LoadFile(Path("t.stl")));
        EXPECT_EQ(EngineCues(), (std::vector<TCue>{{0, 1000, c.text}})) << c.table;
    }
}

TEST_F(EbuStl, TeletextRowsAreBoxedInDoubleHeight)
{
    TEBU_Info info = DefaultEbuInfo();
    info.DisplayStandardCode = '1';
    const std::vector<TCue> cues = {{1000, 2000, u"{I}Top{/I}\r\nBottom"}};
    FillDocument(cues);
    ASSERT_TRUE(SaveFile(Path("tt.stl"), kEbu, -1, 25, &info));
    const QByteArray b = ReadBytes(Path("tt.stl"));
    EXPECT_EQ(b[11], '1');
    EXPECT_EQ(b.mid(1024 + 16, 23), QByteArray("\x0D\x0B\x0B\x80Top\x81\x0A\x0A\x8A\x8A\x0D\x0B\x0B" "Bottom\x0A\x0A"));
    EXPECT_EQ(b[1024 + 13], 20) << "two double-height rows end on row 22";
    ASSERT_TRUE(LoadFile(Path("tt.stl")));
    EXPECT_EQ(EngineCues(), cues);
}

TEST_F(EbuStl, LoadsAThirdPartyTeletextFile)
{
    // 25 frames per second, teletext level 1, ISO 6937 accents, double height and box codes
    // before the text, a doubled line break, a comment block and an extension block.
    const int in1[4] = {10, 0, 1, 12}, out1[4] = {10, 0, 3, 0};
    const int in2[4] = {10, 0, 4, 0}, out2[4] = {10, 0, 6, 24};
    const int in3[4] = {10, 0, 7, 0}, out3[4] = {10, 0, 8, 0};
    QByteArray file = Gsi("STL25.01", '1', "00");
    file += Tti(1, 0xFF, in1, out1, 20, 2, QByteArray("\x0D\x0B\x0B" "Caf\xC2" "e cr\xC1" "eme\x0A\x0A\x8A\x8A\x0D\x0B\x0B\x80" "S\xC8" "u\xFB\x81"));
    file += Tti(2, 0xFF, in1, out1, 0, 0, "a comment", 1);
    file += Tti(3, 0x00, in2, out2, 22, 2, QByteArray("\x0D\x01" "Red ") + QByteArray(106, 'x'));
    file += Tti(3, 0xFF, in2, out2, 22, 2, QByteArray("end"));
    file += Tti(4, 0xFF, in3, out3, 22, 1, QByteArray("\x8F\x8F"));
    ASSERT_TRUE(WriteBytes(Path("third.stl"), file));

    ASSERT_TRUE(LoadFile(Path("third.stl")));
    EXPECT_EQ(CurrentFormatIndex(), kEbu);
    const std::vector<TCue> expected = {
        {36001480, 36003000, u"Café crème\r\n{I}Süß{/I}"},
        {36004000, 36006960, u"{C:#FF0000}Red " + std::u16string(106, u'x') + u"end{/C}"},
    };
    EXPECT_EQ(EngineCues(), expected);
    void* record = nullptr;
    GetSubtitleExtraInfo(0, &record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<const TExtraInfoKind2*>(record)->VerticalPosition, 20);
}

// Where the header gives the programme's start for use and no subtitle starts before it, the cues'
// times count from it, as a recording of the programme plays them; a new cue goes back into the
// file's time base. Otherwise the time codes are the cues' times.
TEST_F(EbuStl, TimesCountFromTheProgrammeStart)
{
    const int in1[4] = {10, 0, 1, 12}, out1[4] = {10, 0, 3, 0};
    const int early[4] = {9, 59, 59, 0}, earlyOut[4] = {10, 0, 0, 10};
    const auto file = [&](const char* status, const int* in, const int* out) {
        QByteArray gsi = Gsi("STL25.01", '1', "00");
        gsi.replace(255, 9, QByteArray(status) + "10000000");
        return gsi + Tti(1, 0xFF, in, out, 22, 2, "Hello") + Tti(2, 0xFF, in1, out1, 22, 2, "Again");
    };
    const struct {
        const char* name;
        QByteArray bytes;
        int32_t first;
        const char* converted; // the first cue's times in a SubRip file
    } cases[] = {
        {"from the programme's start", file("1", in1, out1), 1480, "00:00:01,480 --> 00:00:03,000"},
        {"a subtitle before it", file("1", early, earlyOut), 35999000, "09:59:59,000 --> 10:00:00,400"},
        {"not for use", file("0", in1, out1), 36001480, "10:00:01,480 --> 10:00:03,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(Path("p.stl"), c.bytes));
        ASSERT_TRUE(LoadFile(Path("p.stl")));
        EXPECT_EQ(EngineCues().front().initial, c.first);
        ASSERT_TRUE(SaveFile(Path("p.srt"), 25));
        EXPECT_TRUE(ReadBytes(Path("p.srt")).contains(c.converted)) << ReadBytes(Path("p.srt")).toStdString();
    }

    // 30 fps from 01:00:00:15: a cue read and one added go back to the frame.
    QByteArray gsi = Gsi("STL30.01", '0', "00");
    gsi.replace(255, 9, "101000015");
    const int in[4] = {1, 0, 2, 20}, out[4] = {1, 0, 4, 0};
    ASSERT_TRUE(WriteBytes(Path("f.stl"), gsi + Tti(0, 0xFF, in, out, 20, 2, "One")));
    ASSERT_TRUE(LoadFile(Path("f.stl")));
    EXPECT_EQ(EngineCues(), (std::vector<TCue>{{2167, 3500, u"One"}}));
    ASSERT_TRUE(InsertSubtitle(1, 5000, 6000, u"Two"));
    ASSERT_TRUE(SaveFile(Path("g.stl"), kEbu));
    const QByteArray saved = ReadBytes(Path("g.stl"));
    ASSERT_EQ(saved.size(), 1024 + 2 * 128);
    EXPECT_EQ(saved.mid(1024, 128), (gsi + Tti(0, 0xFF, in, out, 20, 2, "One")).mid(1024));
    EXPECT_EQ(saved.mid(1024 + 128 + 5, 8), QByteArray("\x01\x00\x05\x0f\x01\x00\x06\x0f", 8));
    ASSERT_TRUE(LoadFile(Path("g.stl")));
    EXPECT_EQ(EngineCues(), (std::vector<TCue>{{2167, 3500, u"One"}, {5000, 6000, u"Two"}}));
}

// A deleted cue's comment block stays where it stood, after the last cue too, and is numbered on
// with the subtitles; a header that counts the comment among the subtitles goes on counting it.
TEST_F(EbuStl, CommentOfADeletedCueStays)
{
    const int in1[4] = {0, 0, 1, 0}, out1[4] = {0, 0, 2, 0};
    const int in2[4] = {0, 0, 3, 0}, out2[4] = {0, 0, 4, 0};
    const int in3[4] = {0, 0, 5, 0}, out3[4] = {0, 0, 6, 0};
    QByteArray gsi = Gsi("STL25.01", '0', "00");
    gsi.replace(238, 13, "0000400004001");
    const QByteArray first = Tti(1, 0xFF, in1, out1, 20, 2, "One");
    const QByteArray comment = Tti(2, 0xFF, in2, in2, 20, 2, "Check this", 1);
    ASSERT_TRUE(WriteBytes(Path("c.stl"), gsi + first + comment + Tti(3, 0xFF, in2, out2, 20, 2, "Two") +
            Tti(4, 0xFF, in3, out3, 20, 2, "Three")));
    ASSERT_TRUE(LoadFile(Path("c.stl")));
    ASSERT_TRUE(DeleteSubtitle(1));
    ASSERT_TRUE(DeleteSubtitle(1)); // the comment went on with "Three", now the last cue
    ASSERT_TRUE(SaveFile(Path("d.stl"), kEbu));
    QByteArray header = gsi;
    header.replace(238, 10, "0000200002");
    EXPECT_EQ(ReadBytes(Path("d.stl")).toHex(' '), (header + first + comment).toHex(' '));
}

TEST_F(EbuStl, DamagedFiles)
{
    const int in1[4] = {0, 0, 1, 0}, out1[4] = {0, 0, 2, 0};
    const QByteArray good = Gsi("STL25.01", '0', "00") + Tti(0, 0xFF, in1, out1, 20, 2, "ok");
    struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"short header", good.left(1000), false},
        {"not EBU", QByteArray(2048, 'A'), false},
        {"cut block", good + Tti(1, 0xFF, in1, out1, 20, 2, "lost").left(60), true},
        {"unknown table and frame rate", Gsi("STL99.01", '0', "77") + Tti(0, 0xFF, in1, out1, 20, 2, "ok"), true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(Path("d.stl"), c.bytes));
        EXPECT_EQ(LoadFile(Path("d.stl"), kEbu), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(EngineCues().size(), 1u) << c.name;
        }
        CloseSubtitleFile();
    }
}

// A file as its fields: the header (GSI) and each text and timing block (TTI) of Tech 3264.
struct TField {
    const char* name;
    int at, size;
};
constexpr TField kGsiFields[] = {{"CPN", 0, 3}, {"DFC", 3, 8}, {"DSC", 11, 1}, {"CCT", 12, 2}, {"LC", 14, 2},
    {"OPT", 16, 32}, {"OET", 48, 32}, {"TPT", 80, 32}, {"TET", 112, 32}, {"TN", 144, 32}, {"TCD", 176, 32},
    {"SLR", 208, 16}, {"CD", 224, 6}, {"RD", 230, 6}, {"RN", 236, 2}, {"TNB", 238, 5}, {"TNS", 243, 5},
    {"TNG", 248, 3}, {"MNC", 251, 2}, {"MNR", 253, 2}, {"TCS", 255, 1}, {"TCP", 256, 8}, {"TCF", 264, 8},
    {"TND", 272, 1}, {"DSN", 273, 1}, {"CO", 274, 3}, {"PUB", 277, 32}, {"EN", 309, 32}, {"ECD", 341, 32},
    {"spare", 373, 75}, {"UDA", 448, 576}};
constexpr TField kTtiFields[] = {{"SGN", 0, 1}, {"SN", 1, 2}, {"EBN", 3, 1}, {"CS", 4, 1}, {"TCI", 5, 4},
    {"TCO", 9, 4}, {"VP", 13, 1}, {"JC", 14, 1}, {"CF", 15, 1}, {"TF", 16, 112}};

struct TEbuFile {
    QByteArray gsi;
    std::vector<QByteArray> tti;
    QByteArray tail; // bytes short of a block

    explicit TEbuFile(const QByteArray& file)
        : gsi(file.left(1024))
    {
        qsizetype at = 1024;
        for (; at + 128 <= file.size(); at += 128)
            tti.push_back(file.mid(at, 128));
        tail = file.mid(at);
    }
    // The named field of the header (block -1) or of a block.
    void Set(int block, const char* name, const QByteArray& value)
    {
        QByteArray& bytes = block < 0 ? gsi : tti[size_t(block)];
        for (const TField& f : block < 0 ? std::span<const TField>(kGsiFields) : std::span<const TField>(kTtiFields))
            if (qstrcmp(f.name, name) == 0) {
                ASSERT_EQ(value.size(), f.size) << name;
                bytes.replace(f.at, f.size, value);
                return;
            }
        FAIL() << "no field " << name;
    }
    void Times(int block, const QByteArray& in, const QByteArray& out)
    {
        Set(block, "TCI", in);
        Set(block, "TCO", out);
    }
    // Text typed into a block's text field: `was` (found once) becomes `now`, the filler after it
    // giving way.
    void Text(int block, const QByteArray& was, const QByteArray& now)
    {
        QByteArray field = tti[size_t(block)].mid(16);
        ASSERT_EQ(field.count(was), 1) << was.toHex(' ').toStdString();
        field.replace(was, now);
        Set(block, "TF", field.left(112));
    }
    // A new block put at `at`: its first 16 bytes, then its text field, filler after it.
    void Insert(int at, const QByteArray& fields, const QByteArray& text)
    {
        QByteArray block(128, char(0x8F));
        block.replace(0, 16, fields);
        block.replace(16, text.size(), text);
        tti.insert(tti.begin() + at, block);
    }
    void Numbers(std::initializer_list<int> numbers)
    {
        ASSERT_EQ(numbers.size(), tti.size());
        int k = 0;
        for (const int n : numbers) {
            const char number[2] = {char(n & 0xFF), char(n >> 8)};
            Set(k++, "SN", QByteArray(number, 2));
        }
    }
};

QByteArray Tc(int h, int m, int s, int f)
{
    const char code[4] = {char(h), char(m), char(s), char(f)};
    return QByteArray(code, 4);
}

void ExpectSameFields(const QByteArray& saved, const TEbuFile& want)
{
    const TEbuFile got(saved);
    for (const TField& f : kGsiFields)
        EXPECT_EQ(got.gsi.mid(f.at, f.size).toStdString(), want.gsi.mid(f.at, f.size).toStdString()) << "GSI " << f.name;
    ASSERT_EQ(got.tti.size(), want.tti.size()) << "blocks";
    for (size_t k = 0; k < got.tti.size(); ++k)
        for (const TField& f : kTtiFields)
            EXPECT_EQ(got.tti[k].mid(f.at, f.size).toHex(' ').toStdString(),
                want.tti[k].mid(f.at, f.size).toHex(' ').toStdString())
                << "TTI " << k << " " << f.name;
    EXPECT_EQ(got.tail, want.tail);
}

enum class TEbuEdit { Untouched, Text, Time, Delete, Insert, Move };

struct TEbuKeepCase {
    const char* file;
    TEbuEdit edit;
    int32_t cue;
    std::function<void(TEbuFile&)> change; // the edit's change of the loaded file
    int32_t start = 0, end = 0; // insert: the new cue's times; move: the cue's new times, then it goes last
    // The edited cue's text read back where it is not the text typed (a colour the row ends in
    // takes what is typed after it).
    const char16_t* readBack = nullptr;
};

// The blocks of a teletext line as broadcast tools write it: double height, boxed.
QByteArray Boxed(const QByteArray& text) { return "\x0d\x0b\x0b" + text + "\x0a\x0a"; }

const std::vector<TEbuKeepCase>& EbuKeepCases()
{
    static const std::vector<TEbuKeepCase> cases = {
        // Teletext at 25 fps from a broadcast tool: the programme starts at 10:00:00:00 and the first
        // in-cue is 10:00:02:12; blocks numbered from 1, a comment with a number of its own, a cue of
        // three lines in two blocks.
        {"episode_25.stl", TEbuEdit::Untouched, 0, [](TEbuFile&) {}},
        {"episode_25.stl", TEbuEdit::Text, 1, [](TEbuFile& f) { f.Text(1, "Oakes.\x0a\x0a", "Oakes.X\x0a\x0a"); }},
        {"episode_25.stl", TEbuEdit::Text, 2, [](TEbuFile& f) { f.Text(4, "evening.\x0a\x0a", "evening.X\x0a\x0a"); }},
        {"episode_25.stl", TEbuEdit::Time, 1, [](TEbuFile& f) { f.Times(1, Tc(10, 0, 5, 15), Tc(10, 0, 8, 14)); }},
        {"episode_25.stl", TEbuEdit::Time, 2,
            [](TEbuFile& f) {
                f.Times(3, Tc(10, 0, 9, 5), Tc(10, 0, 14, 5));
                f.Times(4, Tc(10, 0, 9, 5), Tc(10, 0, 14, 5));
            }},
        // The numbers after a deleted cue close up, the comment's with them.
        {"episode_25.stl", TEbuEdit::Delete, 1,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00006");
                f.Set(-1, "TNS", "00004");
                f.tti.erase(f.tti.begin() + 1);
                f.Numbers({1, 2, 3, 3, 4, 5});
            }},
        // The first cue goes: the first in-cue was its and follows the new first cue.
        {"episode_25.stl", TEbuEdit::Delete, 0,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00006");
                f.Set(-1, "TNS", "00004");
                f.Set(-1, "TCF", "10000510");
                f.tti.erase(f.tti.begin());
                f.Numbers({1, 2, 3, 3, 4, 5});
            }},
        // A new cue is written in the file's time base, takes the next number and pushes the later ones on.
        {"episode_25.stl", TEbuEdit::Insert, 2,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00008");
                f.Set(-1, "TNS", "00006");
                f.Insert(2, QByteArray("\x00\x03\x00\xff\x00", 5) + Tc(10, 0, 8, 5) + Tc(10, 0, 8, 20) +
                        QByteArray("\x16\x00\x00", 3),
                    Boxed("New line"));
                f.Numbers({1, 2, 3, 4, 5, 5, 6, 7});
            },
            8200, 8800},
        // A cue given later times and sorted last keeps its blocks with the new time codes.
        {"episode_25.stl", TEbuEdit::Move, 1,
            [](TEbuFile& f) {
                f.Times(1, Tc(10, 0, 20, 0), Tc(10, 0, 21, 0));
                std::rotate(f.tti.begin() + 1, f.tti.begin() + 2, f.tti.end());
                f.Numbers({1, 2, 3, 3, 4, 5, 6});
            },
            20000, 21000},

        // Teletext, 25 fps, comment blocks as user data with numbers of their own, a cumulative set.
        {"teletext_850.stl", TEbuEdit::Untouched, 0, [](TEbuFile&) {}},
        {"teletext_850.stl", TEbuEdit::Text, 1, [](TEbuFile& f) { f.Text(1, "lait?\x0a\x0a", "lait?X\x0a\x0a"); }},
        {"teletext_850.stl", TEbuEdit::Time, 1, [](TEbuFile& f) { f.Times(1, Tc(10, 0, 4, 5), Tc(10, 0, 6, 15)); }},
        {"teletext_850.stl", TEbuEdit::Time, 3, [](TEbuFile& f) { f.Times(4, Tc(10, 0, 8, 15), Tc(10, 0, 12, 10)); }},
        {"teletext_850.stl", TEbuEdit::Delete, 1,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00008");
                f.Set(-1, "TNS", "00006");
                f.tti.erase(f.tti.begin() + 1);
                f.Numbers({1, 2, 3, 4, 5, 6, 7, 8});
            }},
        // The first of the cumulative set goes: the one after it starts the set; its last goes: the
        // one before it ends the set.
        {"teletext_850.stl", TEbuEdit::Delete, 2,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00008");
                f.Set(-1, "TNS", "00006");
                f.tti.erase(f.tti.begin() + 3);
                f.Set(3, "CS", "\x01");
                f.Numbers({1, 2, 3, 4, 5, 6, 7, 8});
            }},
        {"teletext_850.stl", TEbuEdit::Delete, 4,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00008");
                f.Set(-1, "TNS", "00006");
                f.tti.erase(f.tti.begin() + 5);
                f.Set(4, "CS", "\x03");
                f.Numbers({1, 2, 3, 4, 5, 6, 7, 8});
            }},
        // A cue inserted inside the cumulative set is a member between its neighbours.
        {"teletext_850.stl", TEbuEdit::Insert, 3,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00010");
                f.Set(-1, "TNS", "00008");
                f.Insert(4, QByteArray("\x00\x05\x00\xff\x02", 5) + Tc(10, 0, 7, 20) + Tc(10, 0, 12, 0) +
                        QByteArray("\x16\x00\x00", 3),
                    Boxed("New line"));
                f.Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
            },
            7800, 12000},
        // The set's first given later times and sorted last: the one after it starts the set, and
        // it is no member where it lands; its comment goes with it.
        {"teletext_850.stl", TEbuEdit::Move, 2,
            [](TEbuFile& f) {
                f.Times(3, Tc(10, 0, 20, 0), Tc(10, 0, 21, 0));
                f.Set(3, "CS", QByteArray(1, '\0'));
                f.Set(4, "CS", "\x01");
                std::rotate(f.tti.begin() + 2, f.tti.begin() + 4, f.tti.end() - 1);
                f.Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9});
            },
            20000, 21000},
        // The first cue goes; the header's first in-cue was the programme's start and stays.
        {"teletext_850.stl", TEbuEdit::Delete, 0,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00008");
                f.Set(-1, "TNS", "00006");
                f.tti.erase(f.tti.begin());
                f.Numbers({1, 2, 3, 4, 5, 6, 7, 8});
            }},

        // Teletext from a broadcast tool whose rows carry no box or double-height codes, lines split by
        // two new-line codes: an edited row keeps its own codes.
        {"broadcast.stl", TEbuEdit::Untouched, 0, [](TEbuFile&) {}},
        {"broadcast.stl", TEbuEdit::Text, 4, [](TEbuFile& f) { f.Text(4, "bien.\x8f", "bien.X"); }},
        {"broadcast.stl", TEbuEdit::Text, 0, [](TEbuFile& f) { f.Text(0, "night.\x8f", "night.X"); }},

        // Teletext whose second subtitle is spread over three blocks, its row opened with colour and
        // background codes: typed into, each block keeps its piece, the codes stay and the last block
        // takes the character (in the colour the row ends in: no code is added for it).
        {"spread.stl", TEbuEdit::Untouched, 0, [](TEbuFile&) {}},
        {"spread.stl", TEbuEdit::Text, 1, [](TEbuFile& f) { f.Text(3, "the left.\x8f", "the left.X"); }, 0, 0,
            u"{C:#FFFF00}Mind the gap on the left.X{/C}"},
        {"spread.stl", TEbuEdit::Text, 0, [](TEbuFile& f) { f.Text(0, "deck.\x0a\x0a", "deck.X\x0a\x0a"); }},
        {"spread.stl", TEbuEdit::Time, 1,
            [](TEbuFile& f) {
                for (int k = 1; k <= 3; ++k)
                    f.Times(k, Tc(10, 0, 4, 5), Tc(10, 0, 7, 5));
            }},

        // Open subtitles, 30 fps, Cyrillic table, time codes from 00:00:00:00, subtitle group 1, a cue
        // over two blocks, user data sharing the next cue's number.
        {"open_cyrillic_30.stl", TEbuEdit::Untouched, 0, [](TEbuFile&) {}},
        {"open_cyrillic_30.stl", TEbuEdit::Text, 3, [](TEbuFile& f) { f.Text(5, "\xef.\x8f", "\xef.X"); }},
        {"open_cyrillic_30.stl", TEbuEdit::Text, 2, [](TEbuFile& f) { f.Text(3, "\xeb.\x8f", "\xeb.X"); }},
        {"open_cyrillic_30.stl", TEbuEdit::Time, 2,
            [](TEbuFile& f) {
                f.Times(2, Tc(0, 0, 8, 6), Tc(0, 0, 14, 12));
                f.Times(3, Tc(0, 0, 8, 6), Tc(0, 0, 14, 12));
            }},
        {"open_cyrillic_30.stl", TEbuEdit::Delete, 3,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00006");
                f.Set(-1, "TNS", "00004");
                f.tti.erase(f.tti.begin() + 5);
            }},
        {"open_cyrillic_30.stl", TEbuEdit::Insert, 4,
            [](TEbuFile& f) {
                f.Set(-1, "TNB", "00008");
                f.Set(-1, "TNS", "00006");
                f.Insert(6, QByteArray("\x01\x04\x00\xff\x00", 5) + Tc(0, 0, 17, 12) + Tc(0, 0, 17, 24) +
                        QByteArray("\x62\x00\x00", 3),
                    "New line");
                f.Numbers({0, 1, 2, 2, 3, 3, 4, 5});
            },
            17400, 17800},
    };
    return cases;
}

class EbuKeep : public ::testing::TestWithParam<TEbuKeepCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

// A save into a loaded file: the saved file is the loaded one with exactly the edit's change, field
// by field, and reads back as the document was.
TEST_P(EbuKeep, SavedFileIsTheLoadedOneWithExactlyTheEdit)
{
    const TEbuKeepCase& c = GetParam();
    const QString fixture = TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(c.file));
    ASSERT_TRUE(LoadFile(fixture, 0));
    ASSERT_EQ(CurrentFormatIndex(), kEbu);
    const std::vector<TCue> cues = EngineCues();
    const TCue cue = cues[size_t(c.cue)];
    switch (c.edit) {
    case TEbuEdit::Untouched:
        // Every cue set to what it holds counts as untouched.
        for (size_t i = 0; i < cues.size(); ++i)
            ASSERT_TRUE(SetSubtitle(int32_t(i), cues[i].initial, cues[i].final, cues[i].text.c_str()));
        break;
    case TEbuEdit::Text: ASSERT_TRUE(SetSubtitle(c.cue, cue.initial, cue.final, (cue.text + u"X").c_str())); break;
    case TEbuEdit::Time: ASSERT_TRUE(SetSubtitle(c.cue, cue.initial + 200, cue.final + 400, cue.text.c_str())); break;
    case TEbuEdit::Delete: ASSERT_TRUE(DeleteSubtitle(c.cue)); break;
    case TEbuEdit::Insert: ASSERT_TRUE(InsertSubtitle(c.cue, c.start, c.end, u"New line")); break;
    case TEbuEdit::Move:
        ASSERT_TRUE(SetSubtitle(c.cue, c.start, c.end, cue.text.c_str()));
        ASSERT_TRUE(MoveSubtitle(c.cue, int32_t(cues.size()) - 1));
        break;
    }
    std::vector<TCue> edited = EngineCues();
    const QString out = dir.filePath(QStringLiteral("saved.stl"));
    ASSERT_TRUE(SaveFile(out, kEbu));
    const QByteArray original = ReadBytes(fixture);
    TEbuFile expected(original);
    c.change(expected);
    const QByteArray saved = ReadBytes(out);
    ExpectSameFields(saved, expected);
    if (c.edit == TEbuEdit::Untouched) {
        EXPECT_EQ(saved, original);
    }

    ASSERT_TRUE(LoadFile(out, kEbu));
    if (c.readBack)
        edited[size_t(c.cue)].text = c.readBack;
    EXPECT_EQ(EngineCues(), edited);
}

std::string EbuKeepCaseName(const ::testing::TestParamInfo<TEbuKeepCase>& info)
{
    static const char* const kEdits[] = {"untouched", "text", "time", "delete", "insert", "move"};
    return QString::fromLatin1(info.param.file).replace(u'.', u'_').toStdString() + "_" + kEdits[int(info.param.edit)] +
        std::to_string(info.param.cue);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EbuKeep, ::testing::ValuesIn(EbuKeepCases()), EbuKeepCaseName);

} // namespace

/*
 * Tests the .cap, .ttxt, .890 and other indexed formats: round trips through save and load within
 * each format's time precision, exact .890 header and block bytes, .cap record layout and damaged
 * files, reading a .ttxt dump, and the count of subtitles a save could not hold whole. Each test
 * fills the engine document with FillDocument, saves into the fixture's temporary directory, then
 * loads the file back and compares. The fixture turns tag work on before each test and closes the
 * file after it, so every case starts from the same engine state.
 */
#include "formattestutil.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Format indexes as SaveFile and LoadFile take them; a load with format 0 lets the engine pick
// one, and CurrentFormatIndex is checked against these.
constexpr int32_t kCheetahCap = 3;
constexpr int32_t kGpacTtxt = 8;
constexpr int32_t kCavena890 = 9;

// The Cavena header the program starts with.
T890_Info Default890()
{
    // Zeroing first gives every unset byte, and the bytes after each text, the value zero; put
    // copies no terminator, so the padding comes from this memset, and tests compare the header
    // byte for byte.
    T890_Info h;
    std::memset(&h, 0, sizeof h);
    auto put = [](char* field, const char* text) { std::memcpy(field, text, std::strlen(text)); };
    put(h.TapeNumber, "Tape Number");
    put(h.TranslatedTitle, "Translated title");
    put(h.Translator, "Translator");
    put(h.TranslatedEpisode, "Translated Episode");
    put(h.Comments, "Comments");
    put(h.PrimaryFont, "HLV23N1");
    put(h.OriginalTitle, "Original Title");
    put(h.SecondaryFont, "HLV23N1");
    put(h.StartTimecode, "00:00:00:00");
    put(h.Producer, "Producer");
    put(h.EpisodeTitle, "Episode Title");
    return h;
}

class ProfessionalFormats : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QString Path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Every format of this group reads back what it writes, within its time precision, with the
// styling it can carry.
TEST_F(ProfessionalFormats, ReadWhatTheyWrite)
{
    // tolerance is in milliseconds and is about half a frame: at 25 fps a frame is 40 ms
    // (tolerance 20), at 29.97 about 33.4 ms (17), at 23.976 about 41.7 ms (21); 0 is for formats
    // that keep exact milliseconds.
    const struct {
        int32_t format;
        const char* file;
        float fps;
        int tolerance;
        std::vector<TCue> cues;
    } cases[] = {
        {kCheetahCap, "a.cap", 25, 20,
            {{1000, 2960, u"{I}Italic{/I} and plain\r\nSecond line: café"}, {3600040, 3602000, u"An hour later"}}},
        {kCheetahCap, "b.cap", 29.97f, 17, {{1001, 2002, u"Fractional rate"}, {7200000, 7201000, u"Two hours"}}},
        {kGpacTtxt, "a.ttxt", 25, 0,
            {{1000, 2500, u"{B}Bold{/B} {I}italic{/I} {U}under{/U}\r\n{C:#FF0000}red{/C} <&> \"q\""},
                {2500, 4000, u"Straight after"}, {5000, 6000, u"After a gap"}}},
        {kCavena890, "a.890", 25, 20,
            {{1000, 3000, u"{I}Première{/I} ligne\r\nDeuxième: ÆØÅ æøå ß"}, {3600000, 3602000, u"One line"}}},
        {kCavena890, "b.890", 23.976f, 21, {{1001, 2002, u"Film rate"}}},
        {4, "a.itt", 25, 20, {{1000, 2000, u"{I}iTunes{/I}"}}},
        {17, "a.stl", 25, 0, {{1000, 2000, u"{U}EBU{/U}"}}},
        {22, "a.scc", 29.97f, 34, {{2000, 3000, u"{I}Caption{/I}"}}},
        {33, "a.ttml", 25, 0, {{1000, 2000, u"{S}TTML{/S}"}}},
    };
    for (const auto& c : cases) {
        FillDocument(c.cues);
        // The same fps is given to save and load, since the times go through frame numbers at that
        // rate.
        ASSERT_TRUE(SaveFile(Path(c.file), c.format, -1, c.fps)) << c.file;
        CloseSubtitleFile();
        ASSERT_TRUE(LoadFile(Path(c.file), 0, -1, c.fps)) << c.file;
        EXPECT_EQ(CurrentFormatIndex(), c.format) << c.file;
        const std::vector<TCue> back = EngineCues();
        ASSERT_EQ(back.size(), c.cues.size()) << c.file;
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i].initial, c.cues[i].initial, c.tolerance) << c.file << " " << i;
            EXPECT_NEAR(back[i].final, c.cues[i].final, c.tolerance) << c.file << " " << i;
            EXPECT_EQ(back[i].text, c.cues[i].text) << c.file << " " << i;
        }
    }
}

TEST_F(ProfessionalFormats, NoFormatRefuses)
{
    // Indexes run from 1 through the count inclusive; each format is saved and loaded by its own
    // index, and both cues, the two-line one included, must come back.
    for (int32_t f = 1; f <= GetSupportedFormatsCount(); ++f) {
        FillDocument({{1000, 2000, u"Line one\r\nLine two"}, {3000, 4000, u"Second"}});
        const QString path = Path("any") + QString::number(f);
        ASSERT_TRUE(SaveFile(path, f)) << f;
        CloseSubtitleFile();
        ASSERT_TRUE(LoadFile(path, f)) << f;
        EXPECT_EQ(GetSubtitleCount(), 2) << f;
    }
}

TEST_F(ProfessionalFormats, CavenaHeaderAndBlocks)
{
    T890_Info header = Default890();
    // The field is filled to its full size, leaving no zero byte in it; the saved header must
    // still match these bytes exactly.
    std::memcpy(header.Translator, "A translator whose name fills the whole field", sizeof header.Translator);
    FillDocument({{1000, 2000, u"Top\r\nBottom"}, {4000, 5000, u"{I}Alone{/I}"}, {6000, 7000, u"a\r\nb\r\nc"}});
    ASSERT_TRUE(SaveFile(Path("h.890"), kCavena890, -1, 25, &header));
    const QByteArray b = ReadBytes(Path("h.890"));
    // A 388-byte header, then one 128-byte block per cue: three cues give 388 + 384 = 772 bytes.
    ASSERT_EQ(b.size(), 388 + 3 * 128);
    EXPECT_EQ(b.left(388), QByteArray(reinterpret_cast<const char*>(&header), 388)) << "the header goes out as given";
    const QByteArray first = b.mid(388, 128);
    EXPECT_EQ(first.mid(0, 2), QByteArray("\x00\x01", 2));
    // Start and end as frame numbers in three bytes each: 1000 ms at 25 fps is frame 25 (0x19),
    // 2000 ms is frame 50 (0x32).
    EXPECT_EQ(first.mid(3, 6), QByteArray("\x00\x00\x19\x00\x00\x32", 6)); // frames 25 and 50
    // Each block holds two zero-ended text lines, the first at offset 16 and the second at offset
    // 68.
    EXPECT_EQ(first.mid(16, 4), QByteArray("Top\0", 4));
    EXPECT_EQ(first.mid(68, 7), QByteArray("Bottom\0", 7));
    // One line goes to the bottom line, italics as codes around it.
    EXPECT_EQ(b.mid(388 + 128 + 16, 1), QByteArray(1, '\0'));
    // The second block's single line sits in the second slot while the first slot stays empty, and
    // the italic codes bracket the text.
    EXPECT_EQ(b.mid(388 + 128 + 68, 7), QByteArray("\x88" "Alone\x98"));
    CloseSubtitleFile();
    ASSERT_TRUE(LoadFile(Path("h.890")));
    // The third cue had three lines; read back, its third line follows the second after a space.
    EXPECT_EQ(EngineCues().back().text, u"a\r\nb c") << "further lines join the second";

    // Without a header the defaults are written.
    FillDocument({{0, 1000, u"x"}});
    // A null header makes the save write the same bytes Default890 builds.
    ASSERT_TRUE(SaveFile(Path("d.890"), kCavena890, -1, 25, nullptr));
    const T890_Info defaults = Default890();
    EXPECT_EQ(ReadBytes(Path("d.890")).left(388), QByteArray(reinterpret_cast<const char*>(&defaults), 388));
}

TEST_F(ProfessionalFormats, CheetahLayoutAndDamage)
{
    FillDocument({{1000, 2000, u"One"}, {3000, 4000, u"Two"}});
    ASSERT_TRUE(SaveFile(Path("l.cap"), kCheetahCap, -1, 25));
    const QByteArray b = ReadBytes(Path("l.cap"));
    EXPECT_EQ(b.left(6), QByteArray("\xEA\x22\x01\x00\x02\x00", 6));
    EXPECT_EQ(b.mid(128, 10), QByteArray("\x14\x62\x00\x00\x01\x00\x00\x00\x02\x00", 10));
    // A record running past the end of the file ends the list; what came before stays.
    QByteArray cut = b.left(128 + 20 + 10);
    ASSERT_TRUE(WriteBytes(Path("cut.cap"), cut));
    ASSERT_TRUE(LoadFile(Path("cut.cap")));
    EXPECT_EQ(EngineCues(), (std::vector<TCue>{{1000, 2000, u"One"}}));
    QByteArray zero = b;
    // A zero at the start of the second record also ends the list, leaving one cue.
    zero[128 + 20] = 0;
    ASSERT_TRUE(WriteBytes(Path("zero.cap"), zero));
    ASSERT_TRUE(LoadFile(Path("zero.cap")));
    EXPECT_EQ(GetSubtitleCount(), 1);
}

TEST_F(ProfessionalFormats, GpacDumps)
{
    const char* ttxt = R"(<?xml version="1.0" encoding="UTF-8" ?>
<!-- GPAC 3GPP Text Stream -->
<TextStream version="1.1">
<TextStreamHeader width="400" height="60" layer="0" translation_x="0" translation_y="0">
<TextSampleDescription horizontalJustification="center" verticalJustification="bottom" backColor="0 0 0 0" verticalText="no" fillTextRegion="no" continuousKaraoke="no" scroll="None">
<FontTable>
<FontTableEntry fontName="Serif" fontID="1"/>
</FontTable>
<TextBox top="0" left="0" bottom="60" right="400"/>
<Style styles="Normal" fontID="1" fontSize="18" color="ff ff ff ff"/>
</TextSampleDescription>
</TextStreamHeader>
<TextSample sampleTime="00:00:01.000" xml:space="preserve">Hello styled
world<Style styles="Italic" fontID="1" fontSize="18" color="ff ff 00 ff" fromChar="6" toChar="12"/></TextSample>
<TextSample sampleTime="00:00:03.500" text="'old''attribute form'"></TextSample>
<TextSample sampleTime="bad">dropped</TextSample>
<TextSample sampleTime="00:00:05.000"></TextSample>
<TextSample sampleTime="00:00:06.000" xml:space="preserve">last</TextSample>
</TextStream>
)";
    // No format is given to LoadFile, so the dump must be recognised from its contents.
    ASSERT_TRUE(WriteBytes(Path("in.ttxt"), ttxt));
    ASSERT_TRUE(LoadFile(Path("in.ttxt")));
    EXPECT_EQ(CurrentFormatIndex(), kGpacTtxt);
    // Each sample ends where the next begins: the sample with a bad time is dropped, the empty one
    // at 5 s ends the second cue without making one, and here the last runs to 8000. The style
    // span covers characters 6 to 12, "styled", adding italics and the colour ff ff 00.
    const std::vector<TCue> expected = {
        {1000, 3500, u"Hello {I}{C:#FFFF00}styled{/C}{/I}\r\nworld"},
        {3500, 5000, u"old\r\nattribute form"},
        {6000, 8000, u"last"},
    };
    EXPECT_EQ(EngineCues(), expected);
}

} // namespace

// A save tells how many subtitles it had to shorten or write with '?': each counted once, however
// much of it was lost; a format that holds everything counts none, and a failed save knows nothing.
TEST_F(ProfessionalFormats, SavesCountTheSubtitlesTheyCouldNotHoldWhole)
{
    // Each line is longer than fifty characters and there are three, more than an .890 block
    // holds.
    const std::u16string threeLines = u"A first line of the subtitle, far too long for two lines of fifty\r\n"
                                      u"and a second line of it just as long as the first one is\r\n"
                                      u"and then a third line that no two lines of fifty hold";
    const std::u16string longRecord(300, u'x');
    const struct {
        int32_t format;
        const char* file;
        std::vector<TCue> cues;
        int32_t lossy;
    } cases[] = {
        {kCavena890, "cut.890", {{1000, 2000, u"Fits"}, {3000, 4000, threeLines}, {5000, 6000, u"日本 and 語"}}, 2},
        {kCavena890, "fits.890", {{1000, 2000, u"Fits"}, {3000, 4000, u"Première\r\nligne ÆØÅ"}}, 0},
        {kCheetahCap, "cut.cap", {{1000, 2000, longRecord}, {3000, 4000, u"日"}, {5000, 6000, u"Fits"}}, 2},
        {25, "all.srt", {{1000, 2000, threeLines}, {3000, 4000, u"日本"}}, 0},
    };
    for (const auto& c : cases) {
        FillDocument(c.cues);
        ASSERT_TRUE(SaveFile(Path(c.file), c.format, -1, 25)) << c.file;
        // The count is read straight after each save, so it reflects that save alone: in .890, the
        // long cue and the one in Japanese script count once each.
        EXPECT_EQ(GetSavedLossCount(), c.lossy) << c.file;
    }
    // The folder does not exist, so the save fails and the count after it is -1.
    EXPECT_FALSE(SaveFile(dir.filePath("no/such/folder/x.890"), kCavena890, -1, 25));
    EXPECT_EQ(GetSavedLossCount(), -1);
}

// Behaviour particular to single formats: ASS positions, override blocks, rounding and long times;
// WebVTT blocks and settings; MicroDVD frame rates; SubRip files as users have them.
#include "enginetestutil.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

class Formats : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    bool LoadText(const char16_t* text, const char16_t* format = nullptr)
    {
        return LoadSubtitleFromText(text, 25, format ? GetFormatIndex(format) : 0) != 0;
    }
    QString Saved(int32_t format, float fps = 25)
    {
        const QString path = dir.filePath("saved");
        return SaveFile(path, format, -1, fps) ? QString::fromUtf8(ReadBytes(path)) : QString();
    }
    QTemporaryDir dir;
};

TEST_F(Formats, AssPositionIsAKind3Record)
{
    ASSERT_TRUE(LoadText(u"[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                         u"Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                         u"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(320.4,50)\\fad(200,200)}Sign\n"
                         u"Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,No position\n"));
    EXPECT_EQ(GetSubtitleExtraInfoType() & 0xFF, 3);
    void* record = nullptr;
    GetSubtitleExtraInfo(0, &record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<TExtraInfoKind3*>(record)->X, 320);
    EXPECT_EQ(static_cast<TExtraInfoKind3*>(record)->Y, 50);
    // An event without one has a record of zeros (none, as the writer reads it), which a caller
    // may set.
    GetSubtitleExtraInfo(1, &record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<TExtraInfoKind3*>(record)->X, 0);
    EXPECT_EQ(static_cast<TExtraInfoKind3*>(record)->Y, 0);
    // The other overrides stay verbatim, so a save loses nothing.
    EXPECT_EQ(Utf8(EngineCues()[0].text), "{\\fad(200,200)}Sign");
    const QString out = Saved(27);
    EXPECT_TRUE(out.contains("0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(320,50)}{\\fad(200,200)}Sign")) << out.toStdString();
}

TEST_F(Formats, AssRecordsFromTheCallerAndZeroMeansNone)
{
    CreateNewSubtitle();
    TExtraInfoKind3 placed{100, 200}, none{0, 0};
    AddSubtitle(1000, 2000, u"placed", &placed);
    AddSubtitle(3000, 4000, u"not placed", &none);
    const QString out = Saved(27);
    EXPECT_TRUE(out.contains(",,{\\pos(100,200)}placed")) << out.toStdString();
    EXPECT_TRUE(out.contains(",,not placed"));
    // Another format gets no record: a kind-3 block is never read as a kind-5 one.
    EXPECT_FALSE(Saved(GetFormatIndex(u"SubRip")).contains("pos"));
}

TEST_F(Formats, AssTimesRoundHalfToEvenAndNeverWrap)
{
    CreateNewSubtitle();
    const struct {
        int32_t ms;
        const char* text;
    } cases[] = {{1004, "0:00:01.00"}, {1005, "0:00:01.00"}, {1015, "0:00:01.02"}, {1006, "0:00:01.01"},
        {35999995, "10:00:00.00"}, {36000000, "10:00:00.00"}, {123456780, "34:17:36.78"}};
    for (const auto& c : cases)
        AddSubtitle(c.ms, c.ms, u"x", nullptr);
    const QString out = Saved(27);
    for (const auto& c : cases)
        EXPECT_TRUE(out.contains(QString("Dialogue: 0,%1,%1,").arg(c.text))) << c.ms << "\n" << out.toStdString();
    ASSERT_TRUE(LoadSubtitleFile(U16(dir.filePath("saved")).c_str(), 25, 27, -1, 0));
    EXPECT_EQ(EngineCues().back().initial, 123456780);
}

TEST_F(Formats, AssKeepsStylesAndEventFieldsOnResave)
{
    ASSERT_TRUE(LoadFile(QStringLiteral(CW_TEST_DATA "/engine/ass.ass")));
    const QString out = Saved(27);
    EXPECT_TRUE(out.contains("Style: Sign,Arial,18,&H0000FFFF")) << out.toStdString();
    EXPECT_TRUE(out.contains("PlayResX: 640"));
    EXPECT_TRUE(out.contains("Dialogue: 0,0:00:01.00,0:00:03.50,Default,Anna,0,0,0,,{\\i1}Hello{\\i0}, world\\Nsecond line"));
    // An untouched cue keeps its override block as written.
    EXPECT_TRUE(out.contains("Dialogue: 1,0:00:04.00,0:00:06.00,Sign,,0,0,0,,{\\pos(320,50)\\fad(200,200)}A sign, with commas"));
    EXPECT_TRUE(out.contains("{\\c&H0000FF&}red{\\c} and {\\b1}bold{\\b0}"));
    EXPECT_EQ(out.count("[Events]"), 1);
}

TEST_F(Formats, AssColourIsBlueGreenRed)
{
    ASSERT_TRUE(LoadText(u"[Script Info]\n[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,"
                         u"{\\c&H0000FF&\\b700}red{\\b0\\c}{\\1c&HFF8000&}blue"));
    EXPECT_EQ(Utf8(EngineCues()[0].text), "{C:#FF0000}{B}red{/B}{/C}{C:#0080FF}blue");
}

TEST_F(Formats, WebVttBlocksAndSettingsStayOutOfTheText)
{
    ASSERT_TRUE(LoadFile(QStringLiteral(CW_TEST_DATA "/engine/webvtt.vtt")));
    const std::vector<TCue> cues = EngineCues();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(Utf8(cues[1].text), "Short times without hours\r\n{B}bold{/B} <3");
    EXPECT_EQ(cues[1].initial, 4500);
    const QString out = Saved(32);
    // The file's own line ends stay.
    EXPECT_TRUE(out.startsWith("WEBVTT - film\nKind: captions\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("::cue { color: yellow; }"));
    EXPECT_TRUE(out.contains("NOTE This is a comment\nspanning lines"));
    EXPECT_TRUE(out.contains("intro\n00:00:01.000 --> 00:00:03.000 align:start position:10%\n"
                             "<v Bob>Hello <i>there</i> &amp; welcome"));
    EXPECT_TRUE(out.contains("<b>bold</b> &lt;3"));
}

TEST_F(Formats, MicroDvdUsesTheFrameRate)
{
    ASSERT_TRUE(LoadSubtitleFromText(u"{50}{100}Two to four", 25, GetFormatIndex(u"MicroDVD")));
    EXPECT_EQ(EngineCues()[0].initial, 2000);
    // 0 or less (and NaN) mean 25.
    for (float fps : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ASSERT_TRUE(LoadSubtitleFromText(u"{50}{100}x", fps, GetFormatIndex(u"MicroDVD")));
        EXPECT_EQ(EngineCues()[0].final, 4000) << fps;
    }
    ASSERT_TRUE(LoadSubtitleFromText(u"{50}{100}x", 50, GetFormatIndex(u"MicroDVD")));
    EXPECT_EQ(EngineCues()[0].final, 2000);
    const QString out = Saved(GetFormatIndex(u"MicroDVD"), 0);
    EXPECT_TRUE(out.startsWith("{25}{50}x")) << out.toStdString();
}

TEST_F(Formats, SubRipAsUsersHaveIt)
{
    // No counters, "." for milliseconds, a blank line inside a text, a broken block in the middle.
    ASSERT_TRUE(LoadText(u"00:00:01.000 --> 00:00:02.000\nfirst\n\n"
                         u"2\n00:00:03,000 --> 00:00:04,000\nkept\n\nafter blank\n\n"
                         u"3\n00:00:0x,000 --> garbage\nlost\n\n"
                         u"4\n00:00:05,000 --> 00:00:06,000\nlast\n",
        u"SubRip"));
    const std::vector<TCue> cues = EngineCues();
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(Utf8(cues[0].text), "first");
    EXPECT_EQ(Utf8(cues[1].text), "kept\r\n\r\nafter blank\r\n\r\n3\r\n00:00:0x,000 --> garbage\r\nlost");
    EXPECT_EQ(cues[2].initial, 5000);
}

TEST_F(Formats, HtmlTagsMapBothWays)
{
    const struct {
        const char16_t* in;
        const char* tags;
        const char* saved;
        const char* plain;
    } cases[] = {
        {u"<i>a</i> <B>b</B> <u>c</u> <s>d</s>", "{I}a{/I} {B}b{/B} {U}c{/U} {S}d{/S}", "<i>a</i> <b>b</b> <u>c</u> <s>d</s>",
            "a b c d"},
        {u"<font color=\"#00ff00\">g</font>", "{C:#00FF00}g{/C}", "<font color=\"#00FF00\">g</font>", "g"},
        {u"<font color=red>r</font>", "{C:#FF0000}r{/C}", "<font color=\"#FF0000\">r</font>", "r"},
        {u"<font face=\"Arial\">f</font>", "<font face=\"Arial\">f</font>", "<font face=\"Arial\">f</font>", "f"},
        {u"{\\an8}a < b", "{\\an8}a < b", "{\\an8}a < b", "{\\an8}a < b"},
    };
    for (const auto& c : cases) {
        SetSubtitleWorkWithTags(1);
        std::u16string text = u"1\n00:00:01,000 --> 00:00:02,000\n";
        text += c.in;
        ASSERT_TRUE(LoadText(text.c_str(), u"SubRip"));
        EXPECT_EQ(Utf8(EngineCues()[0].text), c.tags);
        const QString out = Saved(25);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.saved))) << out.toStdString();
        SetSubtitleWorkWithTags(0);
        ASSERT_TRUE(LoadText(text.c_str(), u"SubRip"));
        EXPECT_EQ(Utf8(EngineCues()[0].text), c.plain);
    }
}

// A SubRip file read from disk converts its markup inside the loaded text; it must read exactly
// as the same text passed in, whatever the markup, case, line breaks and tag handling, and a save
// in its format must write the markup back as the file had it.
TEST_F(Formats, SubRipFileMarkupReadsAsFromText)
{
    const char16_t* const texts[] = {u"<I>a</I> <b>b</B> <u>c</u> <S>d</s>", u"</ i> and <i >spaced</i >", u"<<i>x</i>>",
        u"<i", u"a <b", u"1 < 2 > 0", u"<i>multi\r\nline</i>\r\n<b>three</b>", u"<font color=\"red\">r</font> <i>i</i>",
        u"<x>unknown</x> <i>i</i>", u"{\\an8}<i>top</i>", u"<i>wide \u00e9\u20ac\U0001F600</i>"};
    for (const char16_t* lineBreak : {u"\r\n", u"\n"})
        for (int tags = 0; tags < 2; ++tags) {
            SetSubtitleWorkWithTags(tags);
            std::u16string file;
            for (size_t i = 0; i < std::size(texts); ++i) {
                std::u16string text = texts[i];
                if (std::u16string(lineBreak) != u"\r\n")
                    text = QString::fromStdU16String(text).replace("\r\n", "\n").toStdU16String();
                file += QString("%1%2%3:00:01,000 --> %3:00:02,000%2").arg(i + 1).arg(QString::fromStdU16String(lineBreak))
                            .arg(i, 2, 10, QChar('0')).toStdU16String();
                file += text + lineBreak + lineBreak;
            }
            ASSERT_TRUE(LoadText(file.c_str(), u"SubRip"));
            const std::vector<TCue> expected = EngineCues();
            ASSERT_EQ(expected.size(), std::size(texts));
            const QString path = dir.filePath("markup.srt");
            ASSERT_TRUE(WriteBytes(path, QString::fromStdU16String(file).toUtf8()));
            ASSERT_TRUE(LoadFile(path));
            EXPECT_EQ(EngineCues(), expected) << "tags " << tags;
            // Saved in its format with one cue's times edited, every cue's markup is back as written.
            const std::u16string text2 = EngineCues()[2].text;
            ASSERT_TRUE(SetSubtitle(2, 2000, 2500, text2.c_str()));
            const QString saved = dir.filePath("markup-saved.srt");
            ASSERT_TRUE(SaveFile(saved, GetFormatIndex(u"SubRip")));
            EXPECT_EQ(QString::fromUtf8(ReadBytes(saved)),
                QString::fromStdU16String(file).replace("02:00:01,000 --> 02:00:02,000", "00:00:02,000 --> 00:00:02,500"))
                << "tags " << tags;
        }
}

} // namespace

/*
 * Tests TTML and iTunes Timed Text loading and saving through the engine's file functions. Each
 * test writes or picks a file, loads it and compares EngineCues with the expected cues; saved
 * output is also re-parsed with ParseRoot to check the root element's namespace and attributes.
 * Region positions come back as TExtraInfoKind5 records through Rect. The fixture turns tag
 * handling on before each test, then closes the file and turns tags back on afterwards, because
 * some tests switch tags off partway through. kItt and kTtml are the format indices passed to
 * SaveFile and LoadFile and expected from CurrentFormatIndex.
 */
#include "formattestutil.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kItt = 4;
constexpr int32_t kTtml = 33;

// Builds a path under the engine folder of CW_TEST_DATA, taking the file name as Latin-1.
QString DataFile(const char* name)
{
    return QStringLiteral(CW_TEST_DATA "/engine/") + QString::fromLatin1(name);
}

struct TRootInfo {
    QString namespaceUri;
    QXmlStreamAttributes attributes;
    bool wellFormed = false;
};

// Reads the whole document to its end so hasError reflects a fault anywhere in it, but keeps the
// namespace and attributes of the first start element only; with no element at all they stay empty
// and only wellFormed is meaningful.
TRootInfo ParseRoot(const QByteArray& xml)
{
    TRootInfo info;
    QXmlStreamReader reader(xml);
    bool first = true;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && first) {
            info.namespaceUri = reader.namespaceUri().toString();
            info.attributes = reader.attributes();
            first = false;
        }
    }
    info.wellFormed = !reader.hasError();
    return info;
}

// record starts null, so a call that sets nothing yields nullptr, which every caller checks before
// reading fields.
const TExtraInfoKind5* Rect(int32_t index)
{
    void* record = nullptr;
    GetSubtitleExtraInfo(index, &record);
    return static_cast<const TExtraInfoKind5*>(record);
}

class Ttml : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    // Tags are switched back on after closing so a test that turned them off does not change how
    // the next test loads.
    void TearDown() override
    {
        CloseSubtitleFile();
        SetSubtitleWorkWithTags(1);
    }
    QString Path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(Ttml, FfmpegOutputLoadsWithTheCuesOfItsSource)
{
    SetSubtitleWorkWithTags(0); // ffmpeg drops the styling of the source
    ASSERT_TRUE(LoadFile(DataFile("ffmpeg-source.srt")));
    const std::vector<TCue> source = EngineCues();
    ASSERT_EQ(source.size(), 3u);
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(DataFile("ffmpeg.ttml")));
    EXPECT_EQ(CurrentFormatIndex(), kTtml);
    EXPECT_EQ(EngineCues(), source);
    // Its cues sit in the region named on their span: origin 3% 0%, extent 97% 97%.
    EXPECT_EQ(GetSubtitleExtraInfoType() & 0xFF, 5);
    // The fields are compared in the order Left, Right, Top, Bottom: origin 3% 0% with extent 97%
    // 97% gives Left 3, Right 3+97=100, Top 0, Bottom 0+97=97.
    const TExtraInfoKind5* r = Rect(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((std::vector<int32_t>{r->Left, r->Right, r->Top, r->Bottom}), (std::vector<int32_t>{3, 100, 0, 97}));
}

TEST_F(Ttml, WritesWellFormedTtmlThatReadsBack)
{
    const std::vector<TCue> cues = {
        {1000, 3500, u"{I}Italic{/I} and {B}bold{/B}\r\n{U}under{/U} {S}struck{/S} {C:#00FF00}green{/C}"},
        {4000, 5000, u"Quotes \" ' and <markup> & ampersands"},
        {36000000, 36001234, u"{I}Two\r\nlines{/I}"},
        {36002000, 36003000, u"No region"},
    };
    // Values are in Left, Right, Top, Bottom order, as the checks below compare them; the first
    // and third cues share a region.
    const TExtraInfoKind5 regions[] = {{10, 90, 80, 95}, {0, 100, 0, 20}, {10, 90, 80, 95}};
    CreateNewSubtitle();
    for (size_t i = 0; i < cues.size(); ++i)
        AddSubtitle(cues[i].initial, cues[i].final, cues[i].text.c_str(), i < 3 ? &regions[i] : nullptr);
    ASSERT_TRUE(SaveFile(Path("out.ttml"), kTtml));
    const QByteArray xml = ReadBytes(Path("out.ttml"));
    const TRootInfo root = ParseRoot(xml);
    EXPECT_TRUE(root.wellFormed);
    EXPECT_EQ(root.namespaceUri, QString("http://www.w3.org/ns/ttml"));
    EXPECT_TRUE(xml.contains("<br/>"));
    // The third cue starts at 36000000 ms, which is 10 h, so hours above 9 must be written as two
    // digits with milliseconds after the dot.
    EXPECT_TRUE(xml.contains("begin=\"10:00:00.000\" end=\"10:00:01.234\""));
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(Path("out.ttml")));
    EXPECT_EQ(CurrentFormatIndex(), kTtml);
    // Texts must survive exactly, including the quotes, angle brackets and ampersand that the
    // writer has to escape.
    EXPECT_EQ(EngineCues(), cues);
    EXPECT_EQ(GetSubtitleExtraInfoType() & 0xFF, 5);
    for (int32_t i = 0; i < 3; ++i) {
        const TExtraInfoKind5* r = Rect(i);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ((std::vector<int32_t>{r->Left, r->Right, r->Top, r->Bottom}),
            (std::vector<int32_t>{regions[i].Left, regions[i].Right, regions[i].Top, regions[i].Bottom}))
            << i;
    }
    // A cue in no region has a record of zeros (none, as the writer reads it).
    ASSERT_NE(Rect(3), nullptr);
    EXPECT_EQ((std::vector<int32_t>{Rect(3)->Left, Rect(3)->Right, Rect(3)->Top, Rect(3)->Bottom}),
        (std::vector<int32_t>{0, 0, 0, 0}));

    // With tag handling off the styling is dropped on load.
    SetSubtitleWorkWithTags(0);
    ASSERT_TRUE(LoadFile(Path("out.ttml")));
    // Only the first cue is checked: its tags are gone but its line break stays.
    EXPECT_EQ(EngineCues()[0].text, u"Italic and bold\r\nunder struck green");
}

TEST_F(Ttml, TimeExpressionsStylesAndNesting)
{
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<tt xmlns="http://www.w3.org/ns/ttml" xmlns:tts="http://www.w3.org/ns/ttml#styling"
    xmlns:ttp="http://www.w3.org/ns/ttml#parameter" ttp:frameRate="25" ttp:tickRate="10000">
  <head>
    <styling>
      <style xml:id="it" tts:fontStyle="italic"/>
      <style xml:id="yel" style="it" tts:color="yellow"/>
    </styling>
  </head>
  <body>
    <div>
      <p begin="00:00:01.5" end="00:00:02:12">clock and frames</p>
      <p begin="3.5s" dur="500ms">offset and duration</p>
      <p begin="125f" end="150f">frames <span style="yel">styled</span></p>
      <p begin="60000t" end="0.1m">ticks   and
         minutes <span tts:textDecoration="underline">under<span tts:fontWeight="bold">both</span></span></p>
      <p begin="bad" end="9s">skipped</p>
    </div>
    <div begin="10s">
      <p begin="1s" end="2s">relative to the division</p>
      <p begin="1h" end="3601s" xml:space="preserve">kept
two  lines</p>
    </div>
  </body>
</tt>)";
    ASSERT_TRUE(WriteBytes(Path("times.xml"), xml));
    ASSERT_TRUE(LoadFile(Path("times.xml")));
    EXPECT_EQ(CurrentFormatIndex(), kTtml);
    // Worked times: 00:00:02:12 at 25 fps is 2000 + 12/25 s = 2480 ms; 125f and 150f are 5000 and
    // 6000; 60000t at 10000 ticks a second and 0.1m are both 6000, so begin equals end; the second
    // division's begin of 10s shifts 1s to 11000 and 1h to 3610000. The "bad" paragraph is
    // dropped, runs of spaces collapse except under xml:space preserve, and style yel inherits
    // italic from it.
    const std::vector<TCue> expected = {
        {1500, 2480, u"clock and frames"},
        {3500, 4000, u"offset and duration"},
        {5000, 6000, u"frames {I}{C:#FFFF00}styled{/C}{/I}"},
        {6000, 6000, u"ticks and minutes {U}under{B}both{/B}{/U}"},
        {11000, 12000, u"relative to the division"},
        {3610000, 3611000, u"kept\r\ntwo  lines"},
    };
    EXPECT_EQ(EngineCues(), expected);
}

TEST_F(Ttml, BadDocuments)
{
    const struct {
        const char* name;
        const char* xml;
    } cases[] = {
        {"not well-formed", "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><p begin=\"1s\" end=\"2s\">x</body></tt>"},
        {"no body", "<tt xmlns=\"http://www.w3.org/ns/ttml\"><head/></tt>"},
        {"no times", "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><p>x</p></body></tt>"},
        {"not TTML", "<html><body><p>x</p></body></html>"},
    };
    // Each document must be refused both when TTML is forced and when the format is left to
    // detection.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(Path("bad.ttml"), c.xml));
        EXPECT_FALSE(LoadFile(Path("bad.ttml"), kTtml)) << c.name;
        EXPECT_FALSE(LoadFile(Path("bad.ttml"))) << c.name;
    }
}

TEST_F(Ttml, StyleReferencesThatFanOutStillLoad)
{
    // Each level names the next one twenty times: resolved naively that is 20^9 visits.
    QByteArray xml = "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\">"
                     "<head><styling>";
    for (int level = 0; level < 10; ++level) {
        QByteArray refs;
        // The level < 9 bound leaves the last style with an empty reference list, so it ends the
        // chain and alone carries italic.
        for (int i = 0; i < 20 && level < 9; ++i)
            refs += "s" + QByteArray::number(level + 1) + " ";
        xml += "<style xml:id=\"s" + QByteArray::number(level) + "\" style=\"" + refs.trimmed() + "\"" +
            (level == 9 ? " tts:fontStyle=\"italic\"" : "") + "/>";
    }
    xml += "</styling></head><body><div><p begin=\"1s\" end=\"2s\" style=\"s0\">x</p></div></body></tt>";
    ASSERT_TRUE(WriteBytes(Path("fan.ttml"), xml));
    ASSERT_TRUE(LoadFile(Path("fan.ttml")));
    // Passing means loading finished and produced the one paragraph; the test sets no time limit
    // of its own.
    EXPECT_EQ(GetSubtitleCount(), 1);
}

TEST_F(Ttml, ItunesTimedTextCarriesTheHeader)
{
    TXAS_Info info{};
    // The language holds characters XML must escape; the root check below expects them back
    // unchanged.
    info.Language = "en\"<&>";
    info.FontName = "arialbd.ttf";
    info.FontSize = 60;
    info.FontColor = 0xFFFFFF00;
    info.X = 10;
    info.Y = 90;
    info.W = 80;
    info.H = 10;
    info.Alignment = 2;
    const std::vector<TCue> cues = {{1001, 2002, u"{I}One{/I}"}, {3600000, 3602500, u"Two\r\n{B}lines{/B}"}};
    FillDocument(cues);
    // At 23.976 fps the header is expected to say frameRate 24 with multiplier 1000 1001, and the
    // cue times to be written in the SMPTE time base.
    ASSERT_TRUE(SaveFile(Path("out.itt"), kItt, -1, 23.976f, &info));
    const QByteArray xml = ReadBytes(Path("out.itt"));
    const TRootInfo root = ParseRoot(xml);
    ASSERT_TRUE(root.wellFormed);
    EXPECT_EQ(root.namespaceUri, QString("http://www.w3.org/ns/ttml"));
    EXPECT_EQ(root.attributes.value("http://www.w3.org/XML/1998/namespace", "lang").toString(), QString("en\"<&>"));
    EXPECT_EQ(root.attributes.value("http://www.w3.org/ns/ttml#parameter", "timeBase").toString(), QString("smpte"));
    EXPECT_EQ(root.attributes.value("http://www.w3.org/ns/ttml#parameter", "frameRate").toString(), QString("24"));
    EXPECT_EQ(root.attributes.value("http://www.w3.org/ns/ttml#parameter", "frameRateMultiplier").toString(), QString("1000 1001"));
    // Expected mapping of the info fields: colour 0xFFFFFF00 as #FFFF00FF, X/Y as origin and W/H
    // as extent in percent, Alignment 2 as right.
    for (const char* part : {"tts:fontFamily=\"arialbd.ttf\"", "tts:fontSize=\"60px\"", "tts:color=\"#FFFF00FF\"",
             "tts:origin=\"10% 90%\"", "tts:extent=\"80% 10%\"", "tts:textAlign=\"right\""})
        EXPECT_TRUE(xml.contains(part)) << part;
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(Path("out.itt")));
    EXPECT_EQ(CurrentFormatIndex(), kItt);
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), cues.size());
    // One frame at 23.976 fps is about 41.7 ms, so a read-back within 21 ms is within half a
    // frame.
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_NEAR(back[i].initial, cues[i].initial, 21) << i; // half a frame
        EXPECT_NEAR(back[i].final, cues[i].final, 21) << i;
        EXPECT_EQ(back[i].text, cues[i].text);
    }
    // The same document named .ttml is TTML.
    ASSERT_TRUE(WriteBytes(Path("same.ttml"), xml));
    EXPECT_EQ(GetFileFormat(U16(Path("same.ttml")).c_str()), kTtml);
}

// Large bodies are read by a pull reader and anything it does not read (here a processing
// instruction) sends the whole document to pugixml: both must give the same cues, positions and
// saves.
TEST_F(Ttml, PullReaderAndTreeReadTheSame)
{
    const struct {
        const char* file;
        int32_t format;
        const char* close;
    } cases[] = {{"pull/features.ttml", kTtml, "</body>"}, {"pull/features.ttml", kItt, "</body>"},
        {"pull/features.ttxt", 8, "</TextStream>"}};
    for (const auto& c : cases) {
        const QByteArray pulled = ReadBytes(DataFile(c.file));
        QByteArray tree = pulled;
        // The instruction goes just before the last closing tag, inside the root, so only the
        // reader that falls back to the tree sees it.
        tree.insert(tree.lastIndexOf(c.close), "<?only-pugixml reads this?>");
        struct TRead {
            std::vector<TCue> cues;
            std::vector<std::vector<int32_t>> rects;
            QByteArray saved;
        } reads[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(WriteBytes(Path("in.xml"), i == 0 ? pulled : tree));
            ASSERT_TRUE(LoadFile(Path("in.xml"), c.format)) << c.file;
            reads[i].cues = EngineCues();
            for (int32_t k = 0; k < GetSubtitleCount(); ++k) {
                // Region records are collected only when the low byte of the extra-info type is 5;
                // otherwise every cue gets an empty entry, so both reads still compare entry by
                // entry.
                const TExtraInfoKind5* r = (GetSubtitleExtraInfoType() & 0xFF) == 5 ? Rect(k) : nullptr;
                reads[i].rects.push_back(r ? std::vector<int32_t>{r->Left, r->Right, r->Top, r->Bottom}
                                           : std::vector<int32_t>{});
            }
            // A save into the loaded file keeps what was not edited.
            ASSERT_TRUE(SetSubtitle(1, 3100, 3900, u"edited"));
            ASSERT_TRUE(SaveFile(Path("out.xml"), c.format));
            // The instruction is stripped from the saved bytes so the tree read's save can equal
            // the pulled read's byte for byte; for the pulled read the replace finds nothing.
            reads[i].saved = ReadBytes(Path("out.xml")).replace("<?only-pugixml reads this?>", "");
            CloseSubtitleFile();
        }
        EXPECT_GT(reads[0].cues.size(), 5u) << c.file;
        EXPECT_EQ(reads[0].cues, reads[1].cues) << c.file;
        EXPECT_EQ(reads[0].rects, reads[1].rects) << c.file;
        EXPECT_EQ(reads[0].saved, reads[1].saved) << c.file;
    }
}

} // namespace

// Files shaped like real ones: detection (content first, extension as tie-breaker), the encoding
// chain and the first cue each reader gets out of them.
#include "enginetestutil.h"

#include <gtest/gtest.h>

#include "common/testenv.h"

namespace {

// One fixture file and what reading it must give: the format's name as GetFormatIndex knows it,
// the number of cues, the first cue's start, end and text, and the code page the load settles on.
struct TFixture {
    const char* file;
    const char16_t* format;
    int32_t count;
    TCue first;
    int32_t codePage;
};

// Each entry's file lies under the "engine/" test data folder. Expected texts have their lines
// joined by CRLF and their tags in the engine's brace form, since the suite works with tags on.
// Same-named files with different extensions, such as microdvd.sub and microdvd.txt, must each be
// detected on their own.
const TFixture kFixtures[] = {
    {"subrip_bom_crlf.srt", u"SubRip", 3, {1000, 3500, u"{I}Where are you going?{/I}"}, 65001},
    {"subrip_lf_1251.srt", u"SubRip", 3, {1000, 3000, u"Привет, как дела?\r\nВсё хорошо, спасибо."}, 1251},
    {"subrip_utf16le.srt", u"SubRip", 2, {1000, 2000, u"Ünïcödé ☺"}, 1200},
    {"webvtt.vtt", u"WebVTT", 2, {1000, 3000, u"<v Bob>Hello {I}there{/I} & welcome"}, 65001},
    {"ass.ass", u"Advanced SubStation Alpha", 3, {1000, 3500, u"{I}Hello{/I}, world\r\nsecond line"}, 65001},
    {"ssa.ssa", u"SubStation Alpha", 2, {1000, 2000, u"First\r\nline two"}, 65001},
    {"microdvd.sub", u"MicroDVD", 3, {1001, 3003, u"{I}Italic line{/I}\r\nPlain line"}, 65001},
    {"microdvd.txt", u"MicroDVD", 2, {1000, 3000, u"First\r\nSecond line"}, 65001},
    {"subviewer2.sub", u"SubViewer 2.0", 2, {1000, 3000, u"First line\r\nsecond line"}, 65001},
    {"subviewer1.sub", u"SubViewer 1.0", 2, {1000, 3000, u"First\r\nsecond"}, 65001},
    {"sami.smi", u"SAMI", 2, {1000, 3000, u"Hello {I}there{/I}\r\nsecond & line"}, 65001},
    {"mpl2.txt", u"MPL2", 2, {1000, 3000, u"{I}Italic line{/I}\r\nplain"}, 65001},
    {"tmplayer.txt", u"TMPlayer", 2, {1000, 3000, u"First line\r\nsecond line"}, 65001},
    {"tmplayer_1250.txt", u"TMPlayer", 3, {1000, 4000, u"Příliš žluťoučký kůň úpěl ďábelské ódy."}, 1250},
    {"adobeencore.txt", u"Adobe Encore", 2, {1000, 3480, u"First line\r\nsecond line"}, 65001},
    {"dvdstudiopro.txt", u"DVD Studio Pro", 2, {1000, 3480, u"First line\r\nsecond line"}, 65001},
    {"avidds.txt", u"Avid DS", 2, {1000, 3480, u"First line\r\nsecond line"}, 65001},
    {"quicktime.txt", u"QuickTime Text", 2, {1500, 3000, u"First line\r\nsecond line"}, 65001},
    {"ulead.txt", u"Ulead DVD Workshop 2.0", 2, {1000, 3480, u"First line\r\nsecond line"}, 65001},
    {"sony.sub", u"Sony DVD Architect", 2, {1000, 3480, u"First line\r\nsecond line"}, 65001},
    {"mpsub.sub", u"MPSub", 2, {1000, 3500, u"First line\r\nsecond line"}, 65001},
    {"dvdsubtitle.sub", u"DVDSubtitle", 2, {1000, 3000, u"First line\r\nsecond line"}, 65001},
    {"spruce.stl", u"Spruce STL", 2, {1000, 3480, u"{I}First line{/I}\r\nsecond line"}, 65001},
    {"youtube.sbv", u"YouTube SBV", 2, {1000, 3500, u"First line\r\nsecond line"}, 65001},
    {"jacosub.jss", u"JACOSub", 2, {1000, 3500, u"{I}First line{/I}\r\nsecond line"}, 65001},
    {"phoenix.pjs", u"Phoenix Japanimation Society", 2, {1000, 3520, u"First line\r\nsecond line"}, 65001},
    {"powerdivx.psb", u"PowerDivX", 2, {1000, 3000, u"First line\r\nsecond line"}, 65001},
    {"realtext.rt", u"RealText", 2, {1000, 3500, u"First line\r\nsecond {I}line{/I}"}, 65001},
    {"sasami.s2k", u"Sasami Script", 2, {1000, 3500, u"First line\r\nsecond line"}, 65001},
    {"zerog.zeg", u"ZeroG", 2, {1000, 3500, u"First line\r\nsecond line"}, 65001},
    {"dks.dks", u"DKS", 2, {1000, 3000, u"First line\r\nsecond line"}, 65001},
    {"karaoke.lrc", u"Karaoke LRC", 3, {1000, 3000, u"First line"}, 65001},
};

// Comparing as UTF-8 std::string lets a mismatch print as readable text in the failure message.
std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// SetUp turns tag work on so the expected texts carry their {I} markers. TearDown runs even after
// a failed ASSERT ends the test early, so the engine never keeps a file open for the next case.
class Fixtures : public ::testing::TestWithParam<TFixture> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
};

TEST_P(Fixtures, DetectedAndRead)
{
    const TFixture& f = GetParam();
    const QString path = TestDataPath(QStringLiteral("engine/") + f.file);
    const int32_t format = GetFormatIndex(f.format);
    // A format name the engine does not resolve stops the test here, before the detection checks
    // compare against its index.
    ASSERT_GT(format, 0);
    // Detection from the path alone, before any load, must agree with the format that LoadFile
    // picks on its own.
    EXPECT_EQ(GetFileFormat(U16(path).c_str()), format);
    ASSERT_TRUE(LoadFile(path));
    EXPECT_EQ(CurrentFormatIndex(), format);
    // This checks the encoding chain: a file with no BOM, such as subrip_lf_1251.srt, must still
    // land on its stated code page.
    EXPECT_EQ(GetCurrentCodePage(), f.codePage);
    const std::vector<TCue> cues = EngineCues();
    // Every cue is counted, but only the first is compared field by field.
    ASSERT_EQ(int32_t(cues.size()), f.count);
    EXPECT_EQ(cues[0].initial, f.first.initial);
    EXPECT_EQ(cues[0].final, f.first.final);
    EXPECT_EQ(Utf8(cues[0].text), Utf8(f.first.text));
    // Saved in its own format and read again, nothing changes.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QString::fromLatin1(f.file));
    // The save and the reload both pass 25 fps, so frame-based formats read back at the rate they
    // were written.
    ASSERT_TRUE(SaveFile(copy, format, -1, 25));
    ASSERT_TRUE(LoadFile(copy, 0, -1, 25));
    EXPECT_EQ(CurrentFormatIndex(), format);
    const std::vector<TCue> again = EngineCues();
    ASSERT_EQ(again.size(), cues.size());
    // Only start times and texts are compared here; end times and the first-read checks above are
    // not repeated.
    if (std::u16string(f.format) != u"MicroDVD") // its file states 23.976 fps, the save uses 25
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(again[i].initial, cues[i].initial) << i;
            EXPECT_EQ(Utf8(again[i].text), Utf8(cues[i].text)) << i;
        }
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes '_'. For example, "subrip_bom_crlf.srt" becomes "subrip_bom_crlf_srt", which keeps
// microdvd.sub and microdvd.txt distinct.
INSTANTIATE_TEST_SUITE_P(Engine, Fixtures, ::testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.file; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
});

} // namespace

// Every text format: write, read back, compare times (within the format's precision), texts and tags.
#include "enginetestutil.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

enum TTagSupport { kNone, kItalic, kIBU, kIBUC, kLines, kAll };

struct TFormatCase {
    const char16_t* name;
    int precisionMs;
    TTagSupport tags;
};

const TFormatCase kCases[] = {
    {u"Adobe Encore", 40, kNone}, {u"Avid DS", 40, kNone}, {u"DKS", 1000, kNone}, {u"DVD Studio Pro", 40, kNone},
    {u"DVDSubtitle", 10, kNone}, {u"JACOSub", 10, kIBU}, {u"Karaoke LRC", 10, kNone}, {u"MicroDVD", 40, kLines},
    {u"MPL2", 100, kItalic}, {u"MPSub", 1, kNone}, {u"Phoenix Japanimation Society", 40, kNone},
    {u"PowerDivX", 1000, kNone}, {u"QuickTime Text", 10, kNone}, {u"RealText", 10, kIBUC}, {u"SAMI", 1, kAll},
    {u"Sasami Script", 1, kNone}, {u"Sony DVD Architect", 40, kNone}, {u"Spruce STL", 40, kIBU},
    {u"SubRip", 1, kAll}, {u"SubStation Alpha", 10, kAll}, {u"Advanced SubStation Alpha", 10, kAll},
    {u"SubViewer 1.0", 1000, kNone}, {u"SubViewer 2.0", 10, kNone}, {u"TMPlayer", 1000, kNone},
    {u"Ulead DVD Workshop 2.0", 40, kNone}, {u"WebVTT", 1, kIBU}, {u"YouTube SBV", 1, kNone}, {u"ZeroG", 10, kNone},
};

std::u16string StripTags(std::u16string s)
{
    for (const char16_t* t : {u"{B}", u"{/B}", u"{I}", u"{/I}", u"{U}", u"{/U}", u"{S}", u"{/S}", u"{/C}"}) {
        size_t p;
        while ((p = s.find(t)) != std::u16string::npos)
            s.erase(p, std::char_traits<char16_t>::length(t));
    }
    size_t p;
    while ((p = s.find(u"{C:#")) != std::u16string::npos)
        s.erase(p, 11);
    return s;
}

// Cues whose tags each format can hold; the gap, the contiguous pair and the hour cover the
// formats that only stamp start times.
std::vector<TCue> CuesFor(TTagSupport tags, int precision)
{
    std::u16string styled;
    switch (tags) {
    case kAll: styled = u"{B}bold{/B} and {S}gone{/S} {U}under{/U}\r\n{C:#FF0000}red{/C} {I}second{/I}"; break;
    case kIBUC: styled = u"{B}bold{/B} and {U}under{/U}\r\n{C:#FF0000}red{/C} {I}second{/I}"; break;
    case kIBU: styled = u"{B}bold{/B} and {U}under{/U}\r\n{I}second{/I}"; break;
    case kLines: styled = u"{I}whole line\r\nand the next{/I}\r\n{C:#00FF00}green line{/C}"; break;
    case kItalic: styled = u"{I}italic line{/I}\r\nplain line"; break;
    case kNone: styled = u"{I}tags dropped{/I} here\r\nsecond line"; break;
    }
    std::vector<TCue> cues = {
        {1000, 3000, styled},
        {3000, 5000, u"Right after, \"quoted\" & 50% <less>"},
        {61000, 64000, u"Acentos: ñandú, Ærøskøbing"},
        {3723000, 3725000, u"An hour later"},
    };
    if (precision <= 10)
        cues.push_back({3726010, 3727990, u"Fine times"});
    if (tags == kNone)
        cues[0].text = StripTags(cues[0].text);
    return cues;
}

class RoundTrip : public ::testing::TestWithParam<TFormatCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_P(RoundTrip, WriteReadKeepsTimesTextsAndTags)
{
    const TFormatCase& c = GetParam();
    const int32_t format = GetFormatIndex(c.name);
    ASSERT_GT(format, 0);
    const std::vector<TCue> cues = CuesFor(c.tags, c.precisionMs);
    FillDocument(cues);
    const QString path = dir.filePath("out.file");
    ASSERT_TRUE(SaveFile(path, format, -1, 25));
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(path, format, -1, 25)) << ReadBytes(path).toStdString();
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), cues.size()) << ReadBytes(path).toStdString();
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_LE(std::abs(back[i].initial - cues[i].initial), c.precisionMs / 2 + 1) << i;
        EXPECT_LE(std::abs(back[i].final - cues[i].final), c.precisionMs / 2 + 1) << i;
        EXPECT_EQ(QString::fromStdU16String(back[i].text).toStdString(), QString::fromStdU16String(cues[i].text).toStdString()) << i;
    }
    // Detection finds the format again from the content and the file's extension.
    int32_t dl = 0, el = 0;
    char16_t e1 = 0, e2 = 0;
    GetFormatInformation(format, &e1, &e2, &dl, &el);
    std::u16string d(size_t(dl), u'\0'), ext(size_t(el), u'\0');
    GetFormatInformation(format, d.data(), ext.data(), &dl, &el);
    const QString named = dir.filePath("detect" + QString::fromStdU16String(ext.substr(1, ext.find(u';') - 1)));
    ASSERT_TRUE(QFile::rename(path, named));
    EXPECT_EQ(GetFileFormat(U16(named).c_str()), format) << ReadBytes(named).toStdString();
}

TEST_P(RoundTrip, TagsOffDropsTags)
{
    const TFormatCase& c = GetParam();
    const int32_t format = GetFormatIndex(c.name);
    const std::vector<TCue> cues = CuesFor(c.tags, c.precisionMs);
    FillDocument(cues);
    const QString path = dir.filePath("out.file");
    ASSERT_TRUE(SaveFile(path, format));
    SetSubtitleWorkWithTags(0);
    ASSERT_TRUE(LoadFile(path, format));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), cues.size());
    EXPECT_EQ(QString::fromStdU16String(back[0].text).toStdString(), QString::fromStdU16String(StripTags(cues[0].text)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(TextFormats, RoundTrip, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (char16_t ch : std::u16string(info.param.name))
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'))
            name.push_back(char(ch));
    return name;
});

// Documents large enough that the writer hands them to the file in several pieces: every cue
// comes back, pieces joined with nothing lost or doubled at their seams.
struct TLargeCase {
    const char16_t* name;
    int precisionMs;
    bool xml;
};

class LargeRoundTrip : public ::testing::TestWithParam<TLargeCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_P(LargeRoundTrip, EveryCueComesBack)
{
    const TLargeCase& c = GetParam();
    const int32_t format = GetFormatIndex(c.name);
    ASSERT_GT(format, 0);
    std::vector<TCue> cues;
    for (int i = 0; i < 6000; ++i) {
        const std::u16string n = QString::number(i).toStdU16String();
        cues.push_back({i * 2000 + 1000, i * 2000 + 2500,
            c.xml ? u"Cue " + n + u" {I}\u00f1and\u00fa{/I} & <x>\r\nline two" : u"Cue " + n + u"\r\nline two"});
    }
    FillDocument(cues);
    const QString path = dir.filePath("large.file");
    ASSERT_TRUE(SaveFile(path, format, -1, 25));
    ASSERT_GT(QFileInfo(path).size(), 1 << 19);
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(path, format, -1, 25));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        ASSERT_LE(std::abs(back[i].initial - cues[i].initial), c.precisionMs) << i;
        ASSERT_LE(std::abs(back[i].final - cues[i].final), c.precisionMs) << i;
        ASSERT_EQ(QString::fromStdU16String(back[i].text).toStdString(), QString::fromStdU16String(cues[i].text).toStdString()) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(WrittenInPieces, LargeRoundTrip,
    ::testing::Values(TLargeCase{u"TTML/DFXP", 1, true}, TLargeCase{u"iTunes Timed Text", 40, true},
        TLargeCase{u"GPAC TTXT", 1, true}, TLargeCase{u"Scenarist SCC", 40, false},
        TLargeCase{u"Cavena 890", 40, false}),
    [](const auto& info) {
        std::string name;
        for (char16_t ch : std::u16string(info.param.name))
            if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'))
                name.push_back(char(ch));
        return name;
    });

} // namespace

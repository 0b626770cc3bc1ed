// Files as other tools write them: one small file per quirk, a table per format, each read with
// detection and compared cue by cue.
#include "formattestutil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/testenv.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct TQuirk {
    const char* file;
    const char16_t* format;
    std::vector<TCue> cues;
};


class Quirks : public ::testing::TestWithParam<TQuirk> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
};

TEST_P(Quirks, ReadAsTheirToolsMeantThem)
{
    const TQuirk& q = GetParam();
    const QString path = TestDataPath(QStringLiteral("engine/quirks/") + q.file);
    ASSERT_TRUE(QFile::exists(path)) << q.file;
    const int32_t format = GetFormatIndex(q.format);
    ASSERT_GT(format, 0);
    EXPECT_EQ(GetFileFormat(U16(path).c_str()), format);
    ASSERT_TRUE(LoadFile(path));
    EXPECT_EQ(CurrentFormatIndex(), format);
    EXPECT_EQ(EngineCues(), q.cues);
}

const TQuirk kSubRip[] = {
    {"srt_whole_seconds.srt", u"SubRip", {{99000, 101000, u"Whole seconds"}}},
    {"srt_negative.srt", u"SubRip", {{0, 2000, u"Before the start"}, {3000, 4000, u"After"}}},
    {"srt_utf16le_nobom.srt", u"SubRip", {{1000, 2000, u"Sin marca \u00F1"}}},
    {"srt_utf16be_nobom.srt", u"SubRip", {{1000, 2000, u"Big end"}}},
};

const TQuirk kLrc[] = {
    {"lrc_no_extension", u"Karaoke LRC", {{1000, 3500, u"First line"}, {3500, 5000, u"Second line"}}},
};

const TQuirk kWebVtt[] = {
    // Timestamps the WebVTT parsing rules refuse make no cue, as in a browser.
    {"vtt_whole_seconds.vtt", u"WebVTT", {}},
    // YouTube and youtube-dl leave out the blank line between cues.
    {"vtt_no_blank_line.vtt", u"WebVTT", {{400, 2000, u"first"}, {2000, 4000, u"second\r\nstill second"}}},
    {"vtt_header_no_blank.vtt", u"WebVTT", {{1000, 2000, u"Header runs into the cue"}}},
    {"vtt_nul_formfeed.vtt", u"WebVTT", {{1000, 2000, u"nul\uFFFDhere"}, {3000, 4000, u"after a form feed"}}},
    {"vtt_entities.vtt", u"WebVTT", {{1000, 2000, u"\u200Eleft \u200Fright \u2026 caf\u00E9 &"}}},
    {"vtt_header_only.vtt", u"WebVTT", {}},
    {"vtt_negative.vtt", u"WebVTT", {}},
};

const TQuirk kAss[] = {
    {"ass_whole_seconds.ass", u"Advanced SubStation Alpha", {{23000, 25000, u"Whole seconds"}}},
    {"ass_no_events.ass", u"Advanced SubStation Alpha", {}},
    {"ass_negative.ass", u"Advanced SubStation Alpha", {{0, 2000, u"Early"}}},
};

const TQuirk kTtml[] = {
    {"ttml_bare_seconds.ttml", u"TTML/DFXP", {{19764, 21500, u"Bare seconds"}}},
    {"ttml_short_clock_comma.ttml", u"TTML/DFXP", {{62500, 64000, u"Short clock"}, {70250, 72000, u"Comma decimals"}}},
    {"ttml_span_timing.ttml", u"TTML/DFXP", {{1000, 2000, u"First span"}, {3000, 4000, u"Second span"}}},
    {"ttml_no_namespace.ttml", u"TTML/DFXP", {{1000, 2000, u"No namespace"}}},
    {"ttml_end_before_begin.ttml", u"TTML/DFXP", {{5000, 5000, u"Backwards"}, {6000, 7000, u"Fine"}}},
    {"ttml_seq.ttml", u"TTML/DFXP", {{10000, 12000, u"One"}, {13000, 16000, u"Two"}}},
    // Text as HTML parsers take it (pycaption reads it so): a '<' that opens no tag, an HTML entity,
    // a lone '&'.
    {"ttml_loose_text.dfxp", u"TTML/DFXP", {{2000, 4500, u"<< \"Tom's Caf\u00E9 & Bar\" on the quay"}}},
};

// Blanks before, between and inside the frame braces, as pysubs2 reads them; the rate line too.
const TQuirk kMicroDvd[] = {
    {"microdvd_blanks.sub", u"MicroDVD", {{1000, 3000, u"Lantern lit."}, {4000, 6000, u"Harbour quiet."}}},
};

// Non-drop-frame time codes (':') label 30 frames a second while the data runs at 29.97, so a
// label is a frame count: 00:00:01:00 is frame 30, 1001 ms. A frame label of 30 is read as 29.
const TQuirk kScc[] = {
    {"scc_never_erased.scc", u"Scenarist SCC", {{1001, 4001, u"Hello"}}},
    {"scc_frame30.scc", u"Scenarist SCC", {{968, 2002, u"Hello"}}},
};

// Times before the video's start, as tools write them after a shift: kept at 0, never dropped.
const TQuirk kNegative[] = {
    {"microdvd_negative.sub", u"MicroDVD", {{0, 2000, u"Micro"}, {3000, 4000, u"next"}}},
    {"mpl2_negative.txt", u"MPL2", {{0, 2000, u"mpl"}, {3000, 4000, u"next"}}},
    {"sami_negative.smi", u"SAMI", {{0, 2000, u"sami"}, {2000, 3000, u"next"}}},
    {"tmplayer_negative.txt", u"TMPlayer", {{0, 3000, u"tmp"}, {3000, 6000, u"next"}}},
    {"sbv_negative.sbv", u"YouTube SBV", {{0, 2000, u"sbv"}, {3000, 4000, u"next"}}},
};

// Times past the largest a cue holds (2^31 ms, 596 hours), as a long stream's archive has them: the
// cue is shown at that largest time, never dropped.
constexpr int32_t kFar = INT32_MAX;
const TQuirk kPastTheRange[] = {
    {"srt_far.srt", u"SubRip",
        {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {kFar, kFar, u"Past any clock"},
            {3000, 4000, u"Back at the start"}}},
    {"vtt_far.vtt", u"WebVTT", {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {3000, 4000, u"Back at the start"}}},
    {"ass_far.ass", u"Advanced SubStation Alpha",
        {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {3000, 4000, u"Back at the start"}}},
    {"sbv_far.sbv", u"YouTube SBV", {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {3000, 4000, u"Back at the start"}}},
    {"subviewer_far.sub", u"SubViewer 2.0",
        {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {3000, 4000, u"Back at the start"}}},
    {"microdvd_far.sub", u"MicroDVD", {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {3000, 4000, u"Back at the start"}}},
    {"mpl2_far.txt", u"MPL2", {{1000, 2000, u"Stream starts"}, {kFar, kFar, u"Far into the archive"}, {3000, 4000, u"Back at the start"}}},
};

std::string QuirkName(const ::testing::TestParamInfo<TQuirk>& info)
{
    std::string name;
    for (const char* p = info.param.file; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(SubRip, Quirks, ::testing::ValuesIn(kSubRip), QuirkName);
INSTANTIATE_TEST_SUITE_P(WebVtt, Quirks, ::testing::ValuesIn(kWebVtt), QuirkName);
INSTANTIATE_TEST_SUITE_P(Ass, Quirks, ::testing::ValuesIn(kAss), QuirkName);
INSTANTIATE_TEST_SUITE_P(Lrc, Quirks, ::testing::ValuesIn(kLrc), QuirkName);
INSTANTIATE_TEST_SUITE_P(Scc, Quirks, ::testing::ValuesIn(kScc), QuirkName);
INSTANTIATE_TEST_SUITE_P(MicroDvd, Quirks, ::testing::ValuesIn(kMicroDvd), QuirkName);
INSTANTIATE_TEST_SUITE_P(Negative, Quirks, ::testing::ValuesIn(kNegative), QuirkName);
INSTANTIATE_TEST_SUITE_P(Ttml, Quirks, ::testing::ValuesIn(kTtml), QuirkName);
INSTANTIATE_TEST_SUITE_P(PastTheRange, Quirks, ::testing::ValuesIn(kPastTheRange), QuirkName);

} // namespace

// Formats where an empty text only ends the cue before it (stamp formats) or carries nothing to
// show (broadcast caption data): an empty cue cannot be held there.
const char16_t* const kNoEmptyCue[] = {u"Cheetah CAP", u"DKS", u"DVDSubtitle", u"GPAC TTXT", u"Cavena 890",
    u"Karaoke LRC", u"EBU STL", u"QuickTime Text", u"RealText", u"SAMI", u"Scenarist SCC", u"TMPlayer"};

// Every fixture of the suite, saved in every format and read back in it, keeps all its cues (an
// empty one too, where the format can hold it).
TEST(AllFormats, EveryFixtureKeepsItsCues)
{
    SetSubtitleWorkWithTags(1);
    QStringList files;
    for (const QString& sub : {QStringLiteral("engine"), QStringLiteral("engine/quirks")}) {
        const QDir dir(TestDataPath(sub));
        // Cues at the largest time are beyond what formats of two-digit hours or of stamps alone hold.
        for (const QString& name : dir.entryList(QDir::Files))
            if (!name.contains(QLatin1String("_far.")))
                files << dir.filePath(name);
    }
    QTemporaryDir tmp;
    const int32_t formats = GetSupportedFormatsCount();
    for (const QString& file : files) {
        if (!LoadFile(file))
            continue;
        const std::vector<TCue> cues = EngineCues();
        if (cues.empty())
            continue;
        const size_t nonEmpty = size_t(std::count_if(cues.begin(), cues.end(), [](const TCue& c) { return !c.text.empty(); }));
        for (int32_t format = 1; format <= formats; ++format) {
            int32_t length = 0;
            char16_t empty = 0;
            GetFormatName(format, &empty, &length);
            std::u16string name(size_t(length), u'\0');
            GetFormatName(format, name.data(), &length);
            const bool holdsEmpty = std::none_of(std::begin(kNoEmptyCue), std::end(kNoEmptyCue), [&](const char16_t* n) { return name == n; });
            FillDocument(cues);
            const QString out = tmp.filePath(QStringLiteral("out%1").arg(format));
            ASSERT_TRUE(SaveFile(out, format)) << file.toStdString() << " format " << format;
            CloseSubtitleFile();
            ASSERT_TRUE(LoadFile(out, format)) << file.toStdString() << " format " << format;
            EXPECT_EQ(EngineCues().size(), holdsEmpty ? cues.size() : nonEmpty) << file.toStdString() << " format " << format;
            CloseSubtitleFile();
        }
    }
}

// A file refused as a whole says why on the engine's log.
TEST(EngineLog, RefusedFileSaysWhy)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteBytes(path, "just a shopping list\nmilk\nbread\n"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadFile(path));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("CaptionCore: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("no subtitle format recognised"), std::string::npos) << log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadFile(path, GetFormatIndex(u"SubRip")));
    const std::string named = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(named.find("SubRip reader found no subtitle"), std::string::npos) << named;
}

// Markup only one format reads, saved into another: its plain meaning, never the marks as text.
struct TCrossCase {
    const char* file;
    const char16_t* target;
    std::vector<std::u16string> texts; // the first cues as read back from the saved file
    const char* savedHas;              // a piece of the saved file, or empty
};

class CrossFormat : public ::testing::TestWithParam<TCrossCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
};

TEST_P(CrossFormat, SavedAsTheTargetMeansIt)
{
    const TCrossCase& c = GetParam();
    ASSERT_TRUE(LoadFile(TestDataPath(QStringLiteral("engine/quirks/") + c.file)));
    // Through the program's road: a new document filled from the loaded texts.
    FillDocument(EngineCues());
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("saved"));
    const int32_t target = GetFormatIndex(c.target);
    ASSERT_TRUE(SaveFile(out, target));
    const QByteArray bytes = ReadBytes(out);
    EXPECT_TRUE(!*c.savedHas || bytes.contains(c.savedHas)) << bytes.toStdString();
    ASSERT_TRUE(LoadFile(out, target));
    const std::vector<TCue> back = EngineCues();
    ASSERT_GE(back.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i)
        EXPECT_EQ(QString::fromStdU16String(back[i].text).toStdString(), QString::fromStdU16String(c.texts[i]).toStdString()) << i;
}

const TCrossCase kCrossCases[] = {
    {"vtt_voice_markup.vtt", u"Advanced SubStation Alpha", {u"Hello there now", u"\u6F22(kan) at once"},
        ",Default,Bob Smith,0,0,0,,Hello there now"},
    {"vtt_voice_markup.vtt", u"SubStation Alpha", {u"Hello there now"}, "Marked=0,0:00:01.00,0:00:02.00,Default,Bob Smith,0,0,0,,Hello"},
    {"vtt_voice_markup.vtt", u"SubRip", {u"Hello there now", u"\u6F22(kan) at once"}, ""},
    {"vtt_voice_markup.vtt", u"SAMI", {u"Hello there now"}, ""},
    {"vtt_voice_markup.vtt", u"Scenarist SCC", {u"Hello there now"}, ""},
    {"vtt_voice_markup.vtt", u"EBU STL", {u"Hello there now"}, ""},
    {"vtt_voice_markup.vtt", u"WebVTT", {u"<v.loud Bob Smith>Hello <c.yellow>there</c> <lang en>now</lang>"}, ""},
    {"ass_soft_break.ass", u"SubRip", {u"soft break and\u00A0hard"}, ""},
    {"ass_soft_break.ass", u"WebVTT", {u"soft break and\u00A0hard"}, ""},
    {"ass_soft_break.ass", u"Advanced SubStation Alpha", {u"soft\\nbreak and\\hhard"}, "soft\\nbreak and\\hhard"},
    // Override blocks of an Aegisub script: a sign at the top with a fade, karaoke timing. Formats
    // without them keep the text alone; the sign's alignment goes where the target can state it.
    {"aegisub_overrides.ass", u"WebVTT", {u"Where have you been?\r\nI waited all night.", u"{I}Out.{/I} Don't ask.", u"CLOSED",
        u"- Fine.\r\n- Really, fine.", u"La la laaa"}, "00:00:01.000 --> 00:00:05.000 line:0\r\nCLOSED\r\n"},
    {"aegisub_overrides.ass", u"SubRip", {u"Where have you been?\r\nI waited all night.", u"{I}Out.{/I} Don't ask.",
        u"{\\an8}CLOSED", u"- Fine.\r\n- Really, fine.", u"La la laaa"}, "00:00:05,000\r\n{\\an8}CLOSED\r\n"},
    {"aegisub_overrides.ass", u"SAMI", {u"Where have you been?\r\nI waited all night.", u"{I}Out.{/I} Don't ask.", u"CLOSED",
        u"- Fine.\r\n- Really, fine.", u"La la laaa"}, ""},
    {"aegisub_overrides.ass", u"YouTube SBV", {u"Where have you been?\r\nI waited all night.", u"Out. Don't ask.", u"CLOSED",
        u"- Fine.\r\n- Really, fine.", u"La la laaa"}, ""},
    {"aegisub_overrides.ass", u"SubStation Alpha", {u"Where have you been?\r\nI waited all night.", u"{I}Out.{/I} Don't ask.",
        u"{\\an8\\fad(200,200)}CLOSED", u"- Fine.\r\n- Really, fine.", u"{\\k20}La {\\k30}la {\\k40}laaa"}, "{\\k20}La {\\k30}la"},
    {"aegisub_overrides.ass", u"Advanced SubStation Alpha", {u"Where have you been?\r\nI waited all night.",
        u"{I}Out.{/I} Don't ask.", u"{\\an8\\fad(200,200)}CLOSED", u"- Fine.\r\n- Really, fine.", u"{\\k20}La {\\k30}la {\\k40}laaa"},
        "{\\an8\\fad(200,200)}CLOSED"},
};

INSTANTIATE_TEST_SUITE_P(Engine, CrossFormat, ::testing::ValuesIn(kCrossCases), [](const auto& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char16_t* p = info.param.target; *p; ++p) {
        if (*p < 128 && std::isalnum(int(*p)))
            name.push_back(char(*p));
    }
    return name;
});

// Broadcast character tables: the nearest character they hold, '?' only where none is near, and
// the save's report counts those.
struct TTableCase {
    const char16_t* format;
    const char16_t* back;
};

class CharacterTables : public ::testing::TestWithParam<TTableCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
};

TEST_P(CharacterTables, NearestCharacterOrCountedQuestionMark)
{
    const TTableCase& c = GetParam();
    FillDocument({{1000, 3000, u"\u2018Hi\u2019 \u201Cthere\u201D \u2013 \u2014 \u2026 \uFB01ne\u00A0x \u6F22"}});
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("saved"));
    const int32_t format = GetFormatIndex(c.format);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveFile(out, format));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": 1 character(s) the"), std::string::npos) << log;
    ASSERT_TRUE(LoadFile(out, format));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(QString::fromStdU16String(back[0].text).toStdString(), QString::fromStdU16String(c.back).toStdString());
}

const TTableCase kTableCases[] = {
    {u"Cheetah CAP", u"'Hi' \"there\" - - ... fine\u00A0x ?"},
    // ISO 6937 holds the curly quotes and the no-break space, not the dashes or the ellipsis.
    {u"Cavena 890", u"\u2018Hi\u2019 \u201Cthere\u201D - - ... fine\u00A0x ?"},
    {u"EBU STL", u"\u2018Hi\u2019 \u201Cthere\u201D - - ... fine\u00A0x ?"},
    // CEA-608 holds the opening quotes, the em dash and (as its transparent space) the no-break space.
    {u"Scenarist SCC", u"\u2018Hi' \u201Cthere\u201D - \u2014 ... fine\u00A0x ?"},
};

INSTANTIATE_TEST_SUITE_P(Engine, CharacterTables, ::testing::ValuesIn(kTableCases), [](const auto& info) {
    std::string name;
    for (const char16_t* p = info.param.format; *p; ++p) {
        if (*p < 128 && std::isalnum(int(*p)))
            name.push_back(char(*p));
    }
    return name;
});

// A caption after a short one: its data goes out while the short one shows, so it comes late only
// by what its data needs to be sent.
TEST(SccWriter, CaptionAfterAShortOneComesOnTime)
{
    SetSubtitleWorkWithTags(1);
    FillDocument({{1000, 1300, u"A"}, {1600, 3000, u"A longer second caption"}, {5000, 6000, u"Third"}});
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("timing.scc"));
    ASSERT_TRUE(SaveFile(out, GetFormatIndex(u"Scenarist SCC")));
    ASSERT_TRUE(LoadFile(out));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_NEAR(back[0].final, 1300, 34);
    // From the first flip (frames 30-31) its 19 pairs of data and the erase end at frame 52.
    EXPECT_LE(back[1].initial, 1735) << ReadBytes(out).toStdString();
    EXPECT_NEAR(back[2].initial, 5000, 34);
    CloseSubtitleFile();
}

// Cavena 890 holds two lines of 51 characters: longer texts are wrapped anew, and what even two
// lines cannot hold is reported, never cut silently.
TEST(Cavena890Writer, LongTextsWrappedOrReported)
{
    SetSubtitleWorkWithTags(1);
    const std::u16string words = u"This line is a good deal longer than the fifty-one characters a line holds";
    FillDocument({{1000, 3000, words}, {4000, 6000, u"one\r\ntwo\r\nthree"},
        {7000, 9000, words + u" " + words + u" " + words}});
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("wrap.890"));
    const int32_t format = GetFormatIndex(u"Cavena 890");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveFile(out, format));
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(LoadFile(out, format));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(QString::fromStdU16String(back[0].text).toStdString(),
        "This line is a good deal longer than the fifty-one\r\ncharacters a line holds");
    EXPECT_EQ(QString::fromStdU16String(back[1].text).toStdString(), "one\r\ntwo three");
    EXPECT_EQ(log.find("subtitle 1 "), std::string::npos) << log;
    EXPECT_NE(log.find("subtitle 3 is longer than the two lines"), std::string::npos) << log;
    CloseSubtitleFile();
}

// Files the engine writes, read by ffmpeg (when installed) as an independent reader: the same cues
// at the same times.
class ReadByFfmpeg : public ::testing::TestWithParam<const char16_t*> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(0); }
    void TearDown() override
    {
        CloseSubtitleFile();
        SetSubtitleWorkWithTags(1);
    }
};

TEST_P(ReadByFfmpeg, SameCues)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<TCue> cues = {{1000, 3000, u"First line\r\nsecond"}, {3000, 5000, u"Right after & so"},
        {61000, 64010, u"After a gap"}, {3723000, 3725010, u"An hour later"}};
    FillDocument(cues);
    QTemporaryDir tmp;
    int32_t dl = 0, el = 0;
    char16_t e1 = 0, e2 = 0;
    const int32_t format = GetFormatIndex(GetParam());
    GetFormatInformation(format, &e1, &e2, &dl, &el);
    std::u16string d(size_t(dl), u'\0'), ext(size_t(el), u'\0');
    GetFormatInformation(format, d.data(), ext.data(), &dl, &el);
    const QString written = tmp.filePath("written" + QString::fromStdU16String(ext.substr(1, ext.find(u';') - 1)));
    ASSERT_TRUE(SaveFile(written, format));
    const QString converted = tmp.filePath(QStringLiteral("converted.srt"));
    QProcess process;
    process.start(ffmpeg, {"-v", "error", "-nostdin", "-i", written, converted});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(LoadFile(converted, GetFormatIndex(u"SubRip")));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), cues.size()) << ReadBytes(converted).toStdString();
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_NEAR(back[i].initial, cues[i].initial, 10) << i;
        EXPECT_NEAR(back[i].final, cues[i].final, 10) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, ReadByFfmpeg,
    ::testing::Values(u"SubRip", u"Advanced SubStation Alpha", u"WebVTT", u"RealText", u"JACOSub"),
    [](const auto& info) {
        std::string name;
        for (const char16_t* p = info.param; *p; ++p) {
            if (*p < 128 && std::isalnum(int(*p)))
                name.push_back(char(*p));
        }
        return name;
    });

// Files as other tools write them: one small file per quirk, a table per format, each read with
// detection and compared cue by cue.
#include "formattestutil.h"

#include <gtest/gtest.h>

#include "common/testenv.h"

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
};

const TQuirk kWebVtt[] = {
    {"vtt_whole_seconds.vtt", u"WebVTT", {{99000, 101000, u"Whole seconds"}}},
    // YouTube and youtube-dl leave out the blank line between cues.
    {"vtt_no_blank_line.vtt", u"WebVTT", {{400, 2000, u"first"}, {2000, 4000, u"second\r\nstill second"}}},
    {"vtt_header_no_blank.vtt", u"WebVTT", {{1000, 2000, u"Header runs into the cue"}}},
    {"vtt_nul_formfeed.vtt", u"WebVTT", {{1000, 2000, u"nul\uFFFDhere"}, {3000, 4000, u"after a form feed"}}},
    {"vtt_entities.vtt", u"WebVTT", {{1000, 2000, u"\u200Eleft \u200Fright \u2026 caf\u00E9 &"}}},
    {"vtt_header_only.vtt", u"WebVTT", {}},
    {"vtt_negative.vtt", u"WebVTT", {{0, 1000, u"early"}}},
};

const TQuirk kAss[] = {
    {"ass_whole_seconds.ass", u"Advanced SubStation Alpha", {{23000, 25000, u"Whole seconds"}}},
    {"ass_no_events.ass", u"Advanced SubStation Alpha", {}},
    {"ass_negative.ass", u"Advanced SubStation Alpha", {{0, 2000, u"Early"}}},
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

} // namespace

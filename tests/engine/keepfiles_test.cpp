// Files as other tools write them, saved back into their own format: one change to one cue changes
// the file in that cue's bytes alone; everything else, the byte-order mark and the last line end
// included, comes back as it was.
#include "enginetestutil.h"
#include "common/testenv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TChanges = std::vector<std::pair<QByteArray, QByteArray>>;

struct TKeepCase {
    const char* file;
    int32_t format;
    int32_t textCue; // gets an "X" at the end of its text
    TChanges textChanges;
    int32_t timeCue; // moved by the times below
    int32_t startShift, endShift;
    TChanges timeChanges;
    int32_t deletedCue;
    TChanges deleteChanges;
    TChanges bothChanges; // the time cue moved as above and an "X" put at the end of its text
};

const TKeepCase kCases[] = {
    // Aegisub: the speaker field named Actor, a Comment line, a literal "|", \n soft breaks.
    {"aegisub_actor.ass", 27, 0, {{"{\\i0} file\n", "{\\i0} fileX\n"}},
        4, 500, 400, {{"0:00:10.00,0:00:12.00,Default,NTP", "0:00:10.50,0:00:12.40,Default,NTP"}},
        1, {{"Dialogue: 1,0:00:04.00,0:00:06.00,Sign,,0,0,20,,{\\an8\\pos(640,40)}EXIT | ENTRANCE\n", ""}},
        {{"0:00:10.00,0:00:12.00,Default,NTP", "0:00:10.50,0:00:12.40,Default,NTP"}, {",,Last line\n", ",,Last lineX\n"}}},
    // Fields in another order than the usual one.
    {"libass_order.ass", 27, 2, {{"Third event\n", "Third eventX\n"}},
        1, 200, 300, {{"Default,0:00:02.00,0:00:04.00,B", "Default,0:00:02.20,0:00:04.30,B"}},
        3, {{"Dialogue: 0,Default,0:00:06.00,0:00:08.00,A,0,0,0,,Fourth event\n", ""}},
        {{"Default,0:00:02.00,0:00:04.00,B", "Default,0:00:02.20,0:00:04.30,B"}, {"Second event\n", "Second eventX\n"}}},
    // The times apart and the end before the start; the speaker field named Actor.
    {"apart_times.ass", 27, 0, {{",,Opening words\r\n", ",,Opening wordsX\r\n"}},
        2, -1000, 1500, {{"0:00:07.25,Default,0:00:05.00,", "0:00:08.75,Default,0:00:04.00,"}},
        1, {{"Dialogue: 0,0:00:04.00,Alt,0:00:02.50,Kim,0,0,0,,{\\i1}Second{\\i0} line\r\n", ""}},
        {{"0:00:07.25,Default,0:00:05.00,", "0:00:08.75,Default,0:00:04.00,"}, {",,Third, with commas\r\n", ",,Third, with commasX\r\n"}}},
    // Counters that are not 1..N, no line end after the last line: a delete leaves those before it
    // as they were and counts on from them.
    {"ripped_numbers.srt", 25, 4, {{"after this", "after thisX"}},
        1, 250, 500, {{"00:00:03,000 --> 00:00:04,000", "00:00:03,250 --> 00:00:04,500"}},
        2, {{"6\r\n00:00:05,000 --> 00:00:06,000\r\nA | literal bar\r\n\r\n", ""},
               {"8\r\n00:00:07", "5\r\n00:00:07"}, {"10\r\n00:00:09", "6\r\n00:00:09"}},
        {{"00:00:03,000 --> 00:00:04,000", "00:00:03,250 --> 00:00:04,500"}, {"</i> number", "</i> numberX"}}},
    // YouTube: settings after the signature, cue settings, inline timestamps, ruby; blocks whose
    // timestamps the WebVTT rules refuse; no line end after the last line.
    {"youtube.vtt", 32, 1, {{"</ruby> reading\n", "</ruby> readingX\n"}},
        3, 100, 0, {{"00:00:06.000 --> 00:00:07.000", "00:00:06.100 --> 00:00:07.000"}},
        2, {{"00:04.000 --> 00:05.000\nShort form\n\n", ""}},
        {{"00:00:06.000 --> 00:00:07.000", "00:00:06.100 --> 00:00:07.000"}, {"Last cue", "Last cueX"}}},
    // A space after WEBVTT, a note, identifiers.
    {"browser.vtt", 32, 0, {{"\nOne\n", "\nOneX\n"}},
        1, 0, 500, {{"00:00:03.000 line:90%", "00:00:03.500 line:90%"}},
        2, {{"3\n00:00:03.000 --> 00:00:04.000\nThree\n\n", ""}},
        {{"00:00:03.000 line:90%", "00:00:03.500 line:90%"}, {"\nTwo\n", "\nTwoX\n"}}},
    // Minutes and seconds alone, as browsers' examples write them; settings after the arrow.
    {"short_form.vtt", 32, 2, {{"to the hour\n", "to the hourX\n"}},
        1, 200, 0, {{"00:05.000 -->  00:09.000", "00:05.200 -->  00:09.000"}},
        0, {{"1\n00:01.000 --> 00:04.000\nNever drink liquid nitrogen.\n\n", ""}},
        {{"00:05.000 -->  00:09.000", "00:05.200 -->  00:09.000"}, {"You could die.\n", "You could die.X\n"}}},
    // MicroDVD as MPlayer writes it: a frame rate line, whole-cue and line codes, an empty end frame.
    {"mplayer.sub", 12, 4, {{"Last one", "Last oneX"}},
        1, 417, 0, {{"{80}{120}", "{90}{120}"}},
        2, {{"{130}{}No end frame\r\n", ""}},
        {{"{80}{120}", "{90}{120}"}, {"plain line", "plain lineX"}}},
    // MicroDVD texts ending in blanks, as old rips have them: typed at the end, the blanks stay after it.
    {"trailing_spaces.sub", 12, 0, {{"go.   \r\n", "go.X   \r\n"}},
        2, 400, 400, {{"{250}{300}", "{260}{310}"}},
        1, {{"{150}{225}{y:i}Where to?|Anywhere but here.  \r\n", ""}},
        {{"{250}{300}Fine.\r\n", "{260}{310}Fine.X\r\n"}}},
};

QString Fixture(const char* name) { return TestDataPath(QStringLiteral("engine/keep/") + QLatin1String(name)); }

QByteArray Changed(QByteArray file, const TChanges& changes)
{
    for (const auto& [was, now] : changes) {
        EXPECT_EQ(file.count(was), 1) << was.toStdString();
        file.replace(was, now);
    }
    return file;
}

class KeepFiles : public ::testing::TestWithParam<TKeepCase> {
protected:
    void SetUp() override
    {
        SetSubtitleWorkWithTags(1);
        Original = ReadBytes(Fixture(GetParam().file));
        ASSERT_FALSE(Original.isEmpty());
        ASSERT_TRUE(LoadFile(Fixture(GetParam().file), 0));
        ASSERT_EQ(CurrentFormatIndex(), GetParam().format);
    }
    void TearDown() override { CloseSubtitleFile(); }
    QByteArray Saved()
    {
        const QString out = Dir.filePath(QStringLiteral("out"));
        EXPECT_TRUE(SaveFile(out, GetParam().format));
        return ReadBytes(out);
    }
    QTemporaryDir Dir;
    QByteArray Original;
};

TEST_P(KeepFiles, UntouchedComesBackByteForByte)
{
    for (int32_t i = 0; i < GetSubtitleCount(); ++i)
        ASSERT_TRUE(SetSubtitle(i, CueTimes(i).first, CueTimes(i).second, CueText(i).c_str()));
    EXPECT_EQ(Saved(), Original);
    EXPECT_EQ(GetSavedAnewCount(), 0);
}

TEST_P(KeepFiles, ATextEditChangesThatTextAlone)
{
    const TKeepCase& c = GetParam();
    const std::u16string text = CueText(c.textCue) + u"X";
    ASSERT_TRUE(SetSubtitle(c.textCue, CueTimes(c.textCue).first, CueTimes(c.textCue).second, text.c_str()));
    EXPECT_EQ(Saved(), Changed(Original, c.textChanges));
    EXPECT_EQ(GetSavedAnewCount(), 0);
    // Read back, the cue holds the text given.
    ASSERT_TRUE(LoadFile(Dir.filePath(QStringLiteral("out")), c.format));
    EXPECT_EQ(CueText(c.textCue), text);
}

TEST_P(KeepFiles, ATimeEditChangesThoseTimesAlone)
{
    const TKeepCase& c = GetParam();
    const auto [start, end] = CueTimes(c.timeCue);
    ASSERT_TRUE(SetSubtitle(c.timeCue, start + c.startShift, end + c.endShift, CueText(c.timeCue).c_str()));
    EXPECT_EQ(Saved(), Changed(Original, c.timeChanges));
    EXPECT_EQ(GetSavedAnewCount(), 0);
}

TEST_P(KeepFiles, ATimeAndTextEditChangesThoseAlone)
{
    const TKeepCase& c = GetParam();
    const auto [start, end] = CueTimes(c.timeCue);
    const std::u16string text = CueText(c.timeCue) + u"X";
    ASSERT_TRUE(SetSubtitle(c.timeCue, start + c.startShift, end + c.endShift, text.c_str()));
    EXPECT_EQ(Saved(), Changed(Original, c.bothChanges));
    EXPECT_EQ(GetSavedAnewCount(), 0);
    ASSERT_TRUE(LoadFile(Dir.filePath(QStringLiteral("out")), c.format));
    EXPECT_EQ(CueText(c.timeCue), text);
    EXPECT_EQ(CueTimes(c.timeCue), std::make_pair(start + c.startShift, end + c.endShift));
}

TEST_P(KeepFiles, ADeleteTakesOutThatCueAlone)
{
    const TKeepCase& c = GetParam();
    ASSERT_TRUE(DeleteSubtitle(c.deletedCue));
    EXPECT_EQ(Saved(), Changed(Original, c.deleteChanges));
}

INSTANTIATE_TEST_SUITE_P(RealShapes, KeepFiles, ::testing::ValuesIn(kCases),
    [](const auto& info) { return QString::fromLatin1(info.param.file).replace(u'.', u'_').toStdString(); });

// Timing lines as the WebVTT parsing rules read them: what they refuse makes no cue.
TEST(WebVttTimestamps, OnlyWhatTheParsingRulesAcceptIsACue)
{
    const struct {
        const char* line;
        bool cue;
    } cases[] = {
        {"00:00:01.000 --> 00:00:02.000", true},
        {"00:01.000 --> 00:02.000", true},
        {"0:00:01.000 --> 0:00:02.000", true},
        {"100:00:01.000 --> 100:00:02.000", true},
        {"00:00:01.000-->00:00:02.000 align:start", true},
        {"00:00:60.000 --> 00:01:01.000", false},
        {"00:60:00.000 --> 01:00:01.000", false},
        {"00:60.000 --> 01:01.000", false},
        {"00:00:01,000 --> 00:00:02,000", false},
        {"00:00:01.00 --> 00:00:02.000", false},
        {"00:00:01.0000 --> 00:00:02.000", false},
        {"00:00:1.000 --> 00:00:02.000", false},
        {"00:0a:01.000 --> 00:00:02.000", false},
        {"00:00:01 --> 00:00:02", false},
        {"-00:00:01.000 --> 00:00:02.000", false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString path = dir.filePath(QStringLiteral("t.vtt"));
        const QByteArray file = QByteArray("WEBVTT\n\n") + c.line + "\nText\n\n00:00:09.000 --> 00:00:10.000\nLast\n";
        ASSERT_TRUE(WriteBytes(path, file));
        ASSERT_TRUE(LoadFile(path, 32));
        EXPECT_EQ(GetSubtitleCount(), c.cue ? 2 : 1);
        // Whatever the reader made of it, a save keeps the block.
        ASSERT_TRUE(SetSubtitle(GetSubtitleCount() - 1, 9000, 10500, u"Last"));
        const QString out = dir.filePath(QStringLiteral("out.vtt"));
        ASSERT_TRUE(SaveFile(out, 32));
        QByteArray expected = file;
        expected.replace("00:00:10.000", "00:00:10.500");
        EXPECT_EQ(ReadBytes(out), expected);
        CloseSubtitleFile();
    }
}

// An edited timestamp keeps the form the file gave it (minutes and seconds alone while under an
// hour; hours as wide as written), the other timestamp, the arrow's blanks and the settings.
TEST(WebVttTimestamps, AnEditedTimestampKeepsItsForm)
{
    const struct {
        const char* file;
        int32_t cue;
        int32_t start, end;
        QByteArray was, now;
    } cases[] = {
        {"short_form.vtt", 0, 1500, 4000, "00:01.000 --> 00:04.000", "00:01.500 --> 00:04.000"},
        {"short_form.vtt", 0, 61000, 125250, "00:01.000 --> 00:04.000", "01:01.000 --> 02:05.250"},
        {"short_form.vtt", 1, 5000, 9400, "00:05.000 -->  00:09.000 line:0", "00:05.000 -->  00:09.400 line:0"},
        // The hour reached: hours only where the new time needs them.
        {"short_form.vtt", 2, 3598500, 3600500, "59:58.500 --> 59:59.900", "59:58.500 --> 01:00:00.500"},
        // Written with hours, kept with hours below the hour too.
        {"short_form.vtt", 3, 3599000, 3604000, "01:00:02.000 --> 01:00:04.000 align:end",
            "00:59:59.000 --> 01:00:04.000 align:end"},
        // A short form among long ones.
        {"youtube.vtt", 2, 4000, 5500, "00:04.000 --> 00:05.000", "00:04.000 --> 00:05.500"},
        {"youtube.vtt", 0, 900, 2500, "00:00:01.000 --> 00:00:02.500 align:start", "00:00:00.900 --> 00:00:02.500 align:start"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.was.toStdString());
        ASSERT_TRUE(LoadFile(Fixture(c.file), 32));
        ASSERT_TRUE(SetSubtitle(c.cue, c.start, c.end, CueText(c.cue).c_str()));
        const QString out = dir.filePath(QStringLiteral("out.vtt"));
        ASSERT_TRUE(SaveFile(out, 32));
        EXPECT_EQ(ReadBytes(out), Changed(ReadBytes(Fixture(c.file)), {{c.was, c.now}}));
        EXPECT_EQ(GetSavedAnewCount(), 0);
        ASSERT_TRUE(LoadFile(out, 32));
        EXPECT_EQ(CueTimes(c.cue), std::make_pair(c.start, c.end));
        CloseSubtitleFile();
    }
}

// Events whose fields stand in another order than the usual one: a new event is laid out as the
// file lays out its own, and nothing else of the file changes.
TEST(AssFieldOrder, ANewEventIsLaidOutAsTheFileLaysItsOwn)
{
    SetSubtitleWorkWithTags(1);
    ASSERT_TRUE(LoadFile(Fixture("apart_times.ass"), 27));
    ASSERT_TRUE(InsertSubtitle(2, 4500, 4900, u"New {\\i1}one{\\i0}"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.ass"));
    ASSERT_TRUE(SaveFile(out, 27));
    EXPECT_EQ(GetSavedAnewCount(), 0);
    const QByteArray comment = "Comment: 0,0:00:05.00,Default,0:00:04.00,,0,0,0,,a note\r\n";
    EXPECT_EQ(ReadBytes(out),
        Changed(ReadBytes(Fixture("apart_times.ass")), {{comment, "Dialogue: 0,0:00:04.90,Alt,0:00:04.50,,0,0,0,,New {\\i1}one{\\i0}\r\n" + comment}}));
    ASSERT_TRUE(LoadFile(out, 27));
    ASSERT_EQ(GetSubtitleCount(), 5);
    EXPECT_EQ(CueTimes(2), std::make_pair(4500, 4900));
    CloseSubtitleFile();
}

// A time set anew keeps the hour digits its line gave it; the other time and the text stay as written.
TEST(AssFieldOrder, AnEditedTimeKeepsItsHourDigits)
{
    SetSubtitleWorkWithTags(1);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ass"));
    const QByteArray head = "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\n"
                            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
    ASSERT_TRUE(WriteBytes(in, head + "Dialogue: 0,00:00:01.00,00:00:02.00,Default,,0,0,0,,One\r\n"
                                      "Dialogue: 0, 0:00:03.00 , 0:00:04.00 ,Default,,0,0,0,,Two\r\n"));
    ASSERT_TRUE(LoadFile(in, 27));
    ASSERT_TRUE(SetSubtitle(0, 1000, 3600000 + 2500, u"One!"));
    ASSERT_TRUE(SetSubtitle(1, 3250, 4000, u"Two"));
    const QString out = dir.filePath(QStringLiteral("out.ass"));
    ASSERT_TRUE(SaveFile(out, 27));
    EXPECT_EQ(ReadBytes(out), head + "Dialogue: 0,00:00:01.00,01:00:02.50,Default,,0,0,0,,One!\r\n"
                                     "Dialogue: 0, 0:00:03.25 , 0:00:04.00 ,Default,,0,0,0,,Two\r\n");
    EXPECT_EQ(GetSavedAnewCount(), 0);
    CloseSubtitleFile();
}

// Inline timestamps and ruby: the engine's text is what a SubRip file gets.
TEST(WebVttTimestamps, InlineTimestampsAndRubyReadAsASubRipFileGetsThem)
{
    SetSubtitleWorkWithTags(1);
    ASSERT_TRUE(LoadFile(Fixture("youtube.vtt"), 32));
    const std::u16string first = CueText(0), second = CueText(1);
    EXPECT_EQ(second, u"\u6F22(kan) reading");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.srt"));
    ASSERT_TRUE(SaveFile(out, 25));
    const QByteArray srt = ReadBytes(out);
    EXPECT_FALSE(srt.contains("<00:") || srt.contains("ruby") || srt.contains("<rt>")) << srt.toStdString();
    ASSERT_TRUE(LoadFile(out, 25));
    EXPECT_EQ(CueText(0), u"Hello there");
    EXPECT_EQ(CueText(1), second);
    CloseSubtitleFile();
}

// libass breaks a line at \n only under WrapStyle 2; elsewhere it is a space. The engine's text and
// a SubRip file made from it agree.
TEST(AssSoftBreaks, ReadAndWrittenIntoSubRipAsLibassShowsThem)
{
    SetSubtitleWorkWithTags(1);
    QTemporaryDir dir;
    for (const char* wrap : {"0", "2"}) {
        SCOPED_TRACE(wrap);
        const QString in = dir.filePath(QStringLiteral("in.ass")), out = dir.filePath(QStringLiteral("out.srt"));
        ASSERT_TRUE(WriteBytes(in, QByteArray("[Script Info]\nScriptType: v4.00+\nWrapStyle: ") + wrap +
                "\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,one\\ntwo\n"
                "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\i1}three\\nfour{\\i0}\n"));
        ASSERT_TRUE(LoadFile(in, 27));
        const bool hard = *wrap == '2';
        ASSERT_TRUE(SaveFile(out, 25));
        const QByteArray srt = ReadBytes(out);
        EXPECT_EQ(srt.contains("one two") && srt.contains("three four"), !hard) << srt.toStdString();
        EXPECT_EQ(srt.contains("one\r\ntwo") && srt.contains("three\r\nfour"), hard) << srt.toStdString();
        if (hard) {
            EXPECT_EQ(CueText(0), u"one\r\ntwo");
        }
        CloseSubtitleFile();
    }
}

} // namespace

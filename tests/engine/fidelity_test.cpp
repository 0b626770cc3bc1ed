// Saves in a loaded file's own format: what was not changed comes back byte for byte, edits change
// only their cues, and a deleted cue's comment stays where it stood.
#include "enginetestutil.h"
#include "common/testenv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TFidelityCase {
    const char* file;
    int32_t format;
};

const TFidelityCase kCases[] = {
    {"styled.ass", 27}, {"old.ssa", 26}, {"coords_lf.srt", 25}, {"czech_1250.srt", 25}, {"utf16.srt", 25}, {"sample.vtt", 32},
    {"frames.sub", 12}, {"bilingual.smi", 20}, {"reel.stl", 17}, {"styled.ttml", 33},
};

QString Fixture(const char* name) { return TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(name)); }

class Fidelity : public ::testing::TestWithParam<TFidelityCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_P(Fidelity, UntouchedSaveIsByteForByte)
{
    const TFidelityCase c = GetParam();
    ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
    ASSERT_EQ(CurrentFormatIndex(), c.format);
    // Every cue set to what it already holds counts as untouched.
    for (int32_t i = 0; i < GetSubtitleCount(); ++i)
        ASSERT_TRUE(SetSubtitle(i, CueTimes(i).first, CueTimes(i).second, CueText(i).c_str()));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(SaveFile(out, c.format));
    EXPECT_EQ(ReadBytes(out), ReadBytes(Fixture(c.file)));
}

TEST_P(Fidelity, EditsChangeOnlyTheirCues)
{
    const TFidelityCase c = GetParam();
    ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
    const int32_t count = GetSubtitleCount();
    ASSERT_GE(count, 4);
    // Cue 0: new text. Cue 1: new times. Cue 2: deleted. A new cue before the last one.
    ASSERT_TRUE(SetSubtitle(0, CueTimes(0).first, CueTimes(0).second, u"Edited text"));
    ASSERT_TRUE(SetSubtitle(1, CueTimes(1).first + 200, CueTimes(1).second + 400, CueText(1).c_str()));
    ASSERT_TRUE(DeleteSubtitle(2));
    ASSERT_TRUE(InsertSubtitle(count - 2, 8400, 8800, u"Inserted cue"));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(SaveFile(out, c.format));
    const QString expected = Fixture(c.file) + QStringLiteral(".expected");
    EXPECT_EQ(ReadBytes(out), ReadBytes(expected)) << out.toStdString() << " vs " << expected.toStdString();
    if (qEnvironmentVariableIsSet("CW_FIDELITY_KEEP"))
        QFile::copy(out, expected + QStringLiteral(".new"));
}

INSTANTIATE_TEST_SUITE_P(Formats, Fidelity, ::testing::ValuesIn(kCases),
    [](const auto& info) { return QString::fromLatin1(info.param.file).replace(u'.', u'_').toStdString(); });

// A new position written into a loaded cue's record, as the program's save does: the file changes
// in that cue's position alone.
void Reposition(int32_t index, const void* record, size_t size)
{
    void* loaded = nullptr;
    ASSERT_TRUE(GetSubtitleExtraInfo(index, &loaded));
    std::memcpy(loaded, record, size);
    ASSERT_TRUE(SetSubtitle(index, CueTimes(index).first, CueTimes(index).second, CueText(index).c_str()));
}

struct TMovedEvent {
    const char* file;
    int32_t format;
    int32_t cue;
    TExtraInfoKind3 pos;
    const char* was;  // the part of the line that changes
    const char* now;
};

class FidelityPosition : public ::testing::TestWithParam<TMovedEvent> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_P(FidelityPosition, OnlyTheEventsPositionChanges)
{
    const TMovedEvent c = GetParam();
    ASSERT_TRUE(LoadFile(Fixture(c.file), c.format));
    Reposition(c.cue, &c.pos, sizeof c.pos);
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(SaveFile(out, c.format));
    QByteArray expected = ReadBytes(Fixture(c.file));
    ASSERT_EQ(expected.count(c.was), 1) << c.was;
    expected.replace(c.was, c.now);
    EXPECT_EQ(ReadBytes(out), expected);
}

INSTANTIATE_TEST_SUITE_P(Events, FidelityPosition,
    ::testing::Values(
        // moved
        TMovedEvent{"styled.ass", 27, 1, {700, 95}, "{\\pos(640,80)}CAFE", "{\\pos(700,95)}CAFE"},
        // given a position: the other blocks and every field stay
        TMovedEvent{"styled.ass", 27, 0, {10, 20}, ",Alice,0,0,0,,Good", ",Alice,0,0,0,,{\\pos(10,20)}Good"},
        TMovedEvent{"styled.ass", 27, 3, {1, 2}, "Banner;20,Over", "Banner;20,{\\pos(1,2)}Over"},
        // position taken away
        TMovedEvent{"styled.ass", 27, 1, {0, 0}, "{\\pos(640,80)}CAFE", "CAFE"},
        TMovedEvent{"old.ssa", 26, 1, {100, 50}, "{\\pos(192,20)}Second", "{\\pos(100,50)}Second"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FidelityPositionKept, AMovedEventWithOtherOverridesKeepsThem)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ass"));
    const QByteArray head = "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    ASSERT_TRUE(WriteBytes(in, head + "Dialogue: 2,0:00:01.00,0:00:02.00,Sign,Ann,1,2,3,fx,{\\an8\\pos(320.5,50)\\fad(0,9)}A{\\i1}b\n"
                                      "Dialogue: 0,0:00:03.00,0:00:04.00,Sign,,0,0,0,,{\\pos(5,5)\\bord2}C\n"));
    ASSERT_TRUE(LoadFile(in, 27));
    const TExtraInfoKind3 moved{-7, 1080}, none{0, 0};
    Reposition(0, &moved, sizeof moved);
    Reposition(1, &none, sizeof none);
    const QString out = dir.filePath(QStringLiteral("out.ass"));
    ASSERT_TRUE(SaveFile(out, 27));
    EXPECT_EQ(ReadBytes(out), head + "Dialogue: 2,0:00:01.00,0:00:02.00,Sign,Ann,1,2,3,fx,{\\an8\\pos(-7,1080)\\fad(0,9)}A{\\i1}b\n"
                                     "Dialogue: 0,0:00:03.00,0:00:04.00,Sign,,0,0,0,,{\\bord2}C\n");
    CloseSubtitleFile();
}

// Events of fewer fields than the usual ten: the position goes before the text, whatever commas
// the text holds, in a line laid out as the file's own.
TEST(FidelityPositionKept, EventsOfOtherFieldsGetThePositionBeforeTheirText)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ass"));
    const QByteArray head = "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Start, End, Style, Layer, Text\n";
    ASSERT_TRUE(WriteBytes(in, head + "Dialogue: 0:00:01.00,0:00:02.00,Default,0,Well, then, here, we, go, again, and, on\n"
                                      "Dialogue: 0:00:03.00,0:00:04.00,Sign,1,{\\pos(5,5)}Sign, text\n"));
    ASSERT_TRUE(LoadFile(in, 27));
    ASSERT_EQ(CueText(0), u"Well, then, here, we, go, again, and, on");
    const TExtraInfoKind3 moved{10, 20};
    Reposition(0, &moved, sizeof moved);
    ASSERT_TRUE(SetSubtitle(1, 3500, 4000, u"Sign, text!"));
    ASSERT_TRUE(InsertSubtitle(2, 5000, 6000, u"Last, one"));
    const QString out = dir.filePath(QStringLiteral("out.ass"));
    ASSERT_TRUE(SaveFile(out, 27));
    EXPECT_EQ(ReadBytes(out), head + "Dialogue: 0:00:01.00,0:00:02.00,Default,0,{\\pos(10,20)}Well, then, here, we, go, again, and, on\n"
                                     "Dialogue: 0:00:03.50,0:00:04.00,Sign,1,{\\pos(5,5)}Sign, text!\n"
                                     "Dialogue: 0:00:05.00,0:00:06.00,Sign,1,Last, one\n");
    EXPECT_EQ(GetSavedAnewCount(), 0);
    CloseSubtitleFile();
}

TEST(FidelityPositionKept, AMovedAndEditedEventKeepsItsFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(LoadFile(Fixture("styled.ass"), 27));
    const TExtraInfoKind3 moved{5, 6};
    Reposition(3, &moved, sizeof moved);
    ASSERT_TRUE(SetSubtitle(3, CueTimes(3).first, CueTimes(3).second, u"Here"));
    const QString out = dir.filePath(QStringLiteral("out.ass"));
    ASSERT_TRUE(SaveFile(out, 27));
    QByteArray expected = ReadBytes(Fixture("styled.ass"));
    expected.replace("Banner;20,Over {\\i1}there{\\i0}.", "Banner;20,{\\pos(5,6)}Here");
    EXPECT_EQ(ReadBytes(out), expected);
    CloseSubtitleFile();
}

// TTML: a moved cue's <p> names a region of its new rectangle: one of the file's, or one added to
// its layout. Nothing else of the file changes.
TEST(FidelityPositionKept, TtmlCueNamesARegionOfItsNewRectangle)
{
    struct TCase {
        int32_t cue;
        TExtraInfoKind5 rect;
        std::vector<std::pair<QByteArray, QByteArray>> changes;
    };
    const QByteArray region = "      <region xml:id=\"region1\" tts:origin=\"20% 40%\" tts:extent=\"40% 10%\"/>\n";
    const TCase cases[] = {
        {0, {10, 90, 5, 20}, {{"2.500\">Hello", "2.500\" region=\"top\">Hello"}}},
        {1, {10, 90, 80, 95}, {{"region=\"top\">Upstairs", "region=\"bottom\">Upstairs"}}},
        {3, {20, 60, 40, 50},
            {{"8.000\">Nobody.", "8.000\" region=\"region1\">Nobody."}, {"    </layout>", region + "    </layout>"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.cue);
        QTemporaryDir dir;
        ASSERT_TRUE(LoadFile(Fixture("styled.ttml"), 33));
        Reposition(c.cue, &c.rect, sizeof c.rect);
        const QString out = dir.filePath(QStringLiteral("out.ttml"));
        ASSERT_TRUE(SaveFile(out, 33));
        QByteArray expected = ReadBytes(Fixture("styled.ttml"));
        for (const auto& [was, now] : c.changes) {
            ASSERT_EQ(expected.count(was), 1) << was.toStdString();
            expected.replace(was, now);
        }
        EXPECT_EQ(ReadBytes(out), expected);
        // Read back, the cue stands in its new rectangle.
        ASSERT_TRUE(LoadFile(out, 33));
        void* record = nullptr;
        ASSERT_TRUE(GetSubtitleExtraInfo(c.cue, &record));
        EXPECT_EQ(std::memcmp(record, &c.rect, sizeof c.rect), 0);
        CloseSubtitleFile();
    }
}

// A file without a layout, or without a head, gets one for a cue given a region.
TEST(FidelityPositionKept, TtmlRegionGoesIntoALayoutMadeForIt)
{
    QTemporaryDir dir;
    const QByteArray body = "\n  <body>\n    <div>\n      <p begin=\"00:00:01.000\" end=\"00:00:02.000\">One</p>\n"
                            "      <p begin=\"00:00:03.000\" end=\"00:00:04.000\">Two</p>\n    </div>\n  </body>\n</tt>\n";
    const QByteArray root = "<tt xmlns=\"http://www.w3.org/ns/ttml\">";
    const QByteArray region =
        "<layout><region xml:id=\"region1\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" tts:origin=\"10% 80%\" "
        "tts:extent=\"80% 15%\"/></layout>";
    const struct {
        QByteArray file, expected;
    } cases[] = {
        {root + "\n  <head></head>" + body, root + "\n  <head>" + region + "</head>" + body},
        {root + body, root + "<head>" + region + "</head>" + body},
    };
    for (const auto& c : cases) {
        const QString in = dir.filePath(QStringLiteral("in.ttml")), out = dir.filePath(QStringLiteral("out.ttml"));
        ASSERT_TRUE(WriteBytes(in, c.file));
        ASSERT_TRUE(LoadFile(in, 33));
        const TExtraInfoKind5 bottom{10, 90, 80, 95};
        Reposition(1, &bottom, sizeof bottom);
        ASSERT_TRUE(SaveFile(out, 33));
        QByteArray expected = c.expected;
        expected.replace("04.000\">Two", "04.000\" region=\"region1\">Two");
        EXPECT_EQ(ReadBytes(out), expected);
        ASSERT_TRUE(LoadFile(out, 33));
        void* record = nullptr;
        ASSERT_TRUE(GetSubtitleExtraInfo(1, &record));
        EXPECT_EQ(std::memcmp(record, &bottom, sizeof bottom), 0);
        CloseSubtitleFile();
    }
}

TEST(FidelityPositionKept, NewTtmlCueStandsInItsRegion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(LoadFile(Fixture("styled.ttml"), 33));
    const TExtraInfoKind5 top{10, 90, 5, 20};
    ASSERT_EQ(AddSubtitle(11000, 12000, u"Added", &top), 5);
    const QString out = dir.filePath(QStringLiteral("out.ttml"));
    ASSERT_TRUE(SaveFile(out, 33));
    EXPECT_TRUE(ReadBytes(out).contains("<p begin=\"00:00:11.000\" end=\"00:00:12.000\" region=\"top\">Added</p>"))
        << ReadBytes(out).toStdString();
    CloseSubtitleFile();
}

// TTML cues timed by their division or with a duration keep the file: an edit is written into the
// element, counted from the division's begin; where an edit would move other elements (a
// sequential container) or a new element has no absolute times, the save writes the plain way.
TEST(FidelityPositionKept, TtmlCuesTimedByTheirDivisionKeepTheFile)
{
    QTemporaryDir dir;
    const auto file = [](const char* container) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\" xml:lang=\"en\">\n"
                          "  <body>\n    <div begin=\"00:01:00.000\"") + container + ">\n"
            "      <!-- part two -->\n"
            "      <p begin=\"1s\" dur=\"2s\">One</p>\n"
            "      <p begin=\"3s\" end=\"4s\">Two</p>\n"
            "      <p begin=\"5s\">Three</p>\n"
            "    </div>\n  </body>\n</tt>\n";
    };
    const QString in = dir.filePath(QStringLiteral("in.ttml")), out = dir.filePath(QStringLiteral("out.ttml"));
    // "Three" ends with its division, which lasts as long as its last child.
    ASSERT_TRUE(WriteBytes(in, file(" end=\"00:01:07.000\"")));
    ASSERT_TRUE(LoadFile(in, 33));
    ASSERT_EQ(EngineCues(), (std::vector<TCue>{{61000, 63000, u"One"}, {63000, 64000, u"Two"}, {65000, 67000, u"Three"}}));
    ASSERT_TRUE(SetSubtitle(0, 61500, 63000, u"One"));
    ASSERT_TRUE(SetSubtitle(1, 63000, 64000, u"Deux"));
    ASSERT_TRUE(SetSubtitle(2, 65000, 66500, u"Three"));
    ASSERT_TRUE(SaveFile(out, 33));
    QByteArray expected = file(" end=\"00:01:07.000\"");
    expected.replace("begin=\"1s\" dur=\"2s\"", "begin=\"1.5s\" dur=\"1.5s\"")
        .replace(">Two<", ">Deux<")
        .replace("begin=\"5s\">", "begin=\"5s\" end=\"00:00:06.500\">");
    EXPECT_EQ(ReadBytes(out), expected);
    ASSERT_TRUE(LoadFile(out, 33));
    EXPECT_EQ(EngineCues(), (std::vector<TCue>{{61500, 63000, u"One"}, {63000, 64000, u"Deux"}, {65000, 66500, u"Three"}}));

    // A new cue beside them, or a time edit in a sequential container: the plain way.
    ASSERT_TRUE(LoadFile(in, 33));
    ASSERT_TRUE(InsertSubtitle(1, 63000, 63500, u"New"));
    ASSERT_TRUE(SaveFile(out, 33));
    EXPECT_FALSE(ReadBytes(out).contains("part two"));
    ASSERT_TRUE(WriteBytes(in, file(" timeContainer=\"seq\"")));
    ASSERT_TRUE(LoadFile(in, 33));
    ASSERT_TRUE(SetSubtitle(1, CueTimes(1).first, CueTimes(1).second, u"Deux"));
    ASSERT_TRUE(SaveFile(out, 33));
    EXPECT_TRUE(ReadBytes(out).contains("part two")) << "a text edit stays in place";
    ASSERT_TRUE(SetSubtitle(0, CueTimes(0).first + 100, CueTimes(0).second, u"One"));
    ASSERT_TRUE(SaveFile(out, 33));
    EXPECT_FALSE(ReadBytes(out).contains("part two"));
    CloseSubtitleFile();
}

// EBU STL: a cue's new vertical position and justification go into its own blocks; every other
// field, its comment block and the other cues stay as they were.
TEST(FidelityPositionKept, EbuCueKeepsItsBlocksWithTheNewPosition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(LoadFile(Fixture("reel.stl"), 17));
    const TExtraInfoKind2 moved{0, 4, 3, 0};
    Reposition(2, &moved, sizeof moved); // "Where are we?", after a comment block
    const QString out = dir.filePath(QStringLiteral("out.stl"));
    ASSERT_TRUE(SaveFile(out, 17));
    QByteArray expected = ReadBytes(Fixture("reel.stl"));
    ASSERT_EQ(expected.mid(1408 + 16, 13), QByteArray("Where are we?"));
    expected[1408 + 13] = 4;
    expected[1408 + 14] = 3;
    EXPECT_EQ(ReadBytes(out), expected);
    CloseSubtitleFile();
}

// A header given with a save into a loaded EBU STL file sets the fields it gives; the file keeps the
// others, and its blocks stay while the frame rate and character table are the file's.
TEST(FidelityPositionKept, EbuHeaderFieldsGivenApplyTheFileKeepsTheRest)
{
    QTemporaryDir dir;
    const QByteArray file = ReadBytes(Fixture("reel.stl"));
    ASSERT_TRUE(LoadFile(Fixture("reel.stl"), 17));
    TEBU_Info header{};
    header.DiskFormatCode = 0xFF; // the file's
    header.LanguageCode = "0F";
    header.CountryOrigin = "FRA";
    header.MaxNumberDisplayableRows = "11";
    const QString out = dir.filePath(QStringLiteral("out.stl"));
    ASSERT_TRUE(SaveFile(out, 17, -1, 25, &header));
    QByteArray expected = file;
    expected.replace(14, 2, "0F").replace(274, 3, "FRA").replace(253, 2, "11");
    EXPECT_EQ(ReadBytes(out), expected);

    // Another frame rate: every cue's time codes at the new rate, the texts as they were.
    const std::vector<TCue> before = EngineCues();
    header.DiskFormatCode = 1;
    ASSERT_TRUE(SaveFile(out, 17, -1, 25, &header));
    const QByteArray saved = ReadBytes(out);
    EXPECT_EQ(saved.mid(3, 8), QByteArray("STL30.01"));
    EXPECT_EQ(saved.mid(14, 2), QByteArray("0F"));
    ASSERT_TRUE(LoadFile(out, 17));
    const std::vector<TCue> after = EngineCues();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_NEAR(after[i].initial, before[i].initial, 17);
        EXPECT_NEAR(after[i].final, before[i].final, 17);
    }
    CloseSubtitleFile();
}

// An EBU cue whose text changed is written anew, keeping its subtitle group and cumulative status.
TEST(FidelityPositionKept, EditedEbuCueKeepsItsGroupAndCumulativeStatus)
{
    QTemporaryDir dir;
    QByteArray file = ReadBytes(Fixture("reel.stl"));
    file[1152] = 3; // subtitle group
    file[1152 + 4] = 1; // cumulative status
    const QString in = dir.filePath(QStringLiteral("in.stl"));
    ASSERT_TRUE(WriteBytes(in, file));
    ASSERT_TRUE(LoadFile(in, 17));
    ASSERT_TRUE(SetSubtitle(1, CueTimes(1).first, CueTimes(1).second, u"New"));
    const QString out = dir.filePath(QStringLiteral("out.stl"));
    ASSERT_TRUE(SaveFile(out, 17));
    const QByteArray saved = ReadBytes(out);
    ASSERT_EQ(saved.size(), file.size());
    EXPECT_EQ(saved.mid(1152 + 16, 3), QByteArray("New"));
    EXPECT_EQ(saved[1152], 3);
    EXPECT_EQ(saved[1152 + 4], 1);
    EXPECT_EQ(saved.mid(1152 + 5, 11), file.mid(1152 + 5, 11)); // times, position, comment flag
    CloseSubtitleFile();
}

// An edited SAMI cue changes in place: its paragraph's attributes, the other language's paragraph
// and a line only that language shows stay; only the text and times that changed are written.
TEST(FidelityLayout, EditedSamiCueKeepsItsMarkup)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.smi"));
    const QByteArray file = "<SAMI>\n<BODY>\n"
                            "<SYNC Start=1000><P Class=ENUSCC ID=e1 Style=\"color:red\">Hello <b>there</b>\n"
                            "<P Class=FRFRCC ID=f1><b>Bonjour</b> <font color=\"#ff0000\">toi</font>\n"
                            "<SYNC Start=2500><P Class=ENUSCC>&nbsp;\n<P Class=FRFRCC>Seulement en fran\xC3\xA7\x61is\n"
                            "<SYNC Start=2800><P Class=ENUSCC>&nbsp;\n<P Class=FRFRCC>&nbsp;\n"
                            "<SYNC Start=3000><P Class=ENUSCC>Two\n<P Class=FRFRCC>Deux\n"
                            "<SYNC Start=4000><P Class=ENUSCC>&nbsp;\n<P Class=FRFRCC>&nbsp;\n"
                            "</BODY>\n</SAMI>\n";
    ASSERT_TRUE(WriteBytes(in, file));
    ASSERT_TRUE(LoadFile(in, 20));
    ASSERT_EQ(GetSubtitleCount(), 2);
    ASSERT_EQ(CueText(0), u"Hello {B}there{/B}");
    ASSERT_TRUE(SetSubtitle(0, 1000, 2500, u"Hi {B}there{/B}"));
    ASSERT_TRUE(SetSubtitle(1, 3100, 4200, u"Two"));
    const QString out = dir.filePath(QStringLiteral("out.smi"));
    ASSERT_TRUE(SaveFile(out, 20));
    QByteArray expected = file;
    expected.replace(">Hello <b>", ">Hi <b>").replace("Start=3000", "Start=3100").replace("Start=4000", "Start=4200");
    EXPECT_EQ(ReadBytes(out), expected);
    CloseSubtitleFile();
}

TEST(FidelityLayout, DeletedCueKeepsTheCommentBeforeIt)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.vtt"));
    ASSERT_TRUE(WriteBytes(in, "WEBVTT\n\n00:01.000 --> 00:02.000\nOne\n\nNOTE keep me\n\n00:03.000 --> 00:04.000\nTwo\n\n"
                               "00:05.000 --> 00:06.000\nThree\n"));
    ASSERT_TRUE(LoadFile(in, 0));
    ASSERT_TRUE(DeleteSubtitle(1));
    const QString out = dir.filePath(QStringLiteral("out.vtt"));
    ASSERT_TRUE(SaveFile(out, 32));
    EXPECT_EQ(ReadBytes(out), QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nOne\n\nNOTE keep me\n\n"
                                         "00:05.000 --> 00:06.000\nThree\n"));
    CloseSubtitleFile();
}

TEST(FidelityLayout, ReorderedCuesKeepTheirOwnLines)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.srt"));
    ASSERT_TRUE(WriteBytes(in, "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n"));
    ASSERT_TRUE(LoadFile(in, 0));
    ASSERT_TRUE(MoveSubtitle(1, 0));
    const QString out = dir.filePath(QStringLiteral("out.srt"));
    ASSERT_TRUE(SaveFile(out, 25));
    EXPECT_EQ(ReadBytes(out), QByteArray("1\n00:00:03,000 --> 00:00:04,000\nTwo\n\n2\n00:00:01,000 --> 00:00:02,000\nOne\n"));
    CloseSubtitleFile();
}

TEST(FidelityLayout, AnotherFormatOrANewDocumentIsWrittenThePlainWay)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.srt"));
    ASSERT_TRUE(WriteBytes(in, "1\n00:00:01,000 --> 00:00:02,000\nOne\n"));
    ASSERT_TRUE(LoadFile(in, 0));
    const QString out = dir.filePath(QStringLiteral("out.vtt"));
    ASSERT_TRUE(SaveFile(out, 32));
    EXPECT_TRUE(ReadBytes(out).startsWith("\xEF\xBB\xBFWEBVTT"));
    CloseSubtitleFile();
}

} // namespace

namespace {

// Inserts, deletes and moves in any mix leave the cues in the order a plain list would have, and a
// save writes them in that order.
TEST(FidelityLayout, EditSequencesKeepTheOrderOfAPlainList)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.srt"));
    QByteArray file;
    std::vector<std::u16string> model;
    for (int i = 0; i < 40; ++i) {
        file += QByteArray::number(i + 1) + "\n00:00:" + QByteArray::number(10 + i) + ",000 --> 00:00:" +
                QByteArray::number(10 + i) + ",500\nCue " + QByteArray::number(i) + "\n\n";
        model.push_back(U16(QStringLiteral("Cue %1").arg(i)));
    }
    ASSERT_TRUE(WriteBytes(in, file));
    ASSERT_TRUE(LoadFile(in, 0));
    uint32_t seed = 7;
    const auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 300; ++step) {
        const uint32_t n = uint32_t(model.size());
        switch (next(4)) {
        case 0: {
            const uint32_t at = next(n + 1);
            const std::u16string text = U16(QStringLiteral("New %1").arg(step));
            ASSERT_TRUE(InsertSubtitle(int32_t(at), 1000, 1500, text.c_str()));
            model.insert(model.begin() + at, text);
            break;
        }
        case 1:
            if (n > 1) {
                const uint32_t at = next(n);
                ASSERT_TRUE(DeleteSubtitle(int32_t(at)));
                model.erase(model.begin() + at);
            }
            break;
        case 2: {
            const uint32_t from = next(n), to = next(n);
            ASSERT_TRUE(MoveSubtitle(int32_t(from), int32_t(to)));
            const std::u16string moved = model[from];
            model.erase(model.begin() + from);
            model.insert(model.begin() + to, moved);
            break;
        }
        default: {
            const std::u16string text = U16(QStringLiteral("Added %1").arg(step));
            ASSERT_EQ(AddSubtitle(2000, 2500, text.c_str(), nullptr), int32_t(n));
            model.push_back(text);
            break;
        }
        }
        ASSERT_EQ(GetSubtitleCount(), int32_t(model.size()));
        // Also part way, while the engine's order has its gap wherever the last change left it.
        if (step % 20 == 0) {
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(CueText(int32_t(i)), model[i]) << "step " << step << ", cue " << i;
        }
    }
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(CueText(int32_t(i)), model[i]) << i;
    const QString out = dir.filePath(QStringLiteral("out.srt"));
    ASSERT_TRUE(SaveFile(out, 25));
    ASSERT_TRUE(LoadFile(out, 0));
    ASSERT_EQ(GetSubtitleCount(), int32_t(model.size()));
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(CueText(int32_t(i)), model[i]) << i;
    CloseSubtitleFile();
}

} // namespace

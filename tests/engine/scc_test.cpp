#include "formattestutil.h"
#include "common/testenv.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kScc = 22;

class Scc : public ::testing::Test {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QString Path(const char* name) const { return dir.filePath(name); }
    bool LoadText(const char* name, const QByteArray& text)
    {
        return WriteBytes(Path(name), text) && LoadFile(Path(name));
    }
    // Code words of one caption, shown from 1 s to 3 s, and the text it reads as.
    struct TOneCaption {
        const char* name;
        QByteArray pairs;
        const char16_t* text;
    };
    void ExpectEachReads(std::initializer_list<TOneCaption> cases)
    {
        for (const TOneCaption& c : cases) {
            const QByteArray file = "Scenarist_SCC V1.0\r\n\r\n00:00:01;00\t" + c.pairs + "\r\n\r\n00:00:03;00\t942c 942c\r\n";
            ASSERT_TRUE(LoadText("caption.scc", file)) << c.name;
            const std::vector<TCue> back = EngineCues();
            ASSERT_EQ(back.size(), 1u) << c.name;
            EXPECT_EQ(back[0].text, std::u16string(c.text)) << c.name;
            CloseSubtitleFile();
        }
    }
    QTemporaryDir dir;
};

TEST_F(Scc, PopOnCaptionsReadBackWithinAFrame)
{
    const std::vector<TCue> cues = {
        {2000, 4000, u"Hello, {I}world{/I} again\r\nSecond line"},
        {4100, 5000, u"Accents: é ñ Á Ü ß ♪ ¿Qué?"}, // basic, extended and special characters
        {5000, 7000, u"{U}Underlined{/U} text"},   // starts as the one before ends
        {8000, 9500, u"\u266a\u266a Row, row \u266a\u266a"}, // a special character twice in a row
        {60060, 62000, u"{C:#FF0000}Red{/C} one"},
        {600600, 603000, u"Ten minutes in"},
    };
    FillDocument(cues);
    ASSERT_TRUE(SaveFile(Path("out.scc"), kScc, -1, 29.97f));
    const QByteArray bytes = ReadBytes(Path("out.scc"));
    EXPECT_TRUE(bytes.startsWith("Scenarist_SCC V1.0\r\n\r\n"));
    EXPECT_TRUE(bytes.contains("00:00:02;00\t942f 942f")) << "the flip lands on the start frame";
    EXPECT_TRUE(bytes.contains("00:01:00;02\t942f 942f")) << "drop-frame time codes";
    CloseSubtitleFile();

    ASSERT_TRUE(LoadFile(Path("out.scc")));
    EXPECT_EQ(CurrentFormatIndex(), kScc);
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_NEAR(back[i].initial, cues[i].initial, 34) << i;
        EXPECT_NEAR(back[i].final, cues[i].final, 34) << i;
        EXPECT_EQ(back[i].text, cues[i].text) << i;
    }
}

TEST_F(Scc, ReadsPopOnAndRollUpAsOtherToolsWriteThem)
{
    const QByteArray file = "Scenarist_SCC V1.0\r\n\r\n"
                            // pop-on: load, preamble row 14 indent 4, tab 1, "Hello", flip
                            "00:00:01;00\t9420 9420 94ae 94ae 9452 9452 97a1 97a1 c8e5 ecec ef80 942f 942f\r\n\r\n"
                            "00:00:03;00\t942c 942c\r\n\r\n"
                            // roll-up with two rows: "One", carriage return, "Two", erase
                            "00:00:05;00\t9425 9425 94ad 94ad 9470 9470 4f6e e580\r\n\r\n"
                            "00:00:07;00\t94ad 94ad 9470 9470 54f7 ef80\r\n\r\n"
                            "00:00:09;00\t942c 942c\r\n\r\n"
                            // a damaged word is skipped, the rest of the line still counts
                            "00:00:10;00\t9420 9420 94d0 94d0 zz80 c180 942f 942f\r\n\r\n"
                            "00:00:12;00\t942c 942c\r\n";
    ASSERT_TRUE(LoadText("in.scc", file));
    EXPECT_EQ(CurrentFormatIndex(), kScc);
    const std::vector<TCue> expected = {
        {1368, 3003, u"Hello"},
        {5205, 7140, u"One"},
        {7140, 9009, u"Two"},
        {10210, 12012, u"A"},
    };
    EXPECT_EQ(EngineCues(), expected);
}

// Every word takes its frame, whatever its spacing or damage, and lines end however the file ends
// them: the caption flips on the frame of the word that flips it.
TEST_F(Scc, WordsAndLineEndsAsToolsWriteThem)
{
    struct TCase {
        const char* name;
        QByteArray pairs; // from 00:00:01;00 (frame 30) on
        const char* lineEnd;
        int32_t start;
    };
    const TCase cases[] = {
        {"single blanks", "9420 9420 94d0 94d0 c180 942f 942f", "\r\n", 1168},
        {"runs of blanks and tabs", "9420  9420\t\t94d0 \t94d0 c180 942f 942f", "\r\n", 1168},
        {"upper-case digits", "9420 9420 94D0 94D0 C180 942F 942F", "\r\n", 1168},
        {"short word", "9420 9420 94d0 94d0 c180 c18 942f 942f", "\r\n", 1201},
        {"long word", "9420 9420 94d0 94d0 c180 c1800 942f 942f", "\r\n", 1201},
        {"one letter", "9420 9420 94d0 94d0 c180 8 942f 942f", "\r\n", 1201},
        {"not hexadecimal", "9420 9420 94d0 94d0 c180 94g0 942f 942f", "\r\n", 1201},
        {"CR line ends", "9420 9420 94d0 94d0 c180 942f 942f", "\r", 1168},
        {"LF line ends", "9420 9420 94d0 94d0 c180 942f 942f", "\n", 1168},
        {"blank at the line's end", "9420 9420 94d0 94d0 c180 942f 942f ", "\r\n", 1168},
    };
    for (const TCase& c : cases) {
        const QByteArray end(c.lineEnd);
        // The last line has no line end.
        const QByteArray file = "Scenarist_SCC V1.0" + end + end + "00:00:01;00\t" + c.pairs + end + end +
            "00:00:03;00\t942c 942c";
        ASSERT_TRUE(LoadText("words.scc", file)) << c.name;
        const std::vector<TCue> expected = {{c.start, 3003, u"A"}};
        EXPECT_EQ(EngineCues(), expected) << c.name;
        CloseSubtitleFile();
    }
}

// Standard characters between special ones read as the codes say, whether the special ones are sent
// once or doubled as broadcast encoders send them.
TEST_F(Scc, SpecialCharactersAmidStandardOnes)
{
    ExpectEachReads({
        {"sent once", "9420 91b0 9131 c1c1 9132 91b3 942f", u"\u00ae\u00b0AA\u00bd\u00bf"},
        {"doubled", "9420 9420 91b0 91b0 9131 9131 c1c1 9132 9132 91b3 91b3 942f 942f", u"\u00ae\u00b0AA\u00bd\u00bf"},
        {"after a blank", "9420 2080 91b0 9131 9132 91b3 9134 91b5 91b6 942f",
         u"\u00ae\u00b0\u00bd\u00bf\u2122\u00a2\u00a3"},
        {"note and accents", "9420 9137 9138 91b9 91ba 913b 91bc 913d 913e 91bf 942f",
         u"\u266a\u00e0\u00a0\u00e8\u00e2\u00ea\u00ee\u00f4\u00fb"},
    });
}

// A row a file sends wider than the screen's 32 columns is read whole; a blank that a mid-row code
// left in the last column is taken by the character sent after it, as a decoder shows it.
TEST_F(Scc, RowsWiderThanTheScreenAreReadWhole)
{
    ExpectEachReads({
        {"placed near the right edge", "9420 9420 947a 947a 97a2 97a2 a820 64ef eff2 20e3 f2e5 616b e96e 6720 2980 942f 942f",
         u"( door creaking )"},
        {"a mid-row code in the last column",
         "9420 9420 9470 9470 6ee5 f8f4 20f7 e5e5 6b2c 20ea efe9 6e20 7573 91ae 91ae cd61 f26b e5f4 20c8 ef75 f273 9120 9120 ae80 942f 942f",
         u"next week, join us {I}Market Hours{/I}."},
    });
}

// Files as broadcast and live-captioning tools write them: a pop-on caption shows on the frame its
// end-of-caption code lands on, a roll-up or paint-on one on its first character's, counting one
// pair a frame from the line's time code; a save that keeps the file after an edit of one caption
// moves no other.
TEST_F(Scc, RealShapesAreTimedByTheirDisplayCommands)
{
    const struct {
        const char* file;
        int32_t edited;
        std::vector<TCue> cues;
    } cases[] = {
        // Non-drop time codes from hour 1, single control codes, the erase before the flip padded with
        // nulls, a long caption whose loading takes 36 frames, one replaced on screen by the next.
        {"broadcast.scc", 1,
            {{3605202, 3607604, u"Welcome to the harbour."},
                {3609806, 3612676, u"The tide comes in twice a day,\r\nso mind the steps on the left."},
                {3612776, 3614611, u"- Who is there?\r\n{I}Only the ferryman\u266a{/I}"},
                {3616012, 3618281, u"Mind the gap."}}},
        // Roll-up in two rows and paint-on, control codes sent twice, drop-frame time codes.
        {"rollup.scc", 1,
            {{701, 2469, u"GOOD EVENING, I'M"}, {2469, 5138, u"JANE SMITH WITH THE NEWS."},
                {5138, 8008, u"A STORM IS COMING IN."}, {9142, 11011, u"WEATHER NEXT"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadFile(TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(c.file)), 0));
        ASSERT_EQ(CurrentFormatIndex(), kScc);
        EXPECT_EQ(EngineCues(), c.cues);
        std::vector<TCue> expected = c.cues;
        TCue& cue = expected[size_t(c.edited)];
        const size_t space = cue.text.find(u' '); // typed inside the first word
        cue.text = cue.text.substr(0, space) + u"X" + cue.text.substr(space);
        ASSERT_TRUE(SetSubtitle(c.edited, cue.initial, cue.final, cue.text.c_str()));
        ASSERT_TRUE(SaveFile(Path("kept.scc"), kScc));
        EXPECT_EQ(GetSavedAnewCount(), 0);
        ASSERT_TRUE(LoadFile(Path("kept.scc"), kScc));
        EXPECT_EQ(EngineCues(), expected);
    }
}

// A caption added to a loaded file goes into it in lines of its own, sent as the file sends codes;
// one that has no room there, or a roll-up caption moved before the one it follows ends, has the file
// written anew, every caption of it counted.
TEST_F(Scc, AddedAndUnkeepableCaptions)
{
    const QString popon = TestDataPath(QStringLiteral("engine/fidelity/popon.scc"));
    ASSERT_TRUE(LoadFile(popon, kScc));
    ASSERT_EQ(InsertSubtitle(5, 16000, 18000, u"Later"), 1);
    ASSERT_TRUE(SaveFile(Path("added.scc"), kScc));
    EXPECT_EQ(GetSavedAnewCount(), 0);
    EXPECT_EQ(ReadBytes(Path("added.scc")),
        ReadBytes(popon) + "00:00:15:19\t9420 9420 94ae 94ae 9476 9476 97a1 97a1 4c61 f4e5 f280 942f 942f\n\n"
                           "00:00:17:29\t942c 942c\n\n");

    const struct {
        const char* file;
        int32_t cue, shift;
        const char16_t* added;
    } whole[] = {
        {"popon.scc", 2, 0, u"Squeezed in"}, // where another caption's load is sent
        {"rollup.scc", 1, -300, nullptr},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadFile(TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(c.file)), kScc));
        std::vector<TCue> expected = EngineCues();
        if (c.added) {
            ASSERT_EQ(InsertSubtitle(c.cue, 4100, 4300, c.added), 1);
        } else {
            TCue& cue = expected[size_t(c.cue)];
            cue.initial += c.shift;
            ASSERT_TRUE(SetSubtitle(c.cue, cue.initial, cue.final, cue.text.c_str()));
        }
        ASSERT_TRUE(SaveFile(Path("whole.scc"), kScc));
        EXPECT_EQ(GetSavedAnewCount(), int32_t(expected.size()));
        ASSERT_TRUE(LoadFile(Path("whole.scc"), kScc));
        const std::vector<TCue> back = EngineCues();
        EXPECT_EQ(back.size(), expected.size() + (c.added ? 1 : 0));
    }
}

TEST_F(Scc, CuesOutOfOrderAreWrittenInTimeOrder)
{
    FillDocument({{5000, 6000, u"Later"}, {2000, 3000, u"Earlier"}});
    ASSERT_TRUE(SaveFile(Path("order.scc"), kScc));
    ASSERT_TRUE(LoadFile(Path("order.scc")));
    const std::vector<TCue> back = EngineCues();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].text, u"Earlier");
    EXPECT_NEAR(back[0].initial, 2000, 34);
    EXPECT_EQ(back[1].text, u"Later");
    EXPECT_NEAR(back[1].initial, 5000, 34);
}

TEST_F(Scc, NotScc)
{
    EXPECT_FALSE(LoadText("a.scc", "00:00:01;00\t9420 9420\r\n"));
    EXPECT_FALSE(LoadText("b.scc", "Scenarist_SCC V1.0\r\n\r\n00:00:01;00\t9420 9420\r\n"));
}

} // namespace

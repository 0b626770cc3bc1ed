// Files shaped as broadcast and streaming tools write them, saved in their own format after one
// edit: the saved file is the loaded one with exactly that change. A text edit types "X" at the
// end of a cue, a time edit moves it on by 200 ms and its end by 400 ms, a deleted cue takes its
// own part of the file with it; a file saved untouched comes back byte for byte.
#include "enginetestutil.h"
#include "common/testenv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class TEdit { Untouched, Text, Time, Delete };

// One change of the file: `was` (it must occur once) replaced by `now`.
struct TChange {
    QByteArray was, now;
};
TChange Text(const char* was, const char* now) { return {was, now}; }

struct TKeepCase {
    const char* file;
    int32_t format;
    TEdit edit;
    int32_t cue;
    std::vector<TChange> changes; // applied in this order
};

QString Fixture(const char* name) { return TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(name)); }

const std::vector<TKeepCase>& Cases()
{
    static const std::vector<TKeepCase> cases = {
        // EBU STL files: their table of edits, field by field, is in ebustl_test.cpp.
        // IMSC text profile as streaming services take it: styles by reference, regions.
        {"netflix.ttml", 33, TEdit::Untouched, 0, {}},
        {"netflix.ttml", 33, TEdit::Text, 1, {Text("[horn blares]</span></p>", "[horn blares]</span>X</p>")}},
        {"netflix.ttml", 33, TEdit::Text, 2, {Text("out there?</p>", "out there?X</p>")}},
        {"netflix.ttml", 33, TEdit::Time, 2,
            {Text("begin=\"00:00:07.007\" end=\"00:00:09.510\"", "begin=\"00:00:07.207\" end=\"00:00:09.910\"")}},
        {"netflix.ttml", 33, TEdit::Delete, 1,
            {Text("      <p xml:id=\"sub2\" begin=\"00:00:04.004\" end=\"00:00:06.215\" region=\"top\" "
                  "tts:backgroundColor=\"#00000080\"><span style=\"s1\">[horn blares]</span></p>\n",
                "")}},
        // DFXP karaoke: each word a timed span.
        {"karaoke.dfxp", 33, TEdit::Untouched, 0, {}},
        {"karaoke.dfxp", 33, TEdit::Text, 1, {Text(">stream</span></p>", ">stream</span>X</p>")}},
        {"karaoke.dfxp", 33, TEdit::Time, 2,
            {Text("<p begin=\"00:00:10.00\" end=\"00:00:13.00\"", "<p begin=\"00:00:10.200\" end=\"00:00:13.400\"")}},
        {"karaoke.dfxp", 33, TEdit::Delete, 1,
            {Text("      <p begin=\"00:00:06.00\" end=\"00:00:09.00\" style=\"lyric\"><span begin=\"00:00:06.00\" "
                  "end=\"00:00:07.00\">Gently </span><span begin=\"00:00:07.00\" end=\"00:00:08.00\">down the </span>"
                  "<span begin=\"00:00:08.00\" end=\"00:00:09.00\">stream</span></p>\n",
                "")}},
        // CEA-608 pop-on captions, a no-break space sent as the transparent space: a save with no
        // caption changed moves none.
        {"popon.scc", 22, TEdit::Untouched, 0, {}},
        // SAMI in two languages, each in SYNCs of its own, with SPAN and font markup and <br> forms.
        {"harbour.smi", 20, TEdit::Untouched, 0, {}},
        {"harbour.smi", 20, TEdit::Text, 1, {Text("Over here!\r\n", "Over here!X\r\n")}},
        {"harbour.smi", 20, TEdit::Text, 2, {Text("out there?</font>\r\n", "out there?</font>X\r\n")}},
        {"harbour.smi", 20, TEdit::Time, 2,
            {Text("<SYNC Start=7000><P Class=ENUSCC>", "<SYNC Start=7200><P Class=ENUSCC>"),
                Text("<SYNC Start=9500><P Class=ENUSCC>", "<SYNC Start=9900><P Class=ENUSCC>")}},
        {"harbour.smi", 20, TEdit::Delete, 1,
            {Text("<SYNC Start=4000><P Class=ENUSCC><SPAN Style=\"color:#FFFF00\">Man:</SPAN> Over here!\r\n"
                  "<SYNC Start=4000><P Class=KRCC><SPAN Style=\"color:#FFFF00\">\xEB\x82\xA8\xEC\x9E\x90:</SPAN> "
                  "\xEC\x97\xAC\xEA\xB8\xB0\xEC\x9A\x94!\r\n"
                  "<SYNC Start=6200><P Class=ENUSCC>&nbsp;\r\n<SYNC Start=6200><P Class=KRCC>&nbsp;\r\n",
                "")}},
    };
    return cases;
}

std::pair<int32_t, int32_t> Times(int32_t index)
{
    const std::vector<TCue> cues = EngineCues();
    return {cues[size_t(index)].initial, cues[size_t(index)].final};
}

class KeepEdits : public ::testing::TestWithParam<TKeepCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_P(KeepEdits, SavedFileIsTheLoadedOneWithExactlyTheEdit)
{
    const TKeepCase& c = GetParam();
    ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
    ASSERT_EQ(CurrentFormatIndex(), c.format);
    const std::vector<TCue> cues = EngineCues();
    const TCue cue = cues[size_t(c.cue)];
    switch (c.edit) {
    case TEdit::Untouched:
        // Every cue set to what it holds counts as untouched.
        for (size_t i = 0; i < cues.size(); ++i)
            ASSERT_TRUE(SetSubtitle(int32_t(i), cues[i].initial, cues[i].final, cues[i].text.c_str()));
        break;
    case TEdit::Text: ASSERT_TRUE(SetSubtitle(c.cue, cue.initial, cue.final, (cue.text + u"X").c_str())); break;
    case TEdit::Time: ASSERT_TRUE(SetSubtitle(c.cue, cue.initial + 200, cue.final + 400, cue.text.c_str())); break;
    case TEdit::Delete: ASSERT_TRUE(DeleteSubtitle(c.cue)); break;
    }
    const QString out = dir.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(SaveFile(out, c.format));
    QByteArray expected = ReadBytes(Fixture(c.file));
    for (const TChange& change : c.changes) {
        ASSERT_EQ(expected.count(change.was), 1) << change.was.toStdString();
        expected.replace(change.was, change.now);
    }
    const QByteArray saved = ReadBytes(out);
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_EQ(saved, expected);

    // Read back, the document holds the edit.
    ASSERT_TRUE(LoadFile(out, c.format));
    const std::vector<TCue> back = EngineCues();
    switch (c.edit) {
    case TEdit::Untouched: EXPECT_EQ(back, cues); break;
    case TEdit::Text: EXPECT_EQ(back[size_t(c.cue)].text, cue.text + u"X"); break;
    case TEdit::Time: EXPECT_EQ(Times(c.cue), std::make_pair(cue.initial + 200, cue.final + 400)); break;
    case TEdit::Delete: EXPECT_EQ(back.size(), cues.size() - 1); break;
    }
}

std::string CaseName(const ::testing::TestParamInfo<TKeepCase>& info)
{
    static const char* const kEdits[] = {"untouched", "text", "time", "delete"};
    return QString::fromLatin1(info.param.file).replace(u'.', u'_').toStdString() + "_" + kEdits[int(info.param.edit)] +
        std::to_string(info.param.cue);
}

INSTANTIATE_TEST_SUITE_P(Shapes, KeepEdits, ::testing::ValuesIn(Cases()), CaseName);

// What the grid shows of each shape's markup: styling as the system's tags, the rest never as text.
TEST(KeepEditsReading, MarkupReadsAsMarkup)
{
    SetSubtitleWorkWithTags(1);
    const struct {
        const char* file;
        int32_t cue;
        std::u16string text;
    } cases[] = {
        {"harbour.smi", 1, u"{C:#FFFF00}Man:{/C} Over here!"},
        {"harbour.smi", 2, u"Is anybody\r\n{C:#00FFFF}out there?{/C}"},
        {"harbour.smi", 3, u"{I}Thank you.{/I}\r\nGoodbye."},
        {"karaoke.dfxp", 0, u"Row, row, row your boat"},
        {"netflix.ttml", 1, u"{I}[horn blares]{/I}"},
        {"teletext_850.stl", 1, u"Caf\u00e9 au lait?"},
        {"open_cyrillic_30.stl", 1, u"{I}\u0413\u0434\u0435 \u043c\u044b?{/I}"},
        {"popon.scc", 1, u"Mr.\u00a0Smith?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
        EXPECT_EQ(EngineCues()[size_t(c.cue)].text, c.text);
    }
    CloseSubtitleFile();
}

// SAMI markup never reaches a SubRip file as text; a SCC no-break space goes back as the code it
// was read from.
TEST(KeepEditsReading, ConvertedAndSavedMarkup)
{
    SetSubtitleWorkWithTags(1);
    QTemporaryDir dir;
    const QString srt = dir.filePath(QStringLiteral("harbour.srt"));
    ASSERT_TRUE(LoadFile(Fixture("harbour.smi"), 0));
    ASSERT_TRUE(SaveFile(srt, 25));
    const QByteArray converted = ReadBytes(srt);
    EXPECT_FALSE(converted.contains("SPAN")) << converted.toStdString();
    EXPECT_FALSE(converted.contains("face=")) << converted.toStdString();
    EXPECT_TRUE(converted.contains("<font color=\"#FFFF00\">Man:</font> Over here!")) << converted.toStdString();

    const QString scc = dir.filePath(QStringLiteral("popon.scc"));
    ASSERT_TRUE(LoadFile(Fixture("popon.scc"), 22));
    ASSERT_TRUE(SetSubtitle(1, Times(1).first, Times(1).second, u"Mr.\u00a0Jones?"));
    ASSERT_TRUE(SaveFile(scc, 22));
    EXPECT_TRUE(ReadBytes(scc).contains("cdf2 ae80 91b9")) << ReadBytes(scc).toStdString();
    ASSERT_TRUE(LoadFile(scc, 22));
    EXPECT_EQ(EngineCues()[1].text, u"Mr.\u00a0Jones?");
    CloseSubtitleFile();
}

} // namespace

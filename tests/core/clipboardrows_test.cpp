#include <gtest/gtest.h>

#include "core/clipboardrows.h"
#include "core/rowloops.h"
#include "fakeui.h"

namespace {

const QString PartExample = QStringLiteral("1000||2500||Hello\\~world||Hola\\~mundo||3000||4000||Bye||||");

QList<TSubtitleItem> ExampleRows()
{
    return {NewSubtitleItem(1000, 2500, "Hello|world", "Hola|mundo"), NewSubtitleItem(3000, 4000, "Bye", "")};
}

TEST(ClipboardText, ExampleRowsGiveTheRecordText)
{
    EXPECT_EQ(SubtitlesToClipboardText(ExampleRows()), PartExample);
    EXPECT_EQ(SubtitlesFromClipboardText(PartExample), ExampleRows());
}

struct TParseCase {
    const char* name;
    QString text;
    QList<TSubtitleItem> rows;
};

void PrintTo(const TParseCase& c, std::ostream* os) { *os << c.name; }

class ClipboardParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(ClipboardParse, TakesWholeRecordsWithIntegerTimes)
{
    EXPECT_EQ(SubtitlesFromClipboardText(GetParam().text), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipboardParse,
    ::testing::Values(TParseCase{"Empty", "", {}},
        TParseCase{"WithoutFinalSeparator", "1000||2000||A||B", {}},
        TParseCase{"OneRecord", "1000||2000||A||B||", {NewSubtitleItem(1000, 2000, "A", "B")}},
        TParseCase{"NonIntegerTimeSkipped", "5||x||T||||7||9||U||||", {NewSubtitleItem(7, 9, "U", "")}},
        TParseCase{"ForeignText", "Dear friend,\nplease see the attached file.", {}},
        TParseCase{"EscapedBreaksInBothFields", "0||1||a\\~b\\~c||\\~||", {NewSubtitleItem(0, 1, "a|b|c", "|")}},
        TParseCase{"NegativeTimeWrapsLikeTheWriter", "-1||0||a||b||", {NewSubtitleItem(0xFFFFFFFFu, 0, "a", "b")}}),
    [](const auto& info) { return std::string(info.param.name); });

class ClipboardRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        W.Fill(6);
        W.Waveform.Mirror();
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const TSubtitleItem& item : *Subtitles)
            t << item.Text;
        return t;
    }
    TFakeWindow W;
};

TEST_F(ClipboardRows, CopyPasteRoundTripRestoresLineMarks)
{
    (*Subtitles)[1].Text = "a|b";
    (*Subtitles)[1].Translation = "c|d";
    W.Grid.Selection.SelectCell(0, 3, ssNone);
    W.Grid.Selection.SelectCell(0, 1, ssCtrl);
    DoCopySubtitlesToCliboard(false);
    EXPECT_EQ(W.Clipboard.Content, "1000||1500||a\\~b||c\\~d||3000||3500||row 3||||");
    EXPECT_FALSE(SubtitleInfo.Original.Changed);

    W.Grid.Selection.SelectCell(0, 4, ssNone);
    DoPasteSubtitlesFromClipboard();
    EXPECT_EQ(Texts(), (QStringList{"row 0", "a|b", "row 2", "row 3", "a|b", "row 3", "row 4", "row 5"}));
    EXPECT_EQ((*Subtitles)[4].Translation, "c|d");
    std::vector<int> selected(W.Grid.GetSelectedRows().begin(), W.Grid.GetSelectedRows().end());
    EXPECT_EQ(selected, (std::vector<int>{4, 5}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(W.Grid.RowCount(), 8);
    EXPECT_EQ(W.Grid.TagValue, 0);
    EXPECT_EQ(W.Grid.Updates, 0);
    ASSERT_EQ(W.Waveform.Ranges.size(), 8u);
    EXPECT_EQ(W.Waveform.Ranges[4], (std::pair<uint32_t, uint32_t>{1000, 1500}));
}

TEST_F(ClipboardRows, CutCopiesThenDeletes)
{
    W.Grid.Selection.SelectCell(0, 2, ssNone);
    DoCopySubtitlesToCliboard(true);
    EXPECT_EQ(W.Clipboard.Content, "2000||2500||row 2||||");
    EXPECT_EQ(Texts(), (QStringList{"row 0", "row 1", "row 3", "row 4", "row 5"}));
    EXPECT_EQ(W.Waveform.Ranges.size(), 5u);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

TEST_F(ClipboardRows, NothingSelectedEmptyOrForeignClipboardChangesNothing)
{
    W.Clipboard.Content = "kept";
    DoCopySubtitlesToCliboard(true);
    EXPECT_EQ(W.Clipboard.Writes, 0);
    EXPECT_EQ(Subtitles->Count(), 6);

    W.Grid.Selection.SelectCell(0, 2, ssNone);
    for (const QString& foreign : {QString(), QString("x").repeated(3'000'000), QString("||").repeated(100'000)}) {
        W.Clipboard.Content = foreign;
        DoPasteSubtitlesFromClipboard();
        EXPECT_EQ(Subtitles->Count(), 6);
        std::vector<int> selected(W.Grid.GetSelectedRows().begin(), W.Grid.GetSelectedRows().end());
        EXPECT_EQ(selected, std::vector<int>{2});
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
    }
}

TEST_F(ClipboardRows, NoDocumentOpenPastesNothing)
{
    W.Grid.EnabledValue = false;
    W.Clipboard.Content = PartExample;
    DoPasteSubtitlesFromClipboard();
    EXPECT_EQ(Subtitles->Count(), 6);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
}

TEST_F(ClipboardRows, PasteWithoutCurrentRowAppends)
{
    W.Grid.Selection.Reset();
    W.Grid.SetRowCount(6);
    W.Clipboard.Content = PartExample;
    DoPasteSubtitlesFromClipboard();
    EXPECT_EQ(Texts().mid(6), (QStringList{"Hello|world", "Bye"}));
}

} // namespace

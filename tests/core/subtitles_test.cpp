#include <gtest/gtest.h>

#include "core/subtitles.h"

#include <QStringList>

#include <vector>

namespace {

struct TTagCase {
    const char* input;
    const char* expected;
};

void PrintTo(const TTagCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class KNTagsToHTMLTest : public ::testing::TestWithParam<TTagCase> {};

TEST_P(KNTagsToHTMLTest, ConvertsSystemTags)
{
    EXPECT_EQ(KNTagsToHTML(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, KNTagsToHTMLTest,
    ::testing::Values(
        TTagCase{"", ""},
        TTagCase{"{B}bold{/B} {I}it{/I} {U}u{/U} {S}s{/S}", "<b>bold</b> <i>it</i> <u>u</u> <s>s</s>"},
        TTagCase{"{C:#FF0000}red{/C}", "<font color=#FF0000>red</font>"},
        // Whatever stands between the colon and the brace becomes the colour value.
        TTagCase{"{C:blue text}x{/C}", "<font color=blue text>x</font>"},
        // The lazy group stops at the first closing brace.
        TTagCase{"{C:#00FF00}a{/C}{C:#0000FF}b{/C}", "<font color=#00FF00>a</font><font color=#0000FF>b</font>"},
        // No closing brace: left as it is.
        TTagCase{"{C:#FF0000 red", "{C:#FF0000 red"},
        TTagCase{"{b}lower{/b} {i}", "{b}lower{/b} {i}"},
        TTagCase{"a < b & c > d|{B}x", "a < b & c > d|<b>x"}));

struct TToTextCase {
    const char* name;
    std::vector<TSubtitleItem> items;
    const char* expected;
};

void PrintTo(const TToTextCase& c, std::ostream* os) { *os << c.name; }

TSubtitleItem Item(uint32_t initial, uint32_t final, const char* text)
{
    TSubtitleItem i;
    i.InitialTime = initial;
    i.FinalTime = final;
    i.Text = QString::fromUtf8(text);
    return i;
}

class ToTextTest : public ::testing::TestWithParam<TToTextCase> {};

TEST_P(ToTextTest, WritesNumberedBlocks)
{
    TQVSubtitles list;
    for (const TSubtitleItem& i : GetParam().items)
        list.Add(i);
    EXPECT_EQ(list.ToText(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ToTextTest,
    ::testing::Values(
        TToTextCase{"Empty", {}, ""},
        TToTextCase{"TwoLinesWithTag", {Item(1000, 3500, "{I}first{/I}|second")},
            "1\n00:00:01,000 --> 00:00:03,500\n<i>first</i>\r\nsecond\n\n"},
        TToTextCase{"BlocksSeparatedByLF", {Item(0, 1, "a"), Item(3723004, 3723999, "{C:#FF0000}b{/C}")},
            "1\n00:00:00,000 --> 00:00:00,001\na\n\n"
            "2\n01:02:03,004 --> 01:02:03,999\n<font color=#FF0000>b</font>\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TSubtitleErrorTypeSet, HoldsFourteenBits)
{
    TSubtitleErrorTypeSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.Include(etUnnecessarySpaces);
    set.Include(etRepeatedChars);
    EXPECT_EQ(set.Bits(), (1u << 0) | (1u << 13));
    EXPECT_TRUE(set.Contains(etRepeatedChars));
    EXPECT_FALSE(set.Contains(etOCR));
    set.Exclude(etUnnecessarySpaces);
    EXPECT_EQ(set.Bits(), 1u << 13);
    EXPECT_EQ(TSubtitleErrorTypeSet::FromBits(0xFFFF).Bits(), 0x3FFF);
    static_assert(sizeof(TSubtitleErrorTypeSet) == 2);
}

TEST(TQVSubtitles, InsertDeleteSortKeepIndexesSound)
{
    TQVSubtitles list;
    auto make = [](uint32_t a, uint32_t b, const char* t) {
        TSubtitleItem i;
        i.InitialTime = a;
        i.FinalTime = b;
        i.Text = QString::fromUtf8(t);
        return i;
    };
    EXPECT_EQ(list.Add(make(3000, 4000, "c")), 0);
    list.Insert(0, make(1000, 2000, "a"));
    list.Insert(99, make(1000, 1500, "b")); // beyond the end appends
    list.Delete(7);                          // outside: nothing
    list.Delete(-1);
    ASSERT_EQ(list.Count(), 3);
    list.Sort([](const TSubtitleItem& x, const TSubtitleItem& y) {
        return x.InitialTime != y.InitialTime ? x.InitialTime < y.InitialTime : x.FinalTime < y.FinalTime;
    });
    EXPECT_EQ(list[0].Text, "b");
    EXPECT_EQ(list[1].Text, "a");
    EXPECT_EQ(list[2].Text, "c");
    TSubtitleItem copy = list.Item(1);
    copy.Text = "changed";
    EXPECT_EQ(list[1].Text, "a"); // Item() is a copy
    list[1].Marked = true;
    EXPECT_TRUE(list[1].Marked);
}

// Each listener is told of every change until its token removes it; a token removed already, or one of
// another list, removes nothing.
TEST(TQVSubtitles, EveryListenerIsToldUntilRemoved)
{
    TQVSubtitles list, other;
    QStringList told;
    auto listen = [&told](const char* name) {
        return [&told, name](const TQVSubtitles& l, const TRowsChange& c) {
            told << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(int(c.Kind)).arg(l.Count());
        };
    };
    const int a = list.AddRowsListener(listen("a"));
    const int b = list.AddRowsListener(listen("b"));
    const int elsewhere = other.AddRowsListener(listen("other"));
    list.Add(TSubtitleItem{});
    list.Insert(0, TSubtitleItem{});
    list.Delete(1);
    EXPECT_EQ(told, (QStringList{"a 0 1", "b 0 1", "a 0 2", "b 0 2", "a 1 1", "b 1 1"}));
    told.clear();
    list.RemoveRowsListener(a);
    list.RemoveRowsListener(a);
    list.RemoveRowsListener(elsewhere);
    list.Clear();
    EXPECT_EQ(told, QStringList{"b 2 0"});
    told.clear();
    list.RemoveRowsListener(b);
    list.Add(TSubtitleItem{});
    other.Add(TSubtitleItem{});
    EXPECT_EQ(told, QStringList{"other 0 1"});
}

} // namespace

// Rows remember which cue of the loaded file they came from through every change of the list.
TEST(SubtitlesOrigins, RowsFollowTheirCues)
{
    TQVSubtitles list;
    for (int i = 0; i < 4; ++i) {
        TSubtitleItem item;
        item.InitialTime = uint32_t(4 - i) * 1000;
        item.Text = QString::number(i);
        list.Add(item);
    }
    EXPECT_EQ(list.Origin(0), -1);
    list.SetLoadedOrigins();
    EXPECT_TRUE(list.HasOrigins());
    EXPECT_FALSE(list.HasOrigins(1));

    TSubtitleItem fresh;
    fresh.Text = QStringLiteral("new");
    list.Insert(1, fresh);
    EXPECT_EQ((std::vector<int32_t>{list.Origin(0), list.Origin(1), list.Origin(2)}), (std::vector<int32_t>{0, -1, 1}));

    // A deleted row put back (an undone delete) is its cue again; a copy of a row kept is not.
    const TSubtitleItem second = list[2];
    list.Delete(2);
    EXPECT_EQ(list.Origin(2), 2);
    list.Insert(2, second);
    EXPECT_EQ(list.Origin(2), 1);
    list.Add(second);
    EXPECT_EQ(list.Origin(list.Count() - 1), -1);

    list.Sort([](const TSubtitleItem& a, const TSubtitleItem& b) { return a.InitialTime < b.InitialTime; });
    int made = 0;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Origin(i) < 0)
            ++made;
        else
            EXPECT_EQ(QString::number(list.Origin(i)), list[i].Text) << i;
    }
    EXPECT_EQ(made, 2);

    TQVSubtitles copy = list;
    EXPECT_EQ(copy.Origin(2), list.Origin(2));
    list.Clear();
    EXPECT_FALSE(list.HasOrigins());
    EXPECT_EQ(list.Origin(0), -1);
}

namespace {

// Rows named by their text "r<k>", in the given order of show times.
TQVSubtitles Numbered(const std::vector<uint32_t>& times)
{
    TQVSubtitles list;
    for (size_t k = 0; k < times.size(); ++k) {
        TSubtitleItem item;
        item.InitialTime = times[k];
        item.FinalTime = times[k] + 500;
        item.Text = QStringLiteral("r%1").arg(k);
        list.Add(item);
    }
    list.SetLoadedOrigins();
    return list;
}

QStringList TextsOf(const TQVSubtitles& list)
{
    QStringList texts;
    for (const TSubtitleItem& item : list)
        texts << item.Text;
    return texts;
}

} // namespace

// The sort moves items in place along long cycles: every row lands where its times say, equal times
// keep their order, origins and old indexes follow, and a copy of the list is left as it was.
TEST(TQVSubtitles, SortByTimesMovesEveryRowAndLeavesCopiesAlone)
{
    // Two tracks appended (long cycles), a tie, a row already in place, and ends that break start ties.
    std::vector<uint32_t> times;
    for (uint32_t k = 0; k < 50; ++k)
        times.push_back(2 * k * 1000);
    for (uint32_t k = 0; k < 50; ++k)
        times.push_back((2 * k + 1) * 1000);
    times.push_back(7000); // ties with row 53
    TQVSubtitles list = Numbered(times);
    list[100].FinalTime = 7400; // ends before row 53, so it sorts first
    const TQVSubtitles copy = list;
    const QStringList before = TextsOf(list);
    const uint64_t layout = list.Layout();
    list.SortByTimes();

    ASSERT_EQ(list.Count(), 101);
    for (int i = 1; i < list.Count(); ++i) {
        const TSubtitleItem& a = list[i - 1];
        const TSubtitleItem& b = list[i];
        EXPECT_TRUE(a.InitialTime < b.InitialTime || (a.InitialTime == b.InitialTime && a.FinalTime <= b.FinalTime)) << i;
    }
    EXPECT_EQ(list[7].Text, "r100");
    EXPECT_EQ(list[8].Text, "r53");
    for (int old = 0; old < list.Count(); ++old) {
        const int now = list.MapIndex(old, layout);
        ASSERT_GE(now, 0) << old;
        EXPECT_EQ(list[now].Text, before[old]) << old;
        EXPECT_EQ(list.Origin(now), old) << old;
    }
    EXPECT_EQ(TextsOf(copy), before);

    // Equal rows keep their order; a sorted list is left as it is.
    TQVSubtitles ties = Numbered({5000, 1000, 5000, 1000});
    ties.SortByTimes();
    EXPECT_EQ(TextsOf(ties), (QStringList{"r1", "r3", "r0", "r2"}));
    const uint64_t sortedLayout = ties.Layout();
    ties.SortByTimes();
    EXPECT_EQ(ties.Layout(), sortedLayout);
}

// Rows replaced in one pass, closing up in place when no row becomes several: the kept rows, their
// origins and old indexes follow, and a copy of the list is left as it was.
TEST(TQVSubtitles, ReplaceRowsKeepsWhatStays)
{
    TSubtitleItem piece;
    piece.Text = QStringLiteral("new");
    const struct {
        const char* Name;
        QList<int> Rows;
        QList<QList<TSubtitleItem>> Runs;
        QStringList Texts;
        QList<int> Origins;
    } cases[] = {
        {"removals", {0, 2, 5}, {{}, {}, {}}, {"r1", "r3", "r4"}, {1, 3, 4}},
        {"one for one", {1, 4}, {{piece}, {}}, {"r0", "new", "r2", "r3", "r5"}, {0, 1, 2, 3, 5}},
        {"one row becomes two", {1, 3}, {{piece, piece}, {}}, {"r0", "new", "new", "r2", "r4", "r5"}, {0, 1, -1, 2, 4, 5}},
    };
    for (const auto& c : cases) {
        TQVSubtitles list = Numbered({0, 1000, 2000, 3000, 4000, 5000});
        const TQVSubtitles copy = list;
        const uint64_t layout = list.Layout();
        list.ReplaceRows(c.Rows, c.Runs);
        EXPECT_EQ(TextsOf(list), c.Texts) << c.Name;
        QList<int> origins;
        for (int i = 0; i < list.Count(); ++i)
            origins << list.Origin(i);
        EXPECT_EQ(origins, c.Origins) << c.Name;
        for (int old = 0; old < copy.Count(); ++old) {
            const int now = list.MapIndex(old, layout);
            if (c.Rows.contains(old))
                EXPECT_EQ(now, -1) << c.Name << " " << old;
            else
                EXPECT_EQ(now >= 0 ? list[now].Text : QString(), copy[old].Text) << c.Name << " " << old;
        }
        EXPECT_EQ(TextsOf(copy), (QStringList{"r0", "r1", "r2", "r3", "r4", "r5"})) << c.Name;
    }
}

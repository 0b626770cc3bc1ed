#include "controls/timerange.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TQVTimeRange* R(int I, int F)
{
    auto* r = new TQVTimeRange;
    r->InitialTime = I;
    r->FinalTime = F;
    return r;
}

QStringList Rows(const TQVTimeRangeList& L)
{
    QStringList out;
    for (int i = 0; i < L.Count(); ++i)
        out << L[i]->ToString();
    return out;
}

TEST(TimeRange, RangeBasics)
{
    TQVTimeRange r;
    EXPECT_EQ(r.ToString(), "[0,0]");
    EXPECT_TRUE(r.SetTimes(1000, 2500));
    EXPECT_FALSE(r.SetTimes(1000, 2500));
    EXPECT_EQ(r.ToString(), "[1000,2500]");
    EXPECT_EQ(r.GetDuration(), 1500);
    r.SetTimes(1000, 1001);
    EXPECT_EQ(r.GetMiddle(), 1000);
    r.SetTimes(-3, 0);
    EXPECT_EQ(r.GetMiddle(), -2);
    TQVTimeRange a, b;
    a.SetTimes(1000, 2000);
    b.SetTimes(1000, 1500);
    EXPECT_EQ(CompareRanges(a, b), -1);
    EXPECT_EQ(CompareRanges(b, a), 1);
    EXPECT_EQ(CompareRanges(a, a), 0);
    EXPECT_EQ(CompareRangesFullSort(b, a), -1);
}

TEST(TimeRangeList, SortedInsertAndSearchTable)
{
    TQVTimeRangeList L;
    EXPECT_EQ(L.Add(R(1000, 2000)), 0);
    EXPECT_EQ(L.Add(R(500, 800)), 0);
    EXPECT_EQ(L.Add(R(1000, 1500)), 1);
    EXPECT_EQ(Rows(L), QStringList({"[500,800]", "[1000,1500]", "[1000,2000]"}));

    struct { int Pos; int Insert; int At; } cases[] = {
        {300, 0, -1}, {500, 0, 0}, {800, 1, 0}, {801, 1, -1}, {900, 1, -1}, {1200, 3, 2}, {1800, 3, 2}, {5000, 3, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L.FindInsertPos(c.Pos, -1), c.Insert) << c.Pos;
        EXPECT_EQ(L.GetRangeIdxAt(c.Pos), c.At) << c.Pos;
    }
    // An equal range goes before the equal one the search meets.
    TQVTimeRange* twin = R(1000, 1500);
    EXPECT_EQ(L.Add(twin), 1);
    EXPECT_EQ(L.IndexOf(twin), 1);
    EXPECT_EQ(L.AddAndReturnSibling(R(9000, 9100)), nullptr);
    TQVTimeRange* second = L[1];
    EXPECT_EQ(L.AddAndReturnSibling(R(600, 700)), second);
    EXPECT_EQ(L[2], second);
}

TEST(TimeRangeList, PositionalInsertDeleteAndEmpty)
{
    TQVTimeRangeList L;
    EXPECT_EQ(L.GetRangeIdxAt(0), -1);
    EXPECT_EQ(L.FindFirstRangeAt(0, 10), nullptr);
    L.Add(-1, R(1, 2));
    L.Add(L.Count() + 5, R(3, 4));
    L.Add(L.Count(), R(5, 6));
    L.AddAtEnd(R(7, 8));
    L.Add(0, R(9, 10));
    EXPECT_EQ(Rows(L), QStringList({"[9,10]", "[1,2]", "[3,4]", "[5,6]", "[7,8]"}));
    L.Delete(-1);
    L.Delete(L.Count());
    EXPECT_EQ(L.Count(), 5);
    L.Delete(0);
    EXPECT_EQ(Rows(L), QStringList({"[1,2]", "[3,4]", "[5,6]", "[7,8]"}));
    EXPECT_EQ(L.Ranges(4), nullptr);
    EXPECT_EQ(L.Ranges(-1), nullptr);
    for (int i = 0; i < L.Count(); ++i)
        EXPECT_EQ(L[i]->Index(), i);
    L.Move(0, 3);
    EXPECT_EQ(Rows(L), QStringList({"[3,4]", "[5,6]", "[7,8]", "[1,2]"}));
    EXPECT_EQ(L.GetRangeIdxAt(1), 3);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
}

// Rows whose times are not in time order keep their rows; searches answer with the row's own index.
TEST(TimeRangeList, OutOfOrderRowsKeepTheirIndexes)
{
    TQVTimeRangeList L;
    L.AddAtEnd(R(5000, 6000)); // row 0
    L.AddAtEnd(R(1000, 2000)); // row 1
    L.AddAtEnd(R(3000, 4000)); // row 2
    L.AddAtEnd(R(500, 9000));  // row 3, long, starts first
    EXPECT_EQ(L.GetRangeIdxAt(5500), 0);
    EXPECT_EQ(L.GetRangeIdxAt(1500), 1);
    EXPECT_EQ(L.GetRangeIdxAt(3500), 2);
    EXPECT_EQ(L.GetRangeIdxAt(8000), 3);
    EXPECT_EQ(L.GetRangeIdxAt(9001), -1);
    // The time successor of [2500,2600] is row 2.
    EXPECT_EQ(L.FindInsertPos(2500, 2600), 2);

    // Retiming row 1 past row 0 moves it in the time index only.
    L[1]->SetTimes(7000, 7500);
    EXPECT_EQ(Rows(L), QStringList({"[5000,6000]", "[7000,7500]", "[3000,4000]", "[500,9000]"}));
    EXPECT_EQ(L.GetRangeIdxAt(7200), 1);
    EXPECT_EQ(L.GetRangeIdxAt(1500), 3);
    // Inserting and deleting rows renumbers the later rows and keeps searches right.
    L.Add(1, R(100, 200));
    EXPECT_EQ(L.GetRangeIdxAt(7200), 2);
    EXPECT_EQ(L.GetRangeIdxAt(150), 1);
    L.Delete(0);
    EXPECT_EQ(L.GetRangeIdxAt(7200), 1);
    EXPECT_EQ(L.GetRangeIdxAt(5500), 3);
    // A direct write of the fields is taken into account after FullSort, which leaves the rows alone.
    L[0]->InitialTime = 20000;
    L[0]->FinalTime = 21000;
    L.FullSort();
    EXPECT_EQ(L.GetRangeIdxAt(20500), 0);
    EXPECT_EQ(Rows(L).first(), "[20000,21000]");
}

TEST(TimeRangeList, SearchNearATime)
{
    TQVTimeRangeList L;
    L.Add(R(500, 800));
    L.Add(R(1000, 1500));
    EXPECT_EQ(L.FindFirstRangeAt(1200, 0), L[1]);
    EXPECT_EQ(L.FindNextRange(), nullptr);
    // With a tolerance, ranges ending or starting close by are found, in time order.
    L.Add(R(1510, 1600));
    TQVTimeRange* first = L.FindFirstRangeAt(1505, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ToString(), "[1000,1500]");
    EXPECT_EQ(L.FindNextRange()->ToString(), "[1510,1600]");
    EXPECT_EQ(L.FindNextRange(), nullptr);
}

} // namespace

namespace {

TQVTimeRange* NewRange(int initial, int final)
{
    auto* r = new TQVTimeRange;
    r->InitialTime = initial;
    r->FinalTime = final;
    return r;
}

// Rows in row order as "initial-final", with each range's own index checked on the way.
std::vector<std::string> RowTimes(const TQVTimeRangeList& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i]->Index(), i);
        rows.push_back(std::to_string(list[i]->InitialTime) + "-" + std::to_string(list[i]->FinalTime));
    }
    return rows;
}

} // namespace

TEST(TimeRangeListBulk, ReplaceAndInsertKeepRowsAndTimeIndex)
{
    TQVTimeRangeList list;
    for (int i = 0; i < 5; ++i)
        list.AddAtEnd(NewRange(i * 1000, i * 1000 + 500));
    // Row 1 divided in two, row 3 removed, row 4 replaced by a range that now starts first.
    std::vector<std::vector<TQVTimeRange*>> runs{{NewRange(1000, 1200), NewRange(1201, 1500)}, {}, {NewRange(10, 20)}};
    list.Replace({1, 3, 4}, std::move(runs));
    EXPECT_EQ(RowTimes(list), (std::vector<std::string>{"0-500", "1000-1200", "1201-1500", "2000-2500", "10-20"}));
    EXPECT_EQ(list.GetRangeIdxAt(15), 4);
    EXPECT_EQ(list.GetRangeIdxAt(1300), 2);
    EXPECT_EQ(list.GetRangeIdxAt(3200), -1);

    list.Insert(1, {NewRange(700, 800), NewRange(850, 900)});
    EXPECT_EQ(RowTimes(list),
        (std::vector<std::string>{"0-500", "700-800", "850-900", "1000-1200", "1201-1500", "2000-2500", "10-20"}));
    EXPECT_EQ(list.GetRangeIdxAt(860), 2);
    EXPECT_EQ(list.Ordered(1)->InitialTime, 10);
    list.Insert(-1, {NewRange(5000, 6000)});
    EXPECT_EQ(list.GetRangeIdxAt(5500), 7);
}

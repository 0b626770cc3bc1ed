// Rows per second of the per-item procedures and the text functions over a generated document, at two
// sizes: the per-row figure must stay about the same when the document grows tenfold (linear work).
#include "core/document.h"
#include "core/documentui.h"
#include "core/gridselection.h"
#include "core/hearingimpaired.h"
#include "core/itemprocs.h"
#include "core/linebreak.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "core/tagfuncs.h"
#include "core/textstats.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class TBenchGrid : public TGridUI {
public:
    int Selected() const override { return 0; }
    void SelectRow(int) override {}
    TUniqueList& GetSelectedRows() override { return FSelected; }
    int RowCount() const override { return Subtitles ? Subtitles->Count() : 0; }
    void SetRowCount(int) override {}
    int Tag() const override { return 0; }
    void SetTag(int) override {}
    bool Enabled() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Repaint() override {}
    void UpdateSelection() override {}
    void NotifySelChanged() override {}
    TUniqueList FSelected;
};

const char* const kTexts[] = {
    "- (LAUGHS) Hello there!!|- [John]: Who's that?",
    "{B}This is a rather long subtitle line that needs breaking{/B}",
    "Это очень длинная строка,   которая должна быть разбита....",
    "- שלום, מה שלומך?|- (צוחק) טוב!!",
    "مرحبا بالعالم ، كيف حالك اليوم؟",
    "你好，世界！这是一个测试字幕。",
    "{I}Emoji 😀😀😀 and {C:#FF0000}colour{/C}{/I}  ",
    "see http://example.com//path  |  ok",
};

TQVSubtitles MakeDocument(int rows)
{
    TQVSubtitles list;
    for (int i = 0; i < rows; ++i) {
        TSubtitleItem item;
        item.InitialTime = uint32_t(i) * 3000 + 1000;
        item.FinalTime = item.InitialTime + 2500;
        item.Text = QString::fromUtf8(kTexts[i % std::size(kTexts)]);
        item.Translation = QString::fromUtf8(kTexts[(i + 3) % std::size(kTexts)]);
        list.Add(item);
    }
    return list;
}

struct TCase {
    const char* Name;
    std::function<void(TQVSubtitles&)> Run;
};

// Rows per second of one pass over a fresh document of the given size.
double RowsPerSecond(const TCase& c, int rows)
{
    TQVSubtitles list = MakeDocument(rows);
    Subtitles = &list;
    const auto start = std::chrono::steady_clock::now();
    c.Run(list);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Subtitles = nullptr;
    return rows / std::max(seconds, 1e-9);
}

template <typename F>
std::function<void(TQVSubtitles&)> EachText(F f)
{
    return [f](TQVSubtitles& list) {
        size_t sink = 0;
        for (const TSubtitleItem& item : list)
            sink += f(item.Text) + f(item.Translation);
        if (sink == 1)
            std::puts("");
    };
}

std::function<void(TQVSubtitles&)> Loop(void (*proc)(TSubtitleItem&))
{
    return [proc](TQVSubtitles&) { GridDoLoop(proc, lsAll, false); };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DefaultValues();
    Options.TextColor = 0xFF3366CC;
    TBenchGrid grid;
    SetDocumentUI({&grid, nullptr, nullptr, nullptr});

    const QString repeatable = Options.RepeatableChars;
    const std::vector<TCase> cases = {
        {"ApplyFontBold", Loop(ApplyFontBold)},
        {"ApplyFontColor", Loop(ApplyFontColor)},
        {"ApplyFontClear", Loop(ApplyFontClear)},
        {"ApplySingTag", Loop(ApplySingTag)},
        {"ApplyUnbreakSubtitles", Loop(ApplyUnbreakSubtitles)},
        {"ApplyBreakSubtitles", Loop(ApplyBreakSubtitles)},
        {"ApplySetMaximumLineLength", Loop(ApplySetMaximumLineLength)},
        {"ApplyReverseText", Loop(ApplyReverseText)},
        {"ApplyFixRTLPunctuation", Loop(ApplyFixRTLPunctuation)},
        {"ApplyCopyTextToTranslation", Loop(ApplyCopyTextToTranslation)},
        {"ApplyShiftTimeMore", Loop(ApplyShiftTimeMore)},
        {"ApplyShiftTimeLess", Loop(ApplyShiftTimeLess)},
        {"ApplyChangeFPS", Loop(ApplyChangeFPS)},
        {"ApplyExtendLength", [](TQVSubtitles&) { GridDoLoopEx(ApplyExtendLength, lsAll, false); }},
        {"IsHearingImpaired", EachText([](const QString& s) { return size_t(IsHearingImpaired(s)); })},
        {"FixHearingImpaired", EachText([](const QString& s) { return size_t(FixHearingImpaired(s, "|").size()); })},
        {"HasRepeatedChar", EachText([&](const QString& s) { return size_t(HasRepeatedChar(s, repeatable)); })},
        {"FixRepeatedChar", EachText([&](const QString& s) { return size_t(FixRepeatedChar(s, repeatable).size()); })},
        {"SmartLineAdjust", EachText([](const QString& s) { return size_t(SmartLineAdjust(s, 43, "|").size()); })},
        {"AutoBreakSubtitle", EachText([](const QString& s) { return size_t(AutoBreakSubtitle(s, 43, "|", true).size()); })},
        {"FastDivideLines", EachText([](const QString& s) { return size_t(FastDivideLines(s, 1000, 4000, true, 43, "|").size()); })},
        {"FixTags", EachText([](const QString& s) { return size_t(FixTags(FixTags(s, "{", "}"), "<", ">").size()); })},
        {"RemoveUnnecessaryDots", EachText([](const QString& s) { return size_t(RemoveUnnecessaryDots(s).size()); })},
        {"RemoveUnnecessarySpaces", EachText([](const QString& s) { return size_t(RemoveUnnecessarySpaces(s, "|").size()); })},
        {"HasProhibitedChars", EachText([](const QString& s) { return size_t(HasProhibitedChars(s, "@,http,www")); })},
        {"RemoveKNTags", EachText([](const QString& s) { return size_t(RemoveKNTags(s).size()); })},
        {"GetSubtitleCPS", EachText([](const QString& s) { return size_t(GetSubtitleCPS(s, 1000, 3500)); })},
    };

    const int small = 10'000;
    const int large = 100'000;
    std::printf("%-28s %16s %16s %8s\n", "function", "rows/s @10000", "rows/s @100000", "ratio");
    bool linear = true;
    for (const TCase& c : cases) {
        RowsPerSecond(c, small); // warm-up
        const double a = RowsPerSecond(c, small);
        const double b = RowsPerSecond(c, large);
        const double ratio = a / b;
        // Tenfold rows at about the same rate per row; a quadratic pass would be ten times slower.
        if (ratio > 5)
            linear = false;
        std::printf("%-28s %16.0f %16.0f %8.2f\n", c.Name, a, b, ratio);
    }
    SetDocumentUI({});
    std::printf("%s\n", linear ? "all linear in the number of rows" : "NOT LINEAR: a function slows down with more rows");
    return linear ? 0 : 1;
}

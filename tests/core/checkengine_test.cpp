#include "core/checkengine.h"

#include "core/linebreak.h"
#include "core/settings.h"
#include "common/testenv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TSubtitleItem Item(uint32_t initialTime, uint32_t finalTime, const QString& text = QStringLiteral("Hello."))
{
    TSubtitleItem item;
    item.InitialTime = initialTime;
    item.FinalTime = finalTime;
    item.Text = text;
    return item;
}

struct TExpected {
    int Index;
    uint32_t InitialTime;
    uint32_t FinalTime;
    QString Text;
};

TQVSubtitles Document(const std::vector<TSubtitleItem>& items)
{
    TQVSubtitles subtitles;
    for (const TSubtitleItem& item : items)
        subtitles.Add(item);
    return subtitles;
}

TOptions CheckOptions()
{
    TOptions options = DefaultOptions();
    options.MinDuration = 1000;
    options.MaxDuration = 8000;
    options.SubtitlePause = 200;
    options.MaxLineLength = 43;
    options.ProhibitedChars = QStringLiteral("@,http,www");
    return options;
}

std::vector<TSubtitleInfoItem> RunChecks(const TQVSubtitles& subtitles, TSubtitleErrorTypeSet errors,
                                   const QString& ocr = TestDataPath("core/checks.ocr"))
{
    TQVSubtitleInfo info(&subtitles);
    info.SetErrors(errors);
    info.FixErrors(ocr, CheckOptions());
    return {info.Items().begin(), info.Items().end()};
}

const QString kLong = QStringLiteral("This subtitle is far too long to fit on one single line of text");

struct TCheckCase {
    const char* Name;
    TSubtitleErrorType Kind;
    std::vector<TSubtitleItem> Rows;
    std::vector<TExpected> Findings;
};

TEST(CheckEngine, EachCheckFindsAndProposes)
{
    const TCheckCase cases[] = {
        {"repeated subtitle", etRepeatedSubtitle, {Item(0, 1000, "a"), Item(0, 1000, "a")}, {{1, 0, 1000, "a"}}},
        {"repeated: text differs in case", etRepeatedSubtitle, {Item(0, 1000, "a"), Item(0, 1000, "A")}, {}},
        {"repeated: times differ", etRepeatedSubtitle, {Item(0, 1000, "a"), Item(0, 1001, "a")}, {}},
        {"spaces", etUnnecessarySpaces, {Item(0, 2000, "  Hello   world |  again  ")}, {{0, 0, 2000, "Hello world|again"}}},
        {"spaces: clean text", etUnnecessarySpaces, {Item(0, 2000, "Hello world|again")}, {}},
        {"dots", etUnnecessaryDots, {Item(0, 2000, "Wait....... now..")}, {{0, 0, 2000, "Wait... now.."}}},
        {"dots: three stay", etUnnecessaryDots, {Item(0, 2000, "Wait...")}, {}},
        {"empty", etEmpty, {Item(0, 2000, "")}, {{0, 0, 2000, ""}}},
        {"empty: a blank is text", etEmpty, {Item(0, 2000, " ")}, {}},
        {"tags: braces", etFixTags, {Item(0, 2000, "{ b }Hi{ /b }")}, {{0, 0, 2000, "{b}Hi{/b}"}}},
        {"tags: angle brackets", etFixTags, {Item(0, 2000, "<i >x</i >")}, {{0, 0, 2000, "<i>x</i>"}}},
        {"tags: both, the second holds both repairs", etFixTags, {Item(0, 2000, "{ b }Hi{ /b } <i >x</i >")},
         {{0, 0, 2000, "{b}Hi{/b} <i >x</i >"}, {0, 0, 2000, "{b}Hi{/b} <i>x</i>"}}},
        {"tags: well formed", etFixTags, {Item(0, 2000, "{b}Hi{/b} <i>x</i>")}, {}},
        {"prohibited", etProhibitedChars, {Item(0, 2000, "Visit WWW.example.org")},
         {{0, 0, 2000, "Visit WWW.example.org"}}},
        {"prohibited: none", etProhibitedChars, {Item(0, 2000, "Visit us")}, {}},
        {"long line", etBreakLongLines, {Item(0, 2000, kLong)},
         {{0, 0, 2000, AutoBreakSubtitle(kLong, 43, "|", false)}}},
        {"long line already broken", etBreakLongLines, {Item(0, 2000, kLong + "|x")}, {}},
        {"line at the limit", etBreakLongLines, {Item(0, 2000, kLong.left(43))}, {}},
        {"hearing impaired", etHearingImpaired, {Item(0, 2000, "- (LAUGHS)|- Hello.")}, {{0, 0, 2000, "-|- Hello."}}},
        {"hearing impaired: none", etHearingImpaired, {Item(0, 2000, "- Hello.")}, {}},
        {"repeated chars", etRepeatedChars, {Item(0, 2000, "What??")}, {{0, 0, 2000, "What?"}}},
        {"repeated chars: not in the set", etRepeatedChars, {Item(0, 2000, "Hmm..")}, {}},
        {"ocr", etOCR, {Item(0, 2000, "corn")}, {{0, 0, 2000, "com"}}},
        {"ocr: nothing to fix", etOCR, {Item(0, 2000, "cat")}, {}},
        {"too short", etTimeTooShort, {Item(1000, 1500)}, {{0, 1000, 2000, "Hello."}}},
        {"too short: at the minimum", etTimeTooShort, {Item(1000, 2000)}, {}},
        {"too short: reversed is never short", etTimeTooShort, {Item(5000, 4000)}, {}},
        {"too long", etTimeTooLong, {Item(0, 8001)}, {{0, 0, 8000, "Hello."}}},
        {"too long: at the maximum", etTimeTooLong, {Item(0, 8000)}, {}},
        {"too long: reversed counts as long", etTimeTooLong, {Item(5000, 4000)}, {{0, 5000, 13000, "Hello."}}},
        {"bad values", etBadValues, {Item(5000, 4000)}, {{0, 4000, 5000, "Hello."}}},
        {"bad values: zero length is fine", etBadValues, {Item(4000, 4000)}, {}},
        {"overlap: first row ends a millisecond early", etOverlapping, {Item(0, 2500), Item(2000, 3000)},
         {{0, 0, 1999, "Hello."}, {1, 2700, 3000, "Hello."}}},
        {"overlap: starting at the previous hide time", etOverlapping,
         {Item(0, 1000), Item(5000, 6000), Item(6000, 7000)}, {{2, 6200, 7000, "Hello."}}},
        {"overlap: one subtitle never overlaps", etOverlapping, {Item(0, 9000)}, {}},
        {"overlap: apart", etOverlapping, {Item(0, 1000), Item(1001, 2000), Item(3000, 4000)}, {}},
    };
    for (const auto& c : cases) {
        const auto found = RunChecks(Document(c.Rows), {c.Kind});
        ASSERT_EQ(found.size(), c.Findings.size()) << c.Name;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].Index, c.Findings[k].Index) << c.Name;
            EXPECT_EQ(found[k].InitialTime, c.Findings[k].InitialTime) << c.Name;
            EXPECT_EQ(found[k].FinalTime, c.Findings[k].FinalTime) << c.Name;
            EXPECT_EQ(found[k].Text, c.Findings[k].Text) << c.Name;
            EXPECT_EQ(found[k].ErrorsFixed, TSubtitleErrorTypeSet{c.Kind}) << c.Name;
            EXPECT_TRUE(found[k].Apply) << c.Name;
            EXPECT_TRUE(found[k].Translation.isEmpty()) << c.Name;
        }
    }
}

TEST(CheckEngine, OverlapProposalsKeepTimesInOrder)
{
    const struct {
        const char* Name;
        std::vector<TSubtitleItem> Rows;
        std::vector<TExpected> Findings;
    } cases[] = {
        // Ending the first row at the next start would leave less than the minimum: it ends there,
        // and moving the second row 1 ms later is a proposal of its own that later checks see.
        {"first row too close", {Item(0, 2500), Item(800, 3000)},
         {{0, 0, 800, "Hello."}, {1, 801, 3000, "Hello."}, {1, 2700, 3000, "Hello."}}},
        // A moved row never ends up empty, not even one that was.
        {"first row touching", {Item(0, 1000), Item(1000, 1000)}, {{0, 0, 1000, "Hello."}, {1, 1001, 1002, "Hello."}}},
        // Rows that start together: ending the first one there would empty it, so the second moves.
        {"first two start together", {Item(1000, 2000), Item(1000, 2000)}, {{1, 2200, 3200, "Hello."}}},
        {"first row starts 1 ms before", {Item(999, 2000), Item(1000, 2000)},
         {{0, 999, 1000, "Hello."}, {1, 1001, 2000, "Hello."}, {1, 2200, 3199, "Hello."}}},
        // A new show time landing on the hide time takes the duration along.
        {"later row pushed onto its end", {Item(0, 500), Item(1000, 2000), Item(1900, 2200)},
         {{2, 2200, 2500, "Hello."}}},
        // A new show time past the hide time takes the duration along.
        {"later row pushed past its end", {Item(0, 1000), Item(5000, 9000), Item(5500, 6000)},
         {{2, 9200, 9700, "Hello."}}},
        // The first row starts after the second: shortening it cannot help.
        {"first row after the second", {Item(5000, 6000), Item(1000, 2000)}, {{1, 6200, 7200, "Hello."}}},
    };
    for (const auto& c : cases) {
        const auto found = RunChecks(Document(c.Rows), {etOverlapping});
        ASSERT_EQ(found.size(), c.Findings.size()) << c.Name;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].Index, c.Findings[k].Index) << c.Name << " " << k;
            EXPECT_EQ(found[k].InitialTime, c.Findings[k].InitialTime) << c.Name << " " << k;
            EXPECT_EQ(found[k].FinalTime, c.Findings[k].FinalTime) << c.Name << " " << k;
            EXPECT_LT(found[k].InitialTime, found[k].FinalTime) << c.Name << " " << k;
        }
    }
}

// A repeat is a repeat of the document's rows, wherever it stands and whatever the overlap check proposes.
TEST(CheckEngine, RepeatsAreFoundWhereverTheyStand)
{
    const struct {
        const char* Name;
        std::vector<TSubtitleItem> Rows;
        std::vector<int> Repeated;
    } cases[] = {
        {"rows 1 and 2", {Item(1000, 2000, "One"), Item(1000, 2000, "One"), Item(3000, 4000, "Two")}, {1}},
        {"rows 2 and 3", {Item(0, 500, "Zero"), Item(1000, 2000, "One"), Item(1000, 2000, "One")}, {2}},
        // The first row's overlap fix proposes moving row 2; rows 2 and 3 are still a repeat.
        {"after a moved second row", {Item(0, 2500, "a"), Item(800, 3000, "b"), Item(800, 3000, "b")}, {2}},
    };
    for (const auto& c : cases) {
        std::vector<int> repeated;
        for (const TSubtitleInfoItem& f : RunChecks(Document(c.Rows), {etRepeatedSubtitle, etOverlapping}))
            if (f.ErrorsFixed.Contains(etRepeatedSubtitle))
                repeated.push_back(f.Index);
        EXPECT_EQ(repeated, c.Repeated) << c.Name;
    }
}

TSubtitleErrorTypeSet AllChecks()
{
    return TSubtitleErrorTypeSet::FromBits((1u << SubtitleErrorTypeCount) - 1);
}

TEST(CheckEngine, FindingsComeByRowThenInCheckOrder)
{
    const TQVSubtitles doc = Document(
        {Item(0, 1000, "a"), Item(2000, 3000, ""), Item(2000, 3000, ""), Item(9000, 4000, "  What??  ")});
    const auto found = RunChecks(doc, AllChecks());
    std::vector<std::pair<int, TSubtitleErrorType>> kinds;
    for (const auto& f : found) {
        for (int k = 0; k < SubtitleErrorTypeCount; ++k)
            if (f.ErrorsFixed.Contains(TSubtitleErrorType(k)))
                kinds.emplace_back(f.Index, TSubtitleErrorType(k));
    }
    const std::vector<std::pair<int, TSubtitleErrorType>> expected = {
        {1, etEmpty}, {2, etRepeatedSubtitle}, {2, etEmpty}, {2, etOverlapping},
        {3, etUnnecessarySpaces}, {3, etRepeatedChars}, {3, etTimeTooLong}, {3, etBadValues},
    };
    EXPECT_EQ(kinds, expected);
    // Each text check starts from the subtitle's own text, not from an earlier check's fix.
    EXPECT_EQ(found[5].Text, "  What?  ");
}

TEST(CheckEngine, RunLeavesTheDocumentUntouched)
{
    std::vector<TSubtitleItem> rows = {Item(0, 2500, "  corn....  "), Item(800, 3000, "{ b }x<i >y"),
                                       Item(800, 3000, "{ b }x<i >y"), Item(9000, 4000, "(SIGHS) What??"),
                                       Item(9100, 9200, kLong), Item(9100, 9200, "")};
    rows[1].Translation = QStringLiteral("traduction");
    rows[1].Marked = true;
    rows[2].ErrorType = TSubtitleErrorTypeSet{etEmpty};
    rows[3].Style = QStringLiteral("Default");
    const TQVSubtitles doc = Document(rows);
    const TQVSubtitles before = doc;
    const auto found = RunChecks(doc, AllChecks());
    EXPECT_GT(found.size(), 10u);
    ASSERT_EQ(doc.Count(), before.Count());
    for (int i = 0; i < doc.Count(); ++i)
        EXPECT_TRUE(doc[i] == before[i]) << i;
}

TEST(CheckEngine, OcrScriptProblemsNeverStopTheRun)
{
    const TQVSubtitles doc = Document({Item(0, 2000, "corn"), Item(3000, 5000, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!")});
    // Broken rules are dropped, the good one still works.
    const auto withBadRules = RunChecks(doc, {etOCR}, TestDataPath("core/badrule.ocr"));
    ASSERT_FALSE(withBadRules.empty());
    EXPECT_EQ(withBadRules[0].Text, "com");
    // A missing script finds nothing.
    EXPECT_TRUE(RunChecks(doc, {etOCR}, TestDataPath("core/missing.ocr")).empty());
    EXPECT_TRUE(RunChecks(doc, {etOCR}, QString()).empty());
}

TEST(CheckEngine, RunsReplacePreviousFindingsAndUseOptions)
{
    TQVSubtitles doc = Document({Item(0, 500)});
    TQVSubtitleInfo info(&doc);
    info.SetErrors({etTimeTooShort});
    const TOptions saved = Options;
    Options = CheckOptions();
    Options.MinDuration = 2000;
    info.FixErrors(QString());
    ASSERT_EQ(info.Count(), 1);
    EXPECT_EQ(info[0].FinalTime, 2000u);
    info[0].Apply = false;
    info.FixErrors(QString());
    ASSERT_EQ(info.Count(), 1);
    EXPECT_TRUE(info[0].Apply);
    Options = saved;

    doc.Clear();
    info.FixErrors(QString());
    EXPECT_EQ(info.Count(), 0);

    TQVSubtitleInfo unbound(nullptr);
    unbound.SetErrors(AllChecks());
    unbound.FixErrors(QString());
    EXPECT_EQ(unbound.Count(), 0);
}

TEST(CheckEngine, ErrorDescriptions)
{
    const struct {
        TSubtitleErrorTypeSet Errors;
        QString Words;
    } cases[] = {
        {{}, QString()},
        {{etOCR}, QStringLiteral("OCR")},
        {{etTimeTooShort}, QStringLiteral("Time too short ")},
        {{etOCR, etEmpty, etTimeTooShort}, QStringLiteral("Time too short Empty OCR")},
        {AllChecks(), QStringLiteral("Time too short Time too long Overlapping Bad values Empty Unnecessary spaces "
                                     "Unnecessary dots Fix tags Break long lines Remove subtitlesHearing impaired"
                                     "Repeated subtitleRepeated charsOCR")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetErrorDesc(c.Errors), c.Words);
}

} // namespace

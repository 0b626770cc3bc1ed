#include <gtest/gtest.h>

#include "core/settings.h"
#include "fakeengine.h"
#include "fakeui.h"

#include <vector>

namespace {

using A = TSaveAnswer;

struct TCloseCase {
    const char* name;
    bool originalChanged;
    bool translationChanged;
    bool translator;
    std::vector<TSaveAnswer> answers;
    bool saveWrites[2];
    bool saveReports[2];
    bool closed;
    const char* log; // questions and saves, in order
    bool originalChangedAfter;
    bool translationChangedAfter;
};

void PrintTo(const TCloseCase& c, std::ostream* os) { *os << c.name; }

class CloseFlow : public ::testing::TestWithParam<TCloseCase> {};

TEST_P(CloseFlow, AsksSavesAndClosesOnlyWhenNothingIsLost)
{
    const TCloseCase& c = GetParam();
    TFakeEngine::Get().Reset();
    TFakeWindow window(CW_FAKE_ENGINE);
    TFakeEngine::Get().Reset();
    window.Fill(3);
    SubtitleInfo.Original = {"/o.srt", 1, c.originalChanged};
    SubtitleInfo.Translation = {"/t.srt", 1, c.translationChanged};
    window.Host.Translator = c.translator;
    window.Host.Answers.assign(c.answers.begin(), c.answers.end());
    for (int col : {0, 1}) {
        window.Host.SaveWrites[col] = c.saveWrites[col];
        window.Host.SaveReports[col] = c.saveReports[col];
    }

    EXPECT_EQ(CloseSubtitle(), c.closed);

    QStringList questions;
    for (const QString& line : window.Host.Log)
        if (line.startsWith("ask:") || line.startsWith("save:"))
            questions << line;
    EXPECT_EQ(questions.join(' '), c.log);
    if (c.closed) {
        EXPECT_EQ(Subtitles->Count(), 0);
        EXPECT_EQ(window.Host.Log.mid(window.Host.Log.size() - 5).join(' '),
            "restore enable:0 status0: status1: status2:");
        EXPECT_EQ(TFakeEngine::Get().LogOf("calls"), "CloseSubtitleFile;");
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_FALSE(SubtitleInfo.Translation.Changed);
    } else {
        EXPECT_EQ(Subtitles->Count(), 3); // nothing changed in memory
        EXPECT_FALSE(window.Host.Log.contains("restore"));
        EXPECT_EQ(TFakeEngine::Get().LogOf("calls"), "");
        EXPECT_EQ(SubtitleInfo.Original.Changed, c.originalChangedAfter);
        EXPECT_EQ(SubtitleInfo.Translation.Changed, c.translationChangedAfter);
        EXPECT_EQ(SubtitleInfo.Original.FileName, "/o.srt");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseFlow,
    ::testing::Values(
        TCloseCase{"NothingModified", false, false, true, {}, {true, true}, {true, true}, true, "", false, false},
        TCloseCase{"OriginalNo", true, false, false, {A::No}, {true, true}, {true, true}, true, "ask:/o.srt", false, false},
        TCloseCase{"OriginalCancel", true, false, false, {A::Cancel}, {true, true}, {true, true}, false, "ask:/o.srt", true, false},
        TCloseCase{"OriginalYesSaved", true, false, false, {A::Yes}, {true, true}, {true, true}, true, "ask:/o.srt save:0", false, false},
        TCloseCase{"OriginalYesDialogCancelled", true, false, false, {A::Yes}, {false, true}, {false, true}, false,
            "ask:/o.srt save:0", true, false},
        TCloseCase{"OriginalYesSaveFailedButReportedDone", true, false, false, {A::Yes}, {false, true}, {true, true}, false,
            "ask:/o.srt save:0", true, false},
        TCloseCase{"BothYesThenCancelKeepsFirstSave", true, true, true, {A::Yes, A::Cancel}, {true, true}, {true, true}, false,
            "ask:/o.srt save:0 ask:/t.srt", false, true},
        TCloseCase{"BothNoNo", true, true, true, {A::No, A::No}, {true, true}, {true, true}, true, "ask:/o.srt ask:/t.srt", false, false},
        TCloseCase{"TranslationAskedOutsideTranslatorMode", false, true, false, {A::No}, {true, true}, {true, true}, true,
            "ask:/t.srt", false, false},
        TCloseCase{"TranslationYesSaved", false, true, false, {A::Yes}, {true, true}, {true, true}, true, "ask:/t.srt save:1", false, false},
        TCloseCase{"TranslationYesFailed", false, true, true, {A::Yes}, {true, false}, {true, false}, false,
            "ask:/t.srt save:1", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloseFlowNoDocument, AsksNothingAndResetsAllTheSame)
{
    TFakeWindow window;
    window.Grid.EnabledValue = false;
    SubtitleInfo.Original = {"/o.srt", 1, true};
    EXPECT_TRUE(CloseSubtitle());
    EXPECT_EQ(window.Host.Log.join(' '), "restore enable:0 status0: status1: status2:");
}

TEST(DocumentState, ModifiedFlags)
{
    TFakeWindow window;
    SubtitleChanged(2, true);
    SubtitleChanged(-1, true);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_FALSE(SubtitleInfo.Translation.Changed);
    SubtitlesChanged();
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_FALSE(SubtitleInfo.Translation.Changed);
    window.Host.Translator = true;
    SubtitlesChanged();
    EXPECT_TRUE(SubtitleInfo.Translation.Changed);
    SubtitleChanged(1, false);
    EXPECT_FALSE(SubtitleInfo.Translation.Changed);
    EXPECT_EQ(SaveQuestionText("/a %2.srt"), "File \"/a %2.srt\" has changed.\r\nDo you want to save the changes?.");
}

TEST(DocumentState, TimeValuesAndTexts)
{
    const TOptions saved = Options;
    Options.FPSMode = false;
    Options.FPS = 25;
    EXPECT_EQ(CalcDuration(2000, 1500), -500);
    EXPECT_EQ(CalcDuration(1500, 2000), 500);
    EXPECT_EQ(CalcTimeValue(4000000000u), 4000000000);
    EXPECT_EQ(CalcTimeString(3723004, "hh:mm:ss.zzz"), "01:02:03.004");
    EXPECT_EQ(CalcTimeString(1000, "hh:mm:ss:ff"), "00:00:01:00");
    Options.FPSMode = true;
    EXPECT_EQ(CalcTimeValue(2000), 50);
    EXPECT_EQ(CalcTimeString(2000, "hh:mm:ss.zzz"), "50");
    Options = saved;
}

} // namespace

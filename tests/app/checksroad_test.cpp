// The checks and fixes as the user runs them in the main window, on SubRip files shaped like a
// subtitle editor's (byte-order mark, CR LF): the autobreak entry of the Edit menu on the selected
// rows, and "Next >", "Apply" in the info and errors dialog.
#include "common/documentrows.h"
#include "common/windowtest.h"

#include "core/document.h"
#include "core/settings.h"
#include "tools/infoerrors.h"
#include "tools/toolmessages.h"

#include "ui_frminfoanderrors.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The OCR scripts folder the dialog finds: the per-user data folder, as none lies beside the tests.
QString ScriptsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/OCR/");
}

template <typename Base>
class TChecksRoad : public TWindowTest<Base> {
protected:
    void SetUp() override
    {
        TWindowTest<Base>::SetUp();
        SetToolMessageHook([this](TToolMessageKind, const QString& text) {
            ToolMessages << text;
            return true;
        });
    }
    void TearDown() override
    {
        SetToolMessageHook({});
        QDir(ScriptsFolder()).removeRecursively();
        TWindowTest<Base>::TearDown();
    }
    void Open(const char* fixture)
    {
        ASSERT_TRUE(this->Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/") + QLatin1String(fixture))));
        // The window is the active one, so its keys reach it.
        this->Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this->Form));
    }
    // Opens the dialog from its menu entry; page1 chooses the fixes, "Next >" runs the checks, page2 sees
    // the findings, "Apply" writes them.
    void CheckAndApply(const std::function<void(TfrmInfoAndErrors&)>& page1,
                       const std::function<void(TfrmInfoAndErrors&)>& page2 = {})
    {
        bool applied = false;
        QTimer::singleShot(0, this->Form, [&] {
            ASSERT_NE(frmInfoAndErrors, nullptr);
            TfrmInfoAndErrors& dialog = *frmInfoAndErrors;
            page1(dialog);
            dialog.Form()->btnApply->click(); // "Next >"
            if (dialog.Form()->tabMain->currentIndex() != 1) {
                dialog.reject();
                return;
            }
            if (page2)
                page2(dialog);
            dialog.Form()->btnApply->click(); // "Apply"
            applied = true;
        });
        this->Form->Action(QStringLiteral("actInfoAndErrors"))->trigger();
        EXPECT_TRUE(applied);
    }
    // Only the named fixes ticked on page 1.
    static void Tick(TfrmInfoAndErrors& dialog, std::initializer_list<TSubtitleErrorType> kinds)
    {
        QTableWidget* grid = dialog.Form()->grdInfo;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const bool on = std::find(kinds.begin(), kinds.end(), ErrorTypes[r].Error) != kinds.end();
            grid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    QStringList ToolMessages;
};

// ---- repeated subtitles and the overlap fix

struct TRepeatRoad {
    const char* Name;
    bool SelectAll; // "Select all" on both pages, else the default ticks
};

void PrintTo(const TRepeatRoad& c, std::ostream* os) { *os << c.Name; }

class RepeatsRoad : public TChecksRoad<::testing::TestWithParam<TRepeatRoad>> {};

// A subtitle repeated at the very top is found and removed like one further down, and no fix leaves a
// subtitle that ends where (or before) it starts.
TEST_P(RepeatsRoad, RemovesEveryRepeatAndEmptiesNoSubtitle)
{
    Open("repeats.srt");
    const bool all = GetParam().SelectAll;
    std::vector<int> repeated;
    CheckAndApply(
        [&](TfrmInfoAndErrors& dialog) {
            if (all)
                dialog.Form()->btnSelectAll->click();
        },
        [&](TfrmInfoAndErrors& dialog) {
            for (const TSubtitleInfoItem& f : dialog.Findings().Items()) {
                EXPECT_LT(f.InitialTime, f.FinalTime) << "row " << f.Index + 1;
                if (f.ErrorsFixed.Contains(etRepeatedSubtitle))
                    repeated.push_back(f.Index + 1);
            }
            if (all)
                dialog.Form()->btnSelectAll->click();
        });
    EXPECT_EQ(repeated, (std::vector<int>{2, 5}));
    EXPECT_EQ(DocumentRows(), (std::vector<TRow>{{1000, 2000, "One"}, {4000, 6000, "Two"}, {7000, 9000, "Three"},
                                         {10500, 12000, "Four"}}));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

INSTANTIATE_TEST_SUITE_P(Roads, RepeatsRoad,
    ::testing::Values(TRepeatRoad{"NextApply", false}, TRepeatRoad{"SelectAllNextSelectAllApply", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- line breaking

// Row by row of longlines.srt: the text after the autobreak entry on all rows, and after the check's
// long-line fix (which looks only at texts longer than the limit and without a break).
struct TBreakCase {
    const char* Autobreak;
    const char* LongLineFix;
};

const TBreakCase BreakCases[] = {
    {"It's a well-known fact.", "It's a well-known fact."},
    {"This sentence is much longer than|forty-three characters in all.",
     "This sentence is much longer than|forty-three characters in all."},
    {"- Are you coming?|- Sure.", "- Are you coming?|- Sure."},
    {"Hi - there, how are you?", "Hi - there, how are you?"},
    {"A self-contained, well-thought-out and|half-finished plan for the x-ray room.",
     "A self-contained, well-thought-out and|half-finished plan for the x-ray room."},
    {"- Did you see the twenty-five-year-old|man at the door?|- No.",
     "- Did you see the twenty-five-year-old|man at the door?|- No."},
    {"{I}- Where is it?|- Over there, by the old oak tree in the|yard.{/I}",
     "{I}- Where is it?|- Over there, by the old oak tree in the|yard.{/I}"},
    // A dash of the sentence stays with the word before it: the second line starting with it would read
    // as another speaker.
    {"We could go to the beach or to the|movies - whatever you like best.",
     "We could go to the beach or to the|movies - whatever you like best."},
};

class ChecksRoad : public TChecksRoad<::testing::Test> {
protected:
    void ExpectTexts(const char* TBreakCase::*field)
    {
        const QStringList texts = DocumentTexts();
        ASSERT_EQ(texts.size(), qsizetype(std::size(BreakCases)));
        for (qsizetype k = 0; k < texts.size(); ++k) {
            EXPECT_EQ(texts[k].toStdString(), std::string(BreakCases[k].*field)) << "row " << k + 1;
            // A hyphen never starts a line, and a line keeps within the limit wherever a space allows.
            for (const QString& line : texts[k].split(u'|')) {
                EXPECT_FALSE(line.startsWith(u'-') && !line.startsWith(QStringLiteral("- "))) << "row " << k + 1;
                EXPECT_TRUE(line.size() <= int(Options.MaxLineLength) || !line.contains(u' ')) << "row " << k + 1;
            }
        }
    }
};

TEST_F(ChecksRoad, AutobreakOnTheSelectedRows)
{
    Open("longlines.srt");
    Form->Grid()->setFocus();
    QTest::keyClick(Form->Grid(), Qt::Key_A, Qt::ControlModifier); // select all rows
    ASSERT_EQ(Form->Grid()->GetSelectedRows().Count(), int(std::size(BreakCases)));
    Form->Action(QStringLiteral("actTextBreak"))->trigger();
    ExpectTexts(&TBreakCase::Autobreak);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

TEST_F(ChecksRoad, LongLineFixOfInfoAndErrors)
{
    Open("longlines.srt");
    CheckAndApply([](TfrmInfoAndErrors& dialog) { Tick(dialog, {etBreakLongLines}); });
    ExpectTexts(&TBreakCase::LongLineFix);
}

// ---- OCR scripts

// A rule with a literal "$" runs; only the rule that cannot work is named, and the script's other rules
// still run.
TEST_F(ChecksRoad, OcrScriptWithADollarAndABrokenRule)
{
    QDir().mkpath(ScriptsFolder());
    QFile script(ScriptsFolder() + QStringLiteral("Currency.ocr"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<KN.OCR>\r\n"
                 "  <ERROR Find=\"USD\" ReplaceBy=\"US$\" />\r\n"
                 "  <ERROR Find=\"(unclosed\" ReplaceBy=\"x\" />\r\n"
                 "  <ERROR Find=\"11\" ReplaceBy=\"ll\" UseRE=\"False\" />\r\n"
                 "</KN.OCR>\r\n");
    script.close();
    Open("ocr.srt");
    CheckAndApply([](TfrmInfoAndErrors& dialog) { Tick(dialog, {etOCR}); });
    ASSERT_EQ(ToolMessages.size(), 1);
    EXPECT_TRUE(ToolMessages[0].contains(QStringLiteral("(unclosed"))) << ToolMessages[0].toStdString();
    EXPECT_FALSE(ToolMessages[0].contains(QStringLiteral("USD"))) << ToolMessages[0].toStdString();
    EXPECT_EQ(DocumentTexts(), (QStringList{"It costs 5 US$.", "Hello there.", "Nothing to fix."}));
}

} // namespace

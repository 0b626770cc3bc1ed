/*
 * Drives the find-and-replace dialog only through its widgets over a document loaded by
 * TDocumentFixture, then checks the row texts, the dialog result, the messages caught by the
 * fixture's hook and the document's changed flag. A table of cases runs Replace and Replace all
 * with case sensitivity, preserved case and literal special characters, while single tests cover
 * Find, Find next, a very long search text, Go to and the More/Less toggle. Each test declares the
 * fixture before the dialog, so the dialog is destroyed first and the fixture restores the
 * settings and clears the hook after it.
 */
#include <gtest/gtest.h>

#include "documentfixture.h"
#include "tools/findreplace.h"

#include "ui_frmfindandreplace.h"

#include <QLineEdit>

namespace {

// One Replace run: before and after hold one text per row, all picks Replace all over Replace, and
// accepted says whether the dialog must end accepted.
struct TReplaceCase {
    const char* name;
    const char* find;
    const char* replacement;
    bool caseSensitive;
    bool preserveCase;
    bool all;
    QStringList before;
    QStringList after;
    bool accepted;
};

// gtest finds this overload when it prints a parameter, so failures name the case instead of
// dumping the struct's bytes.
void PrintTo(const TReplaceCase& c, std::ostream* os) { *os << c.name; }

class FindReplaceDialog : public ::testing::TestWithParam<TReplaceCase> {};

TEST_P(FindReplaceDialog, ReplacesThroughTheForm)
{
    const TReplaceCase& c = GetParam();
    TDocumentFixture f;
    std::vector<TRow> rows;
    // Rows are 1000 ms apart and 500 ms long (row 1 runs 1000 to 1500), so every row has valid
    // times that replacing never touches.
    for (int i = 0; i < c.before.size(); ++i)
        rows.push_back({uint32_t(i * 1000), uint32_t(i * 1000 + 500), c.before[i]});
    f.Load(rows);

    TfrmFindAndReplace dialog;
    dialog.SetPage(1);
    Ui::frmFindAndReplace* ui = dialog.Form();
    // Page 1 is the Replace tab, and the find controls shared between tabs must be reparented onto
    // it before they are filled.
    EXPECT_EQ(ui->lyoShared->parentWidget(), ui->tabReplace); // the shared controls moved onto the page
    ui->cbeFind->setEditText(c.find);
    ui->cbeReplace->setEditText(c.replacement);
    ui->chkCaseSensitive->setChecked(c.caseSensitive);
    ui->chkPreserveCase->setChecked(c.preserveCase);
    (c.all ? ui->btnReplaceAll : ui->btnReplace)->click();

    EXPECT_EQ(f.Texts(), c.after);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    // A search without a match says so and leaves the document unmodified.
    EXPECT_EQ(f.Messages.size(), c.accepted ? 0 : 1);
    // Load cleared the flag, so it ends set only if some text really changed.
    EXPECT_EQ(SubtitleInfo.Original.Changed, c.before != c.after);
}

// Replace changes only the first occurrence in the first matching row; with preserved case each
// occurrence keeps its own casing (CAT, cat, Cat become DOG, dog, Dog); "(1)." and "$1" are taken
// as plain text, so "(1)x", which lacks the dot, stays.
INSTANTIATE_TEST_SUITE_P(Cases, FindReplaceDialog, ::testing::Values(
    TReplaceCase{"OnceInTheFirstMatchingRow", "cat", "dog", false, false, false,
                 {"a cat", "Cat and cat"}, {"a dog", "Cat and cat"}, true},
    TReplaceCase{"AllRowsEveryOccurrence", "cat", "dog", false, false, true,
                 {"a cat", "Cat and cat"}, {"a dog", "dog and dog"}, true},
    TReplaceCase{"CaseSensitiveForFindAndReplace", "Cat", "Dog", true, false, true,
                 {"a cat", "Cat and cat"}, {"a cat", "Dog and cat"}, true},
    TReplaceCase{"PreserveCaseOfEachOccurrence", "cat", "dog", false, true, true,
                 {"CAT cat Cat"}, {"DOG dog Dog"}, true},
    TReplaceCase{"BracketsAndDotsAreCharacters", "(1).", "$1", false, false, true,
                 {"Take (1). Or (1)x"}, {"Take $1 Or (1)x"}, true},
    TReplaceCase{"DotMatchesOnlyADot", ".", "!", false, false, true,
                 {"abc", "a.b"}, {"abc", "a!b"}, true},
    TReplaceCase{"NoMatchKeepsTheDialogOpen", "zebra", "horse", false, false, true,
                 {"a cat"}, {"a cat"}, false}));

// The selection is on row 2, yet the default scope starts at row 0, and "hello" matches there
// regardless of case; the search text is stored in Options and prefills the next dialog.
TEST(FindDialog, FindClosesAndSelectsFromTheChosenStart)
{
    TDocumentFixture f;
    f.Load({{0, 1, "hello"}, {2, 3, "other"}, {4, 5, "HELLO again"}});
    f.Window.Grid.SelectRow(2);
    {
        TfrmFindAndReplace dialog;
        dialog.Form()->cbeFind->setEditText("hello");
        dialog.Form()->btnFind->click();
        EXPECT_EQ(f.Window.Grid.Selected(), 0); // "All the subtitles" starts at the first row
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Options.SearchedText, "hello");
    }
    {
        // From the selected subtitle the selected row itself is searched first.
        f.Window.Grid.SelectRow(2);
        TfrmFindAndReplace dialog;
        EXPECT_EQ(dialog.Form()->cbeFind->currentText(), "hello"); // the last search
        dialog.Form()->rdoSelected->setChecked(true);
        dialog.Form()->btnFind->click();
        EXPECT_EQ(f.Window.Grid.Selected(), 2);
    }
    {
        // Find closes also without a match, after saying so.
        TfrmFindAndReplace dialog;
        dialog.Form()->cbeFind->setEditText("absent");
        dialog.Form()->btnFind->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(f.Messages.size(), 1);
    }
}

// Find next matches regardless of case and skips "x" and "none", visiting rows 1, 3 and 4 with no
// message.
TEST(FindDialog, FindNextStepsThroughEveryMatchInOrder)
{
    TDocumentFixture f;
    f.Load({{0, 1, "x"}, {2, 3, "Wolf"}, {4, 5, "none"}, {6, 7, "wolf"}, {8, 9, "WOLF"}});
    TfrmFindAndReplace dialog;
    dialog.SetPage(1);
    dialog.Form()->cbeFind->setEditText("wolf");
    std::vector<int> visited;
    for (int i = 0; i < 3; ++i) {
        dialog.Form()->btnFindNext->click();
        visited.push_back(f.Window.Grid.Selected());
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(f.Messages.isEmpty());
    dialog.Form()->btnFindNext->click(); // past the last match: said, and the selection stays
    EXPECT_EQ(f.Window.Grid.Selected(), 4);
    EXPECT_EQ(f.Messages.size(), 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted); // the dialog stays open
}

// The combo keeps all 100000 characters, nothing matches, so nothing changes and the one message
// quotes only the start of the text.
TEST(FindDialog, AHugeSearchTextIsTakenWholeAndChangesNothing)
{
    TDocumentFixture f;
    f.Load({{0, 1, "short text"}});
    TfrmFindAndReplace dialog;
    dialog.SetPage(1);
    const QString huge(100000, QLatin1Char('a'));
    dialog.Form()->cbeFind->setEditText(huge);
    EXPECT_EQ(dialog.Form()->cbeFind->currentText().size(), 100000);
    dialog.Form()->cbeReplace->setEditText("b");
    dialog.Form()->btnReplaceAll->click();
    EXPECT_EQ(f.Texts(), QStringList{"short text"});
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    ASSERT_EQ(f.Messages.size(), 1);
    EXPECT_LT(f.Messages[0].size(), 200); // the message shows the start of the text only
}

// numGoTo counts from 1: selected row index 1 shows 2, its maximum is the row count 3, and
// choosing 3 selects index 2. A rise in the editor's refill count shows the editors were reloaded.
// In an empty document both controls are disabled, and clicking a disabled Qt button does nothing,
// so no row gets selected.
TEST(GoToDialog, SelectsTheRowAndIsDisabledInAnEmptyDocument)
{
    TDocumentFixture f;
    f.Load({{0, 1, "a"}, {2, 3, "b"}, {4, 5, "c"}});
    f.Window.Grid.SelectRow(1);
    {
        TfrmFindAndReplace dialog;
        dialog.SetPage(2);
        EXPECT_FALSE(dialog.Form()->lyoShared->isVisibleTo(dialog.Form()->tabGoTo));
        EXPECT_EQ(dialog.Form()->numGoTo->value(), 2);
        EXPECT_EQ(dialog.Form()->numGoTo->maximum(), 3);
        dialog.Form()->numGoTo->setValue(3);
        const int refills = f.Window.Editor.Refills;
        dialog.Form()->btnGoTo->click();
        EXPECT_EQ(f.Window.Grid.Selected(), 2);
        EXPECT_GT(f.Window.Editor.Refills, refills);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    f.Load({});
    TfrmFindAndReplace dialog;
    dialog.SetPage(2);
    EXPECT_FALSE(dialog.Form()->numGoTo->isEnabled());
    EXPECT_FALSE(dialog.Form()->btnGoTo->isEnabled());
    dialog.Form()->btnGoTo->click();
    EXPECT_EQ(f.Window.Grid.Selected(), -1);
}

TEST(FindDialog, MoreShowsTheOptionsAndLessHidesThem)
{
    TDocumentFixture f;
    f.Load({{0, 1, "a"}});
    TfrmFindAndReplace dialog;
    // isVisible is true only for a shown widget, so the dialog must be shown before the options'
    // visibility can be checked.
    dialog.show();
    EXPECT_FALSE(dialog.Form()->lyoOptions->isVisible());
    EXPECT_EQ(dialog.Form()->btnMore->text(), dialog.sMore);
    const int collapsed = dialog.height();
    dialog.Form()->btnMore->click();
    EXPECT_TRUE(dialog.Form()->lyoOptions->isVisible());
    EXPECT_EQ(dialog.Form()->btnMore->text(), "Less <");
    EXPECT_GT(dialog.height(), collapsed);
    dialog.Form()->btnMore->click();
    EXPECT_FALSE(dialog.Form()->lyoOptions->isVisible());
    EXPECT_EQ(dialog.Form()->btnMore->text(), "More >");

    // The shared controls follow the page shown, there and back.
    for (int page : {1, 2, 0, 1, 0}) {
        dialog.SetPage(page);
        QWidget* expected = page == 1 ? dialog.Form()->tabReplace : dialog.Form()->tabFind;
        // Page 2 (Go to) hides the shared controls, so only pages 0 and 1 are checked for where
        // the controls sit.
        if (page != 2) {
            EXPECT_EQ(dialog.Form()->lyoShared->parentWidget(), expected) << page;
            EXPECT_TRUE(dialog.Form()->btnMore->isVisible()) << page;
            EXPECT_TRUE(expected->isAncestorOf(dialog.Form()->btnMore)) << page;
        }
    }
}

} // namespace

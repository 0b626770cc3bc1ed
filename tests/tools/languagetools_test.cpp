/*
 * Tests the language tools: case conversion that leaves tags alone, the texts dialog's case and
 * translation runs, and the spell-check dialog driven one answer at a time against a test
 * dictionary. The dialog tests work on the shared Subtitles list and SubtitleInfo, which a
 * TFakeWindow fills with numbered rows. Each test replaces the dialogs' ShowMessage and AskGoOn
 * hooks with lambdas, so messages and questions are collected instead of shown. Translation runs
 * talk to a THttpStub whose address is put into the global translator settings, and the texts
 * fixture resets those settings after each test.
 */
#include "tools/spellcheckdialog.h"
#include "tools/texts.h"

#include "ui_frmspellcheck.h"
#include "ui_frmtexts.h"

#include "core/fakeui.h"
#include "services/httpstub.h"
#include "services/spellcheck.h"
#include "services/testdictionary.h"
#include "services/translateapi.h"

#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Characters inside {...} tags never change, and an unclosed '{' is plain text, so the letters
// after it still convert. Sentence case raises only the first letter of the text, not the one
// after ". ". Title case treats a word right after a tag as a word start: "{B}big" becomes
// "{B}Big". Inverse swaps case outside the tag only, so "aB{u}cD" gives "Ab{u}Cd" with the tag's
// "u" kept.
TEST(ConvertCase, OnlyLettersOutsideTagsChange)
{
    struct Case {
        const char* Text;
        TCaseConversion Conversion;
        const char* Expected;
    };
    const Case cases[] = {
        {"{B}hello{/B} world", TCaseConversion::Upper, "{B}HELLO{/B} WORLD"},
        {"{C:#FF00aa}RED{/C}", TCaseConversion::Lower, "{C:#FF00aa}red{/C}"},
        {"{I}hello. how are you?{/I}", TCaseConversion::Sentence, "{I}Hello. how are you?{/I}"},
        {"the {B}big{/B} cat", TCaseConversion::Title, "The {B}Big{/B} Cat"},
        {"aB{u}cD", TCaseConversion::Inverse, "Ab{u}Cd"},
        {"no tags here", TCaseConversion::Upper, "NO TAGS HERE"},
        {"open { brace", TCaseConversion::Upper, "OPEN { BRACE"},
    };
    // Streaming c.Text names the failing input, which the loop would otherwise hide.
    for (const Case& c : cases)
        EXPECT_EQ(ConvertCaseOutsideTags(QString::fromUtf8(c.Text), c.Conversion), QString::fromUtf8(c.Expected)) << c.Text;
}

class TextsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five rows with the first one current; tests that need another current row select it
        // themselves.
        Window.Fill(5);
        Window.Grid.SelectRow(0);
    }
    // The translator settings are shared by every test, so the stub address one test sets is
    // cleared here before the next test runs.
    void TearDown() override { TranslatorSettings() = TTranslatorSettings(); }
    TFakeWindow Window;
};

TEST_F(TextsDialog, ConvertCaseChangesTextAndTranslationInScope)
{
    (*Subtitles)[0].Translation = QStringLiteral("fila {B}cero{/B}");
    (*Subtitles)[1].Translation = QStringLiteral("fila uno");
    // With row 1 current, "from current" covers rows 1 to 4, so row 0 keeps both its text and its
    // tagged translation. Rows in scope change in both columns.
    Window.Grid.SelectRow(1);
    TfrmTexts dialog;
    dialog.Form()->rdoUppercase->setChecked(true);
    dialog.Form()->rdoFromCurrent->setChecked(true);
    dialog.btnApplyClick();
    EXPECT_EQ((*Subtitles)[0].Text, QStringLiteral("row 0"));
    EXPECT_EQ((*Subtitles)[0].Translation, QStringLiteral("fila {B}cero{/B}"));
    EXPECT_EQ((*Subtitles)[1].Text, QStringLiteral("ROW 1"));
    EXPECT_EQ((*Subtitles)[1].Translation, QStringLiteral("FILA UNO"));
    EXPECT_EQ((*Subtitles)[4].Text, QStringLiteral("ROW 4"));
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
}

TEST_F(TextsDialog, TranslateWithoutServiceSendsNothingAndSays)
{
    TfrmTexts dialog;
    QStringList messages;
    dialog.ShowMessage = [&](const QString& text) { messages << text; };
    // Page 1 is the translation page. With no service address set, Apply must report once and send
    // nothing, so row 0's translation stays empty.
    dialog.Form()->tabMain->setCurrentIndex(1);
    dialog.Form()->rdoAllSubtitles->setChecked(true);
    dialog.btnApplyClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("not configured")));
    EXPECT_EQ((*Subtitles)[0].Translation, QString());
}

TEST_F(TextsDialog, TranslateRowsFailuresCountedAndCancel)
{
    // Row texts: "row 0".."row 4"; row 2 gets a server error, row 0 has two lines.
    (*Subtitles)[0].Text = QStringLiteral("Hello|world");
    // Counts every request the stub sees. The second run resets it, and the cancel poll reads it.
    int requests = 0;
    bool silentFromFourth = false;
    THttpStub server([&](const TStubRequest& request) -> std::optional<TStubAnswer> {
        const QByteArray& target = request.Target;
        ++requests;
        // The text is read fully decoded, so the two-line "Hello|world" arrives as one request and
        // its translation keeps the '|'.
        const QString text = QUrlQuery(QUrl(QString::fromLatin1(target))).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        // From the fourth request of the second run on, the stub never answers, so the dialog
        // stays running until Cancel is pressed.
        if (silentFromFourth && requests >= 4)
            return std::nullopt;
        if (text == QLatin1String("row 2"))
            return TStubAnswer{500, "busy"};
        return TStubAnswer{200, "<string>ES " + text.toUtf8() + "</string>"};
    });
    TranslatorSettings().Address = server.Address();

    TfrmTexts dialog;
    // The first failure of each run asks whether to go on: yes.
    QStringList questions;
    dialog.AskGoOn = [&questions](const QString& question) {
        questions << question;
        return true;
    };
    dialog.Form()->tabMain->setCurrentIndex(1);
    dialog.Form()->rdoAllSubtitles->setChecked(true);
    dialog.btnApplyClick();
    // Only row 2 fails in the first run, so exactly one question is asked, and the status line
    // then counts 1 of the 5 rows as failed.
    EXPECT_EQ(questions, QStringList{"The translation service answered with an error (HTTP 500).\n\nGo on translating the rows that are left?"});
    EXPECT_EQ((*Subtitles)[0].Translation, QStringLiteral("ES Hello|world"));
    EXPECT_EQ((*Subtitles)[1].Translation, QStringLiteral("ES row 1"));
    EXPECT_EQ((*Subtitles)[2].Translation, QString());
    EXPECT_EQ((*Subtitles)[4].Translation, QStringLiteral("ES row 4"));
    EXPECT_EQ(dialog.Form()->lblTranslateStatus->text(),
              QStringLiteral("1 of 5 rows could not be translated. The translation service answered with an error (HTTP 500)."));
    EXPECT_FALSE(dialog.Running());
    EXPECT_TRUE(dialog.Form()->btnApply->isEnabled());

    // Second run into the text column, cancelled while the fourth request hangs.
    for (int i = 0; i < 5; ++i)
        (*Subtitles)[i].Translation.clear();
    requests = 0;
    silentFromFourth = true;
    // Output index 0 writes the translations into the Text column instead of Translation.
    dialog.Form()->cboOutput->setCurrentIndex(0);
    QTimer poll;
    // The poll fires every 10 ms while btnApplyClick waits. Once the fourth request (row 3) hangs,
    // it presses Cancel, so rows 3 and 4 keep their text and no fifth request is sent.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (requests >= 4 && dialog.Running())
            dialog.btnCancelClick();
    });
    poll.start(10);
    dialog.btnApplyClick();
    EXPECT_EQ((*Subtitles)[1].Text, QStringLiteral("ES row 1"));
    EXPECT_EQ((*Subtitles)[3].Text, QStringLiteral("row 3"));
    EXPECT_EQ((*Subtitles)[4].Text, QStringLiteral("row 4"));
    EXPECT_EQ(requests, 4);
    // Row 2 fails again in the second run and asks again, since the question is asked once per
    // run.
    EXPECT_EQ(questions.size(), 2);
    // After the cancelled run, the Cancel button carries the dialog's close caption.
    EXPECT_EQ(dialog.Form()->btnCancel->text(), dialog.sClose);
}

class SpellCheckDialog : public ::testing::Test
{
protected:
    // Stops each test at once when the test dictionary failed to load.
    void SetUp() override { ASSERT_TRUE(Dictionary.Ok); }
    TTestDictionary Dictionary;
    TFakeWindow Window;
};

// One walk of the dialog: each answer is a button pressed while a word is offered.
struct TWalk {
    QStringList Texts;
    QString Answers; // s skip, a skip all, d add, c change, C change all
    // Row texts once the walk has ended.
    QStringList Expected;
    // Each word the dialog offered, in order: one per answer.
    QStringList Offered;
};

TEST_F(SpellCheckDialog, WalksAsTheUserAnswers)
{
    // "cs" "s" joins into "css". In walk 2 the first wrld is changed, the second one in row 0 is
    // skipped, and row 1's wrld is offered again. In walk 3, change all fixes rows 0 and 1, and
    // wrldwide is offered and skipped in both rows. In walk 4, skip all and add end the walk after
    // two offers.
    const TWalk walks[] = {
        // the last word of a text is checked; tags are not words
        {{"hello wrld", "{B}the{/B} cat"}, "c", {"hello world", "{B}the{/B} cat"}, {"wrld"}},
        // change touches only the offered occurrence; skip passes the same word in this row only
        {{"wrld wrld", "wrld"}, "cs" "s", {"world wrld", "wrld"}, {"wrld", "wrld", "wrld"}},
        // change all: whole words only, in later rows too, never inside a longer word
        {{"wrld", "wrld wrldwide", "wrldwide"}, "Css", {"world", "world wrldwide", "wrldwide"}, {"wrld", "wrldwide", "wrldwide"}},
        // skip all lasts for the whole walk; add makes the word good from then on
        {{"zzq qqz", "zzq qqz", "qqz"}, "ad", {"zzq qqz", "zzq qqz", "qqz"}, {"zzq", "qqz"}},
        // empty rows and clean rows are passed over
        {{"", "hello", "|", "the colour"}, "", {"", "hello", "|", "the colour"}, {}},
    };
    // Each walk rebuilds the shared list from its texts and sizes the grid to match, so it starts
    // clean.
    for (const TWalk& walk : walks) {
        Subtitles->Clear();
        for (const QString& text : walk.Texts) {
            TSubtitleItem item;
            item.Text = text;
            Subtitles->Add(item);
        }
        Window.Grid.SetRowCount(Subtitles->Count());
        // Cleared so that the check at the end sees only this walk's edits.
        SubtitleInfo.Original.Changed = false;
        TQVHunSpell speller(QStringLiteral("xx_TEST"));
        ASSERT_TRUE(speller.Ready());
        QStringList messages;
        QStringList offered;
        {
            TfrmSpellCheck d(&speller);
            d.ShowMessage = [&](const QString& text) { messages << text; };
            d.Start();
            // Before each answer the walk must not have ended, and the word on offer is recorded.
            // The letters map to buttons as listed in TWalk.
            for (const QChar answer : walk.Answers) {
                ASSERT_FALSE(d.Ended()) << walk.Texts.join(u'/').toStdString();
                offered << d.OfferedWord();
                switch (answer.unicode()) {
                case 's': d.btnSkipClick(); break;
                case 'a': d.btnSkipAllClick(); break;
                case 'd': d.btnAddClick(); break;
                case 'c': d.btnChangeClick(); break;
                case 'C': d.btnChangeAllClick(); break;
                }
            }
            // After the last answer the dialog must have ended and said "Finished!" exactly once,
            // also in the walk that offers nothing.
            EXPECT_TRUE(d.Ended()) << walk.Texts.join(u'/').toStdString() << " offers " << d.OfferedWord().toStdString();
            EXPECT_EQ(messages, QStringList{QStringLiteral("Finished!")});
        }
        QStringList texts;
        for (int i = 0; i < Subtitles->Count(); ++i)
            texts << (*Subtitles)[i].Text;
        EXPECT_EQ(texts, walk.Expected);
        EXPECT_EQ(offered, walk.Offered);
        // Changed must be set exactly when some row text differs, so skip, skip all and add alone
        // leave the file unmodified.
        EXPECT_EQ(SubtitleInfo.Original.Changed, walk.Expected != walk.Texts);
    }
}

} // namespace

/*
 * Walks the subtitles' texts one row at a time and offers, with its suggestions, each word the
 * speller does not accept. Start resets the walk to the first row. InitializeSpellAtLine splits a
 * row into FWords, keyed by 1-based position. ContinueSpell then moves from FLastPosition to the
 * next word that needs the user, passing over accepted, skipped and tag words and applying
 * recorded change-all replacements on the way. Each button records the answer for the offered word
 * and calls ContinueSpell again; ReplaceAt writes a change into the document and splits the row
 * again, and past the last row Finish shows the end message and closes the dialog.
 */
#include "tools/spellcheckdialog.h"
#include "tools/toolmessages.h"

#include "ui_frmspellcheck.h"

#include "controls/listfill.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "services/spellcheck.h"
#include "util/folders.h"
#include "util/strutils.h"

#include <QMessageBox>

TfrmSpellCheck::TfrmSpellCheck(TQVHunSpell* speller, QWidget* parent)
    : QDialog(parent), ui(new Ui::frmSpellCheck), FSpeller(speller)
{
    ui->setupUi(this);
    ShowMessage = [this](const QString& text) {
        ToolMessageBox(this, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
    };
    connect(ui->btnSkip, &QPushButton::clicked, this, &TfrmSpellCheck::btnSkipClick);
    connect(ui->btnSkipAll, &QPushButton::clicked, this, &TfrmSpellCheck::btnSkipAllClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmSpellCheck::btnAddClick);
    connect(ui->btnChange, &QPushButton::clicked, this, &TfrmSpellCheck::btnChangeClick);
    connect(ui->btnChangeAll, &QPushButton::clicked, this, &TfrmSpellCheck::btnChangeAllClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lstSuggestions, &QListWidget::itemDoubleClicked, this, &TfrmSpellCheck::btnChangeClick);
    // The combo is filled before its change signal is connected, so filling it neither loads a
    // dictionary nor restarts the walk.
    FillDictionaries();
    connect(ui->cboDictionary, &QComboBox::currentIndexChanged, this, &TfrmSpellCheck::cboDictionaryChange);
}

void TfrmSpellCheck::Start()
{
    // FSkipAll and FChangeAll are not cleared here, so answers given before a dictionary change
    // still apply after the restart.
    FEnded = false;
    if (FSpeller)
        FSpeller->ForgetAnswers();
    InitializeSpellAtLine(0);
    ContinueSpell();
}

TfrmSpellCheck::~TfrmSpellCheck()
{
    delete ui;
}

void TfrmSpellCheck::FillDictionaries()
{
    // The dictionaries folder's names, then every language the spell checker has.
    FFilling = true;
    FillComboWithDictionaries(ui->cboDictionary, DictionariesFolder(), Options.HunspellLang);
    if (FSpeller)
        for (const QString& language : FSpeller->Languages())
            if (ui->cboDictionary->findText(language) < 0)
                ui->cboDictionary->addItem(language);
    // The selection follows the loaded language when the speller is ready, else the saved option;
    // a name not in the list leaves the selection as filling left it.
    const QString current = FSpeller && FSpeller->Ready() ? FSpeller->Language() : Options.HunspellLang;
    const int index = ui->cboDictionary->findText(current);
    if (index >= 0)
        ui->cboDictionary->setCurrentIndex(index);
    FFilling = false;
}

void TfrmSpellCheck::InitializeSpellAtLine(int line)
{
    ui->btnChange->setEnabled(false);
    ui->btnChangeAll->setEnabled(false);
    // FSkip holds Skip answers for one row only, so it is emptied for each new row, while FSkipAll
    // lasts as long as the dialog.
    FSkip.clear();
    // Position 0 lies before every 1-based word key, so the first upperBound lookup finds the
    // row's first word.
    FLastPosition = 0;
    FLine = line;
    FOffered.clear();
    if (line < 0 || line >= Subtitles->Count()) {
        FWords.clear();
        FText.clear();
        Finish();
        return;
    }
    FText = (*Subtitles)[line].Text;
    PopulateWordDictionary(FText, FWords, IsWordBreak);
    // The row is laid out in the memo only when one of its words is offered.
    FShownLine = -1;
}

void TfrmSpellCheck::ShowRow()
{
    if (FShownLine == FLine)
        return;
    // Each '|' becomes one newline, a one-for-one swap, so memo positions equal FText positions
    // and the caret selection lands on the word.
    ui->memNotFound->setPlainText(QString(FText).replace(QLatin1Char('|'), QLatin1Char('\n')));
    FShownLine = FLine;
}

bool TfrmSpellCheck::InTag(int position) const
{
    // A word inside "{...}" is a tag's name or value, never prose.
    const qsizetype at = position - 1;
    const qsizetype open = FText.lastIndexOf(QLatin1Char('{'), at);
    if (open < 0)
        return false;
    // Example: in "{\i1}Hi" the word "i1" starts at index 2, the last '{' is at 0 and its '}' at
    // 4, which is at least 2, so it is in a tag; for "Hi" at 5, close 4 is below 5, so it is not.
    // A '{' with no '}' after it gives close -1, so no tag.
    const qsizetype close = FText.indexOf(QLatin1Char('}'), open);
    return close >= at;
}

namespace {

// Only a word with a letter is spelt: digits alone, or symbols beyond the basic plane (🎵), are none.
bool HasLetter(const QString& word)
{
    // toUcs4 joins surrogate pairs, so a character beyond the basic plane is tested as one code
    // point.
    for (const char32_t c : word.toUcs4())
        if (QChar::isLetter(c))
            return true;
    return false;
}

} // namespace

void TfrmSpellCheck::ContinueSpell()
{
    // Iterative: clean subtitles are passed over in this loop, never by recursion.
    while (!FEnded) {
        if (ui->lstSuggestions->count() > 0)
            ui->lstSuggestions->clear();
        FOffered.clear();
        bool offered = false;
        int cursor = FLastPosition;
        for (;;) {
            // upperBound finds the first word strictly after cursor, so the word at cursor itself
            // is passed over.
            const auto it = FWords.upperBound(cursor);
            if (it == FWords.end())
                break;
            const int position = it.key();
            const QString word = it.value();
            cursor = position;
            if (!HasLetter(word) || InTag(position) || FSkipAll.contains(word) || FSkip.contains(word)
                || (FSpeller && FSpeller->Spell(word)))
                continue;
            const auto change = FChangeAll.constFind(word);
            if (change != FChangeAll.cend()) {
                const QString replacement = change.value();
                ReplaceAt(position, word, replacement);
                // The cursor moves to the replacement's last character so the words inside it are
                // not checked again: "alot" at 5 changed to "a lot" puts the cursor at 9, past the
                // new words at 5 and 7.
                cursor = position + static_cast<int>(replacement.size()) - 1;
                continue;
            }
            // The next call, after Skip or Add, resumes just after this word.
            FLastPosition = position;
            FOffered = word;
            ShowRow();
            QTextCursor caret = ui->memNotFound->textCursor();
            // The memo is 0-based while word keys are 1-based, hence the minus one.
            caret.setPosition(position - 1);
            caret.setPosition(position - 1 + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
            ui->memNotFound->setTextCursor(caret);
            const QStringList suggestions = FSpeller ? FSpeller->Suggestions(word) : QStringList();
            ui->lstSuggestions->addItems(suggestions);
            if (!suggestions.isEmpty())
                ui->lstSuggestions->setCurrentRow(0);
            // Change and Change all need a selected suggestion, so they are enabled only when
            // there is one.
            ui->btnChange->setEnabled(!suggestions.isEmpty());
            ui->btnChangeAll->setEnabled(!suggestions.isEmpty());
            offered = true;
            break;
        }
        if (offered)
            return;
        // A row with nothing to offer moves on to the next; past the last row this calls Finish,
        // which sets FEnded and ends the loop.
        InitializeSpellAtLine(FLine + 1);
    }
}

void TfrmSpellCheck::ReplaceAt(int position, const QString& word, const QString& replacement)
{
    if (FLine < 0 || FLine >= Subtitles->Count())
        return;
    TSubtitleItem& item = (*Subtitles)[FLine];
    // The text at the position must still be the word, else nothing is changed.
    if (item.Text.mid(position - 1, word.size()) != word)
        return;
    item.Text.replace(position - 1, word.size(), replacement);
    FText = item.Text;
    // The row is split again because the replacement shifts the positions of all later words.
    PopulateWordDictionary(FText, FWords, IsWordBreak);
    // Reset so ShowRow lays the changed text out again rather than keeping the old layout.
    FShownLine = -1;
    ShowRow();
    SubtitleChanged(0, true);
    RefreshSubtitleGrid(false);
    // The editor is refreshed only when this row is the one shown there.
    if (GridUI().Selected() == FLine)
        EditorUI().UpdateSubtitlesValue();
}

void TfrmSpellCheck::Finish()
{
    // Keeps the end message from being shown twice.
    if (FEnded)
        return;
    FEnded = true;
    FOffered.clear();
    ShowMessage(sFinished);
    // Closed once the current event is done, so a caller still inside the dialog's code is safe.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void TfrmSpellCheck::btnSkipClick()
{
    if (!FOffered.isEmpty())
        FSkip.insert(FOffered);
    ContinueSpell();
}

void TfrmSpellCheck::btnSkipAllClick()
{
    if (!FOffered.isEmpty())
        FSkipAll.insert(FOffered);
    ContinueSpell();
}

void TfrmSpellCheck::btnAddClick()
{
    if (!FOffered.isEmpty() && FSpeller)
        FSpeller->Add(FOffered);
    ContinueSpell();
}

void TfrmSpellCheck::btnChangeClick()
{
    QListWidgetItem* suggestion = ui->lstSuggestions->currentItem();
    if (suggestion && !FOffered.isEmpty()) {
        const QString replacement = suggestion->text();
        ReplaceAt(FLastPosition, FOffered, replacement);
        // FLastPosition moves to the replacement's last character so the walk resumes after the
        // new text: "teh" at 5 changed to "the" gives 7.
        FLastPosition += static_cast<int>(replacement.size()) - 1;
    }
    ContinueSpell();
}

void TfrmSpellCheck::btnChangeAllClick()
{
    QListWidgetItem* suggestion = ui->lstSuggestions->currentItem();
    // The mapping is recorded before the change, so ContinueSpell replaces the word's later
    // occurrences without asking.
    if (suggestion && !FOffered.isEmpty())
        FChangeAll.insert(FOffered, suggestion->text());
    btnChangeClick();
}

void TfrmSpellCheck::cboDictionaryChange()
{
    // FFilling keeps a refill of the combo from loading a dictionary.
    if (FFilling || ui->cboDictionary->count() == 0 || !FSpeller)
        return;
    const QString name = ui->cboDictionary->currentText();
    // The choice is saved in the options, the .aff and .dic pair of that name is loaded from the
    // dictionaries folder, and the walk restarts at the first row.
    Options.HunspellLang = name;
    FSpeller->LoadDictionary(DictionariesFolder() + name + QStringLiteral(".aff"),
                             DictionariesFolder() + name + QStringLiteral(".dic"));
    Start();
}

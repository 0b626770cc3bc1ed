#pragma once
// The spell-check dialog: walks the document's texts subtitle by subtitle and word by word, offering
// each word the dictionary does not accept.
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

class TQVHunSpell;
namespace Ui {
class frmSpellCheck;
}

class TfrmSpellCheck : public QDialog
{
    Q_OBJECT
    // The end message, which the interface-language loader replaces by name.
    Q_PROPERTY(QString sFinished MEMBER sFinished)
public:
    // speller: the checker to ask (the program's HunSpell).
    explicit TfrmSpellCheck(TQVHunSpell* speller, QWidget* parent = nullptr);
    // Starts the walk at the first subtitle; a document with nothing to offer ends here.
    void Start();
    ~TfrmSpellCheck() override;

    Ui::frmSpellCheck* Form() const { return ui; }
    QString sFinished = QStringLiteral("Finished!");
    // The end message goes through this hook (a message box by default) so tests can read it.
    std::function<void(const QString&)> ShowMessage;

    void InitializeSpellAtLine(int line);
    void ContinueSpell();
    void btnSkipClick();
    void btnSkipAllClick();
    void btnAddClick();
    void btnChangeClick();
    void btnChangeAllClick();
    void cboDictionaryChange();

    bool Ended() const { return FEnded; }
    int CurrentLine() const { return FLine; }
    // The word offered now, empty when none.
    QString OfferedWord() const { return FOffered; }

private:
    void FillDictionaries();
    bool InTag(int position) const;
    // Replaces the word at its 1-based position in the current subtitle and records the change.
    void ReplaceAt(int position, const QString& word, const QString& replacement);
    void Finish();

    Ui::frmSpellCheck* ui;
    TQVHunSpell* FSpeller;
    QMap<int, QString> FWords;
    QString FText;          // the current subtitle's text as the words were taken from it
    int FLastPosition = 0;  // the word offered last; later words come after it
    int FLine = 0;
    QString FOffered;
    QSet<QString> FSkipAll;
    QHash<QString, QString> FChangeAll;
    QSet<QString> FSkip;
    bool FEnded = false;
    bool FFilling = false;
};

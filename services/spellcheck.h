#pragma once
// The one spell checker of the program, on Enchant with its hunspell dictionaries (the system's and
// the user's). Answers are Enchant's; a dictionary is chosen by its language tag ("en_US").
// Enchant starts, and a chosen dictionary is read, at the first use (a check, a suggestion, Ready,
// the language list), not when the checker is made or the dictionary chosen: reading a dictionary
// takes longer than the rest of the window's start.
#include <QHash>
#include <QString>
#include <QStringList>

struct str_enchant_broker;
struct str_enchant_dict;

class TQVHunSpell
{
public:
    // language: the tag to check in; when Enchant has no dictionary for it, en_US, then the first
    // dictionary Enchant lists. Without any dictionary the checker is not Ready.
    explicit TQVHunSpell(const QString& language = QStringLiteral("en_US"));
    ~TQVHunSpell();
    TQVHunSpell(const TQVHunSpell&) = delete;
    TQVHunSpell& operator=(const TQVHunSpell&) = delete;

    // A dictionary is in use (reads the chosen one when not read yet).
    bool Ready() const { return Dict() != nullptr; }
    // The tag of the dictionary chosen, empty without one.
    const QString& Language() const;
    // The language tags Enchant has dictionaries for, sorted.
    QStringList Languages() const;

    // Switches to the dictionary named by the file's base name ("…/de_DE.dic" → de_DE). False, and
    // the current dictionary kept, when Enchant has no dictionary of that name (or, at its first
    // use, cannot read it).
    bool LoadDictionary(const QString& affFile, const QString& dicFile);
    bool SelectLanguage(const QString& language);
    void UnloadDictionary();

    // True when the dictionary accepts the word (an empty word is accepted); false when not Ready.
    bool Spell(const QString& text) const;
    // Replaces suggests by the dictionary's proposals in its order; true when there is one.
    bool Suggest(const QString& text, QStringList& suggests) const;
    QStringList Suggestions(const QString& text) const;
    // Adds the word to the user's own word list, kept by Enchant across runs.
    bool Add(const QString& text);
    // Answers are remembered per word (Enchant stats its word-list files on every check); this
    // forgets them, so words added to the lists by another program count again.
    void ForgetAnswers() { FAnswers.clear(); }

private:
    // Starts Enchant and chooses the constructor's language, once.
    str_enchant_broker* Broker() const;
    // The dictionary of the chosen language, read now when it was not yet.
    str_enchant_dict* Dict() const;

    QString FWanted;
    mutable bool FStarted = false;
    mutable str_enchant_broker* FBroker = nullptr;
    mutable str_enchant_dict* FDict = nullptr;
    // The language chosen; FDict is of FDictLanguage until the chosen one is read.
    mutable QString FLanguage;
    mutable QString FDictLanguage;
    mutable QHash<QString, bool> FAnswers;
};

// The program's instance, created and freed by the main window; null outside its life.
extern TQVHunSpell* HunSpell;

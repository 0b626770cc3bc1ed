#include "services/spellcheck.h"

#include <QFileInfo>

#include <enchant.h>

TQVHunSpell* HunSpell = nullptr;

namespace {

void CollectTag(const char* const langTag, const char* const, const char* const, const char* const, void* data)
{
    static_cast<QStringList*>(data)->append(QString::fromUtf8(langTag));
}

} // namespace

TQVHunSpell::TQVHunSpell(const QString& language)
{
    FBroker = enchant_broker_init();
    if (!FBroker)
        return;
    if (SelectLanguage(language) || SelectLanguage(QStringLiteral("en_US")))
        return;
    const QStringList tags = Languages();
    if (!tags.isEmpty())
        SelectLanguage(tags.first());
}

TQVHunSpell::~TQVHunSpell()
{
    UnloadDictionary();
    if (FBroker)
        enchant_broker_free(FBroker);
}

QStringList TQVHunSpell::Languages() const
{
    QStringList tags;
    if (FBroker)
        enchant_broker_list_dicts(FBroker, CollectTag, &tags);
    tags.sort();
    tags.removeDuplicates();
    return tags;
}

bool TQVHunSpell::SelectLanguage(const QString& language)
{
    if (!FBroker || language.isEmpty())
        return false;
    const QByteArray tag = language.toUtf8();
    if (!enchant_broker_dict_exists(FBroker, tag.constData()))
        return false;
    EnchantDict* dict = enchant_broker_request_dict(FBroker, tag.constData());
    if (!dict)
        return false;
    UnloadDictionary();
    FDict = dict;
    FLanguage = language;
    FAnswers.clear();
    return true;
}

bool TQVHunSpell::LoadDictionary(const QString& /*affFile*/, const QString& dicFile)
{
    return SelectLanguage(QFileInfo(dicFile).completeBaseName());
}

void TQVHunSpell::UnloadDictionary()
{
    if (FDict)
        enchant_broker_free_dict(FBroker, FDict);
    FDict = nullptr;
    FLanguage.clear();
    FAnswers.clear();
}

bool TQVHunSpell::Spell(const QString& text) const
{
    if (!FDict)
        return false;
    if (text.isEmpty())
        return true;
    const auto known = FAnswers.constFind(text);
    if (known != FAnswers.cend())
        return known.value();
    const QByteArray word = text.toUtf8();
    const bool correct = enchant_dict_check(FDict, word.constData(), word.size()) == 0;
    FAnswers.insert(text, correct);
    return correct;
}

bool TQVHunSpell::Suggest(const QString& text, QStringList& suggests) const
{
    suggests.clear();
    if (!FDict || text.isEmpty())
        return false;
    const QByteArray word = text.toUtf8();
    size_t count = 0;
    char** list = enchant_dict_suggest(FDict, word.constData(), word.size(), &count);
    for (size_t i = 0; list && i < count; ++i)
        suggests.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(FDict, list);
    return !suggests.isEmpty();
}

QStringList TQVHunSpell::Suggestions(const QString& text) const
{
    QStringList suggests;
    Suggest(text, suggests);
    return suggests;
}

bool TQVHunSpell::Add(const QString& text)
{
    if (!FDict || text.isEmpty())
        return false;
    const QByteArray word = text.toUtf8();
    enchant_dict_add(FDict, word.constData(), word.size());
    FAnswers.insert(text, true);
    return true;
}

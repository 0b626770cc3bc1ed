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

TQVHunSpell::TQVHunSpell(const QString& language) : FWanted(language)
{
}

TQVHunSpell::~TQVHunSpell()
{
    if (FDict)
        enchant_broker_free_dict(FBroker, FDict);
    if (FBroker)
        enchant_broker_free(FBroker);
}

EnchantBroker* TQVHunSpell::Broker() const
{
    if (FStarted)
        return FBroker;
    FStarted = true;
    FBroker = enchant_broker_init();
    if (!FBroker)
        return nullptr;
    auto exists = [this](const QString& tag) { return !tag.isEmpty() && enchant_broker_dict_exists(FBroker, tag.toUtf8().constData()); };
    if (exists(FWanted))
        FLanguage = FWanted;
    else if (exists(QStringLiteral("en_US")))
        FLanguage = QStringLiteral("en_US");
    else
        FLanguage = Languages().value(0);
    return FBroker;
}

const QString& TQVHunSpell::Language() const
{
    Broker();
    return FLanguage;
}

QStringList TQVHunSpell::Languages() const
{
    QStringList tags;
    if (EnchantBroker* broker = Broker())
        enchant_broker_list_dicts(broker, CollectTag, &tags);
    tags.sort();
    tags.removeDuplicates();
    return tags;
}

bool TQVHunSpell::SelectLanguage(const QString& language)
{
    EnchantBroker* broker = Broker();
    if (!broker || language.isEmpty())
        return false;
    if (!enchant_broker_dict_exists(broker, language.toUtf8().constData()))
        return false;
    FLanguage = language;
    return true;
}

EnchantDict* TQVHunSpell::Dict() const
{
    if (!Broker() || FLanguage == FDictLanguage)
        return FDict;
    if (EnchantDict* dict = enchant_broker_request_dict(FBroker, FLanguage.toUtf8().constData())) {
        if (FDict)
            enchant_broker_free_dict(FBroker, FDict);
        FDict = dict;
        FDictLanguage = FLanguage;
        FAnswers.clear();
    } else {
        // Listed but unreadable: the dictionary in use stays.
        FLanguage = FDictLanguage;
    }
    return FDict;
}

bool TQVHunSpell::LoadDictionary(const QString& /*affFile*/, const QString& dicFile)
{
    return SelectLanguage(QFileInfo(dicFile).completeBaseName());
}

void TQVHunSpell::UnloadDictionary()
{
    Broker();
    if (FDict)
        enchant_broker_free_dict(FBroker, FDict);
    FDict = nullptr;
    FLanguage.clear();
    FDictLanguage.clear();
    FAnswers.clear();
}

bool TQVHunSpell::Spell(const QString& text) const
{
    EnchantDict* dict = Dict();
    if (!dict)
        return false;
    if (text.isEmpty())
        return true;
    const auto known = FAnswers.constFind(text);
    if (known != FAnswers.cend())
        return known.value();
    const QByteArray word = text.toUtf8();
    const bool correct = enchant_dict_check(dict, word.constData(), word.size()) == 0;
    FAnswers.insert(text, correct);
    return correct;
}

bool TQVHunSpell::Suggest(const QString& text, QStringList& suggests) const
{
    suggests.clear();
    EnchantDict* dict = Dict();
    if (!dict || text.isEmpty())
        return false;
    const QByteArray word = text.toUtf8();
    size_t count = 0;
    char** list = enchant_dict_suggest(dict, word.constData(), word.size(), &count);
    for (size_t i = 0; list && i < count; ++i)
        suggests.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(dict, list);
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
    EnchantDict* dict = Dict();
    if (!dict || text.isEmpty())
        return false;
    const QByteArray word = text.toUtf8();
    enchant_dict_add(dict, word.constData(), word.size());
    FAnswers.insert(text, true);
    return true;
}

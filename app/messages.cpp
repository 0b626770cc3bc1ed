#include "app/messages.h"

#include "app/languages.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

namespace {

const TMessageKey Keys[] = {
    {"Messages", "SaveChanges", "File \"%1\" has changed.%2Do you want to save the changes?."},
    {"Messages", "Untitled", "Untitled"},
    {"Messages", "LeftoverSave", "A newer text of \"%1\", written %2, is beside it in \"%3\": a save of it stopped "
                                 "before it could replace the file.%4Do you want to open the newer text, keep the file as "
                                 "it is, or delete the leftover?"},
    {"Messages", "LeftoverOpen", "&Open the newer text"},
    {"Messages", "LeftoverKeep", "&Keep the file as it is"},
    {"Messages", "LeftoverDelete", "&Delete the leftover"},
    {"Messages", "UnableToDelete", "Unable to delete: %1"},
    {"Messages", "ChangedOnDisk", "\"%1\" has changed on disk since it was opened or last saved.%2Do you want to "
                                  "replace it with the text in the editor?"},
    {"Messages", "NoDictionary", "No spelling dictionary is available. Install a hunspell dictionary (for example the "
                                 "package hunspell-en-us) and try again."},
    {"Messages", "ConfigureAccount", "Please configure your user account in settings!"},
    {"Messages", "UpdatesNotConfigured", "Updates are not configured."},
    {"Messages", "UpdatesNotConfiguredHelp", "Enter the address of the update document in Settings, page \"Network\", "
                                             "field \"Update address\"."},
    {"Messages", "SecretsNotKept", "No keyring is running, so these secrets from the settings file could not be moved "
                                   "into one: %1. They are used for this session only and are no longer kept in the "
                                   "settings file; enter them again in Settings when you need them."},
    {"Messages", "SecretNetworkKey", "the collaboration key"},
    {"Messages", "SecretOpenSubtitlesPass", "the subtitle database password"},
    {"Messages", "SecretTranslatorAppId", "the translator's application key"},
    {"Messages", "LoadingFile", "Loading \"%1\"..."},
    {"Messages", "CancellingLoad", "Cancelling..."},
    {"General", "Yes", "Yes"},
    {"General", "No", "No"},
    {"General", "Cancel", "Cancel"},
};

// A question in the interface language: its buttons read the language's Yes, No and Cancel.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton escape)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Cuewright"), text, buttons, parent);
    box.setDefaultButton(escape);
    box.setEscapeButton(escape);
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "Yes"}, {QMessageBox::No, "No"}, {QMessageBox::Cancel, "Cancel"}};
    for (const auto& [button, key] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(MessageText(key));
    box.exec();
    return box.standardButton(box.clickedButton());
}

TMessageHook& Hook()
{
    static TMessageHook hook;
    return hook;
}

TWarningHook& WarningHook()
{
    static TWarningHook hook;
    return hook;
}

}  // namespace

void SetWarningHook(TWarningHook hook)
{
    WarningHook() = std::move(hook);
}

void ShowWarning(QWidget* parent, const QString& text, const QString& reason)
{
    if (WarningHook())
        WarningHook()(text, reason);
    if (Hook()) {
        Hook()(TMessageKind::Information, text);
        return;
    }
    if (WarningHook())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Cuewright"), text, QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    box.exec();
}

void SetMessageHook(TMessageHook hook)
{
    Hook() = std::move(hook);
}

void ShowMessage(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(TMessageKind::Information, text);
        return;
    }
    QMessageBox::information(parent, QStringLiteral("Cuewright"), text);
}

TMessageAnswer AskYesNoCancel(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TMessageKind::YesNoCancel, text);
    switch (Ask(parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TMessageAnswer::Yes;
    case QMessageBox::No:
        return TMessageAnswer::No;
    default:
        return TMessageAnswer::Cancel;
    }
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    if (Hook())
        return Hook()(TMessageKind::YesNo, text) == TMessageAnswer::Yes;
    return Ask(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

int AskChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escape)
{
    if (Hook()) {
        switch (Hook()(TMessageKind::Choice, text)) {
        case TMessageAnswer::Yes: return 0;
        case TMessageAnswer::No: return buttons.size() > 1 ? 1 : escape;
        case TMessageAnswer::Cancel: return buttons.size() > 2 ? 2 : escape;
        default: return escape;
        }
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Cuewright"), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> pressed;
    for (const QString& caption : buttons)
        pressed << box.addButton(caption, QMessageBox::ActionRole);
    if (escape >= 0 && escape < pressed.size()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(pressed[escape]));
        box.setEscapeButton(pressed[escape]);
    }
    box.exec();
    const qsizetype index = pressed.indexOf(box.clickedButton());
    return index >= 0 ? int(index) : escape;
}

std::span<const TMessageKey> MessageKeys()
{
    return Keys;
}

QString MessageText(const char* key)
{
    for (const TMessageKey& k : Keys)
        if (std::strcmp(k.Key, key) == 0)
            return LanguageText(k.Section, k.Key, QString::fromUtf8(k.English));
    return QString::fromLatin1(key);
}

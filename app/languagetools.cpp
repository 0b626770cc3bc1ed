#include "app/languagetools.h"

#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/messages.h"
#include "app/mainform.h"
#include "app/toolactions.h"
#include "ui_frmmain.h"

#include "core/documentui.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "services/spellcheck.h"
#include "tools/manager.h"
#include "tools/spellcheckdialog.h"
#include "tools/texts.h"
#include "util/log.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace {

void TickDictionaryMenu(TfrmMain* window)
{
    if (QMenu* menu = window->findChild<QMenu*>(QStringLiteral("mnuPopupMemoDictionary")))
        for (QAction* a : menu->actions())
            a->setChecked(a->text().remove(QLatin1Char('&')) == Options.HunspellLang);
}

void OpenTexts(TfrmMain* window, int tab)
{
    OpenToolDialog(OpenInstance<TfrmTexts>(), TLanguageLoader::Texts, tab, [window] { return new TfrmTexts(window); });
    EditorUI().UpdateSubtitlesValue();
}

void OpenSpellCheck(TfrmMain* window)
{
    if (!HunSpell || !HunSpell->Ready()) {
        ShowMessage(window, MessageText("NoDictionary"));
        return;
    }
    OpenToolDialog(OpenInstance<TfrmSpellCheck>(), TLanguageLoader::SpellCheck, 0,
                   [window] { return new TfrmSpellCheck(HunSpell, window); }, [](TfrmSpellCheck* dialog) { dialog->Start(); });
    TickDictionaryMenu(window);
    RefreshSubtitleGrid(false);
    EditorUI().UpdateSubtitlesValue();
}

void OpenManager(TfrmMain* window, int tab)
{
    OpenToolDialog(OpenInstance<TfrmManager>(), std::nullopt, tab,
                   [window] { return new TfrmManager(window->Form()->cboStyle, window->Form()->cboActor, window); });
}

} // namespace

void InitializeSpellChecker(TfrmMain* window)
{
    // A window made again (a window destroyed without its close) takes the checker's place.
    delete HunSpell;
    HunSpell = new TQVHunSpell(Options.HunspellLang);
    TEditorPanel* panel = window->Editor()->Panel();
    // The popup offers replacements only for a word the dictionary does not accept.
    panel->Suggest = [](const QString& word) {
        return HunSpell && HunSpell->Ready() && !HunSpell->Spell(word) ? HunSpell->Suggestions(word) : QStringList();
    };
    panel->LoadDictionary = [](const QString& affFile, const QString& dicFile) {
        if (HunSpell)
            HunSpell->LoadDictionary(affFile, dicFile);
    };
    // The dictionary menu lists the dictionaries folder; the system's dictionaries join it when it
    // opens, so every language the checker can use is offered.
    if (QMenu* menu = window->findChild<QMenu*>(QStringLiteral("mnuPopupMemoDictionary"))) {
        QObject::connect(menu, &QMenu::aboutToShow, window, [window, menu] {
            if (!HunSpell)
                return;
            QStringList listed;
            for (const QAction* a : menu->actions())
                listed << a->text().remove(QLatin1Char('&'));
            for (const QString& language : HunSpell->Languages()) {
                if (listed.contains(language))
                    continue;
                auto* item = new QAction(language, menu);
                item->setObjectName(QStringLiteral("dic_%1").arg(listed.size()));
                item->setCheckable(true);
                item->setData(language);
                menu->addAction(item);
                listed << language;
            }
            TickDictionaryMenu(window);
        });
        TickDictionaryMenu(window);
    }
}

void FinalizeSpellChecker()
{
    delete HunSpell;
    HunSpell = nullptr;
}

void ConnectLanguageToolActions(TfrmMain* window)
{
    const auto on = [window](const char* name, auto&& work) {
        if (QAction* action = window->Action(QLatin1String(name)))
            QObject::connect(action, &QAction::triggered, window, work);
    };
    on("actConvertCase", [window] { OpenTexts(window, 0); });
    on("actTranslate", [window] { OpenTexts(window, 1); });
    on("actSpellCheck", [window] { OpenSpellCheck(window); });
    on("actStyleManager", [window] { OpenManager(window, 0); });
    on("actActorManager", [window] { OpenManager(window, 1); });
    // The buttons beside the style and actor boxes.
    window->Form()->spdStyleManager->setDefaultAction(window->Action(QStringLiteral("actStyleManager")));
    window->Form()->spdActorManager->setDefaultAction(window->Action(QStringLiteral("actActorManager")));
}

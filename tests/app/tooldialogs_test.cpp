#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "common/testenv.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "util/folders.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct TOpened
{
    QString Class;      // empty: no modal window opened
    int Tab = -1;       // the tab control's page, -1 without one
    bool TabEnabled = true;
};

// Triggers the action and reports the modal window it opened (closed again at once).
TOpened Trigger(QAction* action)
{
    TOpened opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !opened.Class.isEmpty())
            return;
        // A dialog's own message (a spell check with nothing to report) is answered; the dialog stays.
        if (modal->inherits("QMessageBox")) {
            static_cast<QDialog*>(modal)->accept();
            return;
        }
        opened.Class = QString::fromLatin1(modal->metaObject()->className());
        for (const char* name : {"tabMain", "tabManager"})
            if (auto* tabs = modal->findChild<QTabWidget*>(QLatin1String(name))) {
                opened.Tab = tabs->currentIndex();
                opened.TabEnabled = tabs->isTabEnabled(0);
                break;
            }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start(10);
    action->trigger();
    QTest::qWait(30);
    return opened;
}

}  // namespace

// Every tool action opens its dialog on its tab. Rows whose dialog has not landed yet are checked as
// soon as their action is enabled.
TEST(ToolDialogActions, EachActionOpensItsDialogOnItsTab)
{
    QFile::remove(SettingsFileName());
    SetSecretStore(NewSessionStore());
    QStringList messages;
    SetMessageHook([&](TMessageKind, const QString& text) {
        messages << text;
        return TMessageAnswer::No;
    });
    QTemporaryDir dir;
    // A misspelt word keeps the spell checker's dialog open.
    const QString srt = dir.filePath("typo.srt");
    {
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:01,000 --> 00:00:03,500\nA wrongg word\n\n2\n00:00:04,000 --> 00:00:06,000\nSecond line\n");
    }
    auto* form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
    ASSERT_TRUE(form->Started());
    Options.UpdateURL.clear();
    form->show();
    ASSERT_TRUE(form->OpenSubtitleFile(srt));

    struct Row
    {
        const char* Action;
        const char* Dialog;
        int Tab;          // -1: the dialog has no tab control
        bool Landed;      // its dialog is in the tree: the action must be enabled
    };
    const Row rows[] = {
        {"actFind", "TfrmFindAndReplace", 0, false},
        {"actFindAndReplace", "TfrmFindAndReplace", 1, false},
        {"actGoTo", "TfrmFindAndReplace", 2, false},
        {"actDurationLimits", "TfrmTimings", 0, false},
        {"actAutomaticDurations", "TfrmTimings", 1, false},
        {"actTimeExpanderReducer", "TfrmTimings", 2, false},
        {"actSetDelay", "TfrmTimings", 3, false},
        {"actConvertCase", "TfrmTexts", 0, true},
        {"actTranslate", "TfrmTexts", 1, true},
        {"actInfoAndErrors", "TfrmInfoAndErrors", -1, false},
        {"actAdjustSubtitles", "TfrmAdjust", -1, false},
        {"actOutputSettings", "TfrmOutputSettings", -1, true},
        {"actSpellCheck", "TfrmSpellCheck", 0, true},
        {"actSubtitleExportCustomText", "TfrmCustomFormat", -1, true},
        {"actBatchConvert", "TfrmBatchConvert", 0, true},
        {"actJoinSubtitles", "TfrmBatchConvert", 1, true},
        // No waveform peaks: the import tab is unavailable and the dialog opens on "Extract".
        {"actSceneChanges", "TfrmSceneChanges", 1, true},
        {"actStyleManager", "TfrmManager", 0, true},
        {"actActorManager", "TfrmManager", 1, true},
        {"actSettings", "TfrmSettings", -1, true},
        {"actAbout", "TfrmAbout", -1, true},
        {"actSplash", "TfrmSplash", -1, true},
        {"actCheckForUpdates", "TfrmUpdates", -1, true},
    };
    for (const Row& row : rows) {
        QAction* action = form->Action(QLatin1String(row.Action));
        ASSERT_TRUE(action) << row.Action;
        if (!row.Landed && !action->isEnabled())
            continue;
        EXPECT_TRUE(action->isEnabled()) << row.Action;
        messages.clear();
        const TOpened opened = Trigger(action);
        EXPECT_EQ(opened.Class, row.Dialog) << row.Action << " " << messages.join('|').toStdString();
        if (row.Tab >= 0) {
            EXPECT_EQ(opened.Tab, row.Tab) << row.Action;
        }
        if (QLatin1String(row.Action) == QLatin1String("actSceneChanges")) {
            EXPECT_FALSE(opened.TabEnabled);
        }
    }

    // Find next runs no dialog, and without an earlier search does nothing.
    Options.SearchedText.clear();
    if (QAction* findNext = form->Action(QStringLiteral("actFindNext")); findNext->isEnabled()) {
        EXPECT_EQ(Trigger(findNext).Class, QString());
    }
    form->close();
    delete form;
    SetMessageHook({});
}

#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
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

// Every tool action is enabled with a document open and opens its dialog on its tab.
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
    };
    const Row rows[] = {
        {"actFind", "TfrmFindAndReplace", 0},
        {"actFindAndReplace", "TfrmFindAndReplace", 1},
        {"actGoTo", "TfrmFindAndReplace", 2},
        {"actDurationLimits", "TfrmTimings", 0},
        {"actAutomaticDurations", "TfrmTimings", 1},
        {"actTimeExpanderReducer", "TfrmTimings", 2},
        {"actSetDelay", "TfrmTimings", 3},
        {"actConvertCase", "TfrmTexts", 0},
        {"actTranslate", "TfrmTexts", 1},
        {"actInfoAndErrors", "TfrmInfoAndErrors", -1},
        {"actAdjustSubtitles", "TfrmAdjust", -1},
        {"actOutputSettings", "TfrmOutputSettings", -1},
        {"actSpellCheck", "TfrmSpellCheck", 0},
        {"actSubtitleExportCustomText", "TfrmCustomFormat", -1},
        {"actBatchConvert", "TfrmBatchConvert", 0},
        {"actJoinSubtitles", "TfrmBatchConvert", 1},
        // No waveform peaks: the import tab is unavailable and the dialog opens on "Extract".
        {"actSceneChanges", "TfrmSceneChanges", 1},
        {"actStyleManager", "TfrmManager", 0},
        {"actActorManager", "TfrmManager", 1},
        {"actSettings", "TfrmSettings", -1},
        {"actAbout", "TfrmAbout", -1},
        {"actSplash", "TfrmSplash", -1},
        {"actCheckForUpdates", "TfrmUpdates", -1},
    };
    for (const Row& row : rows) {
        QAction* action = form->Action(QLatin1String(row.Action));
        ASSERT_TRUE(action) << row.Action;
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

    // Find next runs no dialog: without an earlier search it does nothing, after one it goes on from
    // the current row.
    QAction* findNext = form->Action(QStringLiteral("actFindNext"));
    findNext->setEnabled(true);
    form->Grid()->SelectRow(0);
    Options.SearchedText.clear();
    EXPECT_EQ(Trigger(findNext).Class, QString());
    EXPECT_EQ(form->Grid()->Selected(), 0);
    Options.SearchedText = QStringLiteral("second");
    EXPECT_EQ(Trigger(findNext).Class, QString());
    EXPECT_EQ(form->Grid()->Selected(), 1);
    form->close();
    delete form;
    SetMessageHook({});
}

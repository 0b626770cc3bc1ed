/*
 * Drives the start window, the about window and the main window's start-up sequence through real
 * clicks, key presses and modal loops. TfrmSplash is built from a list of recent paths and exposes
 * its labels, the chosen file and the chosen action. The StartupTest fixture builds a TfrmMain
 * with the engine library, overrides the global Options after construction, and records each modal
 * window the start-up opens by polling for the active modal widget. Options, the settings file and
 * the recent-file list are shared by all tests, so each test resets them in SetUp or when it ends.
 */
#include <gtest/gtest.h>

#include "app/aboutwindow.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/startwindow.h"
#include "app/updateswindow.h"
#include "common/testenv.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "localhttp.h"
#include "util/folders.h"

#include "ui_frmabout.h"
#include "ui_frmsplash.h"
#include "ui_frmupdates.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// Creates an empty file by opening it for writing, which f closes when it leaves scope, and
// returns the full path the window is given.
QString Touch(const QTemporaryDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    return dir.filePath(name);
}

}  // namespace

TEST(StartWindow, RecentFileLabels)
{
    QTemporaryDir dir;
    const QString present = Touch(dir, "Movie.srt");
    // A name made of markup characters: the PlainText check below shows that the label prints it
    // as written.
    const QString markup = Touch(dir, "<b>bold<b> & <i>x.srt");
    // This file is never created, so its label is the struck-out one that cannot be clicked.
    const QString gone = dir.filePath("Gone.srt");
    // The labels keep the order of the list whether or not the files exist, so the missing file
    // stays in the middle.
    TfrmSplash window({present, gone, markup});
    const QList<QLabel*>& labels = window.RecentLabels();
    ASSERT_EQ(labels.size(), 3);

    struct Expect { const char* Text; bool Missing; };
    const Expect expected[] = {{"Movie.srt", false}, {"Gone.srt", true}, {"<b>bold<b> & <i>x.srt", false}};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = labels[i];
        EXPECT_EQ(label->text(), expected[i].Text) << i;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << i;
        EXPECT_EQ(label->toolTip(), dir.path()) << i;
        EXPECT_EQ(label->property("tag").toInt(), i);
        // Labels are stacked 22 pixels apart from y 104, so the third one (i = 2) sits at y 148.
        EXPECT_EQ(label->geometry(), QRect(35, 104 + 22 * i, 289, 17));
        EXPECT_EQ(label->font().strikeOut(), expected[i].Missing) << i;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), expected[i].Missing ? QColor(0x8B, 0, 0) : QColor(0, 0, 0x8B)) << i;
        EXPECT_EQ(label->cursor().shape(), expected[i].Missing ? Qt::ArrowCursor : Qt::PointingHandCursor) << i;
    }

    // A struck-out file cannot be clicked; the others are chosen and close the window.
    window.show();
    // A click on the missing file's label neither closes the window nor records a choice.
    QTest::mouseClick(labels[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ChosenFile(), QString());
    // The chosen file comes back as the full path of the clicked label, markup characters and all.
    QTest::mouseClick(labels[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.ChosenFile(), markup);
    EXPECT_EQ(window.result(), QDialog::Accepted);

    // With no recent files the window builds no labels but keeps its caption and its fixed size.
    TfrmSplash empty({});
    EXPECT_TRUE(empty.RecentLabels().isEmpty());
    EXPECT_EQ(empty.Form()->lblCUDR->text(), "Cuewright");
    EXPECT_EQ(empty.size(), QSize(509, 321));
}

TEST(StartWindow, ShowAtStartIsStoredWhicheverWayTheWindowIsLeft)
{
    QTemporaryDir dir;
    const QString recent = Touch(dir, "Movie.srt");
    // Each way out of the window is paired with the action name it must leave in ChosenAction;
    // leaving without one, or through a recent file, leaves the name empty.
    struct Case { const char* Name; std::function<void(TfrmSplash&)> Leave; const char* Action; };
    const Case cases[] = {
        {"click on the right panel", [](TfrmSplash& w) { QTest::mouseClick(w.Form()->recRight, Qt::LeftButton, {}, QPoint(300, 60)); }, ""},
        {"click on the left panel", [](TfrmSplash& w) { QTest::mouseClick(w.Form()->recLeft, Qt::LeftButton, {}, QPoint(5, 300)); }, ""},
        {"escape", [](TfrmSplash& w) { QTest::keyClick(&w, Qt::Key_Escape); }, ""},
        {"new subtitle", [](TfrmSplash& w) { QTest::mouseClick(w.Form()->lblNew, Qt::LeftButton, {}, QPoint(5, 5)); }, "actSubtitleNew"},
        {"open file", [](TfrmSplash& w) { w.Form()->spdOpen->click(); }, "actSubtitleLoad"},
        {"batch convert", [](TfrmSplash& w) { QTest::mouseClick(w.Form()->lblBatchConvert, Qt::LeftButton, {}, QPoint(5, 5)); }, "actBatchConvert"},
        {"recent file", [](TfrmSplash& w) { QTest::mouseClick(w.RecentLabels()[0], Qt::LeftButton, {}, QPoint(5, 5)); }, ""},
    };
    for (const Case& c : cases) {
        for (const bool shown : {false, true}) {
            // Options starts opposite to the box's final state, so the test passes only if leaving
            // the window writes the box into Options, for both a ticked and an unticked box.
            Options.ShowAtStartup = !shown;
            TfrmSplash window({recent});
            window.show();
            EXPECT_EQ(window.Form()->chkShowAtStart->isChecked(), !shown);
            window.Form()->chkShowAtStart->setChecked(shown);
            c.Leave(window);
            EXPECT_FALSE(window.isVisible()) << c.Name;
            EXPECT_EQ(Options.ShowAtStartup, shown) << c.Name;
            EXPECT_EQ(window.ChosenAction(), c.Action) << c.Name;
        }
    }
    // Options is global, and later tests rely on the start window being switched on.
    Options.ShowAtStartup = true;
}

TEST(AboutWindow, NameVersionAndRevision)
{
    TfrmAbout window;
    EXPECT_EQ(window.Form()->lblCUDR->text(), "Cuewright\n(6.01 r7)");
    EXPECT_EQ(window.size(), QSize(358, 233));
    // The about window has a single page, so its tab bar is hidden.
    EXPECT_FALSE(window.Form()->tabMain->tabBar()->isVisible());
}

namespace {

// The main window as the program starts it, with its start-up windows.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing both files makes each start a first run; a message hook that answers No keeps
        // any prompt from blocking.
        QFile::remove(SettingsFileName());
        QFile::remove(MRUFileName());
        SetSecretStore(NewSessionStore());
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    }
    void TearDown() override
    {
        if (Form) {
            Form->close();
            delete Form;
        }
        SetMessageHook({});
    }
    // Shows the window and records, in order, each modal window that opens; each is closed. The first
    // `expected` windows are waited for however slowly they come (a sanitizer build on a loaded machine),
    // then waitMs more for any window that should not open.
    QStringList ShowAndRecordModals(const QStringList& arguments, int waitMs, qsizetype expected = 0)
    {
        Form = new TfrmMain(arguments, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        EXPECT_TRUE(Form->Started());
        // These are set after construction, so they override what the new window loaded, and
        // before EnableStartupWindows lets the start-up windows open.
        Options.ShowAtStartup = ShowAtStartup;
        Options.CheckForUpdates = true;
        Options.UpdateURL = UpdateURL;
        Form->EnableStartupWindows();
        QStringList seen;
        QTimer poll;
        // Every 20 ms the active modal, if there is one, is recorded by class name and closed with
        // Accepted, which hands control back to whatever opened it so that the next window can
        // come.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen << QString::fromLatin1(modal->metaObject()->className());
                static_cast<QDialog*>(modal)->done(QDialog::Accepted);
            }
        });
        poll.start(20);
        Form->show();
        // Waits up to 60 s for the expected count but ignores a timeout, because the returned list
        // already shows what did or did not open.
        static_cast<void>(QTest::qWaitFor([&] { return seen.size() >= expected; }, 60000)); // the caller compares what came
        // The extra wait catches any window that opens after the expected ones.
        QTest::qWait(waitMs);
        return seen;
    }

    TfrmMain* Form = nullptr;
    bool ShowAtStartup = true;
    QString UpdateURL;
};

}  // namespace

TEST_F(StartupTest, StartWindowOnlyWithoutArguments)
{
    EXPECT_EQ(ShowAndRecordModals({}, 300, 1), QStringList{"TfrmSplash"});
}

TEST_F(StartupTest, NoStartWindowWithAnArgumentOrWhenSwitchedOff)
{
    // A file argument must open no modal, even when the file does not exist.
    EXPECT_EQ(ShowAndRecordModals({"/nonexistent/file.srt"}, 300), QStringList());
    // The first window is deleted here so that the second call can set Form again, and TearDown
    // then deletes only the second.
    delete Form;
    Form = nullptr;
    ShowAtStartup = false;
    EXPECT_EQ(ShowAndRecordModals({}, 300), QStringList());
}

TEST_F(StartupTest, NewerVersionOpensTheUpdateWindowBeforeTheStartWindow)
{
    TLocalHttp server;
    // The local server returns a version the window takes as newer, so the update window opens
    // first and the start window follows once it is closed.
    server.Body = "<knupdate><version>6030</version><changes>c</changes></knupdate>";
    UpdateURL = server.Address();
    EXPECT_EQ(ShowAndRecordModals({}, 300, 2), (QStringList{"TfrmUpdates", "TfrmSplash"}));
    EXPECT_GE(server.Requests, 1);
}

TEST_F(StartupTest, SameVersionOpensOnlyTheStartWindow)
{
    TLocalHttp server;
    // With this version no update window opens, and the feed is fetched exactly once.
    server.Body = "<knupdate><version>6017</version></knupdate>";
    UpdateURL = server.Address();
    EXPECT_EQ(ShowAndRecordModals({}, 300, 1), QStringList{"TfrmSplash"});
    EXPECT_EQ(server.Requests, 1);
}

// Unticking "Show on startup" and leaving through "New subtitle" or a recent file: the next start
// shows no start window.
TEST_F(StartupTest, UntickedShowOnStartupLastsToTheNextStart)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath("four.srt");
    ASSERT_TRUE(QFile::copy(TestDataPath("app/four.srt"), srt));
    for (const bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "recent file" : "new subtitle");
        // A fresh settings file for each round, so the value the second round reads cannot come
        // from the first round's save.
        QFile::remove(SettingsFileName());
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        Options.ShowAtStartup = true;
        MRU->Add(srt);
        Form->show();
        // actSplash below blocks in the start window's modal loop, so the clicks are queued to run
        // 50 ms into it.
        QTimer::singleShot(50, [recent] {
            auto* splash = qobject_cast<TfrmSplash*>(QApplication::activeModalWidget());
            ASSERT_TRUE(splash);
            QCheckBox* box = splash->Form()->chkShowAtStart;
            // Clicks near the box's left end, where its indicator is, so that the click toggles
            // it.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
            ASSERT_FALSE(box->isChecked());
            QTest::mouseClick(recent ? splash->RecentLabels()[0] : splash->Form()->lblNew, Qt::LeftButton, {}, QPoint(5, 5));
        });
        Form->Action("actSplash")->trigger();
        // four.srt holds four subtitles, and a new document starts with one.
        EXPECT_EQ(Subtitles->Count(), recent ? 4 : 1);
        EXPECT_TRUE(Form->close());
        delete Form;
        Form = nullptr;
        // Options is set back to true, so only the new window's reading of the stored settings can
        // make it false.
        Options.ShowAtStartup = true;
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        EXPECT_FALSE(Options.ShowAtStartup);
        Form->close();
        delete Form;
        Form = nullptr;
    }
}

TEST_F(StartupTest, StartWindowOpensTheChosenRecentFile)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath("four.srt");
    ASSERT_TRUE(QFile::copy(TestDataPath("app/four.srt"), srt));
    Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
    MRU->Add(srt);
    Form->show();
    QTimer::singleShot(50, [] {
        auto* splash = qobject_cast<TfrmSplash*>(QApplication::activeModalWidget());
        ASSERT_TRUE(splash);
        ASSERT_EQ(splash->RecentLabels().size(), 1);
        // Calls the click handler directly with the label instead of sending a mouse event.
        splash->lblMRUClick(splash->RecentLabels()[0]);
    });
    Form->Action("actSplash")->trigger();
    EXPECT_EQ(Subtitles->Count(), 4);
}

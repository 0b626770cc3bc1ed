/*
 * Checks how the program turns version numbers into text and how it reads the update document. It
 * then drives TUpdateCheck and the updates window against a TLocalHttp server on the loopback
 * address. ReadUpdateDocument is tested directly on byte strings. TUpdateCheck fetches one
 * document, reports it through its Finished signal and writes any failure to the debug log, which
 * LogText reads back. Options, the message hook and the debug file are process-wide, so each
 * server case deletes the log first, and the test that sets the update address and a hook clears
 * both before it returns.
 */
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/updatecheck.h"
#include "app/updateswindow.h"
#include "app/version.h"
#include "common/testenv.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "localhttp.h"
#include "util/folders.h"

#include "ui_frmupdates.h"

#include <QFile>
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Returns the whole debug log, or an empty string when the file is absent. A case that deleted the
// log beforehand can then tell "nothing logged" from a logged line.
QString LogText()
{
    QFile f(DebugFileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(Version, TextTables)
{
    // The table shows how a version number is split. For 6017 the thousands give major 6, the next
    // two digits give minor "01" and the last digit gives revision 7. In the same way 123456 gives
    // "123.45" and "r6". Revision 0 yields an empty revision text, not "r0".
    struct Case { int32_t Version; int32_t Revision; const char* Text; const char* RevisionText; };
    const Case cases[] = {
        {6017, 7, "6.01", "r7"}, {6018, 8, "6.01", "r8"}, {6020, 0, "6.02", ""},
        {0, 0, "0.00", ""},      {9, 9, "0.00", "r9"},    {123456, 6, "123.45", "r6"},
    };
    // A decimal comma of the user's language never reaches the text.
    const QLocale saved;
    // German uses a decimal comma, so a formatter that followed the default locale would print
    // "6,01". The saved default is restored afterwards because the setting is process-wide.
    QLocale::setDefault(QLocale(QLocale::German));
    for (const Case& c : cases) {
        EXPECT_EQ(KN_Ver(c.Version), c.Revision) << c.Version;
        EXPECT_EQ(VersionText(c.Version), c.Text) << c.Version;
        EXPECT_EQ(KN_VerSTR(c.Version), c.RevisionText) << c.Version;
    }
    QLocale::setDefault(saved);

    // Engine module versions read as hexadecimal: the low byte gives the two digits after the
    // point and the rest gives the digits before it. So 0x123 is "1.23", 0x1000 is "10.00" and
    // 0xABCD is "AB.CD".
    const std::pair<int32_t, const char*> engine[] = {{0x123, "1.23"}, {0x1000, "10.00"}, {0x5, "0.05"}, {0, "0.00"}, {0xABCD, "AB.CD"}};
    for (const auto& [module, text] : engine)
        EXPECT_EQ(CCOR_VER(module), text) << module;
}

TEST(UpdateDocument, Reading)
{
    // Engine is the loaded engine's module version, or -1 when none is loaded. Problem says
    // whether a non-empty problem text is expected.
    struct Case
    {
        const char* Name;
        const char* Document;
        int32_t Engine;
        bool NewVersion;
        const char* Changes;
        bool NewEngine;
        const char* EngineChanges;
        bool Problem;
    };
    // ProgramVersion is 6017, as the "same" row shows. Changes gets a version heading only when a
    // changes element exists, and without a version element the heading reads v0.00. A version
    // element counts wherever it sits, and the first one wins. A number may have blanks around it
    // but no letters, signs or excess digits. A bad engine number still reports the program
    // version, but it also sets the problem text. Markup inside the changes is reduced to its
    // text, and CDATA is kept literally.
    const Case cases[] = {
        {"newer", "<u><version>6018</version><changes>Faster</changes></u>", 0x100, true, "Cuewright v6.01 r8\r\n\r\nFaster", false, "", false},
        {"same", "<u><version>6017</version><changes>Old</changes></u>", 0x100, false, "Cuewright v6.01 r7\r\n\r\nOld", false, "", false},
        {"revision 0 leaves a blank", "<u><version>6020</version><changes>x</changes></u>", -1, true, "Cuewright v6.02 \r\n\r\nx", false, "", false},
        {"changes without a version", "<u><changes>c</changes></u>", -1, false, "Cuewright v0.00 \r\n\r\nc", false, "", false},
        {"found anywhere, first wins", "<a><b><version>7000</version></b><version>1</version></a>", -1, true, "", false, "", false},
        {"newer engine", "<u><ccor>300</ccor><ccorchanges>E</ccorchanges></u>", 299, false, "", true, "E", false},
        {"same engine", "<u><ccor>299</ccor></u>", 299, false, "", false, "", false},
        {"no engine loaded", "<u><ccor>300</ccor></u>", -1, false, "", false, "", false},
        {"malformed", "<u><version>7000</version>", 0, false, "", false, "", true},
        {"empty", "", 0, false, "", false, "", true},
        {"not a number", "<u><version>7000a</version><changes>c</changes></u>", 0, false, "", false, "", true},
        {"negative", "<u><version>-7000</version></u>", 0, false, "", false, "", true},
        {"engine not a number", "<u><version>6018</version><ccor>0x300</ccor></u>", 1, true, "", false, "", true},
        {"too long", "<u><version>99999999999999999999999</version></u>", 0, false, "", false, "", true},
        {"blanks around", "<u><version> 6018\n</version></u>", 0, true, "", false, "", false},
        {"markup in the changes", "<u><version>6018</version><changes>- fixed <b>bold</b> things<br/>- <![CDATA[<x>]]></changes>"
                                  "<ccorchanges>a <i>b</i> c</ccorchanges></u>",
         -1, true, "Cuewright v6.01 r8\r\n\r\n- fixed bold things- <x>", false, "a b c", false},
    };
    for (const Case& c : cases) {
        QString problem;
        // The engine version is passed in each case, so engine comparison is tested without
        // loading an engine; problem is filled only when the document is refused.
        const TUpdateInfo info = ReadUpdateDocument(QByteArray(c.Document), ProgramVersion, c.Engine, &problem);
        EXPECT_EQ(info.NewVersion, c.NewVersion) << c.Name;
        EXPECT_EQ(info.Changes, QString::fromUtf8(c.Changes)) << c.Name;
        EXPECT_EQ(info.NewEngine, c.NewEngine) << c.Name;
        EXPECT_EQ(info.EngineChanges, QString::fromUtf8(c.EngineChanges)) << c.Name;
        // The problem text is printed, so a failing case shows why the document was refused.
        EXPECT_EQ(!problem.isEmpty(), c.Problem) << c.Name << ": " << problem.toStdString();
    }
}

TEST(UpdateDocument, OnlyHttpAddressesAreFetched)
{
    // Only http and https addresses with a host pass; blanks around the address are ignored.
    for (const char* good : {"http://127.0.0.1:8080/knupdate.xml", "https://example.org/u.xml", " http://h/ "})
        EXPECT_TRUE(IsUpdateAddress(QLatin1String(good))) << good;
    for (const char* bad : {"", "file:///etc/passwd", "ftp://h/u.xml", "127.0.0.1/u.xml", "http://", "javascript:alert(1)"})
        EXPECT_FALSE(IsUpdateAddress(QLatin1String(bad))) << bad;
    // Start refuses any address that IsUpdateAddress rejects: it returns false, Running stays
    // false and no Finished is awaited.
    TUpdateCheck check;
    EXPECT_FALSE(check.Start(QString(), -1));
    EXPECT_FALSE(check.Start(QStringLiteral("file:///etc/passwd"), -1));
    EXPECT_FALSE(check.Running());
}

// The check over a real connection: each answer ends in Finished, failures with no update and a log line.
TEST(UpdateCheck, LocalServer)
{
    // Status is the HTTP status the server answers with. Silent makes the server accept the
    // request and never reply, so that case can only end through the check's own time-out.
    struct Case
    {
        const char* Name;
        QByteArray Body;
        int Status;
        bool Silent;
        bool NewVersion;
        const char* Logged;   // "" when nothing is logged
    };
    // Entity-escaped markup in the changes arrives as literal text. Every failure still emits
    // Finished with NewVersion false and leaves a log line naming the cause.
    const Case cases[] = {
        {"newer", "<knupdate><version>6030</version><changes>&lt;b&gt;bold&lt;/b&gt;</changes></knupdate>", 200, false, true, ""},
        {"same", "<knupdate><version>6017</version></knupdate>", 200, false, false, ""},
        {"malformed", "<knupdate><version>6030</version>", 200, false, false, "not well-formed"},
        {"empty", "", 200, false, false, "empty"},
        {"not found", "<knupdate><version>6030</version></knupdate>", 404, false, false, "Update check failed"},
        {"silent server", "", 200, true, false, "no answer in time"},
    };
    for (const Case& c : cases) {
        // The log is appended to across cases, so it is deleted first; an empty log then means
        // this case logged nothing.
        QFile::remove(DebugFileName());
        TLocalHttp server;
        server.Body = c.Body;
        server.Status = c.Status;
        server.Silent = c.Silent;
        TUpdateCheck check;
        QSignalSpy finished(&check, &TUpdateCheck::Finished);
        // The last argument is the time-out in milliseconds: 500 keeps the silent case short,
        // while the spy itself waits up to 5000.
        ASSERT_TRUE(check.Start(server.Address(), -1, 500)) << c.Name;
        EXPECT_TRUE(check.Running());
        ASSERT_TRUE(finished.wait(5000)) << c.Name;
        // Exactly one request arrives per check, in the failing and silent cases too.
        EXPECT_EQ(server.Requests, 1) << c.Name;
        const TUpdateInfo info = finished.at(0).at(0).value<TUpdateInfo>();
        EXPECT_EQ(info.NewVersion, c.NewVersion) << c.Name;
        if (c.NewVersion) {
            // 6030 splits into "6.03" and revision 0, which leaves a blank after the version in
            // the heading.
            EXPECT_EQ(info.Changes, "Cuewright v6.03 \r\n\r\n<b>bold</b>");
        }
        if (*c.Logged) {
            EXPECT_TRUE(LogText().contains(QLatin1String(c.Logged))) << c.Name << ": " << LogText().toStdString();
        } else {
            EXPECT_EQ(LogText(), QString()) << c.Name;
        }
    }

    // Nothing listens: a refused connection is a failure like any other.
    QFile::remove(DebugFileName());
    quint16 port;
    {
        // The server is destroyed when this block ends, so nothing listens on its port when the
        // check connects.
        TLocalHttp closed;
        port = closed.serverPort();
    }
    TUpdateCheck check;
    QSignalSpy finished(&check, &TUpdateCheck::Finished);
    // The 2000 ms time-out is longer than a refusal takes, and the log expects the failure line,
    // not the time-out line.
    ASSERT_TRUE(check.Start(QStringLiteral("http://127.0.0.1:%1/u.xml").arg(port), -1, 2000));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).value<TUpdateInfo>().NewVersion);
    EXPECT_TRUE(LogText().contains("Update check failed"));
}

TEST(UpdatesWindow, ShowsTheAnswerAsPlainText)
{
    {
        // With an empty address, the window reports that updates are not configured and starts no
        // check.
        TfrmUpdates window(QString(), -1);
        EXPECT_EQ(window.Form()->lblUpdate->text(), "Updates are not configured.");
        // Where to enter the address: the settings dialog's page and field, never a settings-file key.
        EXPECT_TRUE(window.Form()->memUpdate->toPlainText().contains("page \"Network\", field \"Update address\""));
        EXPECT_FALSE(window.Form()->memUpdate->toPlainText().contains("UpdateURL"));
        EXPECT_FALSE(window.Form()->btnDownload->isEnabled());
        EXPECT_FALSE(window.Checking());
    }
    TLocalHttp server;
    server.Body = "<knupdate><version>6030</version><changes>&lt;b&gt;bold&lt;/b&gt; &amp; more</changes></knupdate>";
    {
        TfrmUpdates window(server.Address(), -1, nullptr, 2000);
        EXPECT_EQ(window.Form()->lblUpdate->text(), "Checking for updates...");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Checking(); }, 5000));
        EXPECT_EQ(window.Form()->lblUpdate->text(), "NEW version available !!");
        // The memo shows the decoded entities as plain characters and the heading's line breaks as
        // "\n", so markup from the server is shown as text.
        EXPECT_EQ(window.Form()->memUpdate->toPlainText(), "Cuewright v6.03 \n\n<b>bold</b> & more");
        // A plain-text label cannot interpret text from the server as rich text.
        EXPECT_EQ(window.Form()->lblUpdate->textFormat(), Qt::PlainText);
        EXPECT_TRUE(window.Form()->btnDownload->isEnabled());
    }
    server.Body = "<knupdate><version>6017</version><changes>old</changes></knupdate>";
    {
        TfrmUpdates window(server.Address(), -1, nullptr, 2000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Checking(); }, 5000));
        EXPECT_EQ(window.Form()->lblUpdate->text(), "No new version available :(");
        EXPECT_EQ(window.Form()->memUpdate->toPlainText(), "");
        EXPECT_FALSE(window.Form()->btnDownload->isEnabled());
    }
    // Closed while the server is silent: the request dies with the window.
    server.Silent = true;
    {
        // Checking is still true when the block ends, so the destructor runs while the request is
        // pending.
        TfrmUpdates window(server.Address(), -1, nullptr, 2000);
        EXPECT_TRUE(window.Checking());
    }
}

// Help > Check for updates in the main window shows the whole list of changes, markup and all.
TEST(UpdatesWindow, TheMenuEntryShowsTheWholeChanges)
{
    // Any question the main window asks is answered No, so no message box blocks the test.
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    TLocalHttp server;
    server.Body = "<knupdate><version>6030</version><changes>- fixed <b>bold</b> things\n- faster</changes></knupdate>";
    // The address is set after the window is built, so the menu entry reads it only when
    // triggered.
    auto* form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
    Options.UpdateURL = server.Address();
    form->show();
    QString shown;
    // The queued call runs once an event loop turns, which happens while the updates dialog is
    // open. It waits for the check, reads the shown text and rejects the dialog.
    QTimer::singleShot(0, form, [&] {
        auto* window = qobject_cast<TfrmUpdates*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Checking(); }, 5000));
        shown = window->Form()->memUpdate->toPlainText();
        // Rejecting the dialog ends its event loop, so trigger below can return.
        window->reject();
    });
    form->Action(QStringLiteral("actCheckForUpdates"))->trigger();
    // The tags from the document are gone, and each line of the changes stays a line of its own.
    EXPECT_EQ(shown, "Cuewright v6.03 \n\n- fixed bold things\n- faster");
    // Options is global, so the address is cleared for later tests.
    Options.UpdateURL.clear();
    form->close();
    delete form;
    SetMessageHook({});
}

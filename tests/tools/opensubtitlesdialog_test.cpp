/*
 * Tests the subtitle database dialog in its import and export directions against TFakeDatabase, a
 * local server that answers XML method calls. The tests read those calls back from the recorded
 * request bodies with MethodOf. The fixture points the database settings at the fake, sets a user
 * and password, fills three rows and names the open file. It also routes ShowMessage and OpenText
 * into lists. A dialog must log in with LogIn before Find or Apply can reach the server, and
 * accepting or closing it sends a log-out. The last tests check that no other call starts while a
 * call is pending and that Close does not wait for the time-out.
 */
#include "tools/opensubtitlesdialog.h"

#include "ui_frmopensubtitles.h"

#include "core/fakeui.h"
#include "core/settings.h"
#include "services/fakedatabase.h"
#include "util/zlibutils.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DatabaseDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake serves this one-cue SRT text compressed. The import test expects OpenText to
        // receive it decompressed.
        Db.Packed = ZLibCompressFromBytes("1\r\n00:00:01,000 --> 00:00:02,000\r\nHola\r\n", TCompressionLevel::clMax);
        DatabaseSettings().Address = Db.Server.Address();
        OpenSubtitles.User = QStringLiteral("me");
        // The password contains '&' and '<', characters that need escaping in XML, and log-in
        // still succeeds with it.
        OpenSubtitles.Pass = QStringLiteral("p&ss<1");
        Window.Fill(3);
        // Export derives its default file name and release name from this path.
        SubtitleInfo.Original.FileName = QStringLiteral("/films/My Film.ass");
    }
    void TearDown() override
    {
        // The database settings and credentials are shared by every test, so both are reset here.
        DatabaseSettings() = TDatabaseSettings();
        OpenSubtitles = {};
    }
    std::unique_ptr<TfrmOpenSubtitles> Open(TfrmOpenSubtitles::TDirection direction)
    {
        auto dialog = std::make_unique<TfrmOpenSubtitles>(direction);
        dialog->ShowMessage = [this](const QString& text) { Messages << text; };
        // Records each text the dialog asks to open and answers with OpenResult.
        dialog->OpenText = [this](const QString& text) {
            Opened << text;
            return OpenResult;
        };
        return dialog;
    }
    TFakeWindow Window;
    TFakeDatabase Db;
    QStringList Messages;
    QStringList Opened;
    bool OpenResult = true;
};

TEST_F(DatabaseDialog, ImportFindsDownloadsAndOpens)
{
    auto dialog = Open(TfrmOpenSubtitles::TDirection::Import);
    Ui::frmOpenSubtitles* ui = dialog->Form();
    // In the import direction, tab 1 is hidden.
    EXPECT_FALSE(ui->tabMain->isTabVisible(1));
    EXPECT_EQ(ui->edtLang->text(), QStringLiteral("spa"));
    dialog->LogIn();
    // After a good log-in the status shows the server's HTTP status line, and Apply is enabled.
    EXPECT_EQ(ui->lblStatus->text(), QStringLiteral("200 OK"));
    EXPECT_TRUE(ui->btnApply->isEnabled());
    ui->edtSubtitle->setText(QStringLiteral("film"));
    dialog->btnFindClick();
    ASSERT_EQ(ui->grdInfo->rowCount(), 2);
    EXPECT_EQ(ui->grdInfo->item(0, 0)->text(), QStringLiteral("Movie.es.srt"));

    // A download that fails (the second row has no link) says why and opens nothing.
    ui->grdInfo->setCurrentCell(1, 0);
    dialog->btnApplyClick();
    EXPECT_TRUE(Opened.isEmpty());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(dialog->result(), 0);

    ui->grdInfo->setCurrentCell(0, 0);
    dialog->btnApplyClick();
    EXPECT_EQ(Opened, QStringList{QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nHola\r\n")});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A successful import accepts the dialog, and the last call it sends is the log-out.
    EXPECT_EQ(MethodOf(Db.Server.Requests.last().Body), QByteArray("LogOut"));
}

TEST_F(DatabaseDialog, NotConfiguredOrBadLoginKeepsApplyOff)
{
    // With no address, LogIn sends no request at all and Apply stays off.
    DatabaseSettings().Address.clear();
    auto dialog = Open(TfrmOpenSubtitles::TDirection::Import);
    dialog->LogIn();
    EXPECT_TRUE(dialog->Form()->lblStatus->text().contains(QLatin1String("not configured")));
    EXPECT_FALSE(dialog->Form()->btnApply->isEnabled());
    EXPECT_TRUE(Db.Server.Requests.isEmpty());

    DatabaseSettings().Address = Db.Server.Address();
    OpenSubtitles.Pass = QStringLiteral("wrong");
    auto second = Open(TfrmOpenSubtitles::TDirection::Export);
    second->LogIn();
    // A refused log-in shows the server's 401 status and keeps Apply off, in the export direction
    // too.
    EXPECT_EQ(second->Form()->lblStatus->text(), QStringLiteral("401 Unauthorized"));
    EXPECT_FALSE(second->Form()->btnApply->isEnabled());
}

TEST_F(DatabaseDialog, PlainHttpToAnotherHostAsksBeforeSendingThePassword)
{
    // A plain http address on another host: before the password is sent, the dialog asks once,
    // naming the host. Declining leaves it not logged in.
    DatabaseSettings().Address = QStringLiteral("http://db.invalid");
    auto dialog = Open(TfrmOpenSubtitles::TDirection::Import);
    QStringList questions;
    dialog->Confirm = [&](const QString& question) {
        questions << question;
        return false;
    };
    dialog->LogIn();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QLatin1String("db.invalid")));
    EXPECT_TRUE(dialog->Form()->lblStatus->text().startsWith(QLatin1String("Not logged in")));
}

TEST_F(DatabaseDialog, ExportChecksThenUploads)
{
    auto dialog = Open(TfrmOpenSubtitles::TDirection::Export);
    Ui::frmOpenSubtitles* ui = dialog->Form();
    // The export fields default to the open file's base name, with the .srt extension for the
    // file.
    EXPECT_EQ(ui->edtExFile->text(), QStringLiteral("My Film.srt"));
    EXPECT_EQ(ui->edtExRelease->text(), QStringLiteral("My Film"));
    EXPECT_EQ(ui->cboExLang->currentIndex(), 119);
    dialog->LogIn();

    // Required fields in order: the first empty one takes the focus and nothing is sent.
    const qsizetype sent = Db.Server.Requests.size();
    // Apply with the required fields still empty sends no request.
    dialog->btnApplyClick();
    EXPECT_EQ(Db.Server.Requests.size(), sent);

    ui->cbeExIMDB->setEditText(QStringLiteral("movie"));
    // The "..." search replaces the typed text with "id: title" from the fake's answer.
    dialog->btnExIMDBClick();
    EXPECT_EQ(ui->cbeExIMDB->currentText(), QStringLiteral("0123: A Movie"));
    ui->edtExMovie->setText(QStringLiteral("/films/My Film.mkv"));
    ui->chkExHI->setChecked(true);
    ui->chkExHD->setChecked(true);
    dialog->btnApplyClick();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Subtitle uploaded!")});
    const QByteArray upload = Db.Server.Requests.last().Body;
    EXPECT_EQ(MethodOf(upload), QByteArray("UploadSubtitles"));
    // The upload carries the id before the colon, the language code, each ticked check box as -1,
    // and the movie's file name without its folder.
    EXPECT_TRUE(upload.contains("<name>idmovieimdb</name> <value> <string>0123</string>"));
    EXPECT_TRUE(upload.contains("<name>sublanguageid</name> <value> <string>eng</string>"));
    EXPECT_TRUE(upload.contains("<name>hearingimpaired</name> <value> <string>-1</string>"));
    EXPECT_TRUE(upload.contains("<name>highdefinition</name> <value> <string>-1</string>"));
    EXPECT_TRUE(upload.contains("<name>moviefilename</name> <value> <string>My Film.mkv</string>"));

    // With Known set, the fake reports the subtitle as already present, and the dialog says so
    // instead of uploading.
    Db.Known = true;
    Messages.clear();
    dialog->btnApplyClick();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Oh! Already in db!")});
}

TEST_F(DatabaseDialog, ImdbIdIsTheTextBeforeTheColon)
{
    // The id is the text before the first colon, the whole text when there is no colon, and empty
    // when the colon comes first.
    EXPECT_EQ(TfrmOpenSubtitles::IMDbId(QStringLiteral("0123: A Movie: Part 2")), QStringLiteral("0123"));
    EXPECT_EQ(TfrmOpenSubtitles::IMDbId(QStringLiteral("0123")), QStringLiteral("0123"));
    EXPECT_EQ(TfrmOpenSubtitles::IMDbId(QStringLiteral(": title")), QString());
}

TEST_F(DatabaseDialog, CloseDuringACallStopsIt)
{
    std::unique_ptr<TfrmOpenSubtitles> dialog;
    // Close is pressed once the server holds the request, which it never answers.
    THttpStub silent([&](const TStubRequest&) -> std::optional<TStubAnswer> {
        // The queued call runs while LogIn waits for the answer. Busy must then be true, so reject
        // arrives in the middle of the pending call.
        QTimer::singleShot(0, dialog.get(), [&] {
            EXPECT_TRUE(dialog->Busy());
            dialog->reject();
        });
        return std::nullopt;
    });
    DatabaseSettings().Address = silent.Address();
    dialog = Open(TfrmOpenSubtitles::TDirection::Import);
    dialog->LogIn();
    // Reject ends the wait. After a cancelled call no log-out is sent, so only the log-in request
    // reached the server.
    EXPECT_FALSE(dialog->Busy());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(silent.Requests.size(), 1); // no log-out sent after a cancelled call
}

TEST_F(DatabaseDialog, WhileTheLogOutOfACloseWaitsNothingElseStartsAndCloseReturnsSoon)
{
    // The fake leaves every LogOut call unanswered, so the log-out that Close starts hangs.
    Db.Silent = {"LogOut"};
    using TDirection = TfrmOpenSubtitles::TDirection;
    // Each way the user has of starting another call, tried while the log-out waits for a server
    // that never answers; with and without a second Close.
    const struct {
        const char* Name;
        TDirection Direction;
        std::function<void(Ui::frmOpenSubtitles*)> Press;
        bool CloseAgain;
    } cases[] = {
        {"Find", TDirection::Import, [](Ui::frmOpenSubtitles* ui) { QTest::mouseClick(ui->btnFind, Qt::LeftButton); }, false},
        {"Enter", TDirection::Import, [](Ui::frmOpenSubtitles* ui) { QTest::keyClick(ui->edtSubtitle, Qt::Key_Return); }, true},
        {"Import", TDirection::Import, [](Ui::frmOpenSubtitles* ui) { QTest::mouseClick(ui->btnApply, Qt::LeftButton); }, false},
        {"Export", TDirection::Export, [](Ui::frmOpenSubtitles* ui) { QTest::mouseClick(ui->btnApply, Qt::LeftButton); }, true},
        {"...", TDirection::Export, [](Ui::frmOpenSubtitles* ui) { QTest::mouseClick(ui->btnExIMDB, Qt::LeftButton); }, false},
    };
    // Each case logs in and fills every field a new call would need, and the import cases also
    // find results and select the first row, so the press would really send something if it were
    // let through.
    for (const auto& c : cases) {
        auto dialog = Open(c.Direction);
        Ui::frmOpenSubtitles* ui = dialog->Form();
        dialog->show();
        dialog->LogIn();
        ASSERT_TRUE(ui->btnApply->isEnabled()) << c.Name;
        ui->edtSubtitle->setText(QStringLiteral("film"));
        ui->cbeExIMDB->setEditText(QStringLiteral("movie"));
        ui->edtExMovie->setText(QStringLiteral("/films/My Film.mkv"));
        if (c.Direction == TDirection::Import) {
            QTest::mouseClick(ui->btnFind, Qt::LeftButton);
            ASSERT_EQ(ui->grdInfo->rowCount(), 2) << c.Name;
            ui->grdInfo->setCurrentCell(0, 0);
        }
        const qsizetype sent = Db.Server.Requests.size();

        bool pressedWhileWaiting = false;
        // Runs when the fake holds the log-out. The queued press then happens during Close's wait,
        // and the optional second Close follows it.
        Db.Unanswered = [&] {
            QTimer::singleShot(0, dialog.get(), [&] {
                pressedWhileWaiting = dialog->Busy();
                c.Press(ui);
                if (c.CloseAgain)
                    QTest::mouseClick(ui->btnCancel, Qt::LeftButton);
            });
        };
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(ui->btnCancel, Qt::LeftButton);
        // The settings' time-out is 30 s: the window does not wait for it.
        EXPECT_LT(clock.elapsed(), 5000) << c.Name;
        EXPECT_TRUE(pressedWhileWaiting) << c.Name;
        EXPECT_FALSE(dialog->isVisible()) << c.Name;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.Name;
        // Exactly one request follows Close, and it is the log-out. The press during the wait
        // started nothing, opened nothing and showed no message.
        ASSERT_EQ(Db.Server.Requests.size(), sent + 1) << c.Name;
        EXPECT_EQ(MethodOf(Db.Server.Requests.last().Body), QByteArray("LogOut")) << c.Name;
        EXPECT_TRUE(Opened.isEmpty()) << c.Name;
        EXPECT_TRUE(Messages.isEmpty()) << c.Name;
    }
}

} // namespace

// The subtitle database dialog, opened from File > Import in the window, against misbehaving servers
// on 127.0.0.1: a flood of an answer, a huge fault text, a huge name. The dialog stays usable and
// Close answers.
#include "common/floodserver.h"
#include "common/waitfor.h"
#include "common/windowtest.h"
#include "core/settings.h"
#include "services/fakedatabase.h"
#include "tools/opensubtitlesdialog.h"

#include "ui_frmopensubtitles.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

class DatabaseFailures : public TWindowTest<::testing::Test>
{
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        OpenSubtitles.User = QStringLiteral("me");
        OpenSubtitles.Pass = QStringLiteral("p&ss<1");
    }
    void TearDown() override
    {
        DatabaseSettings() = TDatabaseSettings();
        OpenSubtitles = {};
        TWindowTest::TearDown();
    }

    struct TStep {
        std::function<bool(TfrmOpenSubtitles&)> Ready;
        std::function<void(TfrmOpenSubtitles&)> Act;
    };
    // Opens the dialog from its menu entry, runs each step once its Ready holds, then presses Close,
    // which must end the dialog; one that gets stuck is closed after a minute and the test fails.
    void UseDialog(const std::vector<TStep>& steps)
    {
        bool closed = false;
        size_t next = 0;
        bool inside = false;
        QElapsedTimer watchdog;
        watchdog.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TfrmOpenSubtitles*>(QApplication::activeModalWidget());
            if (!dialog || inside || next > steps.size())
                return;
            inside = true;
            if (watchdog.elapsed() > 60000) {
                ADD_FAILURE() << "stuck before step " << next;
                next = steps.size();
            } else if (next < steps.size() && steps[next].Ready(*dialog)) {
                steps[next++].Act(*dialog);
            }
            if (next == steps.size()) {
                ++next;
                QObject::connect(dialog, &QDialog::finished, [&closed] { closed = true; });
                dialog->Form()->btnCancel->click();
            }
            inside = false;
        });
        poll.start(20);
        Form->Action(QStringLiteral("actSubtitleImportOS"))->trigger();
        EXPECT_GT(next, steps.size());
        EXPECT_TRUE(closed);
    }
    static bool Idle(TfrmOpenSubtitles& dialog) { return !dialog.Busy() && !dialog.Form()->lblStatus->text().endsWith("..."); }
};

TEST_F(DatabaseFailures, AFloodOfAnAnswerIsCutOffAtTheCap)
{
    // Chunked, as fast as the connection takes it: far more than the client's cap.
    TFloodServer flood(32 * DatabaseSettings().MaxAnswerBytes);
    DatabaseSettings().Address = flood.Address();
    QString status;
    UseDialog({{Idle, [&](TfrmOpenSubtitles& dialog) { status = dialog.Form()->lblStatus->text(); }}});
    EXPECT_EQ(status, "The subtitle database sent more than 10 MB.");
    EXPECT_LT(flood.Sent(), 3 * DatabaseSettings().MaxAnswerBytes);
}

TEST_F(DatabaseFailures, LongServerTextsAreCutAndCloseAnswers)
{
    const QByteArray fault(100 * 1024, 'F');
    const QByteArray name = QByteArray(2'000'000, 'n') + ".srt";
    bool faulty = true;
    THttpStub server([&](const TStubRequest& request) -> std::optional<TStubAnswer> {
        const QByteArray method = MethodOf(request.Body);
        if (faulty)
            return TStubAnswer{200, "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>9</int>"
                                    "</value></member><member><name>faultString</name><value><string>" + fault +
                                    "</string></value></member></struct></value></fault></methodResponse>"};
        if (method == "SearchSubtitles")
            return TStubAnswer{200, Response(StringMember("status", "200 OK") + "<member><name>data</name><value><array><data>"
                                             "<value><struct>" + StringMember("SubFileName", name) + "</struct></value>"
                                             "</data></array></value></member>")};
        return TStubAnswer{200, Response(StringMember("status", "200 OK") + StringMember("token", "T"))};
    });
    DatabaseSettings().Address = server.Address();

    // A fault text of 100 KB: the status shows its start, and the window keeps Close on the screen.
    UseDialog({{Idle, [&](TfrmOpenSubtitles& dialog) {
                    EXPECT_TRUE(dialog.Form()->lblStatus->text().contains("fault 9"));
                    EXPECT_LE(dialog.Form()->lblStatus->text().size(), 301);
                    const QRect screen = dialog.screen()->availableGeometry();
                    const QRect close(dialog.Form()->btnCancel->mapToGlobal(QPoint(0, 0)), dialog.Form()->btnCancel->size());
                    EXPECT_TRUE(screen.contains(close)) << close.x() << "," << close.y() << " on " << screen.width() << "x" << screen.height();
                }}});

    // A found name of two million characters: the grid shows its start, and Close ends the dialog
    // without laying the whole name out again.
    faulty = false;
    UseDialog({{Idle,
                                       [&](TfrmOpenSubtitles& dialog) {
                                           dialog.Form()->edtSubtitle->setText("film");
                                           dialog.Form()->btnFind->click();
                                       }},
                                      {Idle, [&](TfrmOpenSubtitles& dialog) {
                                           ASSERT_EQ(dialog.Form()->grdInfo->rowCount(), 1);
                                           EXPECT_LE(dialog.Form()->grdInfo->item(0, 0)->text().size(), 301);
                                           EXPECT_EQ(dialog.SearchResult()->at(0).Data1.size(), name.size());
                                       }}});
}

} // namespace

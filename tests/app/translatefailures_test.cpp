// Machine translation against misbehaving servers on 127.0.0.1, from the Translate action of the
// window: the message says what failed.
#include "common/tlsserver.h"
#include "localhttp.h"
#include "common/windowtest.h"
#include "core/document.h"
#include "core/settings.h"
#include "services/httpstub.h"
#include "services/translateapi.h"
#include "tools/texts.h"
#include "util/folders.h"

#include "ui_frmtexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

// Every first failure message ends with this question; TranslateAll answers it according to goOn.
const QString GoOn = QStringLiteral("Go on translating the rows that are left?");

class TranslateFailures : public TWindowTest<::testing::Test>
{
protected:
    void TearDown() override
    {
        // Address, timeout and answer limit changed by a test are reset, so they do not carry into
        // the next test.
        TranslatorSettings() = TTranslatorSettings();
        TWindowTest::TearDown();
    }

    // Translates every row through the Translate action and its Apply button; returns the texts of
    // the message boxes shown, and the dialog's status line in *status (and whether it shows whole in
    // *statusFits). A question to go on after a failure is answered goOn.
    QStringList TranslateAll(QString* status = nullptr, bool goOn = true, bool* statusFits = nullptr)
    {
        QStringList shown;
        bool applied = false;
        QTimer poll;
        // The poll looks at the active modal widget every 20 ms and acts on whichever kind it
        // finds.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown << box->text();
                // button() is null when the box lacks that choice, as for the closing report; such
                // a box is accepted instead.
                if (QAbstractButton* choice = box->button(goOn ? QMessageBox::Yes : QMessageBox::No))
                    choice->click();
                else
                    box->accept();
            } else if (auto* texts = qobject_cast<TfrmTexts*>(modal)) {
                // Apply is clicked only on the first sight of the dialog; later ticks wait for the
                // run to finish.
                if (!applied) {
                    applied = true;
                    texts->Form()->rdoAllSubtitles->setChecked(true);
                    // The click is queued, so this poll callback returns before the translation
                    // run begins.
                    QTimer::singleShot(0, texts->Form()->btnApply, &QPushButton::click);
                } else if (!texts->Running()) {
                    QLabel* label = texts->Form()->lblTranslateStatus;
                    if (status)
                        *status = label->text();
                    if (statusFits) {
                        // Pending layout is processed before measuring, so the heights reflect the
                        // new status text.
                        QApplication::processEvents();
                        *statusFits = label->height() >= label->heightForWidth(label->width()) &&
                                      texts->height() <= 768;
                    }
                    // Cancel closes the dialog, which ends the trigger below.
                    texts->Form()->btnCancel->click();
                }
            }
        });
        poll.start(20);
        // trigger returns once the dialog has closed, and the local poll timer stops with the
        // function.
        Form->Action(QStringLiteral("actTranslate"))->trigger();
        return shown;
    }
};

TEST_F(TranslateFailures, EachFailureSaysWhatFailed)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    // One byte over the configured limit, so the answer is rejected for its size.
    const QByteArray big(TranslatorSettings().MaxAnswerBytes + 1, 'x');
    const struct {
        const char* What;
        TStubAnswer Answer;
        QString Said;
    } cases[] = {
        {"redirect", {302, ""}, "The translation service answered with a redirect, which is not followed (HTTP 302"},
        {"server error", {500, "<html>busy</html>"}, "The translation service answered with an error (HTTP 500)."},
        {"oversized answer", {200, "<string>" + big + "</string>"}, "The translation service's answer is too large ("},
        {"garbled answer", {200, "<html><body>Service unavailable"}, "The translation service's answer is not a translation."},
        {"empty translation", {200, "<string></string>"}, "The translation service answered with an empty text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The stub gives every request the same answer for this case.
        THttpStub server([&](const TStubRequest&) { return std::optional<TStubAnswer>(c.Answer); });
        TranslatorSettings().Address = server.Address();
        const QStringList shown = TranslateAll();
        // Told at the first row, and again once every row has failed.
        ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown[0].startsWith(c.Said)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].endsWith(GoOn)) << shown[0].toStdString();
        EXPECT_TRUE(shown[1].startsWith(c.Said)) << shown[1].toStdString();
        // Going on after the first failure, every one of four.srt's four rows makes its own
        // request.
        EXPECT_EQ(server.Requests.size(), 4);
    }
    // Nothing translated: the rows are as they were.
    EXPECT_EQ((*Subtitles)[0].Translation, QString());
}

TEST_F(TranslateFailures, ARefusedCertificateAndANoServerAreToldApart)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    // The certificate case runs only where a self-signed TLS server can be started.
    if (TSelfSignedServer::Supported()) {
        TSelfSignedServer tls;
        TranslatorSettings().Address = tls.Address();
        const QStringList shown = TranslateAll();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[1].startsWith("The translation service's certificate was refused (")) << shown[1].toStdString();
        // Served stays 0: the connection is refused before any request is handled.
        EXPECT_EQ(tls.Served, 0);
    }
    // A port nobody listens on: the connection itself failed.
    quint16 closed = 0;
    {
        // The probe takes a free local port and releases it when it goes out of scope, so nothing
        // listens there afterwards.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    TranslatorSettings().Address = QStringLiteral("http://127.0.0.1:%1").arg(closed);
    const QStringList shown = TranslateAll();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("No internet connection found! (")) << shown[1].toStdString();
}

TEST_F(TranslateFailures, SomeRowsFailedTheStatusLineSaysWhy)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    int requests = 0;
    THttpStub server([&](const TStubRequest&) {
        // Only the third request fails with 503, so 1 of 4 rows fails and the others get "ES".
        return std::optional<TStubAnswer>(++requests == 3 ? TStubAnswer{503, "down"} : TStubAnswer{200, "<string>ES</string>"});
    });
    TranslatorSettings().Address = server.Address();
    QString status;
    // A single message: a partial failure asks to go on once, and there is no closing report
    // because not every row failed.
    EXPECT_EQ(TranslateAll(&status), QStringList{"The translation service answered with an error (HTTP 503).\n\n" + GoOn});
    EXPECT_EQ(status, "1 of 4 rows could not be translated. The translation service answered with an error (HTTP 503).");
    EXPECT_EQ((*Subtitles)[1].Translation, "ES");
    EXPECT_EQ((*Subtitles)[3].Translation, "ES");
    // The two lines show whole, in either language.
    QDir().mkpath(UserDataFolder() + QStringLiteral("Languages"));
    QFile::copy(BuildPath(QStringLiteral("Languages/es-ES.xml")), UserDataFolder() + QStringLiteral("Languages/es-ES.xml"));
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "1 of 4 rows could not be translated. The translation service answered with an error (HTTP 503)."},
        {"es-ES", "1 de 4 filas no se pudieron traducir. El servicio de traducción respondió con un error (HTTP 503)."},
    };
    for (const auto& [language, said] : cases) {
        Options.Language = QLatin1String(language);
        // The counter is reset so the third request fails again on every run.
        requests = 0;
        QString status;
        bool fits = false;
        EXPECT_EQ(TranslateAll(&status, true, &fits).size(), 1) << language;
        EXPECT_EQ(status, QString::fromUtf8(said));
        // The status label and the dialog must both fit, checked for English and Spanish alike.
        EXPECT_TRUE(fits) << language;
        EXPECT_EQ((*Subtitles)[1].Translation, "ES");
    }
    // The language and the copied file are put back, so later tests see English.
    Options.Language = QStringLiteral("en-US");
    QFile::remove(UserDataFolder() + QStringLiteral("Languages/es-ES.xml"));
}

// A server that takes the request and never answers: said after the first row, where the user can
// stop the run instead of waiting for it once per row.
TEST_F(TranslateFailures, ASilentServerIsToldAtTheFirstFailureAndTheRunStopsThere)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    TLocalHttp server;
    // Silent: the server takes the request but never answers.
    server.Silent = true;
    TranslatorSettings().Address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // A 300 ms timeout keeps the wait short.
    TranslatorSettings().TimeoutMs = 300;
    QString status;
    // goOn is false, so answering No stops the run after the first row.
    const QStringList shown = TranslateAll(&status, false);
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("The translation service did not answer in time (")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(GoOn));
    EXPECT_EQ(server.Requests, 1);
    // The status counts only the one row attempted before the run stopped.
    EXPECT_TRUE(status.startsWith("1 of 1 rows could not be translated. The translation service did not answer in time ("))
        << status.toStdString();
    // No row received a translation.
    for (int i = 0; i < Subtitles->Count(); ++i)
        EXPECT_EQ((*Subtitles)[i].Translation, QString());
}

} // namespace

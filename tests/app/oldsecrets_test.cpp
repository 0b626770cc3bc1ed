// An older settings file that still holds the secrets (Base64-encoded logins, the translator's key in
// clear), started in the real window with and without a keyring: the secrets move into the keyring or
// leave the file at the close, and the user is told once when they could not be kept.
#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "common/testenv.h"
#include "common/filebytes.h"
#include "fakekeyring.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "services/translateapi.h"
#include "util/folders.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray OlderFile = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<CUDR.Settings>\n  <ShowAtStartup>0</ShowAtStartup>\n"
                             "  <Translator Address=\"http://127.0.0.1:9\" AppId=\"MYAPPKEY\"/>\n</CUDR.Settings>\n"
                             "<CUDR.Network>\n  <Login User=\"u\" Key=\"czNjcjN0\" Poll=\"7\"/>\n</CUDR.Network>\n"
                             "<CUDR.OpenSubtitles>\n  <Login User=\"o\" Pass=\"cGFzcw==\"/>\n</CUDR.OpenSubtitles>\n";

class OlderSecrets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([this](TMessageKind, const QString& text) {
            Messages << text;
            return TMessageAnswer::No;
        });
        QFile f(SettingsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(OlderFile);
    }
    void TearDown() override
    {
        SetMessageHook({});
        SetSecretStore(nullptr);
        QFile::remove(SettingsFileName());
        TranslatorSettings() = TTranslatorSettings();
    }
    // Starts the window on the settings file with the keyring given, lets it show, and closes it.
    void RunOnce(bool keyringRuns, const std::function<void()>& whileOpen = {})
    {
        SetSecretStore(std::make_unique<TFakeKeyring>(Keyring, !keyringRuns));
        TranslatorSettings() = TTranslatorSettings(); // as a fresh program has it
        auto form = std::make_unique<TfrmMain>(QStringList(), BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(form->Started());
        form->show();
        QApplication::processEvents();
        if (whileOpen)
            whileOpen();
        form->close();
    }
    std::map<QString, QString> Keyring;
    QStringList Messages;
};

TEST_F(OlderSecrets, WithoutAKeyringTheyLastTheSessionLeaveTheFileAndTheUserIsToldOnce)
{
    RunOnce(false, [] {
        EXPECT_EQ(Network.Key, "s3cr3t");
        EXPECT_EQ(OpenSubtitles.Pass, "pass");
        EXPECT_EQ(TranslatorSettings().AppId, "MYAPPKEY");
    });
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    for (const char* named : {"No keyring is running", "the collaboration key", "the subtitle database password",
                              "the translator's application key"})
        EXPECT_TRUE(Messages[0].contains(QLatin1String(named))) << named;
    const QByteArray saved = ReadAll(SettingsFileName());
    EXPECT_TRUE(saved.contains("<Login User=\"u\" Key=\"\" Poll=\"7\"/>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Login User=\"o\" Pass=\"\"/>"));
    EXPECT_TRUE(saved.contains("<Translator Address=\"http://127.0.0.1:9\" AppId=\"\"/>"));
    EXPECT_FALSE(saved.contains("MYAPPKEY"));

    // The next start has nothing to tell.
    Messages.clear();
    RunOnce(false, [] { EXPECT_EQ(Network.Key, ""); });
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(OlderSecrets, WithAKeyringTheyMoveIntoItSilently)
{
    RunOnce(true);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Keyring[SecretNetworkKey], "s3cr3t");
    EXPECT_EQ(Keyring[SecretOpenSubtitlesPass], "pass");
    EXPECT_EQ(Keyring[SecretTranslatorAppId], "MYAPPKEY");
    const QByteArray saved = ReadAll(SettingsFileName());
    EXPECT_FALSE(saved.contains("czNjcjN0") || saved.contains("cGFzcw==") || saved.contains("MYAPPKEY")) << saved.toStdString();

    // The next start takes them from the keyring.
    RunOnce(true, [] {
        EXPECT_EQ(Network.Key, "s3cr3t");
        EXPECT_EQ(OpenSubtitles.Pass, "pass");
        EXPECT_EQ(TranslatorSettings().AppId, "MYAPPKEY");
    });
}

} // namespace

#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/settingsdialog.h"
#include "common/testenv.h"
#include "fakekeyring.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "util/folders.h"

#include "ui_frmsettings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

QString ReadSettingsFile()
{
    QFile file(SettingsFileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The settings file with one value written by hand, as a user does in an editor while the program runs.
void EditSettingsFile(const QString& key, const QString& value)
{
    QString text = ReadSettingsFile();
    text.replace(QStringLiteral("<%1/>").arg(key), QStringLiteral("<%1></%1>").arg(key));
    const qsizetype from = text.indexOf(QStringLiteral("<%1>").arg(key));
    const qsizetype to = text.indexOf(QStringLiteral("</%1>").arg(key));
    ASSERT_TRUE(from >= 0 && to > from) << key.toStdString();
    text.replace(from, to - from, QStringLiteral("<%1>%2").arg(key, value));
    QFile file(SettingsFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

class SettingsRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSecretStore(NewSessionStore());
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        QFile::remove(SettingsFileName());
        // A first run writes the file the later runs read.
        Start();
        Close();
    }
    void TearDown() override
    {
        Close();
        SetMessageHook({});
        QFile::remove(SettingsFileName());
    }
    void Start()
    {
        Form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Form->Started());
    }
    void Close()
    {
        if (!Form)
            return;
        Form->close();
        delete Form;
        Form = nullptr;
    }
    // Opens the settings dialog from its action, lets `edit` change its fields, then presses Apply.
    void ApplySettings(const std::function<void(Ui::frmSettings*)>& edit)
    {
        bool applied = false;
        QTimer::singleShot(0, Form, [&] {
            auto* dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            edit(dialog->Form());
            dialog->Form()->btnApply->click();
            applied = true;
        });
        Form->Action(QStringLiteral("actSettings"))->trigger();
        ASSERT_TRUE(applied);
    }
    TfrmMain* Form = nullptr;
};

// The update address is a field of the Network page; a value written into the file by hand while the
// program runs stays unless the user changed that field.
TEST_F(SettingsRoad, HandEditedValueSurvivesUnlessTheDialogChangedIt)
{
    const struct {
        const char* ByHand;
        const char* InDialog; // nullptr: the field is left as it is
        const char* Kept;
    } cases[] = {
        {"https://hand.example/knupdate.xml", nullptr, "https://hand.example/knupdate.xml"},
        {"https://hand.example/knupdate.xml", "https://dialog.example/knupdate.xml", "https://dialog.example/knupdate.xml"},
    };
    for (const auto& c : cases) {
        Start();
        EditSettingsFile(QStringLiteral("UpdateURL"), QLatin1String(c.ByHand));
        // An unrelated change in the dialog: the hand-written address must outlive its Apply.
        ApplySettings([&c](Ui::frmSettings* ui) {
            EXPECT_EQ(ui->tabMain->indexOf(ui->edtUpdateURL->parentWidget()), ui->tabMain->indexOf(ui->tabNetwork));
            ui->numMaxLineLen->setValue(ui->numMaxLineLen->value() + 1);
            if (c.InDialog)
                ui->edtUpdateURL->setText(QLatin1String(c.InDialog));
        });
        Close();
        const QString file = ReadSettingsFile();
        EXPECT_TRUE(file.contains(QStringLiteral("<UpdateURL>%1</UpdateURL>").arg(QLatin1String(c.Kept)))) << file.toStdString();
    }
}

TEST_F(SettingsRoad, ShiftEntriesShowTheStepSetInTheDialog)
{
    Start();
    ApplySettings([](Ui::frmSettings* ui) { ui->numShiftTimeMS->setValue(250); });
    EXPECT_EQ(Form->Action(QStringLiteral("actShiftMore"))->text().remove(u'&'), QStringLiteral("Shift 250ms more"));
    EXPECT_EQ(Form->Action(QStringLiteral("actShiftLess"))->text().remove(u'&'), QStringLiteral("Shift 250ms less"));
}

// Secrets typed in the dialog: where no keyring keeps them, Apply says they last for this session only
// and offers the settings file, where they then outlast the session as the logins' encoded values, in a
// file only the user can read. Declined, they are gone at the next start, as the user was told. A
// keyring takes them without a word.
TEST_F(SettingsRoad, TypedSecretsNoKeyringKeepsAreToldAndMayStayInTheFile)
{
    const struct {
        const char* Name;
        bool Keyring;
        TMessageAnswer Answer;
        bool Asked, InFile, NextSession;
    } cases[] = {
        {"declined", false, TMessageAnswer::No, true, false, false},
        {"kept in the file", false, TMessageAnswer::Yes, true, true, true},
        {"keyring", true, TMessageAnswer::Yes, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::map<QString, QString> keyring;
        const auto store = [&] { SetSecretStore(std::make_unique<TFakeKeyring>(keyring, !c.Keyring)); };
        QStringList asked;
        SetMessageHook([&](TMessageKind kind, const QString& text) {
            asked << text;
            return kind == TMessageKind::YesNo ? c.Answer : TMessageAnswer::No;
        });
        QFile::remove(SettingsFileName());
        store();
        Start();
        ApplySettings([](Ui::frmSettings* ui) {
            ui->edtNetUser->setText(QStringLiteral("ann"));
            ui->edtNetKey->setText(QStringLiteral("s3cr3t"));
            ui->edtOSUser->setText(QStringLiteral("bob"));
            ui->edtOSPass->setText(QStringLiteral("pa55"));
        });
        ASSERT_EQ(asked.size(), c.Asked ? 1 : 0) << asked.join(u'\n').toStdString();
        if (c.Asked) {
            for (const char* secret : {"SecretNetworkKey", "SecretOpenSubtitlesPass"})
                EXPECT_TRUE(asked[0].contains(MessageText(secret))) << asked[0].toStdString();
        }
        Close();
        const QString file = ReadSettingsFile();
        EXPECT_EQ(file.contains(QStringLiteral("<Login User=\"ann\" Key=\"czNjcjN0\"")), c.InFile) << file.toStdString();
        EXPECT_EQ(file.contains(QStringLiteral("<Login User=\"bob\" Pass=\"cGE1NQ==\"/>")), c.InFile) << file.toStdString();
        EXPECT_FALSE(file.contains(QStringLiteral("s3cr3t")) || file.contains(QStringLiteral("pa55")));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        EXPECT_EQ(QFileInfo(SettingsFileName()).permissions() & others, QFile::Permissions());

        // The next session: a new store, which remembers nothing without a keyring.
        asked.clear();
        store();
        Start();
        EXPECT_EQ(Network.Key, c.NextSession ? QStringLiteral("s3cr3t") : QString());
        EXPECT_EQ(OpenSubtitles.Pass, c.NextSession ? QStringLiteral("pa55") : QString());
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
        Close();
    }
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    SetSecretStore(NewSessionStore());
}

}  // namespace

#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/settingsdialog.h"
#include "common/testenv.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "util/folders.h"

#include "ui_frmsettings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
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

}  // namespace

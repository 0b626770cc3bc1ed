#include "tools/manager.h"

#include "ui_frmmanager.h"

#include "controls/stylepreview.h"
#include "core/styles.h"
#include "util/folders.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

const QByteArray TwoStyles = "Default,DejaVu Sans,24,0,0,0,0,-1,-256,-16777216,-16777216,2,2,100,100,0,0,10,10,10,2\n"
                             "Top,DejaVu Serif,30,1,1,0,0,-65536,-256,-16777216,-16777216,3,1,90,110,5,1,20,20,20,0\n";

class Manager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(StylesFileName());
        QFile::remove(ActorsFileName());
        Actors.addItems({QStringLiteral("Ann"), QStringLiteral("Bob")});
    }
    QComboBox Styles;
    QComboBox Actors;
    QStringList Messages;
    std::unique_ptr<TfrmManager> Open()
    {
        auto dialog = std::make_unique<TfrmManager>(&Styles, &Actors);
        dialog->ShowMessage = [this](const QString& text) { Messages << text; };
        return dialog;
    }
};

TEST_F(Manager, LoadsStylesAndStoresThemBack)
{
    WriteAll(StylesFileName(), TwoStyles);
    auto dialog = Open();
    Ui::frmManager* ui = dialog->Form();
    ASSERT_EQ(ui->cboStyle->count(), 2);
    ui->cboStyle->setCurrentIndex(1);
    EXPECT_EQ(ui->numFontSize->value(), 30);
    EXPECT_TRUE(ui->chkFontBold->isChecked());
    EXPECT_EQ(ui->cboColorPrimary->Color(), 0xFFFF0000u);
    EXPECT_EQ(ui->numRotation->value(), 5);
    EXPECT_TRUE(ui->rdo9->isChecked()); // alignment 0 shows as 9
    EXPECT_DOUBLE_EQ(dialog->Preview()->ScaleX(), 0.9);
    EXPECT_DOUBLE_EQ(dialog->Preview()->Rotation(), 5.0);

    ui->numMarginVert->setValue(42);
    ASSERT_TRUE(dialog->btnApplyClick());
    const TStyleList saved = TQVStylesFile(StylesFileName()).Styles();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].MarginVert, 42);
    EXPECT_EQ(saved[1].Align, 9);
    EXPECT_EQ(saved[0], TQVStylesFile(StylesFileName()).Styles()[0]);
    ASSERT_EQ(Styles.count(), 2);
    EXPECT_EQ(Styles.itemText(1), QStringLiteral("Top"));
    EXPECT_EQ(ReadAll(ActorsFileName()), QByteArray("<missing>")); // the actors tab was not applied
}

TEST_F(Manager, AddRefusesBadNamesAndTakesTheControls)
{
    WriteAll(StylesFileName(), TwoStyles);
    auto dialog = Open();
    Ui::frmManager* ui = dialog->Form();
    ui->numFontSize->setValue(77);
    const std::optional<QString> answers[] = {QString(), std::nullopt, QStringLiteral("Top"),
                                              QStringLiteral("A, B"), QStringLiteral("Two\nLines"), QStringLiteral("Big")};
    for (const std::optional<QString>& answer : answers) {
        dialog->AskStyleName = [answer] { return answer; };
        dialog->spdStyleAddClick();
    }
    ASSERT_EQ(ui->cboStyle->count(), 3);
    EXPECT_EQ(ui->cboStyle->itemText(2), QStringLiteral("Big"));
    EXPECT_EQ(ui->cboStyle->currentIndex(), 0);
    EXPECT_EQ(dialog->StylesFile().Styles()[2].FontSize, 77);
    EXPECT_EQ(Messages.size(), 2); // the comma and the line break
}

TEST_F(Manager, DeletingEveryStyleWritesAnEmptyFileAndNoNamelessStyle)
{
    WriteAll(StylesFileName(), TwoStyles);
    auto dialog = Open();
    dialog->spdStyleDelClick();
    dialog->spdStyleDelClick();
    dialog->spdStyleDelClick(); // nothing left: nothing happens
    ASSERT_TRUE(dialog->btnApplyClick());
    EXPECT_EQ(ReadAll(StylesFileName()), QByteArray());
    EXPECT_EQ(Styles.count(), 0);
}

TEST_F(Manager, MalformedLinesAreNamedAndSkipped)
{
    WriteAll(StylesFileName(), "garbage\n" + TwoStyles.left(TwoStyles.indexOf('\n') + 1) + "1,2,3\n");
    auto dialog = Open();
    EXPECT_EQ(dialog->SkippedLines(), (QList<int>{1, 3}));
    EXPECT_EQ(dialog->Form()->cboStyle->count(), 1);
}

TEST_F(Manager, ActorsApplyWritesTheListAndRefillsTheBox)
{
    auto dialog = Open();
    Ui::frmManager* ui = dialog->Form();
    ui->tabManager->setCurrentWidget(ui->tabActors);
    EXPECT_EQ(ui->lstActors->count(), 2);
    EXPECT_FALSE(ui->btnActorAdd->isEnabled());
    ui->edtActor->setText(QStringLiteral("Cleo"));
    EXPECT_TRUE(ui->btnActorAdd->isEnabled());
    dialog->btnActorAddClick();
    EXPECT_TRUE(ui->edtActor->text().isEmpty());
    ui->lstActors->setCurrentRow(0);
    dialog->lstActorsItemClick();
    EXPECT_TRUE(ui->btnActorDel->isEnabled());
    dialog->btnActorDelClick();
    ASSERT_TRUE(dialog->btnApplyClick());
    EXPECT_EQ(ReadAll(ActorsFileName()), QByteArray("Bob\nCleo\n"));
    ASSERT_EQ(Actors.count(), 2);
    EXPECT_EQ(Actors.itemText(1), QStringLiteral("Cleo"));
    EXPECT_EQ(ReadAll(StylesFileName()), QByteArray("<missing>")); // the styles tab was not applied
}

} // namespace

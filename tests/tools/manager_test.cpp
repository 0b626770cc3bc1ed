/*
 * Tests the style and actor manager dialog against the styles and actors files. It covers loading,
 * editing and writing back styles, refusing bad style names, deleting every style, skipping
 * malformed lines, and editing the actor list. Each test starts with both files removed and opens
 * the dialog on two combo boxes owned by the fixture, which Apply refills. Messages come back
 * through the ShowMessage hook. A parameterised suite installs patched copies of the DejaVu Sans
 * font as application fonts. It checks that a style's font name shows unchanged and is written
 * back byte for byte, whether that font is missing, listed with a foundry mark or installed under
 * another family.
 */
#include "tools/manager.h"

#include "ui_frmmanager.h"

#include "controls/stylepreview.h"
#include "core/styles.h"
#include "util/folders.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Returns the marker "<missing>" when the file can't be opened, so the tests can tell a file that
// was never written from one written empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& data)
{
    // Creates the parent folders first, because the target folder may not exist yet on a fresh
    // machine.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Style lines in the comma-separated form the styles file reader takes: the name, the font name,
// then numeric fields. The load test reads Top's 90 as a horizontal scale of 0.9 and its last
// field, 0, as alignment 9.
const QByteArray TwoStyles = "Default,DejaVu Sans,24,0,0,0,0,-1,-256,-16777216,-16777216,2,2,100,100,0,0,10,10,10,2\n"
                             "Top,DejaVu Serif,30,1,1,0,0,-65536,-256,-16777216,-16777216,3,1,90,110,5,1,20,20,20,0\n";

// DejaVu Sans (a test package) under another family name or another maker: installs, as far as the
// font database can tell, a font the machine may lack ("Arial") or a second foundry of a family, which
// Qt then lists as "Family [foundry]".
QByteArray PatchedDejaVu(const QByteArray& family, const QByteArray& vendor)
{
    // An empty result tells callers the font is unavailable or the new name could not be fitted
    // in.
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    // sfnt font files store every integer big-endian.
    auto u16 = [&font](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    auto u32 = [&font](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    // u16(4) is the table count in the sfnt header. Table records start at byte 12 and are 16
    // bytes each, with the table's file offset at record + 8.
    for (int t = 0; t < u16(4); ++t) {
        const qsizetype record = 12 + 16 * t;
        const QByteArray tag = font.mid(record, 4);
        const qsizetype table = u32(record + 8);
        if (tag == "OS/2" && !vendor.isEmpty()) {
            // The OS/2 table holds the four-byte vendor ID at offset 58. The new vendor is padded
            // with spaces or cut to exactly four bytes, so no other byte moves.
            font.replace(table + 58, 4, vendor.leftJustified(4, ' ', true));
        } else if (tag == "name" && !family.isEmpty()) {
            // In the name table, u16(table + 2) is the record count and u16(table + 4) is where
            // string storage starts. The 12-byte records begin at table + 6, with the name ID at
            // +6, the length at +8 and the string offset at +10.
            const qsizetype strings = table + u16(table + 4);
            for (int n = 0; n < u16(table + 2); ++n) {
                const qsizetype name = table + 6 + 12 * n;
                const quint16 id = u16(name + 6);
                // Only the family (1), full name (4) and typographic family (16) names are
                // rewritten.
                if (id != 1 && id != 4 && id != 16)
                    continue;
                // Platforms 0 and 3 store UTF-16 big-endian, so each ASCII character becomes a
                // zero byte followed by the character. "Arial" then needs 10 bytes, against 5 on
                // other platforms.
                const bool wide = u16(name) == 0 || u16(name) == 3;
                QByteArray text;
                for (char c : family)
                    text += wide ? QByteArray(1, '\0') + c : QByteArray(1, c);
                // The new string overwrites the old one in place, so a name longer than the old
                // string can't fit and the whole patch gives up.
                if (text.size() > u16(name + 8))
                    return {};
                font.replace(strings + u16(name + 10), text.size(), text);
                // The record's length shrinks to the new size. The old bytes after it stay in
                // storage but are no longer referenced.
                qToBigEndian<quint16>(quint16(text.size()), font.data() + name + 8);
            }
        }
    }
    return font;
}

class Manager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With both files gone, each test starts with no styles and no actors file, which the "not
        // applied" checks rely on.
        QFile::remove(StylesFileName());
        QFile::remove(ActorsFileName());
        Actors.addItems({QStringLiteral("Ann"), QStringLiteral("Bob")});
    }
    QComboBox Styles;
    QComboBox Actors;
    QStringList Messages;
    // Builds the dialog on the fixture's two boxes, which Apply refills, and routes its messages
    // into Messages.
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
    // The 0.9 comes from Top's scale field of 90, and the rotation from its field of 5.
    EXPECT_DOUBLE_EQ(dialog->Preview()->ScaleX(), 0.9);
    EXPECT_DOUBLE_EQ(dialog->Preview()->Rotation(), 5.0);

    ui->numMarginVert->setValue(42);
    // Apply writes every style and refills the outer Styles box. The edited margin and the shown
    // alignment 9 are stored for Top.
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
    // Of the six answers only "Big" is added. The empty answer, the cancel (nullopt) and the
    // existing name "Top" add nothing without a message, while the comma and the line break give
    // one message each.
    const std::optional<QString> answers[] = {QString(), std::nullopt, QStringLiteral("Top"),
                                              QStringLiteral("A, B"), QStringLiteral("Two\nLines"), QStringLiteral("Big")};
    for (const std::optional<QString>& answer : answers) {
        dialog->AskStyleName = [answer] { return answer; };
        dialog->spdStyleAddClick();
    }
    ASSERT_EQ(ui->cboStyle->count(), 3);
    EXPECT_EQ(ui->cboStyle->itemText(2), QStringLiteral("Big"));
    // Adding leaves the selection on the first style.
    EXPECT_EQ(ui->cboStyle->currentIndex(), 0);
    // The new style takes its values from the controls as they stand, here the font size 77 set
    // before the adds.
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
    // With every style deleted, the file is rewritten empty rather than left as it was, and the
    // outer Styles box is cleared.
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
    // Add is enabled only while the name field has text. Delete waits for a row to be clicked,
    // here Ann at row 0.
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
    // The file holds one actor per line, each ending in a line break, in list order after Ann was
    // removed and Cleo appended.
    EXPECT_EQ(ReadAll(ActorsFileName()), QByteArray("Bob\nCleo\n"));
    ASSERT_EQ(Actors.count(), 2);
    EXPECT_EQ(Actors.itemText(1), QStringLiteral("Cleo"));
    EXPECT_EQ(ReadAll(StylesFileName()), QByteArray("<missing>")); // the styles tab was not applied
}

} // namespace

namespace {

struct TFontCase {
    const char* name;
    // Written to the styles file, and expected back unchanged after OK.
    QByteArray styles;
    QByteArray installFamily; // a font made available for the case, or none
    // The vendor for the patched font, or empty to keep the original one.
    QByteArray installVendor;
    QString listedAs; // how the font box lists the style's font, empty when it must not be listed
};

// gtest prints a parameter through this overload, so failures show only the case name.
void PrintTo(const TFontCase& c, std::ostream* os) { *os << c.name; }

class ManagerFonts : public Manager, public ::testing::WithParamInterface<TFontCase> {
protected:
    void TearDown() override
    {
        // Removes the case's application font, so later tests see only the machine's own fonts.
        // FFont stays -1 when nothing was installed.
        if (FFont >= 0)
            QFontDatabase::removeApplicationFont(FFont);
    }
    int FFont = -1;
};

// Whatever font a style names, the box shows it, and a style the user did not change is written back
// byte for byte.
TEST_P(ManagerFonts, UnchangedStylesKeepTheirFonts)
{
    const TFontCase& c = GetParam();
    // A family or vendor means a patched DejaVu Sans is installed for this case.
    if (!c.installFamily.isEmpty() || !c.installVendor.isEmpty()) {
        const QByteArray font = PatchedDejaVu(c.installFamily, c.installVendor);
        ASSERT_FALSE(font.isEmpty()) << "DejaVu Sans is needed (fonts-dejavu-core)";
        FFont = QFontDatabase::addApplicationFontFromData(font);
        ASSERT_GE(FFont, 0);
    }
    // The expected entry must already be in the family list; otherwise the case would not test the
    // listed form. The failure prints the whole list.
    if (!c.listedAs.isEmpty()) {
        ASSERT_TRUE(QFontDatabase::families().contains(c.listedAs)) << QFontDatabase::families().join(", ").toStdString();
    }
    WriteAll(StylesFileName(), c.styles);
    const TStyleList read = TQVStylesFile(StylesFileName()).Styles();
    auto dialog = Open();
    Ui::frmManager* ui = dialog->Form();
    // Each style is shown in turn, and the font box must show the file's font name exactly, even
    // when it is not installed or empty. Apply after each shows that merely showing a style does
    // not rewrite its font.
    for (int k = 0; k < read.size(); ++k) {
        if (k > 0) // the dialog opens on the first style
            ui->cboStyle->setCurrentIndex(k);
        EXPECT_EQ(ui->cboFonts->currentText(), read[k].FontName) << "style " << k;
        ui->btnApply->click();
    }
    ui->btnOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ReadAll(StylesFileName()).toStdString(), c.styles.toStdString());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// The same as TwoStyles except Top's last field is 8 instead of 0. The dialog shows 0 as alignment
// 9 and would then store 9, which would break the byte-for-byte check.
const QByteArray InstalledFonts =
    "Default,DejaVu Sans,24,0,0,0,0,-1,-256,-16777216,-16777216,2,2,100,100,0,0,10,10,10,2\n"
    "Top,DejaVu Serif,30,1,1,0,0,-65536,-256,-16777216,-16777216,3,1,90,110,5,1,20,20,20,8\n";

// The four cases are: a font the machine lacks, a second foundry of an installed family, a family
// name added by the patched font, and a line with empty style and font names.
INSTANTIATE_TEST_SUITE_P(Cases, ManagerFonts, ::testing::Values(
    TFontCase{"NotInstalled",
              "Default,Cuewright Missing Sans,24,0,0,0,0,-1,-256,-16777216,-16777216,2,2,100,100,0,0,10,10,10,2\n"
              "Top,DejaVu Serif,30,1,1,0,0,-65536,-256,-16777216,-16777216,3,1,90,110,5,1,20,20,20,8\n",
              {}, {}, {}},
    TFontCase{"ListedWithAFoundry", InstalledFonts, {}, "CWTS", QStringLiteral("DejaVu Sans [PfEd]")},
    TFontCase{"ArialInstalled", InstalledFonts, "Arial", {}, QStringLiteral("Arial")},
    TFontCase{"EmptyName", ",,24,0,0,0,0,-1,-256,-16777216,-16777216,2,2,100,100,0,0,10,10,10,2\n", {}, {}, {}}));

// A font picked from the list is stored by its family name, never with Qt's foundry mark.
TEST_F(Manager, PickedFontIsStoredByItsFamily)
{
    // A copy of DejaVu Sans with another vendor gives the family two foundries, which is when Qt
    // adds a bracketed foundry mark.
    const int id = QFontDatabase::addApplicationFontFromData(PatchedDejaVu({}, "CWTS"));
    ASSERT_GE(id, 0);
    WriteAll(StylesFileName(), TwoStyles);
    auto dialog = Open();
    Ui::frmManager* ui = dialog->Form();
    ui->cboStyle->setCurrentIndex(1);
    // No entry in the font box may carry a foundry mark.
    for (int i = 0; i < ui->cboFonts->count(); ++i)
        EXPECT_FALSE(ui->cboFonts->itemText(i).contains(QLatin1Char('['))) << ui->cboFonts->itemText(i).toStdString();
    const int sans = ui->cboFonts->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(sans, 0);
    ui->cboFonts->setCurrentIndex(sans);
    ui->btnOk->click();
    // Removed before the asserts, so a failure below cannot leave the font installed for later
    // tests.
    QFontDatabase::removeApplicationFont(id);
    const TStyleList saved = TQVStylesFile(StylesFileName()).Styles();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].FontName, QStringLiteral("DejaVu Sans"));
    // Default already named DejaVu Sans and was not touched.
    EXPECT_EQ(saved[0].FontName, QStringLiteral("DejaVu Sans"));
}

} // namespace

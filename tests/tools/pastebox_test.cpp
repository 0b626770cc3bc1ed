// Every text box a user can type into in the tool dialogs pastes text, and pastes nothing from a clipboard
// that holds no data (what X11 hands over in a fresh session), by the key a user presses. The other
// dialogs' boxes are read-only.
#include "ui_frmbatchconvert.h"
#include "ui_frmcustomformat.h"
#include "ui_frmfindandreplace.h"
#include "ui_frmmanager.h"
#include "ui_frmopensubtitles.h"
#include "ui_frmoutputsettings.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

template <typename TUi>
struct TFormDialog : QDialog {
    TUi Ui;
    TFormDialog() { Ui.setupUi(this); }
};

struct TFormCase {
    const char* name;
    std::function<QDialog*()> make;
};

void PrintTo(const TFormCase& c, std::ostream* os) { *os << c.name; }

template <typename TUi>
TFormCase Form(const char* name)
{
    return {name, [] { return new TFormDialog<TUi>; }};
}

class DialogTextBoxes : public ::testing::TestWithParam<TFormCase> {};

QString TextOf(QWidget* box)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->toPlainText();
    return static_cast<QLineEdit*>(box)->text();
}

TEST_P(DialogTextBoxes, PasteNothingFromAnEmptyClipboardAndTextFromAFullOne)
{
    std::unique_ptr<QDialog> dialog(GetParam().make());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QList<QWidget*> boxes;
    for (QPlainTextEdit* memo : dialog->findChildren<QPlainTextEdit*>())
        if (!memo->isReadOnly())
            boxes << memo;
    // Line boxes that take any text (a spin box's, a masked or a short one's own rules decide what they take).
    for (QLineEdit* line : dialog->findChildren<QLineEdit*>())
        if (!line->isReadOnly() && !line->validator() && line->inputMask().isEmpty() && line->maxLength() > 100 &&
            !qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
            boxes << line;
    ASSERT_FALSE(boxes.isEmpty());
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (QWidget* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A box on another tab or page is shown for the paste, as a user would reach it.
        for (QWidget* w = box; w && w != dialog.get(); w = w->parentWidget())
            w->setVisible(true);
        const QString before = TextOf(box);
        clipboard->setMimeData(new QMimeData);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(TextOf(box), before);
        clipboard->setText(QStringLiteral("pasted"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(TextOf(box).contains(QStringLiteral("pasted")));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DialogTextBoxes,
    ::testing::Values(Form<Ui::frmBatchConvert>("BatchConvert"), Form<Ui::frmCustomFormat>("CustomFormat"),
        Form<Ui::frmFindAndReplace>("FindAndReplace"), Form<Ui::frmManager>("Manager"),
        Form<Ui::frmOpenSubtitles>("OpenSubtitles"), Form<Ui::frmOutputSettings>("OutputSettings")),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "common/windowtest.h"
#include "core/document.h"
#include "core/documentstate.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

struct TDialogCase {
    const char* Name;
    bool FromMemo;            // the focus is in the text memo when the key is pressed, else in the grid
    bool Modified;            // a typed change first, so Close asks whether to save
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Dialog;       // the class of the window the key opens
};

void PrintTo(const TDialogCase& c, std::ostream* os) { *os << c.Name; }

// The real window on a four-row SubRip file, its dialogs and message boxes real, closed as a user
// closes them (Escape or Cancel).
class FocusAfterDialog : public TWindowTest<::testing::TestWithParam<TDialogCase>> {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        SetMessageHook({});
        ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }
    void TearDown() override
    {
        // The close's save question of a changed document is answered No.
        SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
        TWindowTest::TearDown();
    }
    // Presses the key in the window as the keyboard does; the modal window it opens is named and
    // closed with Escape. Empty when nothing opened.
    QString PressAndClose(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QString opened;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !opened.isEmpty())
                return;
            opened = QString::fromLatin1(modal->metaObject()->className());
            QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
            if (modal->isVisible())
                modal->close();
        });
        poll.start(20);
        QTest::keyClick(Form->windowHandle(), key, modifiers);
        QTest::qWait(60);
        return opened;
    }
    QPlainTextEdit* Memo() const { return Form->Form()->memSubtitle; }
};

// After each dialog the window has the keyboard again, the focus where it was: Tab, typing and the
// window's own keys answer without a click, and nothing typed lands anywhere else.
TEST_P(FocusAfterDialog, WindowTakesTheKeyboardBack)
{
    const TDialogCase& c = GetParam();
    QWidget* before = c.FromMemo ? static_cast<QWidget*>(Memo()) : Form->Grid();
    Select(1);
    before->setFocus();
    if (c.Modified)
        QTest::keyClick(Form->windowHandle(), Qt::Key_X);
    const QString text = (*Subtitles)[1].Text;

    EXPECT_EQ(PressAndClose(c.Key, c.Modifiers), QLatin1String(c.Dialog));
    EXPECT_EQ(QApplication::activeWindow(), Form);
    EXPECT_EQ(QApplication::focusWidget(), before);
    ASSERT_EQ(Subtitles->Count(), 4); // every dialog was cancelled

    // A typed letter goes where the focus was: into the memo the user chose, never into a text from the grid.
    QTest::keyClick(Form->windowHandle(), Qt::Key_Q);
    EXPECT_EQ((*Subtitles)[1].Text, c.FromMemo ? text + u'q' : text);
    // Tab moves on from there; the window's keys answer.
    QTest::keyClick(Form->windowHandle(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), before);
    EXPECT_EQ(PressAndClose(Qt::Key_O), QStringLiteral("QFileDialog"));
    EXPECT_EQ(QApplication::activeWindow(), Form);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, FocusAfterDialog,
    ::testing::Values(TDialogCase{"OpenFromTheGrid", false, false, Qt::Key_O, Qt::ControlModifier, "QFileDialog"},
        TDialogCase{"SaveAsFromTheMemo", true, false, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "QFileDialog"},
        TDialogCase{"SaveAsFromTheGrid", false, false, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "QFileDialog"},
        TDialogCase{"GoToFromTheGrid", false, false, Qt::Key_G, Qt::ControlModifier, "TfrmFindAndReplace"},
        TDialogCase{"SaveQuestionOfCloseFromTheMemo", true, true, Qt::Key_W, Qt::ControlModifier, "QMessageBox"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Close subtitle leaves the window with the keyboard: the disabled grid does not keep the focus,
// no text box takes it, and Ctrl+O, Tab and Ctrl+W answer.
TEST_F(FocusAfterDialog, CloseSubtitleLeavesTheKeysToTheWindow)
{
    Select(0);
    Form->Grid()->setFocus();
    QTest::keyClick(Form->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(Form->Grid()->RowCount(), 0);
    EXPECT_EQ(QApplication::activeWindow(), Form);
    EXPECT_EQ(QApplication::focusWidget(), Form);
    EXPECT_EQ(PressAndClose(Qt::Key_O), QStringLiteral("QFileDialog"));
    EXPECT_EQ(QApplication::focusWidget(), Form);
    QTest::keyClick(Form->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_NE(QApplication::focusWidget(), Form);
    EXPECT_TRUE(QApplication::focusWidget()->isEnabled());
    // Opening again by its key puts the focus in the grid.
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    EXPECT_EQ(QApplication::focusWidget(), Form->Grid());
    QTest::keyClick(Form->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Form->Grid()->RowCount(), 0);
}

} // namespace

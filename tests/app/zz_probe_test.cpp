#include "common/windowtest.h"
#include "ui_frmmain.h"
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <cstdio>

using Probe = TWindowTest<::testing::Test>;

TEST_F(Probe, Dump)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath("app/four.srt")));
    for (const char* m : {"actVideoPreview", "actWaveform"})
        if (!Form->Action(m)->isChecked()) Form->Action(m)->trigger();
    QTest::qWait(50);
    Form->activateWindow();
    QTest::qWait(20);
    Form->Grid()->setFocus();
    for (int i = 0; i < 45; ++i) {
        QTest::keyClick(Form->windowHandle(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        printf("%s(%s) ", f ? qPrintable(f->objectName()) : "none", f ? f->metaObject()->className() : "");
    }
    printf("\n");
    QTimer::singleShot(50, [] { if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject(); });
    Form->Grid()->setFocus();
    QTest::keyClick(Form->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    QTest::qWait(50);
    printf("after dialog: focus=%s active=%s\n", qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"), QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
    QTest::keyClick(Form->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    QTest::qWait(50);
    printf("after close: rows=%d focus=%s active=%s\n", Form->Grid()->RowCount(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"), QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
}

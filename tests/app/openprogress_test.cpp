// Opening a very large file through Ctrl+O: the window shows the load's progress, and Cancel leaves
// the open document as it was.
#include "app/loadprogress.h"
#include "common/waitfor.h"
#include "common/windowtest.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/settings.h"

#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A MicroDVD file as players and converters write it: one cue a line, frames in braces, "|" between lines.
QString WriteMicroDvd(const QString& path, int cues)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk;
    for (int i = 0; i < cues; ++i) {
        chunk += '{' + QByteArray::number(qint64(i) * 50) + "}{" + QByteArray::number(qint64(i) * 50 + 40) + "}Line " +
                 QByteArray::number(i) + "|{y:i}of the film\r\n";
        if (chunk.size() > (1 << 20) || i + 1 == cues) {
            f.write(chunk);
            chunk.clear();
        }
    }
    return path;
}

QProgressDialog* ShownProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class OpenProgress : public TWindowTest<::testing::Test> {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        LoadProgressDelayMs = 0; // the dialog at once, so a test needs no file that takes seconds
        ASSERT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        QApplication::setActiveWindow(Form);
    }
    void TearDown() override
    {
        LoadProgressDelayMs = 1000;
        LoadQuietWaitMs = 200;
        TWindowTest::TearDown();
    }

    // Presses Ctrl+O and picks the file in the open dialog; `whileLoading` runs on each turn of the
    // event loop once the progress dialog shows. Returns whether it showed.
    bool OpenWithCtrlO(const QString& file, const std::function<void(QProgressDialog*)>& whileLoading)
    {
        QTimer::singleShot(0, [file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept(); // as the Open button does
            }
        });
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QProgressDialog* d = ShownProgressDialog()) {
                shown = true;
                whileLoading(d);
            }
        });
        watch.start(5);
        Form->Grid()->setFocus();
        QTest::keyClick(Form, Qt::Key_O, Qt::ControlModifier);
        return shown;
    }

    QTemporaryDir dir;
};

TEST_F(OpenProgress, CancelLeavesTheOpenDocumentAsItWas)
{
    // The open document, with one typed edit: modified, and not saved.
    Select(1);
    auto* memo = Form->findChild<QPlainTextEdit*>(QStringLiteral("memSubtitle"));
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral(" typed"));
    ASSERT_TRUE(SubtitleInfo.Original.Changed);
    const QString fileName = SubtitleInfo.Original.FileName;
    const QString title = Form->windowTitle();
    const TQVSubtitles before = *Subtitles;
    const QStringList recent = MRU->Items();

    const QString big = WriteMicroDvd(dir.filePath(QStringLiteral("film.sub")), 1000000);
    ASSERT_FALSE(big.isEmpty());
    bool pressed = false;
    const bool shown = OpenWithCtrlO(big, [&](QProgressDialog* d) {
        if (pressed)
            return;
        auto* cancel = d->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        pressed = true;
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pressed);

    // Nothing of the big file, no question, no message; the edit and its modified flag still there.
    EXPECT_EQ(ShownProgressDialog(), nullptr);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Subtitles->Count(), before.Count());
    for (int i = 0; i < before.Count(); ++i)
        EXPECT_EQ((*Subtitles)[i].Text, before[i].Text) << i;
    EXPECT_TRUE((*Subtitles)[1].Text.endsWith(QStringLiteral(" typed")));
    EXPECT_EQ(Form->Grid()->RowCount(), before.Count());
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(SubtitleInfo.Original.FileName, fileName);
    EXPECT_EQ(Form->windowTitle(), title);
    EXPECT_EQ(MRU->Items(), recent);

    // The window goes on as before: the next open of a small file works.
    EXPECT_TRUE(Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
    EXPECT_EQ(Subtitles->Count(), 4);
}

TEST_F(OpenProgress, LoadLeftToRunOpensTheFileAndClosesTheDialog)
{
    const QString file = WriteMicroDvd(dir.filePath(QStringLiteral("film.sub")), 200000);
    int highest = 0;
    EXPECT_TRUE(OpenWithCtrlO(file, [&](QProgressDialog* d) { highest = std::max(highest, d->value()); }));
    EXPECT_EQ(ShownProgressDialog(), nullptr);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Subtitles->Count(), 200000);
    EXPECT_EQ((*Subtitles)[199999].Text, QStringLiteral("Line 199999|{I}of the film{/I}"));
    EXPECT_EQ(SubtitleInfo.Original.FileName, file);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(MRU->Items().first(), file);
}

// Before its dialog shows, a load keeps the window from closing under it: the close asked for meanwhile
// is refused, and the file opens.
TEST_F(OpenProgress, WindowStaysOpenWhileTheLoadRuns)
{
    LoadProgressDelayMs = 60000;
    LoadQuietWaitMs = 0; // the window's events run at once
    const QString file = WriteMicroDvd(dir.filePath(QStringLiteral("film.sub")), 300000);
    bool closed = true;
    QTimer::singleShot(0, [file] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Options.CCORBusy) { // the load holds the engine
            closed = Form->close();
            closer.stop();
        }
    });
    closer.start(5);
    QTest::keyClick(Form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Subtitles->Count(), 300000);
}

} // namespace

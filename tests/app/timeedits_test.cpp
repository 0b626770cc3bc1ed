// Retiming a row through the editor's time boxes, the video actions and undo in the main window, on a
// SubRip file with its video and waveform: the boxes show what the row holds, each change is one undo
// step, and the waveform's selection follows the row.
#include <gtest/gtest.h>

#include "videowindowtest.h"
#include "app/mainform.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/settings.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char SubRip[] = "1\r\n00:00:01,000 --> 00:00:02,500\r\nFirst line\r\n\r\n"
                      "2\r\n00:00:04,000 --> 00:00:06,000\r\n<i>Second</i> cue\r\n\r\n"
                      "3\r\n00:00:08,000 --> 00:00:09,500\r\nThird cue\r\ntwo lines\r\n\r\n";

class TimeEdits : public TVideoWindowTest {
public:
    void SetUp() override
    {
        TVideoWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WriteFile(Dir.filePath(QStringLiteral("movie.srt")), SubRip));
        OpenBesideVideo(Dir.filePath(QStringLiteral("movie.srt")));
    }

    QAction* Act(const char* name) { return Form->Action(QLatin1String(name)); }
    TTimeBox* Box(const char* name) { return Form->findChild<TTimeBox*>(QLatin1String(name)); }
    void Click(int row, bool twice = false)
    {
        TSubtitleGrid* grid = Form->Grid();
        const QRect cell = grid->visualRect(grid->model()->index(row, scText));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static QLineEdit* Edit(TTimeBox* box) { return box->findChild<QLineEdit*>(); }
    // Into the box with the mouse, everything selected, the text typed and Enter, as the user does.
    void TypeInto(TTimeBox* box, const QString& text)
    {
        QTest::mouseClick(Edit(box), Qt::LeftButton);
        Edit(box)->selectAll();
        for (const QChar c : text)
            QTest::keyClick(Form->windowHandle(), c.toLatin1());
        Key(Qt::Key_Return);
    }

    // A key as the window system delivers it, to whatever has the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form->windowHandle(), key, modifiers);
    }

};

// A time typed into a box, then Home and Down steps the hours: the box stops at zero, shows what the
// row holds, and Ctrl+Z and Ctrl+Y in the box take the step back and forth as one step each.
TEST_F(TimeEdits, DownInATimeBoxStopsAtZeroAndIsOneUndoStep)
{
    struct TCase {
        const char* Box;
        const char* Lock; // the lock that leaves the box enabled
        const char* Typed;
        uint32_t Initial, Final; // row 1 after the typing
        uint32_t StepInitial, StepFinal; // and after Down
    } cases[] = {
        {"tmdShow", "actLockDurationTime", "00:00:04.250", 4250, 6000, 0, 6000},
        {"tmdHide", "actLockDurationTime", "00:00:06.250", 4000, 6250, 4000, 0},
        {"tmdDuration", "actLockHideTime", "00:00:02.250", 4000, 6250, 4000, 4000},
        {"tmdPause", "actLockDurationTime", "00:00:01.000", 3500, 6000, 2500, 6000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Box);
        Click(1);
        Act(c.Lock)->trigger();
        TTimeBox* box = Box(c.Box);
        TypeInto(box, QLatin1String(c.Typed));
        ASSERT_EQ((*Subtitles)[1].InitialTime, c.Initial);
        ASSERT_EQ((*Subtitles)[1].FinalTime, c.Final);
        Key(Qt::Key_Home);
        Key(Qt::Key_Down);
        EXPECT_EQ((*Subtitles)[1].InitialTime, c.StepInitial);
        EXPECT_EQ((*Subtitles)[1].FinalTime, c.StepFinal);
        const auto shown = [&] {
            const TSubtitleItem& row = (*Subtitles)[1];
            EXPECT_EQ(Box("tmdShow")->Value(), row.InitialTime);
            EXPECT_EQ(Box("tmdHide")->Value(), row.FinalTime);
            EXPECT_EQ(Box("tmdPause")->Value(), int64_t(row.InitialTime) - 2500);
            EXPECT_FALSE(Edit(Box("tmdShow"))->text().contains(u'-'));
            EXPECT_FALSE(Edit(box)->text().contains(u'-')) << Edit(box)->text().toStdString();
        };
        shown();
        // At zero, Down changes nothing and records nothing.
        Key(Qt::Key_Down);
        shown();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ((*Subtitles)[1].InitialTime, c.Initial);
        EXPECT_EQ((*Subtitles)[1].FinalTime, c.Final);
        shown();
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ((*Subtitles)[1].InitialTime, c.StepInitial);
        EXPECT_EQ((*Subtitles)[1].FinalTime, c.StepFinal);
        shown();
        ASSERT_TRUE(Form->OpenSubtitleFile(Dir.filePath(QStringLiteral("movie.srt"))));
    }
}

// The video's fake start, set in the box the ruler's click opens: Down stops at zero there too.
TEST_F(TimeEdits, DownInTheFakeStartBoxStopsAtZero)
{
    auto* ruler = Form->findChild<QWidget*>(QStringLiteral("tttVideoTime"));
    ASSERT_NE(ruler, nullptr);
    ASSERT_TRUE(ruler->isVisible());
    QTest::mouseClick(ruler, Qt::LeftButton);
    TTimeBox* box = Box("tmdFakeStart");
    ASSERT_TRUE(box->isVisible());
    TypeInto(box, QStringLiteral("00:00:01.000"));
    ASSERT_EQ(Options.FakeStart, 1000u);
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    EXPECT_EQ(Options.FakeStart, 0u);
    EXPECT_EQ(Edit(box)->text().toStdString(), "00:00:00.000");
}

// With a 1 s fake start, the row chosen with a double click is the waveform's selection; retimed from
// the video, in its boxes or by undo, the selection follows it: Play selection starts at the row's new
// show time, and a click where the old selection's edge was writes nothing back into the row.
TEST_F(TimeEdits, WaveformSelectionFollowsTheSelectedRowWhateverRetimesIt)
{
    auto* ruler = Form->findChild<QWidget*>(QStringLiteral("tttVideoTime"));
    QTest::mouseClick(ruler, Qt::LeftButton);
    TypeInto(Box("tmdFakeStart"), QStringLiteral("00:00:01.000"));
    QTest::mouseClick(ruler, Qt::LeftButton);
    ASSERT_EQ(Options.FakeStart, 1000u);

    Click(1, true);
    const TQVTimeRange& selection = WaveformDisplay->Selection();
    ASSERT_EQ(selection.InitialTime, 4000);
    ASSERT_EQ(selection.FinalTime, 6000);
    const auto follows = [&](const char* step, uint32_t initial, uint32_t final) {
        SCOPED_TRACE(step);
        const TSubtitleItem& row = (*Subtitles)[1];
        ASSERT_EQ(row.InitialTime, initial);
        ASSERT_EQ(row.FinalTime, final);
        EXPECT_EQ(selection.InitialTime, int(initial));
        EXPECT_EQ(selection.FinalTime, int(final));
        Player->Playing = false;
        Act("actWavePlaySel")->trigger();
        EXPECT_TRUE(Player->Playing);
        EXPECT_EQ(Player->Pos, MediaTimeFromDocument(initial, 1000));
        Player->Playing = false;
    };
    Player->Pos = MediaTimeFromDocument(7000, 1000);
    Act("actSubtitleSetFinalTime")->trigger();
    follows("final time from the video", 4000, 7000);
    Click(1);
    Player->Pos = MediaTimeFromDocument(3500, 1000);
    Act("actSubtitleSetInitialTime")->trigger();
    follows("initial time from the video", 3500, 7000);
    TypeInto(Box("tmdShow"), QStringLiteral("00:00:03.750"));
    follows("show time typed", 3750, 7000);
    TypeInto(Box("tmdHide"), QStringLiteral("00:00:06.500"));
    follows("hide time typed", 3750, 6500);
    Key(Qt::Key_Z, Qt::ControlModifier);
    follows("undone", 3750, 7000);

    // The mouse over where the first selection began, then a click there.
    const int x = WaveformDisplay->TimeToPixel(4000 - WaveformDisplay->PositionMS());
    ASSERT_GT(x, 0);
    ASSERT_LT(x, WaveformDisplay->width());
    const QPoint at(x, WaveformDisplay->height() / 2);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, WaveformDisplay->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(WaveformDisplay, &e);
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ((*Subtitles)[1].InitialTime, 3750u);
    EXPECT_EQ((*Subtitles)[1].FinalTime, 7000u);
}

} // namespace

// Scenarist SCC files opened, edited and saved through the main window and the real engine: a row
// deleted, added or changed takes its own code words and lines, and the rest of the file stays.
#include "fidelityroad.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "common/filebytes.h"
#include "core/enginebridge.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <cstring>

namespace {

// SCC rows deleted or inserted from the grid: a roll-up row's text goes, an erase in its place keeping
// the end of the row before; a pop-on row takes its load, flip and erase lines; a row inserted after a
// roll-up one comes as a roll-up line of the file's codes, one after a pop-on one as a load and flip
// about the erase before it; every other line stays as it was.
TEST_F(FidelityRoad, SccRowsDeletedOrInsertedTakeTheirOwnLines)
{
    const struct {
        const char* file;
        int row;
        bool insert;
        QByteArray was, now;
    } cases[] = {
        {"live_rollup.scc", 2, false, "9470 9470 9220 9220 cec7 454c 20d3 c1d9 d320 54c8 4520 5749 cec4 2049 d320 d5d0 ae80\n", "9470 9470 942c 942c\n"},
        {"styled_popon.scc", 1, false,
            "00:00:05:00\t9420 9420 94ae 94ae 9470 9470 cdf2 ae80 91b9 91b9 c2f2 eff7 6e20 e973 2068 e5f2 e5ae 942f 942f\r\n\r\n"
            "00:00:07:00\t942c 942c\r\n\r\n",
            ""},
        {"live_rollup.scc", 2, true, "\n00:00:07;10 942c 942c\n\n",
            "\n00:00:07;04 9426 9426 94ad 94ad 9470 9470\n\n00:00:07;10 942c 942c\n\n00:00:07;12 d3f7 e5e5 7080\n\n00:00:08;10 942c 942c\n\n"},
        {"styled_popon.scc", 1, true, "\n00:00:07:00\t942c 942c\r\n\r\n",
            "\n00:00:06:19\t9420 9420 94ae 94ae 9476 9476 97a1 97a1 d3f7 e5e5 7080\r\n\r\n00:00:07:00\t942c 942c\r\n\r\n"
            "00:00:07:02\t942f 942f\r\n\r\n00:00:08:00\t942c 942c\r\n\r\n"},
        // A paint-on caption that starts inside a line with a mid-row code: its words there become an
        // erase on their frames, so the caption before keeps its end.
        {"painted_rows.scc", 4, false, "91ae c8e9 9120 f468 e5f2 e580\n", "91ae c8e9 942c\n"},
        // A paint-on caption whose rows the next one, painted right after it, shows too: an erase on its
        // frame, and the next one loaded before the resume of direct captioning from the words that
        // painted its rows, flipped on its own frame (painted on, this one's rows would show first).
        {"painted_rows.scc", 1, false, "00:00:03:00\t9429 91d0 c8e9 9170 f468 e5f2 e520 2080 92d0 6eef f780\n",
            "00:00:02:18\t9420 94ae 91d0 c8e9 9170 f468 e5f2 e520 2080 92d0 6eef f780\n\n00:00:03:00\t9429 91d0 c8e9 9170 942c\n\n"
            "00:00:03:09\t942f\n"},
        // A row inserted after it, which comes on the frame the next one does: loaded there the same way
        // and flipped on that frame; the codes that paint the next one's own row follow the flip, and a
        // flip after them shows it, three frames later (SCC shows one caption at a time).
        {"painted_rows.scc", 1, true, "00:00:03:00\t9429 91d0 c8e9 9170 f468 e5f2 e520 2080 92d0 6eef f780\n",
            "00:00:02:23\t9420 94ae 9476 97a1 d3f7 e5e5 7080\n\n00:00:03:00\t9429 91d0 c8e9 9170 f468 e5f2 e520 2080\n\n"
            "00:00:03:09\t942f 92d0 6eef f780 942f\n"},
        // A row inserted after a pop-on caption that the next one follows at once, the next one's load
        // line filling the frames between: its load and flip come before that line, ending the row
        // before early (one caption shows at a time), and an erase of the hidden memory after its flip
        // keeps the next load, which erases nothing first, clean; the file's lines all stay.
        {"abutting_popon.scc", 1, true, "\n00:00:05:00 9420",
            "\n00:00:04:15 9420 9420 94ae 94ae 9476 9476 97a1 97a1 d3f7 e5e5 7080 942f 942f 94ae 94ae\n\n00:00:05:00 9420"},
        // The same after a roll-up row, which the next row's start ends: one more roll-up line before
        // that row's codes.
        {"abutting_rollup.scc", 1, true, "\n00:00:04;17",
            "\n00:00:04;08    9425 9425 94ad 94ad 9470 9470 d3f7 e5e5 7080\n\n00:00:04;17"},
        // A row inserted after a one-frame caption, whose flip and erase stand where it is to start:
        // its load and flip come on the next free frames, before the next caption's load.
        {"keep/flash_popon.scc", 1, true, "\n00:00:07;00",
            "\n00:00:05;02 9420 94ae 9476 97a1 d3f7 e5e5 7080 942f\n\n00:00:06;01 942c\n\n00:00:07;00"},
        // A one-frame caption loaded on the line that erases the one before, then flipped and erased on
        // a line of their own: both lines give way to that erase alone.
        {"keep/flash_popon.scc", 1, false,
            "00:00:04;00 9420 94ae 9470 d3e5 e3ef 6e64 20ec e96e e5ae 942c\n\n00:00:05;00 942f 942c\n\n",
            "00:00:04;09 942c\n\n"},
    };
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.insert ? " insert " : " delete ") + std::to_string(c.row));
        const QString fixture = KeepFixture(strchr(c.file, '/') ? c.file : (std::string("fidelity/") + c.file).c_str());
        const QString path = Dir.filePath(QString::number(c.row) + (c.insert ? QStringLiteral("i") : QStringLiteral("d")) + QFileInfo(QLatin1String(c.file)).fileName());
        ASSERT_TRUE(QFile::copy(fixture, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        const int rows = Subtitles->Count();
        Select(c.row);
        if (c.insert) {
            Form->Action(QStringLiteral("actSubtitleInsert"))->trigger();
            ASSERT_EQ(Subtitles->Count(), rows + 1);
            QPlainTextEdit* memo = Form->Form()->memSubtitle;
            memo->setFocus();
            QTest::keyClicks(memo, QStringLiteral("Sweep"));
        } else {
            Form->Action(QStringLiteral("actSubtitleDelete"))->trigger();
            ASSERT_EQ(Subtitles->Count(), rows - 1);
        }
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
        QByteArray expected = ReadAll(fixture);
        ASSERT_EQ(expected.count(c.was), 1);
        expected.replace(c.was, c.now);
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

// A caption given a second row in an SCC file is loaded anew, in its place and flipping on its frame;
// the rest of the file stays, and the status bar counts the one caption.
TEST_F(FidelityRoad, AnSccCaptionThatCannotBeChangedInPlaceIsTheOneWrittenAnew)
{
    const QString path = Dir.filePath(QStringLiteral("broadcast.scc"));
    ASSERT_TRUE(QFile::copy(KeepFixture("fidelity/broadcast.scc"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    Select(3);
    QPlainTextEdit* memo = Form->Form()->memSubtitle;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("now"));
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_TRUE(Form->StatusText(0).contains(QStringLiteral("1 of the 4 subtitles"))) << Form->StatusText(0).toStdString();
    QByteArray expected = ReadAll(KeepFixture("fidelity/broadcast.scc"));
    const QByteArray was = "01:00:12:00\t9420 9470 cde9 6e64 20f4 68e5 2067 6170 ae80 942c";
    ASSERT_EQ(expected.count(was), 1);
    expected.replace(was, "01:00:11:24\t9420 94ae 9454 97a1 cde9 6e64 20f4 68e5 2067 6170 ae80 9476 97a2 6eef f780 942c");
    EXPECT_EQ(ReadAll(path), expected);
}

} // namespace

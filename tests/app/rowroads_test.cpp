// Row operations through the main window on real-shaped files with a waveform loaded: the saved file
// is the opened one with exactly the operation's change, every other cue kept as it was, and range i
// stays the range of row i after every step.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "videowindowtest.h"
#include "app/mainform.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "common/filebytes.h"
#include "controls/waveformdisplay.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/settings.h"
#include "tools/infoerrors.h"
#include "util/folders.h"

#include "ui_frmmain.h"
#include "ui_frminfoanderrors.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// What an operation changes in a file: each `was` occurs once in it and becomes `now`; for a binary
// file `at` is the byte offset of `was`.
struct TChange {
    QByteArray Was;
    QByteArray Now;
    int At = -1;
};

QByteArray Applied(QByteArray file, const std::vector<TChange>& changes)
{
    for (const TChange& c : changes) {
        if (c.At >= 0) {
            EXPECT_EQ(file.mid(c.At, c.Was.size()).toHex(' '), c.Was.toHex(' ')) << "at " << c.At;
            file.replace(c.At, c.Was.size(), c.Now);
        } else {
            EXPECT_EQ(file.count(c.Was), 1) << c.Was.toStdString();
            file.replace(c.Was, c.Now);
        }
    }
    return file;
}

class RowRoads : public TVideoWindowTest {
public:
    // The operations' table reaches the window through the fixture.
    using TVideoWindowTest::Dir;
    using TVideoWindowTest::Form;
    using TVideoWindowTest::Messages;
    using TVideoWindowTest::Player;

    // Opens a copy of the fixture, with a video and its waveform beside it.
    QString Open(const QString& fixture)
    {
        const QString path = Dir.filePath(QStringLiteral("movie.") + QFileInfo(fixture).suffix());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/") + fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        OpenBesideVideo(path);
        return path;
    }
    QAction* Act(const char* name) { return Form->Action(QLatin1String(name)); }
    QPlainTextEdit* Memo() { return Form->Form()->memSubtitle; }

    // A left click on the row's text cell.
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        TSubtitleGrid* grid = Form->Grid();
        grid->scrollTo(grid->model()->index(row, scText));
        const QRect cell = grid->visualRect(grid->model()->index(row, scText));
        QTest::mouseClick(grid->viewport(), button, modifiers, cell.center());
    }
    // Types at the end of the row's text in the editor.
    void TypeAtEnd(int row, const QString& text, bool newLine = false)
    {
        Click(row);
        Memo()->setFocus();
        Memo()->moveCursor(QTextCursor::End);
        if (newLine)
            QTest::keyClick(Memo(), Qt::Key_Return);
        QTest::keyClicks(Memo(), text);
    }
    void Save()
    {
        Form->Grid()->setFocus();
        Act("actSubtitleSave")->trigger();
    }
    // Range i is row i.
    void ExpectRangesFollowRows(const char* step)
    {
        SCOPED_TRACE(step);
        const TQVTimeRangeList& ranges = WaveformDisplay->TimeRangeList();
        ASSERT_EQ(ranges.Count(), Subtitles->Count());
        for (int i = 0; i < Subtitles->Count(); ++i) {
            EXPECT_EQ(ranges[i]->InitialTime, int((*Subtitles)[i].InitialTime)) << "range " << i;
            EXPECT_EQ(ranges[i]->FinalTime, int((*Subtitles)[i].FinalTime)) << "range " << i;
        }
    }

};

enum TRowOp { roDelete, roInsert, roDivide, roCombine, roPaste, roSort, roInfoRemoval };
const char* const OpNames[] = {"delete", "insert", "divide", "combine", "paste", "sort", "info-and-errors removal"};


// The edits an operation needs first: a second line in row 1 to divide at, row 1 moved past the last
// row to sort, row 1 emptied for the check to remove.
void Prepare(RowRoads& t, TRowOp op)
{
    switch (op) {
    case roDivide:
        t.TypeAtEnd(1, QStringLiteral("more"), true);
        break;
    case roSort: {
        t.Click(1);
        auto* hide = t.Form->findChild<TTimeBox*>(QStringLiteral("tmdHide"));
        auto* show = t.Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
        hide->SetValue(21000);
        show->SetValue(20000);
        break;
    }
    case roInfoRemoval:
        t.Click(1);
        t.Memo()->setFocus();
        t.Memo()->selectAll();
        QTest::keyClick(t.Memo(), Qt::Key_Delete);
        break;
    default:
        break;
    }
}

// The operation on row 1 (combine: rows 1 and 2; paste: row 0 pasted before row 2), as the user runs it.
void RunOp(RowRoads& t, TRowOp op)
{
    switch (op) {
    case roDelete:
        t.Click(1);
        t.Act("actSubtitleDelete")->trigger();
        break;
    case roInsert:
        t.Click(1);
        t.Player->Pos = 4100 * 10000; // the new row starts at the video's position
        t.Act("actSubtitleInsert")->trigger();
        break;
    case roDivide:
        t.Click(1);
        t.Act("actFastDivideSubtitles")->trigger();
        break;
    case roCombine:
        t.Click(1);
        t.Click(2, Qt::ShiftModifier);
        t.Act("actCombineSubtitles")->trigger();
        break;
    case roPaste:
        t.Click(0);
        t.Act("actCopy")->trigger();
        t.Click(2);
        t.Act("actPaste")->trigger();
        break;
    case roSort:
        t.Click(1);
        t.Act("actSubtitleSort")->trigger();
        break;
    case roInfoRemoval: {
        QTimer::singleShot(0, t.Form, [] {
            ASSERT_NE(frmInfoAndErrors, nullptr);
            QTableWidget* grid = frmInfoAndErrors->Form()->grdInfo;
            for (int r = 0; r < grid->rowCount(); ++r)
                grid->item(r, 0)->setCheckState(ErrorTypes[r].Error == etEmpty ? Qt::Checked : Qt::Unchecked);
            frmInfoAndErrors->Form()->btnApply->click(); // "Next >"
            frmInfoAndErrors->Form()->btnApply->click(); // "Apply"
        });
        t.Act("actInfoAndErrors")->trigger();
        break;
    }
    }
}

// EBU STL, field by field: the header's block and subtitle counts, then each text block either a
// loaded one kept whole but for its subtitle number (and its time codes and cumulative status where
// given) or a new one with these fields, and each block's subtitle number.
struct TEbuBlock {
    int Orig = -1;     // the loaded block kept, or -1
    QByteArray Codes = {}; // new, or a kept block's new ones: TCI and TCO, 8 bytes
    int Vp = 0, Jc = 0;
    QByteArray Text = {};  // new: the text field up to its first filler
    int Cs = -1;           // the cumulative status: a kept block's as loaded, a new one's 0, unless given
};
struct TEbuExpected {
    QByteArray Blocks, Subtitles; // TNB and TNS
    std::vector<TEbuBlock> Tti;
    std::vector<int> Numbers = {}; // each block's SN
};

QByteArray Codes(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    return b;
}

void ExpectEbu(const QByteArray& original, const QByteArray& saved, const TEbuExpected& e)
{
    ASSERT_GE(saved.size(), 1024);
    QByteArray header = original.left(1024);
    header.replace(238, 5, e.Blocks);
    header.replace(243, 5, e.Subtitles);
    EXPECT_EQ(saved.left(1024), header);
    const qsizetype blocks = (saved.size() - 1024) / 128;
    ASSERT_EQ(blocks, qsizetype(e.Tti.size()));
    ASSERT_EQ(e.Numbers.size(), e.Tti.size());
    for (qsizetype k = 0; k < blocks; ++k) {
        SCOPED_TRACE("block " + std::to_string(k));
        QByteArray got = saved.mid(1024 + 128 * k, 128);
        EXPECT_EQ(uint8_t(got[1]) | (uint8_t(got[2]) << 8), e.Numbers[size_t(k)]) << "SN";
        const TEbuBlock& want = e.Tti[size_t(k)];
        if (want.Orig >= 0) {
            QByteArray loaded = original.mid(1024 + 128 * want.Orig, 128);
            if (!want.Codes.isEmpty())
                loaded.replace(5, 8, want.Codes);
            if (want.Cs >= 0)
                loaded[4] = char(want.Cs);
            got.replace(1, 2, loaded.mid(1, 2));
            EXPECT_EQ(got.toHex(' '), loaded.toHex(' '));
            continue;
        }
        // A new block: the first subtitle group, a subtitle of one block, not cumulative unless
        // given, no comment.
        EXPECT_EQ(got.left(5).remove(1, 2).toHex(' '), (QByteArray("\x00\xff", 2) + char(std::max(want.Cs, 0))).toHex(' '));
        EXPECT_EQ(int(got[15]), 0);
        EXPECT_EQ(got.mid(5, 8).toHex(' '), want.Codes.toHex(' '));
        EXPECT_EQ(int(uint8_t(got[13])), want.Vp);
        EXPECT_EQ(int(uint8_t(got[14])), want.Jc);
        EXPECT_EQ(got.mid(16).split('\x8f').first(), want.Text);
    }
}

TEST_F(RowRoads, SavedFileHasExactlyTheOperationsChange)
{
    const QByteArray ass1 = "Dialogue: 1,0:00:03.00,0:00:04.00,Sign,,0,0,20,,{\\pos(640,80)}CAFE OPEN\r\n";
    const QByteArray vtt1 = "00:00:03.000 --> 00:00:04.000 line:0\nSecond\n\n";
    const QByteArray srt1 = "2\n00:00:03,000 --> 00:00:04,000\n<i>Second</i> cue\n\n";
    const QByteArray smi1 = "<SYNC Start=3000><P Class=ENUSCC>How are you?\r\n<P Class=FRFRCC>Comment \xC3\xA7" "a va ?\r\n";
    const QByteArray smiOwn = "<P Class=ENUSCC>How are you?\r\n";
    const QByteArray smiClear = "<SYNC Start=4000><P Class=ENUSCC>&nbsp;\r\n<P Class=FRFRCC>&nbsp;\r\n";
    const QByteArray ttml1 = "      <p begin=\"00:00:03.000\" end=\"00:00:04.000\" region=\"top\">Upstairs<br/>sign</p>\n";
    // SubRip cues after row 1 renumbered by the rows gained or lost before them.
    const auto renumbered = [](int delta) {
        std::vector<TChange> changes;
        const char* const starts[] = {"05", "07", "09"};
        for (int k = delta > 0 ? 2 : 0; k >= 0 && k <= 2; k += delta > 0 ? -1 : 1)
            changes.push_back({QByteArray("\n") + QByteArray::number(k + 3) + "\n00:00:" + starts[k],
                QByteArray("\n") + QByteArray::number(k + 3 + delta) + "\n00:00:" + starts[k]});
        return changes;
    };
    const auto with = [](std::vector<TChange> a, const std::vector<TChange>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<TChange> srtDrop = with({{srt1, ""}}, renumbered(-1));

    struct TCase {
        const char* File;
        TRowOp Op;
        std::vector<TChange> Changes;
        TEbuExpected Ebu = {};
        const char* KnownFault = nullptr; // a fault of the format's writer, reported, not this road's
    };
    const std::vector<TCase> cases = {
        {"styled.ass", roDelete, {{ass1, ""}}},
        {"styled.ass", roInsert, {{ass1, ass1 + "Dialogue: 1,0:00:04.10,0:00:05.10,Sign,,0,0,20,,\r\n"}}},
        {"styled.ass", roDivide,
            {{ass1, "Dialogue: 1,0:00:03.00,0:00:03.50,Sign,,0,0,20,,{\\pos(640,80)}CAFE OPEN\r\n"
                    "Dialogue: 1,0:00:03.50,0:00:04.00,Sign,,0,0,20,,{\\pos(640,80)}more\r\n"}}},
        {"styled.ass", roCombine,
            {{ass1 + "Dialogue: 0,0:00:05.00,0:00:06.00,Default,Bob,0,0,0,,Where is the\\Nstation?\r\n",
                "Dialogue: 1,0:00:03.00,0:00:06.00,Sign,,0,0,20,,{\\pos(640,80)}CAFE OPEN\\NWhere is the\\Nstation?\r\n"}}},
        {"styled.ass", roPaste, {{ass1, ass1 + "Dialogue: 1,0:00:01.00,0:00:02.50,Sign,,0,0,20,,Good morning{\\fad(200,0)}\r\n"}}},
        {"styled.ass", roSort,
            {{ass1, ""}, {"Thanks\r\n", "Thanks\r\nDialogue: 1,0:00:20.00,0:00:21.00,Sign,,0,0,20,,{\\pos(640,80)}CAFE OPEN\r\n"}}},
        {"styled.ass", roInfoRemoval, {{ass1, ""}}},

        {"sample.vtt", roDelete, {{vtt1, ""}}},
        {"sample.vtt", roInsert, {{vtt1, vtt1 + "00:00:04.100 --> 00:00:05.100\n\n"}}},
        {"sample.vtt", roDivide,
            {{vtt1, "00:00:03.000 --> 00:00:03.500 line:0\nSecond\n\n00:00:03.501 --> 00:00:04.000\nmore\n\n"}}},
        {"sample.vtt", roCombine,
            {{vtt1, "00:00:03.000 --> 00:00:06.000 line:0\nSecond\nThird\n\n"},
                {"third-id\n00:00:05.000 --> 00:00:06.000\nThird\n\n", ""}}},
        {"sample.vtt", roPaste, {{vtt1, vtt1 + "00:00:01.000 --> 00:00:02.500\nHello <b>there</b>\n\n"}}},
        {"sample.vtt", roSort, {{vtt1, ""}, {"Fourth\n", "Fourth\n\n00:00:20.000 --> 00:00:21.000 line:0\nSecond\n"}}},
        {"sample.vtt", roInfoRemoval, {{vtt1, ""}}},

        {"coords_lf.srt", roDelete, srtDrop},
        {"coords_lf.srt", roInsert, with(renumbered(1), {{srt1, srt1 + "3\n00:00:04,100 --> 00:00:05,100\n\n"}})},
        {"coords_lf.srt", roDivide,
            with(renumbered(1), {{srt1, "2\n00:00:03,000 --> 00:00:03,500\n<i>Second</i> cue\n\n3\n00:00:03,501 --> 00:00:04,000\nmore\n\n"}})},
        {"coords_lf.srt", roCombine,
            with({{"2\n00:00:03,000 --> 00:00:04,000\n<i>Second</i> cue\n\n3\n00:00:05,000 --> 00:00:06,000\n",
                     "2\n00:00:03,000 --> 00:00:06,000\n<i>Second</i> cue\n"}},
                {{"\n4\n00:00:07", "\n3\n00:00:07"}, {"\n5\n00:00:09", "\n4\n00:00:09"}})},
        {"coords_lf.srt", roPaste, with(renumbered(1), {{srt1, srt1 + "3\n00:00:01,000 --> 00:00:02,500\nFirst line\n\n"}})},
        {"coords_lf.srt", roSort, with(srtDrop, {{"Fifth\n", "Fifth\n\n5\n00:00:20,000 --> 00:00:21,000\n<i>Second</i> cue\n"}})},
        {"coords_lf.srt", roInfoRemoval, srtDrop},

        // The row's own paragraph goes; the other language's stays at its SYNC.
        {"bilingual.smi", roDelete, {{smiOwn, ""}}},
        {"bilingual.smi", roInsert,
            {{smi1, smi1 + smiClear + "<SYNC Start=4100><P Class=ENUSCC></P></SYNC>\r\n<SYNC Start=5100><P Class=ENUSCC>&nbsp;</P></SYNC>\r\n"}}},
        {"bilingual.smi", roDivide,
            {{smi1, smi1 + "<SYNC Start=3500><P Class=ENUSCC>&nbsp;\r\n<P Class=FRFRCC>&nbsp;\r\n"
                           "<SYNC Start=3501><P Class=ENUSCC>more</P></SYNC>\r\n"}}},
        {"bilingual.smi", roCombine,
            {{"How are you?\r\n", "How are you?<br><i>Fine</i>\r\n"}, {"<SYNC Start=4000><P Class=ENUSCC><i>Fine</i>\r\n", "<SYNC Start=4000>"}}},
        {"bilingual.smi", roPaste,
            {{smi1, smi1 + smiClear + "<SYNC Start=1000><P Class=ENUSCC>Hello there</P></SYNC>\r\n"
                                      "<SYNC Start=2500><P Class=ENUSCC>&nbsp;</P></SYNC>\r\n"}}},
        {"bilingual.smi", roSort,
            {{smi1, ""}, {"<SYNC Start=10000><P Class=ENUSCC>&nbsp;\r\n<P Class=FRFRCC>&nbsp;\r\n",
                             "<SYNC Start=10000><P Class=ENUSCC>&nbsp;\r\n<P Class=FRFRCC>&nbsp;\r\n"
                             "<SYNC Start=20000><P Class=ENUSCC>How are you?\r\n<P Class=FRFRCC>Comment \xC3\xA7" "a va ?\r\n"
                             "<SYNC Start=21000><P Class=ENUSCC>&nbsp;\r\n<P Class=FRFRCC>&nbsp;\r\n"}}},
        {"bilingual.smi", roInfoRemoval, {{smiOwn, ""}}},

        {"styled.ttml", roDelete, {{ttml1, ""}}},
        {"styled.ttml", roInsert, {{ttml1, ttml1 + "      <p begin=\"00:00:04.100\" end=\"00:00:05.100\"></p>\n"}}},
        {"styled.ttml", roDivide,
            {{ttml1, "      <p begin=\"00:00:03.000\" end=\"00:00:03.333\" region=\"top\">Upstairs</p>\n"
                     "      <p begin=\"00:00:03.334\" end=\"00:00:03.666\" region=\"top\">sign</p>\n"
                     "      <p begin=\"00:00:03.667\" end=\"00:00:03.999\" region=\"top\">more</p>\n"}}},
        {"styled.ttml", roCombine,
            {{ttml1 + "      <p begin=\"00:00:05.000\" end=\"00:00:06.000\" style=\"speaker\">Who is it?</p>\n",
                "      <p begin=\"00:00:03.000\" end=\"00:00:06.000\" region=\"top\">Upstairs<br/>sign<br/>"
                "<span tts:color=\"#FFFF00\">Who is it?</span></p>\n"}}},
        {"styled.ttml", roPaste,
            {{ttml1, ttml1 + "      <p begin=\"00:00:01.000\" end=\"00:00:02.500\">Hello <span tts:fontStyle=\"italic\">there</span></p>\n"}}},
        {"styled.ttml", roSort,
            {{ttml1, ""}, {"The end</p>\n", "The end</p>\n      <p begin=\"00:00:20.000\" end=\"00:00:21.000\" region=\"top\">Upstairs<br/>sign</p>\n"}}},
        {"styled.ttml", roInfoRemoval, {{ttml1, ""}}},

        // Subtitle numbers close up after a row that went, the comment's with them, and move on after
        // one that came; a moved row takes the number of its new place.
        {"reel.stl", roDelete, {}, {"00005", "00004", {{0}, {2}, {3}, {4}, {5}}, {0, 1, 1, 2, 3}}},
        {"reel.stl", roInsert, {},
            {"00007", "00006", {{0}, {1}, {-1, Codes({10, 0, 4, 2, 10, 0, 5, 3}), 10, 0, ""}, {2}, {3}, {4}, {5}},
                {0, 1, 2, 3, 3, 4, 5}}},
        {"reel.stl", roDivide, {},
            {"00008", "00007",
                {{0}, {-1, Codes({10, 0, 3, 0, 10, 0, 3, 8}), 18, 2, "\x80" "First line"},
                    {-1, Codes({10, 0, 3, 8, 10, 0, 3, 17}), 18, 2, "Second line\x81"},
                    {-1, Codes({10, 0, 3, 17, 10, 0, 4, 0}), 18, 2, "more"}, {2}, {3}, {4}, {5}},
                {0, 1, 2, 3, 4, 4, 5, 6}}},
        {"reel.stl", roCombine, {},
            {"00005", "00004",
                {{0}, {-1, Codes({10, 0, 3, 0, 10, 0, 6, 0}), 18, 2, "\x80" "First line\x8aSecond line\x81\x8aWhere are we?"},
                    {2}, {4}, {5}},
                {0, 1, 2, 3, 4}}},
        {"reel.stl", roPaste, {},
            {"00007", "00006", {{0}, {1}, {-1, Codes({10, 0, 1, 0, 10, 0, 2, 12}), 10, 0, "Good evening."}, {2}, {3}, {4}, {5}},
                {0, 1, 2, 3, 3, 4, 5}}},
        {"reel.stl", roSort, {},
            {"00006", "00005",
                {{0}, {2}, {3}, {4}, {5}, {-1, Codes({10, 0, 20, 0, 10, 0, 21, 0}), 18, 2, "\x80" "First line\x8aSecond line"}},
                {0, 1, 1, 2, 3, 4}}},
        {"reel.stl", roInfoRemoval, {}, {"00005", "00004", {{0}, {2}, {3}, {4}, {5}}, {0, 1, 1, 2, 3}}},

        // Teletext from a broadcast tool: boxed double-height rows, a comment with a number of its
        // own, a three-line row over two blocks.
        {"episode_25.stl", roDelete, {}, {"00006", "00004", {{0}, {2}, {3}, {4}, {5}, {6}}, {1, 2, 3, 3, 4, 5}}},
        {"episode_25.stl", roInsert, {},
            {"00008", "00006",
                {{0}, {1}, {-1, Codes({10, 0, 4, 2, 10, 0, 5, 3}), 22, 0, "\x0d\x0b\x0b\x0a\x0a"}, {2}, {3}, {4}, {5}, {6}},
                {1, 2, 3, 4, 5, 5, 6, 7}}},
        {"episode_25.stl", roSort, {},
            {"00007", "00005",
                {{0}, {2}, {3}, {4}, {5}, {6},
                    {-1, Codes({10, 0, 20, 0, 10, 0, 21, 0}), 20, 2,
                        "\x0d\x0b\x0bWhere were you last night?\x0a\x0a\x8a\x8a\x0d\x0b\x0b"
                        "At the harbour, with Mr Oakes.\x0a\x0a"}},
                {1, 2, 3, 3, 4, 5, 6}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + OpNames[c.Op]);
        const QString path = Open(QLatin1String(c.File));
        const QByteArray original = ReadAll(path);
        ExpectRangesFollowRows("open");
        Prepare(*this, c.Op);
        const int last = Subtitles->Count() - 1;
        const QString lastText = (*Subtitles)[last].Text;
        // An edit of the last row, which the operation moves or leaves, undone after it.
        TypeAtEnd(last, QStringLiteral("Z"));
        ASSERT_EQ((*Subtitles)[last].Text, lastText + QStringLiteral("Z"));
        RunOp(*this, c.Op);
        ExpectRangesFollowRows("operation");
        Form->Grid()->setFocus();
        Act("actUndo")->trigger();
        ExpectRangesFollowRows("undo");
        for (const TSubtitleItem& item : *Subtitles)
            EXPECT_FALSE(item.Text.endsWith(QStringLiteral("Z"))) << item.Text.toStdString();
        Save();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        Messages.clear();
        const QByteArray saved = ReadAll(path);
        if (qEnvironmentVariableIsSet("CW_ROWROADS_DUMP"))
            QFile::copy(path, QStringLiteral("/tmp/rowroads-%1-%2").arg(int(c.Op)).arg(QLatin1String(c.File)));
        const bool ebu = QByteArray(c.File).endsWith(".stl");
        if (c.KnownFault) {
            // Kept in the table: once the writer is mended the case shows it and the mark goes.
            bool same = false;
            if (ebu) {
                ::testing::TestPartResultArray failures;
                {
                    ::testing::ScopedFakeTestPartResultReporter quiet(
                        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                    ExpectEbu(original, saved, c.Ebu);
                }
                same = failures.size() == 0;
            } else {
                same = saved == Applied(original, c.Changes);
            }
            EXPECT_FALSE(same) << "mended: " << c.KnownFault;
            if (!same)
                std::printf("known writer fault (%s %s): %s\n", c.File, OpNames[c.Op], c.KnownFault);
            continue;
        }
        if (ebu) {
            ExpectEbu(original, saved, c.Ebu);
            continue;
        }
        const QByteArray expected = Applied(original, c.Changes);
        EXPECT_TRUE(saved == expected) << "saved:\n" << saved.toStdString() << "expected:\n" << expected.toStdString();
    }
}

// The status bar's right panel ("n/m", or "n lines selected") follows every road that adds or removes
// rows, the waveform's included.
TEST_F(RowRoads, StatusBarCountsTheRowsAfterEveryRowRoad)
{
    const auto expectStatus = [this](const char* step) {
        SCOPED_TRACE(step);
        TUniqueList& rows = Form->Grid()->GetSelectedRows();
        const QString expected = rows.Count() == 1 ? QStringLiteral("%1/%2").arg(rows[0] + 1).arg(Subtitles->Count())
                                                   : QStringLiteral("%1 lines selected").arg(rows.Count());
        EXPECT_EQ(Form->StatusText(2), expected);
    };
    for (TRowOp op : {roDelete, roInsert, roDivide, roCombine, roPaste, roInfoRemoval}) {
        Open(QStringLiteral("coords_lf.srt"));
        Prepare(*this, op);
        RunOp(*this, op);
        expectStatus(OpNames[op]);
    }
    // Mouse on the waveform: a click at 3.5 s puts the cursor in row 1, which "Split at cursor" divides;
    // a drag over free time and "Add subtitle" adds a row.
    Open(QStringLiteral("coords_lf.srt"));
    WaveformDisplay->resize(800, 200);
    WaveformDisplay->ZoomRange(0, 12000);
    const auto x = [](int ms) { return WaveformDisplay->TimeToPixel(ms - WaveformDisplay->PositionMS()) + 0.5; };
    const auto mouse = [](QEvent::Type type, double at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF pos(at, 10);
        QMouseEvent event(type, pos, WaveformDisplay->mapToGlobal(pos), button, buttons, {});
        QApplication::sendEvent(WaveformDisplay, &event);
    };
    Click(1);
    mouse(QEvent::MouseButtonPress, x(3500), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x(3500), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(WaveformDisplay->GetRangeIdxAtCursorPos(), 1);
    Act("actWaveformSplitAtCursor")->trigger();
    ASSERT_EQ(Subtitles->Count(), 6);
    expectStatus("split at cursor");
    mouse(QEvent::MouseButtonPress, x(10500), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, x(11500), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x(11500), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(WaveformDisplay->IsOnlySelection());
    Act("actWaveformAddSubtitle")->trigger();
    ASSERT_EQ(Subtitles->Count(), 7);
    expectStatus("add subtitle");
}

// Teletext with a cumulative set (its rows built up on screen, first, between, last): a row inserted
// inside the set is a member between its neighbours; its first row given later times and sorted out
// of it leaves the set to the next row, and is no member where it lands.
TEST_F(RowRoads, EbuRowsInsertedOrSortedKeepTheCumulativeSetWhole)
{
    {
        SCOPED_TRACE("insert");
        const QString path = Open(QStringLiteral("teletext_850.stl"));
        const QByteArray original = ReadAll(path);
        Click(3);
        Player->Pos = 8800 * 10000;
        Act("actSubtitleInsert")->trigger();
        ASSERT_EQ(Subtitles->Count(), 8);
        TypeAtEnd(4, QStringLiteral("and,"));
        Save();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        ExpectEbu(original, ReadAll(path),
            {"00010", "00008",
                {{0}, {1}, {2}, {3}, {4}, {-1, Codes({10, 0, 8, 20, 10, 0, 9, 20}), 22, 0, "\x0d\x0b\x0b" "and,\x0a\x0a", 2}, {5},
                    {6}, {7}, {8}},
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    }
    {
        SCOPED_TRACE("sort");
        const QString path = Open(QStringLiteral("teletext_850.stl"));
        const QByteArray original = ReadAll(path);
        Click(2);
        Form->findChild<TTimeBox*>(QStringLiteral("tmdHide"))->SetValue(21000);
        Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"))->SetValue(20000);
        Act("actSubtitleSort")->trigger();
        ASSERT_EQ((*Subtitles)[6].Text, QStringLiteral("One,"));
        Save();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        ExpectEbu(original, ReadAll(path),
            {"00009", "00007",
                {{0}, {1}, {4, {}, 0, 0, {}, 1}, {5}, {6}, {7}, {2}, {3, Codes({10, 0, 20, 0, 10, 0, 21, 0}), 0, 0, {}, 0}, {8}},
                {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    }
}

// Range i stays the range of row i when the rows' times are read from another file, and when the
// document is replaced by a new one or closed while the video stays loaded.
TEST_F(RowRoads, RangesFollowTheDocumentWhileTheVideoStays)
{
    Open(QStringLiteral("coords_lf.srt"));
    const QString timings = Dir.filePath(QStringLiteral("later.srt"));
    QByteArray later = ReadAll(TestDataPath(QStringLiteral("engine/fidelity/coords_lf.srt")));
    later.replace("00:00:0", "00:00:1");
    QFile f(timings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(later);
    f.close();
    ASSERT_TRUE(Form->ReadSubtitleFile(timings, 0, 0, true));
    EXPECT_EQ((*Subtitles)[0].InitialTime, 11000u);
    ExpectRangesFollowRows("timings read");
    Act("actSubtitleNew")->trigger();
    ASSERT_TRUE(WaveformDisplay->IsPeakDataLoaded());
    ExpectRangesFollowRows("new");
    Act("actClose")->trigger();
    EXPECT_EQ(Subtitles->Count(), 0);
    ExpectRangesFollowRows("closed");
}

// A right-click selects the row and the editor shows it before the menu opens: what is typed after
// an entry of the menu goes into that row, not the one shown before.
TEST_F(RowRoads, TypingAfterTheRowMenuGoesIntoTheRightClickedRow)
{
    Open(QStringLiteral("coords_lf.srt"));
    const TQVSubtitles before = *Subtitles;
    for (const char* entry : {"Copy", "Mark"}) {
        SCOPED_TRACE(entry);
        Click(0);
        ASSERT_EQ(Memo()->toPlainText(), before[0].Text);
        bool chosen = false;
        QTimer::singleShot(50, Form, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text().remove(u'&') == QLatin1String(entry)) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    chosen = true;
                }
            if (!chosen)
                menu->close();
        });
        Click(4, Qt::NoModifier, Qt::RightButton);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(Form->Grid()->Selected(), 4);
        EXPECT_EQ(Memo()->toPlainText(), before[4].Text);
        QTest::mouseClick(Memo()->viewport(), Qt::LeftButton, {}, Memo()->viewport()->rect().bottomRight() - QPoint(2, 2));
        Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Memo(), QStringLiteral("!"));
        EXPECT_EQ((*Subtitles)[4].Text, before[4].Text + QStringLiteral("!"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((*Subtitles)[i].Text, before[i].Text) << i;
        (*Subtitles)[4].Text = before[4].Text;
    }
}

} // namespace

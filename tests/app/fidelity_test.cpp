// Open, edit, save through the main window and the real engine: the saved file is the opened one
// with exactly the user's changes, in its own encoding, byte-order mark and line ends.
#include "fidelityroad.h"

#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/saveroads.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "common/testenv.h"
#include "common/windowtest.h"
#include "common/filebytes.h"
#include "controls/listfill.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/rowloops.h"
#include "core/sourcefile.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

namespace {

TEST_P(FidelityRoad, SavedFileIsTheOpenedOneWithTheEdits)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString path = Dir.filePath(name);
    ASSERT_TRUE(QFile::copy(Fixture(name), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    const QString firstText = (*Subtitles)[0].Text;
    EditAsTheUser();
    ASSERT_TRUE(SubtitleInfo.Original.Changed);
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(SubtitleInfo.Original.FileName, path);
    const QString expected = Fixture(name + QStringLiteral(".road"));
    EXPECT_EQ(ReadAll(path), ReadAll(expected)) << "compare " << path.toStdString() << " with " << expected.toStdString();
    if (qEnvironmentVariableIsSet("CW_FIDELITY_KEEP"))
        QFile::copy(path, expected + QStringLiteral(".new"));

    // Reopened, the edits are there; a second save with no change writes the same bytes.
    const QByteArray saved = ReadAll(path);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    EXPECT_EQ((*Subtitles)[0].Text, firstText + QStringLiteral("X"));
    (*Subtitles)[0].Marked = !(*Subtitles)[0].Marked; // not a part of any file
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_EQ(ReadAll(path), saved);
}

INSTANTIATE_TEST_SUITE_P(Formats, FidelityRoad,
    ::testing::Values("styled.ass", "old.ssa", "sample.vtt", "coords_lf.srt", "czech_1250.srt", "utf16.srt", "frames.sub", "bilingual.smi", "reel.stl", "styled.ttml",
        "teletext_850.stl", "netflix.ttml", "harbour.smi"),
    [](const auto& info) { return QString::fromLatin1(info.param).replace(u'.', u'_').toStdString(); });

// Told that the file changed on disk, the user chooses to replace it.
TEST_F(FidelityRoad, AFileChangedOnDiskSavesThePlainWayAndSaysSo)
{
    SetMessageHook([this](TMessageKind kind, const QString& text) {
        Messages << text;
        return kind == TMessageKind::YesNo ? TMessageAnswer::Yes : TMessageAnswer::No;
    });
    const QString path = Dir.filePath(QStringLiteral("styled.ass"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("styled.ass")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("Dialogue: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,Added elsewhere\r\n");
    }
    (*Subtitles)[0].Text = QStringLiteral("Changed");
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("has changed on disk"))) << Messages[0].toStdString();
    EXPECT_TRUE(Form->StatusText(0).startsWith(QStringLiteral("Formatting from the original file could not be kept")))
        << Form->StatusText(0).toStdString();
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.contains("Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Changed")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("Added elsewhere"));
    EXPECT_FALSE(saved.contains("[Fonts]"));
}

// A cue moved in the editor panel's position boxes: the saved file changes in that cue's position
// alone, every other field of it kept.
TEST_F(FidelityRoad, AMovedCueChangesOnlyItsPosition)
{
    struct TCase {
        const char* file;
        int row;
        TSubtitleRect r;
        // What of the file changes; for EBU STL the byte at `at` (the block's vertical position).
        std::vector<std::pair<QByteArray, QByteArray>> changes;
        int at = -1;
    };
    const TCase cases[] = {
        {"styled.ass", 1, {700, 95, 0, 0}, {{"{\\pos(640,80)}CAFE OPEN", "{\\pos(700,95)}CAFE OPEN"}}},
        {"styled.ass", 4, {12, 34, 0, 0}, {{"Default,Bob,0,0,0,,Thanks", "Default,Bob,0,0,0,,{\\pos(12,34)}Thanks"}}},
        {"reel.stl", 2, {0, 4, 0, 0}, {{QByteArray(1, char(20)), QByteArray(1, char(4))}}, 1408 + 13},
        {"styled.ttml", 3, {20, 40, 60, 50},
            {{"8.000\">Nobody.", "8.000\" region=\"region1\">Nobody."},
                {"    </layout>",
                    "      <region xml:id=\"region1\" tts:origin=\"20% 40%\" tts:extent=\"40% 10%\"/>\n    </layout>"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Named as TTML files mostly are: which name a save of a .dfxp takes is another matter.
        const QString path = Dir.filePath(
            QString::number(c.row) + QFileInfo(QLatin1String(c.file)).fileName().replace(QStringLiteral(".dfxp"), QStringLiteral(".ttml")));
        ASSERT_TRUE(QFile::copy(Fixture(QLatin1String(c.file)), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        Select(c.row);
        Form->findChild<QSpinBox*>(QStringLiteral("numX"))->setValue(c.r.Left);
        Form->findChild<QSpinBox*>(QStringLiteral("numY"))->setValue(c.r.Top);
        Form->findChild<QSpinBox*>(QStringLiteral("numW"))->setValue(c.r.Right);
        Form->findChild<QSpinBox*>(QStringLiteral("numH"))->setValue(c.r.Bottom);
        ASSERT_EQ((*Subtitles)[c.row].R, c.r);
        ASSERT_TRUE(SubtitleInfo.Original.Changed);
        Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        QByteArray expected = ReadAll(Fixture(QLatin1String(c.file)));
        for (const auto& [was, now] : c.changes) {
            if (c.at >= 0) {
                ASSERT_EQ(expected.mid(c.at, was.size()), was);
                expected.replace(c.at, was.size(), now);
            } else {
                ASSERT_EQ(expected.count(was), 1) << was.toStdString();
                expected.replace(was, now);
            }
        }
        EXPECT_EQ(ReadAll(path), expected);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        EXPECT_EQ((*Subtitles)[c.row].R, c.r);
    }
}

// The output settings the user changed apply to a save into a loaded EBU STL file; the fields left
// at their start-up values keep the file's.
TEST_F(FidelityRoad, EbuOutputSettingsTheUserChangedApply)
{
    const QString path = Dir.filePath(QStringLiteral("reel.stl"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("reel.stl")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = ReadAll(path);
    ASSERT_NE(original.mid(14, 2), QByteArray("0F"));
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    const TEBUInfoData saved = EBUInfo;
    EBUInfo.LanguageCode = "0F";
    (*Subtitles)[0].Marked = !(*Subtitles)[0].Marked;
    SubtitleInfo.Original.Changed = true;
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EBUInfo = saved;
    QByteArray expected = original;
    expected.replace(14, 2, "0F");
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(FidelityRoad, CharactersTheEncodingCannotHoldAreAskedAbout)
{
    const QString path = Dir.filePath(QStringLiteral("czech.srt"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("czech_1250.srt")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    EXPECT_TRUE(Form->Form()->cboEncoding->currentText().startsWith(QStringLiteral("1250:")));
    const QByteArray original = ReadAll(path);

    // Plain text the code page holds: written in it, nothing asked.
    Select(0);
    Form->Form()->memSubtitle->setFocus();
    Form->Form()->memSubtitle->moveCursor(QTextCursor::End);
    Type(Form->Form()->memSubtitle, QStringLiteral("ž"));
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(ReadAll(path).contains("Nov\xE1kov\xE1\x9E\r\n"));

    // A character it cannot hold: asked; No leaves the file and the modified flag alone.
    Type(Form->Form()->memSubtitle, QStringLiteral("日"));
    const QByteArray before = ReadAll(path);
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("UTF-8")));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);

    // Yes writes UTF-8, the rest of the file as it was.
    Answer = TMessageAnswer::Yes;
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF" "1\r\n"));
    QString expected = QStringDecoder("windows-1250").decode(original);
    expected.replace(QStringLiteral("Nováková"), QStringLiteral("Novákováž日"));
    EXPECT_EQ(QString::fromUtf8(saved.mid(3)), expected);
    EXPECT_EQ(Form->Form()->cboEncoding->currentText(), QStringLiteral("65001: utf-8"));
}

// A byte of a broken UTF-8 sequence is kept as read, but neither UTF-16 nor UTF-32 can write it:
// choosing one of them asks as for characters a code page cannot hold, and Yes writes UTF-8 with the
// byte where it was.
TEST_F(FidelityRoad, ABrokenByteIsAskedAboutBeforeAUnicodeFormOtherThanUtf8)
{
    QApplication::setActiveWindow(Form);
    const QByteArray original = ReadAll(Fixture(QStringLiteral("broken_bytes.srt")));
    ASSERT_TRUE(original.contains("pla\xEEt"));
    for (const int codePage : {1200, 1201, 12000}) {
        SCOPED_TRACE(codePage);
        const QString path = OpenCopy(Fixture(QStringLiteral("broken_bytes.srt")), QStringLiteral("broken%1.srt").arg(codePage));
        ASSERT_FALSE(path.isEmpty());
        Select(1);
        Form->Form()->memSubtitle->setFocus();
        Form->Form()->memSubtitle->moveCursor(QTextCursor::End);
        Type(Form->Form()->memSubtitle, QStringLiteral("X"));
        ASSERT_TRUE(SelectCodePage(Form->Form()->cboEncoding, codePage));
        Messages.clear();
        Answer = TMessageAnswer::No;
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("UTF-8")));
        EXPECT_EQ(ReadAll(path), original);
        EXPECT_TRUE(SubtitleInfo.Original.Changed);

        Answer = TMessageAnswer::Yes;
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        QByteArray expected = original;
        expected.replace("Second line\r\n", "Second lineX\r\n");
        EXPECT_EQ(ReadAll(path), expected);
        Answer = TMessageAnswer::No;
    }
}

TEST_F(FidelityRoad, TheTranslationFileKeepsItsLinesOnTheNextSave)
{
    const QString path = Dir.filePath(QStringLiteral("styled.ass"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("styled.ass")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    for (TSubtitleItem& item : *Subtitles)
        item.Translation = QStringLiteral("T: ") + item.Text;
    const QString translation = Dir.filePath(QStringLiteral("styled.fr.ass"));
    SetSaveDialogHook([&](const TSaveDialogRequest& request) -> std::optional<TSaveDialogChoice> {
        return TSaveDialogChoice{translation, static_cast<int>(request.FormatIndexes.indexOf(27))};
    });
    Form->Action(QStringLiteral("actSubtitleSaveTranslationAs"))->trigger();
    SetSaveDialogHook({});
    QByteArray first = ReadAll(translation);
    ASSERT_TRUE(first.contains("T: CAFE OPEN"));
    // What the writer never makes (a comment line) shows that the next save starts from this file.
    first.replace("[Events]\r\n", "[Events]\r\n; checked by the editor\r\n");
    {
        QFile f(translation);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(first);
    }
    LoadedSource[1] = RecordSourceFile(translation, 27, 65001);
    (*Subtitles)[1].Translation = QStringLiteral("Le CAFE");
    Form->Action(QStringLiteral("actSubtitleSaveTranslation"))->trigger();
    // The file the translation was saved to is the one its rows now come from: one line changes.
    QByteArray expected = first;
    expected.replace("T: CAFE OPEN", "Le CAFE");
    EXPECT_EQ(ReadAll(translation), expected);
}

TEST_F(FidelityRoad, MemosKeepSpecialSpacesAndSeparatorsAsTyped)
{
    const QString path = Dir.filePath(QStringLiteral("spaces.srt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n10\u00A0km\u2009h\u2028next\n").toUtf8());
    }
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    ASSERT_EQ((*Subtitles)[0].Text, QStringLiteral("10\u00A0km\u2009h\u2028next"));
    Select(0);
    QPlainTextEdit* memo = Form->Form()->memSubtitle;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("!"));
    EXPECT_EQ((*Subtitles)[0].Text, QStringLiteral("10\u00A0km\u2009h\u2028next!"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, QStringLiteral("two"));
    EXPECT_EQ((*Subtitles)[0].Text, QStringLiteral("10\u00A0km\u2009h\u2028next!|two"));
}

} // namespace

namespace {


// Files as other tools write them: one character typed into one row and Ctrl+S change that row's
// text alone; a literal "|" of the file stays one, and the status bar has nothing to report.
TEST_F(FidelityRoad, OneTypedCharacterChangesOneCharacterOfTheFile)
{
    const struct {
        const char* file;
        int row;
        QByteArray was, now;
        int at = -1; // where the character is typed: after this many characters, or at the end
    } cases[] = {
        {"aegisub_actor.ass", 0, "{\\i0} file\n", "{\\i0} fileX\n"},
        {"aegisub_actor.ass", 1, "EXIT | ENTRANCE\n", "EXIT | ENTRANCEX\n"},
        {"libass_order.ass", 3, "Fourth event\n", "Fourth eventX\n"},
        {"ripped_numbers.srt", 2, "A | literal bar\r\n", "A | literal barX\r\n"},
        {"ripped_numbers.srt", 4, "after this", "after thisX"},
        // A file's only cue, with no text and no line end after its times.
        {"stray_line.srt", 0, "04,000", "04,000\nX"},
        {"youtube.vtt", 1, "</ruby> reading\n", "</ruby> readingX\n"},
        {"browser.vtt", 3, "Four\n", "FourX\n"},
        {"mplayer.sub", 1, "plain line\r\n", "plain lineX\r\n"},
        // A UTF-8 file with bytes of another code page in it: the rows around keep those bytes.
        {"fidelity/broken_bytes.srt", 1, "Second line\r\n", "Second lineX\r\n"},
        // A SAMI cue followed in its text by a SYNC of another language alone, which ends it.
        {"fidelity/separate_langs.smi", 0, "    Le train part.\n", "    Le train part.X\n"},
        // Inside a karaoke word: that word's span alone changes.
        {"fidelity/karaoke.dfxp", 0, ">row </span>", ">roXw </span>", 12},
        // At the end of a karaoke line: the last word's span takes it.
        {"fidelity/karaoke.dfxp", 1, ">stream</span>", ">streamX</span>"},
        // At the end of an indented DFXP text: right after it, before the closing tag's indentation.
        {"fidelity/indented.dfxp", 1, "then left.</span>\n   </p>", "then left.</span>X\n   </p>"},
        {"fidelity/indented.dfxp", 2, "at dawn.\n   </p>", "at dawn.X\n   </p>"},
        // Text as HTML parsers read it (a '<' that opens no tag, an HTML entity, a lone '&').
        {"quirks/ttml_loose_text.dfxp", 0, "on the quay\n", "on the quayX\n"},
        // The last SAMI row, which the file gives no end: none is added.
        {"fidelity/open_end.smi", 2, "\xE3\x82\x8B\xE3\x80\x82\r\n", "\xE3\x82\x8B\xE3\x80\x82X\r\n"},
        {"fidelity/own_lines.smi", 3, "at the end.</P>", "at the end.X</P>"},
        // Before a WebVTT ruby: its markup stays.
        {"fidelity/ruby_refs.vtt", 0, "\n<ruby>", "\nX<ruby>", 0},
        // Inside markup a WebVTT file names as text: it stays text.
        {"fidelity/tutorial.vtt", 1, "&lt;h1&gt; tags", "&lt;hX1&gt; tags", 20},
        // After a MicroDVD text's trailing blanks: they stay.
        {"trailing_spaces.sub", 0, "go.   \r\n", "go.X   \r\n"},
        // A paragraph over indented lines: they stay as the file wrote them.
        {"fidelity/speech.smi", 1, "should leave before it\r\n", "should leave before itX\r\n"},
        // A teletext subtitle over three blocks: its colour and background codes stay, its last block
        // takes the character.
        {"fidelity/spread.stl", 1, "the left.\x8f", "the left.X"},
        // Teletext rows as broadcast tools box them: right after the last character shown, before the
        // spacing codes, blanks, new line and box end that close the field.
        {"fidelity/boxed_rows.stl", 0, "gap.\x1c\x1d \x8a\n\n\x8f", "gap.X\x1c\x1d \x8a\n\n"},
        {"fidelity/boxed_rows.stl", 1, "Dover.     \n\n\x8f", "Dover.X     \n\n"},
        // At the end of a MicroDVD text whose last lines are empty: on the last of them, before the blanks.
        {"empty_lines.sub", 0, "Newlines |||  \r\n", "Newlines |||X  \r\n"},
        {"empty_lines.sub", 1, "Last||\r\n", "Last||X\r\n"},
        {"youtube.sbv", 1, "a workbench\n", "a workbenchX\n"},
        {"youtube.sbv", 2, "get started", "get startedX"},
        {"mplayer_mpl2.txt", 0, "|plain line\n", "|plain lineX\n"},
        {"mplayer_mpl2.txt", 1, " Second  \n", " SecondX  \n"},
        // A longer SCC caption: its words and its line's time code, so that it still shows on its frame.
        {"fidelity/broadcast.scc", 1, "01:00:05:00\t9420 94d0 5468 e520 f4e9 64e5 20e3 ef6d e573 20e9 6e20 f4f7 e9e3 e520 6120 6461 "
                                     "792c 9470 73ef 206d e96e 6420 f468 e520 73f4 e570 7320 ef6e 20f4 68e5 20ec e5e6 f4ae 942c",
            "01:00:04:29\t9420 94d0 5468 e520 f4e9 64e5 20e3 ef6d e573 20e9 6e20 f4f7 e9e3 e520 6120 6461 "
            "792c 9470 73ef 206d e96e 6420 f468 e520 73f4 e570 7320 ef6e 20f4 68e5 20ec e5e6 f4ae 5880 942c"},
        // After an SCC caption's closing italics: inside them, with no mid-row code (a space) before it.
        {"fidelity/styled_popon.scc", 0, "00:00:02:00\t9420 9420 94ae 94ae 9470 9470 cbe5 e570 2075 7080 91ae 91ae f468 e520 ecef ef6b ef75 f4ae 942f",
            "00:00:01:29\t9420 9420 94ae 94ae 9470 9470 cbe5 e570 2075 7080 91ae 91ae f468 e520 ecef ef6b ef75 f4ae 5880 942f"},
        // A roll-up row that starts with an extended character sent without the basic one before it:
        // its codes stay, the character goes into the last word's padding.
        {"fidelity/live_rollup.scc", 2, "d320 d5d0 ae80\n", "d320 d5d0 ae58\n"},
        // A pop-on row one cell wider than the screen (a mid-row code before its full stop): it keeps
        // its layout and its line's time code, the character in the last word's padding.
        {"fidelity/wide_row.scc", 1, "9120 9120 ae80 942c", "9120 9120 ae58 942c"},
        // A paint-on row that the captions painted on after it show too: the character goes into the
        // blank words after its text, a backspace after it takes it back before the next row is painted.
        {"fidelity/painted_rows.scc", 1, "9170 f468 e5f2 e520 2080 92d0", "9170 f468 e5f2 e558 94a1 92d0"},
        // A paint-on row whose last characters a caption before painted, this one writing over its
        // start: its words send them again before the character, where the decoder's cursor stands.
        {"painted_over.scc", 1, "ceef f2f4 6880\r\n", "ceef f2f4 6820 e6e9 e5ec 6458\r\n"},
        // After a transparent space: it stays the code it was.
        {"fidelity/styled_popon.scc", 1, "00:00:05:00\t9420 9420 94ae 94ae 9470 9470 cdf2 ae80 91b9 91b9 c2f2 eff7 6e20 e973 2068 e5f2 e5ae 942f",
            "00:00:04:29\t9420 9420 94ae 94ae 9470 9470 cdf2 ae80 91b9 91b9 c2f2 eff7 6e20 e973 2068 e5f2 e5ae 5880 942f"},
    };
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Named as TTML files mostly are: which name a save of a .dfxp takes is another matter.
        const QString path = Dir.filePath(
            QString::number(c.row) + QFileInfo(QLatin1String(c.file)).fileName().replace(QStringLiteral(".dfxp"), QStringLiteral(".ttml")));
        ASSERT_TRUE(QFile::copy(KeepFixture(c.file), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = ReadAll(path);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        Select(c.row);
        QPlainTextEdit* memo = TypeInMemo(c.at, QStringLiteral("X"));
        ASSERT_TRUE(SubtitleInfo.Original.Changed);
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
        QByteArray expected = original;
        ASSERT_EQ(expected.count(c.was), 1);
        expected.replace(c.was, c.now);
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

// The first save after opening a script as Aegisub writes it on Windows (CRLF line ends, Comment
// lines between the events, no line end after the last): rows typed into, deleted or added at either
// end or between change those rows' lines alone; every comment and line end stays.
TEST_F(FidelityRoad, TheFirstSaveAfterOpeningChangesTheEditedRowsAlone)
{
    enum TStep { TypedInto, Deleted, AddedAfter, AddedBefore }; // an added row gets "New" typed into it
    const QByteArray first = "Ann,0,0,0,,First row\r\n", last = "Ann,0,0,0,,Last row";
    const QByteArray firstLine = "Dialogue: 0,0:00:01.00,0:00:03.00,Default," + first;
    const QByteArray lastLine = "Dialogue: 0,0:00:09.50,0:00:11.00,Default," + last;
    const QByteArray third = "Dialogue: 0,0:00:05.50,0:00:07.00,Default,Ann,0,0,0,,Third row\r\n";
    // The comment before the first event stays with it; the file's last line keeps having no line end.
    const QByteArray opening = "Comment: 0,0:00:00.00,0:00:00.00,Default,,0,0,0,,opening song\r\n";
    const QByteArray addedFirst = "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,New\r\n" + opening;
    const QByteArray addedLast = lastLine + "\r\nDialogue: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,New";
    const struct {
        const char* what;
        std::vector<std::pair<TStep, int>> steps; // each on a row, in turn
        std::vector<std::pair<QByteArray, QByteArray>> changes;
    } cases[] = {
        {"the first row typed into", {{TypedInto, 0}}, {{first, "Ann,0,0,0,,First rowX\r\n"}}},
        {"the last row typed into", {{TypedInto, 4}}, {{last, "Ann,0,0,0,,Last rowX"}}},
        {"both ends typed into, a row between deleted", {{TypedInto, 0}, {TypedInto, 4}, {Deleted, 2}},
            {{first, "Ann,0,0,0,,First rowX\r\n"}, {last, "Ann,0,0,0,,Last rowX"}, {third, ""}}},
        {"the second row typed into, the last and the first deleted", {{TypedInto, 1}, {Deleted, 4}, {Deleted, 0}},
            {{"Second {\\i1}row{\\i0}\r\n", "Second {\\i1}row{\\i0}X\r\n"}, {firstLine, ""}, {lastLine, ""}}},
        {"a row added before the first", {{AddedBefore, 0}}, {{opening, addedFirst}}},
        {"a row added after the last", {{AddedAfter, 4}}, {{lastLine, addedLast}}},
        {"rows added at both ends, one between typed into", {{AddedAfter, 4}, {TypedInto, 2}, {AddedBefore, 0}},
            {{opening, addedFirst}, {third, third.chopped(2) + "X\r\n"}, {lastLine, addedLast}}},
    };
    QApplication::setActiveWindow(Form);
    const QString fixture = KeepFixture("aegisub_crlf_comments.ass");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Dir.filePath(QStringLiteral("first%1.ass").arg(n++));
        ASSERT_TRUE(QFile::copy(fixture, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        ASSERT_EQ(Subtitles->Count(), 5);
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        int rows = 5;
        for (const auto& [step, row] : c.steps) {
            Select(row);
            if (step == Deleted) {
                Form->Action(QStringLiteral("actSubtitleDelete"))->trigger();
                --rows;
                continue;
            }
            if (step != TypedInto) {
                Form->Action(QLatin1String(step == AddedAfter ? "actSubtitleInsert" : "actSubtitleInsertBefore"))->trigger();
                ++rows;
            }
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, step == TypedInto ? QStringLiteral("X") : QStringLiteral("New"));
        }
        ASSERT_EQ(Subtitles->Count(), rows);
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
        QByteArray expected = ReadAll(fixture);
        for (const auto& [was, now] : c.changes) {
            ASSERT_EQ(expected.count(was), 1) << was.toStdString();
            expected.replace(was, now);
        }
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

// Time and text of one row changed together: in files whose fields stand in another order, whose
// timestamps have no hours, or whose codes and blanks the writer would write otherwise, only those
// bytes change, in the file's own forms.
TEST_F(FidelityRoad, ATimeAndTextEditKeepsTheFilesOwnLayout)
{
    const struct {
        const char* file;
        int row;
        std::vector<std::pair<QByteArray, QByteArray>> changes;
        int at = -1; // where the character is typed: after this many characters, or at the end
    } cases[] = {
        {"libass_order.ass", 1,
            {{"Default,0:00:02.00,0:00:04.00,B", "Default,0:00:02.20,0:00:04.00,B"}, {"Second event\n", "Second eventX\n"}}},
        {"apart_times.ass", 2,
            {{"0:00:07.25,Default,0:00:05.00,", "0:00:07.25,Default,0:00:05.20,"}, {"with commas\r\n", "with commasX\r\n"}}},
        {"short_form.vtt", 1,
            {{"00:05.000 -->  00:09.000 line:0", "00:05.200 -->  00:09.000 line:0"}, {"could die.\n", "could die.X\n"}}},
        // Typed inside the italics of a whole-cue code, before the blanks after the text.
        {"fidelity/workshop.sub", 0, {{"{50}{112}{Y:i}Previously on Harbour Lights...   ", "{55}{112}{Y:i}Previously on Harbour Lights...X   "}},
            34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Dir.filePath(QString::number(c.row) + QFileInfo(QLatin1String(c.file)).fileName());
        ASSERT_TRUE(QFile::copy(KeepFixture(c.file), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray expected = ReadAll(path);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        Select(c.row);
        TypeInMemo(c.at, QStringLiteral("X"));
        auto* show = Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
        ASSERT_NE(show, nullptr);
        show->SetValue(show->Value() + 200);
        Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
        for (const auto& [was, now] : c.changes) {
            ASSERT_EQ(expected.count(was), 1) << was.toStdString();
            expected.replace(was, now);
        }
        EXPECT_EQ(ReadAll(path), expected);
    }
}

// A show time typed into the show box, Enter, Ctrl+S: that time alone changes in the file, written
// as the file writes its times, and the row's text keeps every mark.
TEST_F(FidelityRoad, ATypedShowTimeChangesThatTimeAlone)
{
    const struct {
        const char* file;
        int row;
        const char* typed;
        QByteArray was, now;
    } cases[] = {
        {"ssa_tags.srt", 1, "00:01:00.100", "00:01:00,000 --> 00:02:00,000", "00:01:00,100 --> 00:02:00,000"},
        {"ssa_tags.srt", 0, "00:00:00.500", "00:00:00,000 --> 00:01:00,000", "00:00:00,500 --> 00:01:00,000"},
        // A start before zero (times shifted by a script), read as zero: the new one as the file's
        // other times are written, its sign gone.
        {"fidelity/shifted_back.ass", 0, "00:00:00.100", "0,-0:00:01.20,0:00:02.00,", "0,0:00:00.10,0:00:02.00,"},
        // Hundredths as the file writes them; a time they cannot hold gets thousandths.
        {"centiseconds.srt", 0, "00:00:00.100", "00:00:00,00 --> 00:00:02,50", "00:00:00,10 --> 00:00:02,50"},
        {"centiseconds.srt", 1, "00:00:03.055", "00:00:03,00 --> 00:00:05,00", "00:00:03,055 --> 00:00:05,00"},
        {"short_form.vtt", 1, "00:00:05.100", "00:05.000 -->  00:09.000 line:0", "00:05.100 -->  00:09.000 line:0"},
        {"youtube.sbv", 1, "00:00:04.260", "0:00:04.160,0:00:07.520", "0:00:04.260,0:00:07.520"},
        {"mplayer_mpl2.txt", 1, "00:00:03.100", "[30][52]", "[31][52]"},
        // A pop-on SCC caption: its flip's line moves, in the file's own non-drop-frame form.
        {"fidelity/styled_popon.scc", 1, "00:00:05.672", "00:00:05:00\t", "00:00:05:03\t"},
        // A roll-up caption, which the next one's start ends: its text moves to a line of its own, and
        // an erase where it came keeps the end of the one before; drop-frame and blanks as the file has them.
        {"fidelity/live_rollup.scc", 2, "00:00:05.973", "00:00:05;20 9426 9426 94ad 94ad 9470 9470 9220",
            "00:00:05;20 9426 9426 94ad 94ad 9470 9470 942c 942c\n\n00:00:05;29 9220"},
        // A paint-on caption painted over the rows of the one before, starting inside its line: its
        // words move to a line of their own, and the one before shows on until it comes (an erase
        // would take the rows it shows too).
        {"fidelity/painted_rows.scc", 2, "00:00:03.403", "92d0 6eef f780\n", "92d0\n\n00:00:03:12\t6eef f780\n"},
        // The same where it is painted on a row above those rows, so that its text does not start with
        // the text of the one before.
        {"painted_above.scc", 1, "00:00:04.237", "9429 9429 1370 1370 ceef f2f4 6820 6761 f4e5\r\n",
            "9429 9429 1370 1370\r\n\r\n00:00:04:07\tceef f2f4 6820 6761 f4e5\r\n"},
        // One painted on right after it, whose words come after its own on the line: they go along, so
        // that one comes as many frames later, ending this one as it comes.
        {"fidelity/painted_rows.scc", 1, "00:00:03.236", "9170 f468 e5f2 e520 2080 92d0 6eef f780\n",
            "9170\n\n00:00:03:07\tf468 e5f2 e520 2080 92d0 6eef f780\n"},
        // A one-frame pop-on caption moved past its end: its flip and erase line moves, keeping its frame.
        {"keep/flash_popon.scc", 1, "00:00:05.105", "00:00:05;00 942f 942c", "00:00:05;03 942f 942c"},
        // A flip with the next caption's memory erase after it on its line: that erase moves with it.
        {"popon_clear_after_flip.scc", 0, "00:00:03.136", "00:00:03;00 9420 942f 94ae", "00:00:03;03 9420 942f 94ae"},
    };
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Dir.filePath(QString::number(c.row) + QFileInfo(QLatin1String(c.file)).fileName());
        ASSERT_TRUE(QFile::copy(KeepFixture(c.file), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray expected = ReadAll(path);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        Select(c.row);
        auto* show = Form->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
        ASSERT_NE(show, nullptr);
        show->setFocus();
        show->selectAll();
        QTest::keyClicks(show, QLatin1String(c.typed));
        QTest::keyClick(show, Qt::Key_Return);
        ASSERT_EQ(TTimeBox::TimeText((*Subtitles)[c.row].InitialTime), QLatin1String(c.typed));
        QTest::keyClick(show, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        ASSERT_EQ(expected.count(c.was), 1);
        expected.replace(c.was, c.now);
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

// A SubRip file whose counters skip a number (a block taken out by hand): a row deleted or added
// renumbers the counters after it, counting on from the one before; those before it stay.
TEST_F(FidelityRoad, SubRipCountersCountOnFromTheRowDeletedOrAdded)
{
    const QByteArray six = "\r\n6\r\n00:00:09,000 --> 00:00:10,000\r\nSix\r\n";
    const struct {
        const char* what;
        int row;
        bool insert;
        std::vector<std::pair<QByteArray, QByteArray>> changes;
    } cases[] = {
        {"the last row deleted", 4, false, {{six, ""}}},
        {"a row added after the last", 4, true, {{six, six + "\r\n7\r\n00:00:10,001 --> 00:00:11,001\r\nNew\r\n"}}},
        {"a row before the gap deleted", 1, false,
            {{"2\r\n00:00:03,000 --> 00:00:04,000\r\nTwo\r\n\r\n", ""}, {"4\r\n00:00:05", "2\r\n00:00:05"},
             {"5\r\n00:00:07", "3\r\n00:00:07"}, {"6\r\n00:00:09", "4\r\n00:00:09"}}},
    };
    QApplication::setActiveWindow(Form);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = OpenCopy(Fixture(QStringLiteral("gapped_counters.srt")), QStringLiteral("gapped%1.srt").arg(n++));
        ASSERT_FALSE(path.isEmpty());
        QByteArray expected = ReadAll(Fixture(QStringLiteral("gapped_counters.srt")));
        Select(c.row);
        if (c.insert) {
            Form->Action(QStringLiteral("actSubtitleInsert"))->trigger();
            Form->Form()->memSubtitle->setFocus();
            QTest::keyClicks(Form->Form()->memSubtitle, QStringLiteral("New"));
        } else {
            Form->Action(QStringLiteral("actSubtitleDelete"))->trigger();
        }
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        for (const auto& [was, now] : c.changes) {
            ASSERT_EQ(expected.count(was), 1) << was.toStdString();
            expected.replace(was, now);
        }
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

TEST_F(FidelityRoad, ARowInsertedIntoAFileOfOtherFieldOrderIsLaidOutAsItsOwn)
{
    const QString path = Dir.filePath(QStringLiteral("order.ass"));
    ASSERT_TRUE(QFile::copy(KeepFixture("libass_order.ass"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = ReadAll(path);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    Select(1);
    Form->Action(QStringLiteral("actSubtitleInsert"))->trigger();
    ASSERT_EQ(Subtitles->Count(), 5);
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
    // The file with one line more after the second event: the new row's, its fields in the file's order.
    const QByteArray saved = ReadAll(path);
    const qsizetype at = original.indexOf("Second event\n") + qsizetype(strlen("Second event\n"));
    ASSERT_TRUE(saved.startsWith(original.left(at)));
    ASSERT_TRUE(saved.endsWith(original.mid(at)));
    const QString line = QString::fromUtf8(saved.mid(at, saved.size() - original.size()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Dialogue: 0,Default,0:00:0\\d\\.\\d\\d,0:00:0\\d\\.\\d\\d,,0,0,0,,\n$"))
                    .match(line)
                    .hasMatch())
        << line.toStdString();
}

// Events under Format lines of different orders: a row the writer cannot lay out as the file does
// makes the save write the file anew, and the status bar says so.
TEST_F(FidelityRoad, ASaveThatCannotKeepTheFileSaysSo)
{
    const QString path = Dir.filePath(QStringLiteral("joined.ass"));
    QByteArray joined = ReadAll(KeepFixture("libass_order.ass"));
    joined += "Format: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\n"
              "Dialogue: 0,0:00:09.00,0:00:10.00,Default,C,0,0,0,,Joined event\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(joined);
    }
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    ASSERT_EQ(Subtitles->Count(), 5);
    Select(1);
    Form->Action(QStringLiteral("actSubtitleInsert"))->trigger();
    ASSERT_EQ(Subtitles->Count(), 6);
    Form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    EXPECT_TRUE(Form->StatusText(0).contains(QStringLiteral("5 of the 5 subtitles"))) << Form->StatusText(0).toStdString();
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.contains("Second event") && saved.contains("Joined event")) << saved.toStdString();
    EXPECT_FALSE(saved.startsWith("\xEF\xBB\xBF")) << "the file had no byte-order mark";
}

// Ctrl+S writes the very file opened, whichever of its format's extensions it has (or another): no
// file of the format's first extension appears beside it.
TEST_F(FidelityRoad, CtrlSWritesTheOpenedFileWhateverItsExtension)
{
    const struct {
        const char* fixture;
        const char* name;
        int32_t format;
    } cases[] = {
        {"engine/fidelity/karaoke.dfxp", "karaoke.dfxp", 33},
        {"engine/fidelity/styled.ttml", "styled.xml", 33},
        {"engine/microdvd.txt", "microdvd.txt", 12},
        {"engine/mpl2.txt", "mpl2.mpl", 13},
        {"engine/jacosub.jss", "jacosub.js", 10},
        {"engine/powerdivx.psb", "powerdivx.txt", 16},
        {"engine/sami.smi", "sami.sami", 20},
        {"engine/tmplayer.txt", "tmplayer.sub", 30},
        {"engine/keep/libass_order.ass", "libass.ssa", 27},
        {"engine/keep/browser.vtt", "browser.webvtt", 32},
        {"engine/keep/ripped_numbers.srt", "ripped.txt", 25},
    };
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Dir.filePath(QLatin1String(c.name) + QStringLiteral(".dir"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(QFile::copy(TestDataPath(QLatin1String(c.fixture)), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = ReadAll(path);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        ASSERT_EQ(SubtitleInfo.Original.Format, c.format);
        Select(0);
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("Q"));
        ASSERT_TRUE(SubtitleInfo.Original.Changed);
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_EQ(SubtitleInfo.Original.FileName, path);
        const QByteArray saved = ReadAll(path);
        EXPECT_EQ(saved.count('Q'), original.count('Q') + 1);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(c.name)});
    }
}

} // namespace

// Save As into a format with line limits and a character table of its own: the user hears how many
// subtitles did not fit, and a format that holds everything says nothing.
TEST_F(FidelityRoad, SaveAsIntoAFormatThatCutsTextSaysHowManySubtitles)
{
    const QString path = Dir.filePath(QStringLiteral("episode.srt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\r\n00:00:01,000 --> 00:00:03,000\r\nShort and plain.\r\n\r\n"
                "2\r\n00:00:04,000 --> 00:00:07,000\r\n"
                "This first line of the subtitle is far too long for the format,\r\n"
                "and the second line of it is every bit as long as the first one,\r\n"
                "and then comes a third line that no two lines of fifty can hold.\r\n\r\n"
                "3\r\n00:00:08,000 --> 00:00:09,000\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n\r\n"
                "4\r\n00:00:10,000 --> 00:00:11,000\r\n<i>Fits well.</i>\r\n\r\n");
    }
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    const QList<TSubtitleItem> before(Subtitles->begin(), Subtitles->end());
    const auto saveAs = [&](const QString& name, int32_t format) {
        SetSaveDialogHook([&](const TSaveDialogRequest& request) -> std::optional<TSaveDialogChoice> {
            return TSaveDialogChoice{name, static_cast<int>(request.FormatIndexes.indexOf(format))};
        });
        Form->Action(QStringLiteral("actSubtitleSaveAs"))->trigger();
        SetSaveDialogHook({});
    };
    const QString cavena = Dir.filePath(QStringLiteral("episode.890"));
    saveAs(cavena, 9);
    ASSERT_TRUE(QFile::exists(cavena));
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("2 subtitles did not fit the Cavena 890 format")))
        << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(cavena));
    EXPECT_EQ(SubtitleInfo.Original.FileName, cavena);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    // The window keeps every word.
    ASSERT_EQ(Subtitles->Count(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ((*Subtitles)[i].Text, before[i].Text);

    Messages.clear();
    saveAs(Dir.filePath(QStringLiteral("again.srt")), 25);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

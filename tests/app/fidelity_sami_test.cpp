// SAMI files opened, edited and saved through the main window and the real engine: the rows typed
// into, retimed, deleted or added change their own lines alone, and every other language's text stays.
#include "fidelityroad.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "app/saveroads.h"
#include "common/filebytes.h"
#include "core/enginebridge.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

namespace {

// Rows from a SAMI file with a speaker's paragraph in a SYNC of its own, saved as SubRip and then as
// SAMI through Save as (the second written by the SAMI writer, not kept from a SAMI file): the program
// and, where it is at hand, ffmpeg read it back as the rows the window showed, each cue's text in its
// own times, the speaker's alone.
TEST_F(FidelityRoad, ASamiWrittenAnewReadsBackAsShown)
{
    const QString path = Dir.filePath(QStringLiteral("address.smi"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("address.smi")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    const auto rows = [] {
        QStringList out;
        for (const TSubtitleItem& item : *Subtitles)
            out << QStringLiteral("%1-%2 %3").arg(item.InitialTime).arg(item.FinalTime).arg(item.Text);
        return out;
    };
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 4);
    ASSERT_EQ(shown[0], QStringLiteral("0-20 Chair of the Harbour Board"));
    const auto saveAs = [&](const QString& name, int32_t format) {
        SetSaveDialogHook([&](const TSaveDialogRequest& request) -> std::optional<TSaveDialogChoice> {
            return TSaveDialogChoice{name, static_cast<int>(request.FormatIndexes.indexOf(format))};
        });
        Form->Action(QStringLiteral("actSubtitleSaveAs"))->trigger();
        SetSaveDialogHook({});
    };
    saveAs(Dir.filePath(QStringLiteral("address.srt")), 25);
    const QString saved = Dir.filePath(QStringLiteral("address-new.smi"));
    saveAs(saved, 20);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    ASSERT_TRUE(Form->OpenSubtitleFile(saved));
    EXPECT_EQ(rows().join(u'\n').toStdString(), shown.join(u'\n').toStdString());

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return;
    QProcess run;
    run.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), saved, QStringLiteral("-f"),
                          QStringLiteral("srt"), QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    // ffmpeg's SubRip: number, times, lines, blank line.
    QStringList read;
    const QStringList blocks =
        QString::fromUtf8(run.readAllStandardOutput()).remove(u'\r').split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    const auto ms = [](const QString& t) {
        const QTime time = QTime::fromString(t.trimmed(), QStringLiteral("hh:mm:ss,zzz"));
        return time.isValid() ? time.msecsSinceStartOfDay() : -1;
    };
    for (const QString& block : blocks) {
        QStringList lines = block.trimmed().split(u'\n');
        if (lines.size() < 3)
            continue;
        const QStringList times = lines[1].split(QStringLiteral(" --> "));
        read << QStringLiteral("%1-%2 %3").arg(ms(times.value(0))).arg(ms(times.value(1))).arg(lines.mid(2).join(u'|'));
    }
    EXPECT_EQ(read.join(u'\n').toStdString(), shown.join(u'\n').toStdString());
}

// A SAMI row deleted from the grid: its own lines go, or, where its start ended the row before it,
// its paragraphs stay and clear the screen; another language's paragraphs and SYNCs stay as they
// were; the blank lines between blocks and before the body's end stay as they were.
TEST_F(FidelityRoad, ADeletedSamiRowTakesItsOwnLinesAlone)
{
    const struct {
        const char* file;
        int row;
        QByteArray was, now;
    } cases[] = {
        {"own_lines.smi", 2, "<P Class=\"ENUSCC\">First, the moon.</P>\n</SYNC>\n<SYNC Start=\"8000\">\n", ""},
        {"own_lines.smi", 3, "<SYNC Start=\"9000\">\n<P Class=\"ENUSCC\">Questions at the end.</P>\n</SYNC>\n", ""},
        {"parted.smi", 1, "Steady now,<br>steady.\r\n", "&nbsp;\r\n"},
        {"parted.smi", 3, "<SYNC Start=9000>\r\n<P Class=KRCC>\r\nHome at last.\r\n\r\n", ""},
        // Ended by the next cue's start, over two styled paragraphs after a cue in two languages: the
        // deleted cue is cleared in place, its styles and id stay, and so does the next cue.
        {"nets.smi", 1,
            "Nets are out.\n        </P>\n        <P class=\"ENCC\" Style=\"text-align:left;\">\n            Hold the line.\n",
            "&nbsp;\n        </P>\n        <P class=\"ENCC\" Style=\"text-align:left;\">\n            &nbsp;\n"},
        {"speech.smi", 2, "or wait until the evening,<br>\r\n          when the wind has dropped.", "&nbsp;"},
        // Another language's text in the deleted row's SYNC: the row's own paragraph is cleared where
        // its SYNC ended the row before, else taken out; the other language's stays, as do the SYNCs.
        {"bilingual.smi", 2, "<SYNC Start=4000><P Class=ENUSCC><i>Fine</i>\r\n", "<SYNC Start=4000><P Class=ENUSCC>&nbsp;\r\n"},
        {"narrated.smi", 1, "  <P Class=ENUSCC ID=Source>Guide</P>\r\n  <P Class=ENUSCC><i>Look</i> under this rock.</P>\r\n", ""},
        // Each language in SYNCs of its own: the row's SYNC and the one that cleared it go, the other
        // language's between them stay.
        {"harbour.smi", 2,
            "<SYNC Start=7000><P Class=ENUSCC><font face=\"Arial\" size=\"4\">Is anybody</font><BR/><font color=\"#00ffff\">out there?</font>\r\n"
            "<SYNC Start=7000><P Class=KRCC><font face=\"Arial\" size=\"4\">\xEB\x88\x84\xEA\xB5\xAC</font><BR/><font color=\"#00ffff\">\xEC\x97\x86\xEC\x96\xB4\xEC\x9A\x94?</font>\r\n"
            "<SYNC Start=9500><P Class=ENUSCC>&nbsp;\r\n",
            "<SYNC Start=7000><P Class=KRCC><font face=\"Arial\" size=\"4\">\xEB\x88\x84\xEA\xB5\xAC</font><BR/><font color=\"#00ffff\">\xEC\x97\x86\xEC\x96\xB4\xEC\x9A\x94?</font>\r\n"},
        // The first row, with no cue before it: the same, the other language's text at the row's SYNC.
        {"bilingual.smi", 0, "<SYNC Start=1000><P Class=ENUSCC>Hello there\r\n<P Class=FRFRCC>Bonjour\r\n",
            "<SYNC Start=1000><P Class=FRFRCC>Bonjour\r\n"},
        {"harbour.smi", 0,
            "<SYNC Start=1000><P Class=ENUSCC>Good evening.<br>Welcome aboard.\r\n<SYNC Start=1000><P Class=KRCC>"
            "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94.<BR>\xEC\x96\xB4\xEC\x84\x9C \xEC\x98\xA4\xEC\x84\xB8\xEC\x9A\x94.\r\n"
            "<SYNC Start=3500><P Class=ENUSCC>&nbsp;\r\n",
            "<SYNC Start=1000><P Class=KRCC>"
            "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94.<BR>\xEC\x96\xB4\xEC\x84\x9C \xEC\x98\xA4\xEC\x84\xB8\xEC\x9A\x94.\r\n"},
        {"narrated.smi", 0,
            "<SYNC Start=0>\r\n  <P Class=ENUSCC ID=Source>Narrator</P>\r\n"
            "  <P Class=ENUSCC>When the tide goes out,<br>the pools come alive.</P>\r\n",
            "<SYNC Start=0>\r\n"},
        {"nets.smi", 0, "    <SYNC start=\"500\">\n        <P class=\"ENCC\" Style=\"text-align:right;\">\n            Morning tide.\n        </P>\n",
            "    <SYNC start=\"500\">\n"},
    };
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.row));
        const QString fixture = KeepFixture((std::string("fidelity/") + c.file).c_str());
        const QString path = Dir.filePath(QString::number(c.row) + QLatin1String(c.file));
        ASSERT_TRUE(QFile::copy(fixture, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        const int rows = Subtitles->Count();
        Select(c.row);
        Form->Action(QStringLiteral("actSubtitleDelete"))->trigger();
        ASSERT_EQ(Subtitles->Count(), rows - 1);
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        QByteArray expected = ReadAll(fixture);
        ASSERT_EQ(expected.count(c.was), 1);
        expected.replace(c.was, c.now);
        EXPECT_EQ(ReadAll(path), expected);
    }
}

// SAMI rows typed into or added: in a text over paragraphs (a speaker's name in one of its own, as
// MAGpie writes it) the paragraph typed into changes alone, with no end the file did not give; a row
// added after the last one, and the SYNC that clears it, are parted by the blank line the file puts
// between blocks.
TEST_F(FidelityRoad, SamiRowsKeepTheFilesEndsAndBlankLines)
{
    const struct {
        const char* file;
        int row;
        bool insert; // a row inserted after this one, typed into; else typed at this row's end
        QByteArray was, now;
        const char* status; // what the status bar says of the cues written anew, or nothing
        int at = -1;             // where the keys go: after this many characters, or at the end
        const char* keys = "X";
    } cases[] = {
        {"magpie.smi", 3, false, "<P Class=ENUSCC>Cast off!\r\n", "<P Class=ENUSCC>Cast off!X\r\n", nullptr},
        {"magpie.smi", 1, false, "ID=Source>Captain\r\n<P Class=ENUSCC>Only", "ID=Source>CaptainX\r\n<P Class=ENUSCC>Only", nullptr, 7},
        {"narrated.smi", 2, false, "- Gently, please.</P>", "- Gently, please.X</P>", nullptr},
        // The speaker's line joined to the text: no paragraph holds the edit, the row is written anew.
        {"magpie.smi", 0, false,
            "<SYNC Start=1000>\r\n<P Class=ENUSCC ID=Source>Harbour master\r\n<P Class=ENUSCC>Last boat tonight?\r\n"
            "<SYNC Start=3500>\r\n<P Class=ENUSCC>&nbsp;\r\n",
            "<SYNC Start=1000><P Class=ENUSCC>Harbour masterLast boat tonight?</P></SYNC>\r\n"
            "<SYNC Start=3500><P Class=ENUSCC>&nbsp;</P></SYNC>\r\n",
            "1 of the 4 subtitles", 15, "\b"},
        // The new row starts 1 ms after the last one's end, the 3 s the file gave it by no SYNC of its own.
        {"parted.smi", 3, true, "Home at last.\r\n",
            "Home at last.\r\n\r\n<SYNC Start=12001><P Class=KRCC>X</P></SYNC>\r\n\r\n<SYNC Start=13001><P Class=KRCC>&nbsp;</P></SYNC>\r\n",
            nullptr},
    };
    QApplication::setActiveWindow(Form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Dir.filePath(QString::number(c.row) + QLatin1String(c.file));
        ASSERT_TRUE(QFile::copy(Fixture(QLatin1String(c.file)), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray expected = ReadAll(path);
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        Select(c.row);
        if (c.insert) {
            Form->Action(QStringLiteral("actSubtitleInsert"))->trigger();
            ASSERT_EQ(Form->Grid()->Selected(), c.row + 1);
        }
        QPlainTextEdit* memo = TypeInMemo(c.at, QLatin1String(c.keys));
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(SubtitleInfo.Original.Changed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        if (c.status)
            EXPECT_TRUE(Form->StatusText(0).contains(QLatin1String(c.status))) << Form->StatusText(0).toStdString();
        else
            EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
        ASSERT_EQ(expected.count(c.was), 1);
        expected.replace(c.was, c.now);
        EXPECT_EQ(ReadAll(path), expected);
    }
}

// A SAMI file that gives each language SYNCs of its own, at times of their own (as pycaption writes
// it): the first row's show or hide time typed into its box and Ctrl+S change that time alone; a
// hide time put earlier adds a SYNC that clears the row before the other language's, which stays.
TEST_F(FidelityRoad, ASamiRowsTimesKeepTheOtherLanguagesSyncs)
{
    const QByteArray german = "  <sync start=\"4000\">\n   <p class=\"de-DE\">\n    Der Zug f&auml;hrt ab.\n";
    const struct {
        const char* box;
        const char* typed;
        QByteArray was, now;
    } cases[] = {
        {"tmdShow", "00:00:01.600", "  <sync start=\"1500\">\n", "  <sync start=\"1600\">\n"},
        {"tmdHide", "00:00:03.000", german,
            "  <sync start=\"3000\">\n   <p class=\"fr-FR\">\n    &nbsp;\n   </p>\n  </sync>\n" + german},
    };
    QApplication::setActiveWindow(Form);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const QString path = OpenCopy(Fixture(QStringLiteral("separate_langs.smi")), QStringLiteral("separate%1.smi").arg(n++));
        ASSERT_FALSE(path.isEmpty());
        QByteArray expected = ReadAll(Fixture(QStringLiteral("separate_langs.smi")));
        Select(0);
        auto* box = Form->findChild<TTimeBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_FALSE(Form->StatusText(0).contains(QStringLiteral("written anew"))) << Form->StatusText(0).toStdString();
        ASSERT_EQ(expected.count(c.was), 1);
        expected.replace(c.was, c.now);
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

} // namespace

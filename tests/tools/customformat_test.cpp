/*
 * Tests the custom-format export dialog and the CustomExportText and ReplaceHeaderTags functions
 * against a small document, through the ToolTest fixture, whose Messages list collects the
 * questions and messages raised and whose Answer flag gives the reply to them. SetUp empties the
 * user's CustomFormats folder, writes one template named Simple and fills a three-row list, so
 * every dialog opened afterwards starts on that template. Export lets a test change the dialog's
 * fields through a callback, saves into a temporary folder and returns the written bytes for
 * comparison. The cases cover tag replacement, line ends, frames against times, extension and
 * encoding checks, broken and shipped templates, the More button and the preview.
 */
#include "toolfixture.h"

#include "core/subtitles.h"
#include "tools/customexport.h"
#include "tools/customformat.h"
#include "util/folders.h"

#include "ui_frmcustomformat.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// The folder is created if absent on every call; the returned path ends in '/', ready for a file
// name.
QString UserTemplates()
{
    const QString folder = UserDataFolder() + "CustomFormats/";
    QDir().mkpath(folder);
    return folder;
}

// A template file is its [Information] key lines, a blank line, then the [Format text] section.
void WriteTemplate(const QString& name, const QString& information, const QString& format)
{
    WriteAll(UserTemplates() + name + ".cfp",
             ("[Information]\n" + information + "\n\n[Format text]\n" + format).toUtf8());
}

TSubtitleItem Item(uint32_t start, uint32_t end, const QString& text)
{
    TSubtitleItem item;
    item.InitialTime = start;
    item.FinalTime = end;
    item.Text = text;
    return item;
}

class CustomFormat : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        QDir(UserTemplates()).removeRecursively();
        WriteTemplate("Simple", "Name=Simple\nExtension=*.txt\nTime Structure=hh:mm:ss,zzz\nTime=1\nFPS=25\nNew line char= / ",
                      "Count {TotalCount}\n{repeatsub}\n{SubCount}: {knText}\n{endrepeat}\nEnd {LastEnd}");
        // The second row's text holds tag names, to show that values are not replaced again, and
        // the third ends before it starts, to show the durations and frame counts this gives.
        list.Add(Item(1000, 2500, "first line|second line"));
        list.Add(Item(3000, 4000, "{SubCount} stays|{knActor} too"));
        list.Add(Item(5000, 4000, "reversed"));
    }

    // Exports with the dialog's fields as set by change, into a fresh folder; returns the bytes.
    QByteArray Export(const std::function<void(Ui::frmCustomFormat*)>& change, const TQVSubtitles& subtitles)
    {
        TfrmCustomFormat dialog(subtitles);
        change(dialog.Form());
        const QString name = dir.filePath("out.txt");
        // The old file is removed so a save that writes nothing cannot pass on stale bytes.
        QFile::remove(name);
        if (!dialog.SaveToFile(name))
            return "(not saved)";
        return ReadAll(name);
    }

    TQVSubtitles list;
    QTemporaryDir dir;
};

TEST_F(CustomFormat, ExportsTheDocumentThroughTheFields)
{
    // Frames at 25 fps: 1000 ms gives 25, 2500 ms gives 62.5, written as 62, 3000 gives 75 and
    // 5000 gives 125. At "29,97", FirstEnd 2500 ms is 2 s plus 0.5 × 29.97 ≈ 15 frames, written
    // 00:00:02:15; both comma and point rates are accepted. Without a time format, times are plain
    // milliseconds and the reversed row's duration is 0.
    const struct {
        const char* name;
        const char* header;
        const char* body;
        const char* footer;
        const char* newLine;
        const char* timeFormat;
        const char* fps;
        bool frames;
        QByteArray expected;
    } cases[] = {
        {"new-line text", "", "{SubCount}: {knText}", "", " / ", "", "25", false,
         "1: first line / second line\n2: {SubCount} stays / {knActor} too\n3: reversed\n"},
        {"[ENTER] gives the file's line end", "", "{knText}", "", "[ENTER]", "", "25", false,
         "first line\nsecond line\n{SubCount} stays\n{knActor} too\nreversed\n"},
        {"frames at 25", "", "{knStart}-{knEnd}", "", "|", "", "25", true, "25-62\n75-100\n125-100\n"},
        {"milliseconds without a time format", "", "{knStart} {knDuration}", "", "|", "", "25", false,
         "1000 1500\n3000 1000\n5000 0\n"},
        {"an empty body writes one empty line each", "", "", "", "|", "", "25", false, "\n\n\n"},
        {"tags in any case", "", "{KNTEXT}|{subcount}", "", "+", "", "25", false,
         "first line+second line|1\n{SubCount} stays+{knActor} too|2\nreversed|3\n"},
        {"header and footer times use the dialog's rate", "{FirstEnd} {FPS}", "", "{LastEnd} {TotalCount}", "|",
         "hh:mm:ss:ff", "29,97", false, "00:00:02:15 29,97\n\n\n\n00:00:04:00 3\n"},
        {"frame rate with a point", "", "{knEnd}", "", "|", "", "50.0", true, "125\n200\n200\n"},
        {"template line ends become one line end", "a\r\nb", "{SubCount}\r\nx", "", "|", "", "25", false,
         "a\nb\n1\nx\n2\nx\n3\nx\n"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Export(
            [&](Ui::frmCustomFormat* f) {
                f->mmoHeader->setPlainText(c.header);
                f->mmoBody->setPlainText(c.body);
                f->mmoFooter->setPlainText(c.footer);
                f->edtNewLineChar->setText(c.newLine);
                f->edtTimeFormat->setText(c.timeFormat);
                f->cbeFPS->setCurrentText(c.fps);
                f->rdoFrames->setChecked(c.frames);
                f->rdoTime->setChecked(!c.frames);
            },
            list);
        // Every saved export is expected to start with the same three leading bytes.
        EXPECT_EQ(bytes, "\xEF\xBB\xBF" + c.expected) << c.name;
    }
}

TEST_F(CustomFormat, TagsInsideValuesAreNotReplaced)
{
    TCustomExportSettings settings;
    settings.NewLineChar = "{knStart}";
    // Inserted values are never searched for tags again, so the new-line value {knStart} and the
    // texts' tag names come out literally.
    EXPECT_EQ(CustomExportText("{$Product}\r\n{TotalCount}", "{knText}\r\n{knEnd}", "", settings, list),
              "Cuewright\n3\nfirst line{knStart}second line\n2500\n{SubCount} stays{knStart}{knActor} too\n4000\nreversed\n4000\n");
}

TEST_F(CustomFormat, TemplateTextFromTheFolderIsLoaded)
{
    const QByteArray bytes = Export([](Ui::frmCustomFormat*) {}, list);
    EXPECT_EQ(bytes, "\xEF\xBB\xBF"
                     "Count 3\n1: first line / second line\n2: {SubCount} stays / {knActor} too\n3: reversed\nEnd 00:00:04,000\n");
}

TEST_F(CustomFormat, AnEmptyDocumentGivesEmptyHeaderTimes)
{
    const TQVSubtitles empty;
    // With no subtitles, the header's time tags become empty and the count is 0.
    EXPECT_EQ(Export([](Ui::frmCustomFormat*) {}, empty), "\xEF\xBB\xBF"
                                                          "Count 0\nEnd \n");
    TCustomExportSettings settings;
    EXPECT_EQ(ReplaceHeaderTags("[{FirstStart}{FirstEnd}{LastStart}{LastEnd}]", settings, empty), "[]");
}

TEST_F(CustomFormat, ExtensionIsCheckedAndAppliedBeforeTheReplaceQuestion)
{
    TfrmCustomFormat dialog(list);
    dialog.Form()->edtExtension->setText("*.srt");
    // OutputFileName replaces the extension, or appends it when the name has none.
    EXPECT_EQ(dialog.OutputFileName(dir.filePath("a.txt")), dir.filePath("a.srt"));
    EXPECT_EQ(dialog.OutputFileName(dir.filePath("noext")), dir.filePath("noext.srt"));

    // Every one of these extension values is refused with exactly one message, and no file is left
    // in the folder.
    for (const char* hostile : {"*./../../x", "*.a/b", "*.", "", "*.t xt", "*.txt;rm"}) {
        Messages.clear();
        dialog.Form()->edtExtension->setText(hostile);
        EXPECT_FALSE(dialog.SaveToFile(dir.filePath("h.txt"))) << hostile;
        EXPECT_EQ(Messages.size(), 1) << hostile;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // The question is asked about the file that would really be replaced.
    WriteAll(dir.filePath("keep.srt"), "precious");
    dialog.Form()->edtExtension->setText("*.srt");
    Messages.clear();
    Answer = false;
    // The replace question must name keep.srt, the file really at stake; answering No leaves it
    // untouched.
    EXPECT_FALSE(dialog.SaveToFile(dir.filePath("keep.txt")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("keep.srt"));
    EXPECT_EQ(ReadAll(dir.filePath("keep.srt")), "precious");
    Answer = true;
    EXPECT_TRUE(dialog.SaveToFile(dir.filePath("keep.txt")));
    EXPECT_NE(ReadAll(dir.filePath("keep.srt")), "precious");
}

TEST_F(CustomFormat, ATemplateThatFailsToLoadKeepsThePreviousOne)
{
    TfrmCustomFormat dialog(list);
    ASSERT_EQ(dialog.Form()->cboScript->currentText(), "Simple");
    WriteTemplate("Zbroken", "Name=Zbroken\nExtension=*.zb", "{repeatsub}\n{knText}\n{endrepeat}");
    // GetScriptsFiles lists the folder again, so the new template becomes the second entry.
    dialog.GetScriptsFiles();
    ASSERT_EQ(dialog.Form()->cboScript->count(), 2);
    dialog.Form()->cboScript->setCurrentIndex(0);
    // The file turns unreadable after it was listed.
    WriteAll(UserTemplates() + "Zbroken.cfp", "");
    Messages.clear();
    // Loading the now empty file fails: the combo returns to Simple, its extension stays, and one
    // message names the failed template.
    dialog.Form()->cboScript->setCurrentIndex(1);
    EXPECT_EQ(dialog.Form()->cboScript->currentText(), "Simple");
    EXPECT_EQ(dialog.Form()->edtExtension->text(), "*.txt");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Zbroken"));
}

// The shipped HTML table keeps its own markup whatever the subtitles hold.
TEST_F(CustomFormat, TheHtmlTableEscapesTheDocumentsTexts)
{
    TQVSubtitles rows;
    TSubtitleItem item = Item(1000, 2000, "a < b & \"c\"|<i>x</i></td></tr>");
    item.Actor = "Tom & Jerry";
    item.Translation = "<script>";
    rows.Add(item);
    const QString shipped = QStringLiteral(CW_TEST_DATA "/../../data/CustomFormats/HTML table.cfp");
    ASSERT_TRUE(QFile::copy(shipped, UserTemplates() + "HTML table.cfp"));
    TfrmCustomFormat dialog(rows);
    dialog.Form()->cboScript->setCurrentText("HTML table");
    ASSERT_EQ(dialog.Form()->cboScript->currentText(), "HTML table");
    ASSERT_TRUE(dialog.SaveToFile(dir.filePath("table.html")));
    const QByteArray html = ReadAll(dir.filePath("table.html"));
    EXPECT_TRUE(html.contains("<td>Tom &amp; Jerry</td><td>a &lt; b &amp; &quot;c&quot;<br>&lt;i&gt;x&lt;/i&gt;"
                              "&lt;/td&gt;&lt;/tr&gt;</td><td>&lt;script&gt;</td></tr>"))
        << html.toStdString();
    // Two rows: the heading and the one subtitle.
    EXPECT_EQ(html.count("<tr>"), 2) << html.toStdString(); // the heading and the one subtitle

    // A template without the setting writes the texts as they are.
    const QByteArray plain = Export([](Ui::frmCustomFormat* ui) {
        ui->cboScript->setCurrentText("Simple");
    }, rows);
    // Simple has no escaping, so the same texts appear unchanged.
    EXPECT_TRUE(plain.contains("1: a < b & \"c\" / <i>x</i></td></tr>")) << plain.toStdString();
}

TEST_F(CustomFormat, CharactersTheEncodingCannotHoldAreReportedFirst)
{
    TQVSubtitles greek;
    greek.Add(Item(0, 1000, QString::fromUtf8("caf\xC3\xA9 \xCE\xB1\xCE\xB2")));
    TfrmCustomFormat dialog(greek);
    const int latin1 = dialog.Form()->cboEncoding->findText("1252", Qt::MatchStartsWith);
    ASSERT_GE(latin1, 0);
    dialog.Form()->cboEncoding->setCurrentIndex(latin1);
    dialog.Form()->mmoHeader->clear();
    dialog.Form()->mmoFooter->clear();
    dialog.Form()->mmoBody->setPlainText("{knText}");
    Answer = false;
    // Only the characters the chosen encoding cannot hold are named; the accented one it can hold
    // is not. Answering No writes no file.
    EXPECT_FALSE(dialog.SaveToFile(dir.filePath("g.txt")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QString::fromUtf8("\xCE\xB1\xCE\xB2")));
    EXPECT_FALSE(Messages[0].contains(QString::fromUtf8("\xC3\xA9")));
    EXPECT_FALSE(QFile::exists(dir.filePath("g.txt")));

    // The dialog reads the changed list on the next save; with only encodable text there is no
    // question, and the file holds one byte per character and no leading bytes.
    greek.SetItem(0, Item(0, 1000, QString::fromUtf8("caf\xC3\xA9")));
    Messages.clear();
    EXPECT_TRUE(dialog.SaveToFile(dir.filePath("g.txt")));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(ReadAll(dir.filePath("g.txt")), "caf\xE9\n");
}

TEST_F(CustomFormat, FramesNeedARateAboveZero)
{
    TfrmCustomFormat dialog(list);
    dialog.Form()->rdoFrames->setChecked(true);
    // A zero, non-numeric or negative rate each stops the save with one message.
    for (const char* rate : {"0", "abc", "-25"}) {
        Messages.clear();
        dialog.Form()->cbeFPS->setCurrentText(rate);
        EXPECT_FALSE(dialog.SaveToFile(dir.filePath("f.txt"))) << rate;
        EXPECT_EQ(Messages.size(), 1);
    }
}

TEST_F(CustomFormat, ShippedTemplatesLoadAndExport)
{
    const QString shipped = QStringLiteral(CW_TEST_DATA "/../../data/CustomFormats");
    for (const QString& name : QDir(shipped).entryList({"*.cfp"}))
        ASSERT_TRUE(QFile::copy(shipped + "/" + name, UserTemplates() + name));
    TfrmCustomFormat dialog(list);
    EXPECT_GE(dialog.Form()->cboScript->count(), 3);
    for (int i = 0; i < dialog.Form()->cboScript->count(); ++i) {
        Messages.clear();
        dialog.Form()->cboScript->setCurrentIndex(i);
        EXPECT_TRUE(Messages.isEmpty()) << dialog.Form()->cboScript->currentText().toStdString();
        const QString out = dir.filePath(QString("shipped%1.txt").arg(i));
        EXPECT_TRUE(dialog.SaveToFile(out));
        // The template's extension may change the name, so the file is read through
        // OutputFileName.
        EXPECT_FALSE(dialog.OutputFileName(out).isEmpty());
        EXPECT_TRUE(ReadAll(dialog.OutputFileName(out)).contains("reversed"));
    }
}

TEST_F(CustomFormat, MoreShowsTheEditorAndPreviewPages)
{
    TfrmCustomFormat dialog(list);
    auto* tabs = dialog.Form()->tabMain;
    // The editor and preview tabs stay hidden until More is clicked, and the button's label
    // toggles each time.
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_EQ(dialog.Form()->btnMore->text(), "More >");
    dialog.Form()->btnMore->click();
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_TRUE(tabs->isTabVisible(2));
    EXPECT_EQ(dialog.Form()->btnMore->text(), "Less <");
    dialog.Form()->btnMore->click();
    EXPECT_FALSE(tabs->isTabVisible(1));
}

TEST_F(CustomFormat, PreviewShowsTheFirstBlocksAndCopyTakesThemAll)
{
    TQVSubtitles many;
    for (int i = 0; i < 120; ++i)
        many.Add(Item(i * 1000, i * 1000 + 500, QString("cue %1").arg(i + 1)));
    TfrmCustomFormat dialog(many);
    dialog.Form()->btnMore->click();
    dialog.Form()->tabMain->setCurrentWidget(dialog.Form()->tabPreview);
    const QString preview = dialog.Form()->memPreview->toPlainText();
    // The preview shows the header, the first 50 blocks and then the footer, whose LastEnd is 119
    // × 1000 + 500 ms = 00:01:59,500; Copy takes all 120 blocks.
    EXPECT_TRUE(preview.startsWith("Count 120\n1: cue 1\n"));
    EXPECT_TRUE(preview.contains("50: cue 50\n"));
    EXPECT_FALSE(preview.contains("51: cue 51"));
    EXPECT_TRUE(preview.contains("50: cue 50\nEnd 00:01:59,500"));
    ASSERT_TRUE(dialog.btnCopyClick());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("120: cue 120\nEnd 00:01:59,500\n"));
}

} // namespace

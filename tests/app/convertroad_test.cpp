// Save as another format through the main window: the file holds what its format can say, while a
// save in the opened file's own format keeps the file's markup.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/saveroads.h"
#include "common/testenv.h"
#include "common/windowtest.h"
#include "common/filebytes.h"
#include "core/document.h"

#include "ui_frmmain.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int32_t fmtSubRip = 25, fmtWebVtt = 32;

class ConvertRoad : public TWindowTest<::testing::Test> {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        QApplication::setActiveWindow(Form); // shortcuts reach an active window
        Script = Dir.filePath(QStringLiteral("episode.ass"));
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/quirks/aegisub_overrides.ass")), Script));
        QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        SetSaveDialogHook({});
        TWindowTest::TearDown();
    }
    // Ctrl+Shift+S, the file dialog answered with `name` in `format`.
    void SaveAs(const QString& name, int32_t format)
    {
        SetSaveDialogHook([&](const TSaveDialogRequest& request) -> std::optional<TSaveDialogChoice> {
            return TSaveDialogChoice{name, static_cast<int>(request.FormatIndexes.indexOf(format))};
        });
        QTest::keyClick(Form->Grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        SetSaveDialogHook({});
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(SubtitleInfo.Original.FileName, name);
    }

    // The row chosen, "X" typed at the end of its text in the memo; the memo keeps the focus.
    QPlainTextEdit* TypeAtEnd(int row)
    {
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        Select(row);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("X"));
        return memo;
    }

    QTemporaryDir Dir;
    QString Script;
};

TEST_F(ConvertRoad, AnotherFormatGetsTheTextAndWhatItCanSayOfThePlace)
{
    const struct {
        int32_t format;
        const char* name;
        const char* sign;       // the top-aligned, fading sign as the target says it
        const char* karaoke;
    } cases[] = {
        {fmtWebVtt, "episode.vtt", "00:00:01.000 --> 00:00:05.000 line:0\r\nCLOSED\r\n", "\r\nLa la laaa\r\n"},
        {fmtSubRip, "episode.srt", "00:00:01,000 --> 00:00:05,000\r\n{\\an8}CLOSED\r\n", "\r\nLa la laaa\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Form->OpenSubtitleFile(Script));
        const QString out = Dir.filePath(QLatin1String(c.name));
        SaveAs(out, c.format);
        const QByteArray saved = ReadAll(out);
        EXPECT_TRUE(saved.contains(c.sign)) << saved.toStdString();
        EXPECT_TRUE(saved.contains(c.karaoke)) << saved.toStdString();
        EXPECT_TRUE(saved.contains("<i>Out.</i> Don't ask.")) << saved.toStdString();
        // Nothing else of an override block reaches the file.
        EXPECT_EQ(saved.count("{\\"), c.format == fmtSubRip ? 1 : 0) << saved.toStdString();
        EXPECT_FALSE(saved.contains("\\fad")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("\\k")) << saved.toStdString();
    }
}

TEST_F(ConvertRoad, TheScriptSavedAsItselfKeepsEveryOverrideBlock)
{
    ASSERT_TRUE(Form->OpenSubtitleFile(Script));
    const QByteArray original = ReadAll(Script);
    QTest::keyClick(TypeAtEnd(0), Qt::Key_S, Qt::ControlModifier);
    QByteArray expected = original;
    expected.replace("I waited all night.", "I waited all night.X");
    EXPECT_EQ(ReadAll(Script), expected);

    // Save as a new script: a fresh file, every event's override blocks in it.
    const QString copy = Dir.filePath(QStringLiteral("copy.ass"));
    SaveAs(copy, 27);
    const QByteArray saved = ReadAll(copy);
    EXPECT_TRUE(saved.contains("{\\an8\\pos(960,120)\\fad(200,200)}CLOSED")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("{\\k20}La {\\k30}la {\\k40}laaa")) << saved.toStdString();
}

// One character typed at the end of each marked-up row of a file other tools write, Ctrl+S: the
// file differs by those characters alone, whatever override blocks, HTML tags or braces it holds.
TEST_F(ConvertRoad, EditedRowsSavedIntoTheirOwnFormatKeepEveryMark)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<std::pair<int, const char*>> edits; // row, and its last line in the file
    } cases[] = {
        {"fansub.srt",
            "1\r\n00:00:01,000 --> 00:00:03,000\r\n{\\an8}Top {\\b1}bold{\\b0}\r\n\r\n"
            "2\r\n00:00:03,500 --> 00:00:05,000\r\n{\\i1}Italic{\\i0} word {\\fad(200,200)}fade\r\n\r\n"
            "3\r\n00:00:05,500 --> 00:00:07,000\r\n<i>Out.</i> <font color=\"#ffff00\">Now</font>\r\n\r\n"
            "4\r\n00:00:07,500 --> 00:00:09,000\r\n{laughs} Really?\r\n- {\\pos(320,40)}Yes.\r\n\r\n",
            {{0, "{\\an8}Top {\\b1}bold{\\b0}"}, {1, "{\\i1}Italic{\\i0} word {\\fad(200,200)}fade"},
                {2, "<i>Out.</i> <font color=\"#ffff00\">Now</font>"}, {3, "- {\\pos(320,40)}Yes."}}},
        {"ffmpeg.srt",
            "1\n00:00:01,000 --> 00:00:03,000\n{\\an8}Top {\\b1}bold{\\b0}\n\n"
            "2\n00:00:03,500 --> 00:00:05,000\nPlain\n\n",
            {{0, "{\\an8}Top {\\b1}bold{\\b0}"}}},
        {"browser.vtt",
            "WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n{\\an8}<b>Top</b> {\\i1}x{\\i0}\n\n"
            "00:00:03.500 --> 00:00:05.000 align:start\n<i>Italic</i> {laughs}\n\n"
            "00:00:05.500 --> 00:00:07.000\n<c.yellow>Said</c> {\\fad(200,200)}so\n",
            {{0, "{\\an8}<b>Top</b> {\\i1}x{\\i0}"}, {1, "<i>Italic</i> {laughs}"},
                {2, "<c.yellow>Said</c> {\\fad(200,200)}so"}}},
        {"mplayer.sub",
            "{1}{1}25.000\r\n{25}{75}{\\an8}Top {\\b1}bold{\\b0}\r\n{100}{150}{y:i}Italic|{\\i1}word{\\i0} <b>b</b>\r\n"
            "{175}{225}Plain\r\n",
            {{0, "{\\an8}Top {\\b1}bold{\\b0}"}, {1, "{y:i}Italic|{\\i1}word{\\i0} <b>b</b>"}}},
        {"subviewer.sub",
            "[INFORMATION]\r\n[TITLE]Film\r\n[AUTHOR]\r\n[SOURCE]\r\n[PRG]\r\n[FILEPATH]\r\n[DELAY]0\r\n[CD TRACK]0\r\n"
            "[COMMENT]\r\n[END INFORMATION]\r\n[SUBTITLE]\r\n[COLF]&HFFFFFF,[STYLE]bd,[SIZE]18,[FONT]Arial\r\n"
            "00:00:01.00,00:00:03.00\r\n{\\an8}Top {\\b1}bold{\\b0}[br]<i>second</i>\r\n\r\n"
            "00:00:04.50,00:00:06.00\r\n{laughs} Another\r\n\r\n",
            {{0, "{\\an8}Top {\\b1}bold{\\b0}[br]<i>second</i>"}, {1, "{laughs} Another"}}},
    };
    QPlainTextEdit* memo = Form->Form()->memSubtitle;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Dir.filePath(QLatin1String(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        QByteArray expected(c.text);
        for (const auto& [row, line] : c.edits) {
            TypeAtEnd(row);
            const QByteArray was = QByteArray(line) + (expected.contains("\r\n") ? "\r\n" : "\n");
            ASSERT_EQ(expected.count(was), 1) << was.toStdString();
            expected.replace(was, QByteArray(line) + "X" + was.mid(int(strlen(line))));
        }
        QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(ReadAll(path).toStdString(), expected.toStdString());
    }
}

// The file changed on disk and the user chose to replace it: the save writes every row anew in the
// file's own format, each with every mark it shows.
TEST_F(ConvertRoad, AReplacedFileKeepsEveryRowsMarks)
{
    SetMessageHook([this](TMessageKind kind, const QString& text) {
        Messages << text;
        return kind == TMessageKind::YesNo ? TMessageAnswer::Yes : TMessageAnswer::No;
    });
    const QString path = Dir.filePath(QStringLiteral("fansub.srt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\r\n00:00:01,000 --> 00:00:03,000\r\n{\\an8}Top {\\b1}bold{\\b0}\r\n\r\n"
                "2\r\n00:00:03,500 --> 00:00:05,000\r\n{\\i1}Italic{\\i0} word {\\fad(200,200)}fade\r\n\r\n");
    }
    ASSERT_TRUE(Form->OpenSubtitleFile(path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("3\r\n00:00:06,000 --> 00:00:07,000\r\nAdded elsewhere\r\n");
    }
    QTest::keyClick(TypeAtEnd(0), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Messages.size(), 1);
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.contains("{\\an8}Top {\\b1}bold{\\b0}X\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("{\\i1}Italic{\\i0} word {\\fad(200,200)}fade\r\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("Added elsewhere"));
}

} // namespace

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
    QPlainTextEdit* memo = Form->Form()->memSubtitle;
    Select(0);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("X"));
    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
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

} // namespace

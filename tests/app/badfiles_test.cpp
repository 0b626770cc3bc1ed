// The program's own files (settings, shortcuts, recent files, styles, actors, log) when they are not
// what they should be: a named pipe, a binary file, a huge file. The window starts and closes, and
// keeps its built-in shortcuts.
#include "app/mainform.h"
#include "app/messages.h"
#include "common/guardedchild.h"
#include "common/testenv.h"
#include "common/filebytes.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "util/folders.h"
#include "util/log.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The permission bits of a file; -1 when it is missing.
int ModeOf(const QString& path)
{
    struct ::stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

struct TStarted {
    std::unique_ptr<TfrmMain> Form;
    QStringList Messages;
};

// The window as the program makes it, shown; every message is recorded and answered No.
void Start(TStarted& started)
{
    SetMessageHook([&started](TMessageKind, const QString& text) {
        started.Messages << text;
        return TMessageAnswer::No;
    });
    started.Form = std::make_unique<TfrmMain>(QStringList(), BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
    ASSERT_TRUE(started.Form->Started());
    started.Form->resize(1000, 700);
    started.Form->show();
    QApplication::setActiveWindow(started.Form.get());
}

void Stop(TStarted& started)
{
    started.Form->close();
    started.Form.reset();
    SetMessageHook({});
}

// Ctrl+S, typed in the editor after an edit, saves the open file.
void CtrlSSaves(TfrmMain& form, const QString& file)
{
    ASSERT_TRUE(form.OpenSubtitleFile(file));
    QPlainTextEdit* memo = form.Form()->memSubtitle;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" and more"));
    ASSERT_TRUE(SubtitleInfo.Original.Changed);
    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(ReadAll(file).contains("line and more"));
}

TEST(BadSettingsFiles, PipesInPlaceOfTheFilesHoldNeitherTheStartNorTheExit)
{
    if (!InGuardedChild())
        return;
    for (const QString& name : {ShortcutFileName(), SettingsFileName(), MRUFileName(), StylesFileName(), ActorsFileName(), DebugFileName()})
        ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0) << name.toStdString();
    TStarted started;
    Start(started);
    EXPECT_EQ(started.Form->Action(QStringLiteral("actSubtitleSave"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    Stop(started);
    // The close wrote the settings as a regular file in the pipe's place; the log was left alone.
    EXPECT_TRUE(QFileInfo(SettingsFileName()).isFile());
    EXPECT_TRUE(ReadAll(SettingsFileName()).contains("<CUDR.Settings>"));
    EXPECT_FALSE(QFileInfo(DebugFileName()).isFile());
}

TEST(BadSettingsFiles, AShortcutFileWithoutOneUsableLineIsSetAsideAndCtrlSStillSaves)
{
    QByteArray huge;
    while (huge.size() < 8 * 1024 * 1024)
        huge += "SAVE,Ctrl+K\nUNDO,F6\n";
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        {"binary", QByteArrayLiteral("\x7F" "ELF\x02\x01\x01\x00\x00\x00,\x00\n\x03\x00>\x00\xFF\xFE")},
        {"garbled", "\xC3\x28\xA0\xA1,\xE2\x82\n?? ,,, ??\nSAVE,NOSUCHKEY\n"},
        {"far too large to be one", huge},
        {"empty", ""},
        {"only comments and blank lines", "// my shortcuts\r\n\r\n/ none yet\r\n"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteAll(ShortcutFileName(), c.Bytes);
        QFile::remove(ShortcutFileName() + ".bad");
        const qint64 logBefore = QFileInfo(DebugFileName()).size();
        TStarted started;
        Start(started);
        EXPECT_EQ(started.Form->Action(QStringLiteral("actSubtitleSave"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        EXPECT_EQ(started.Form->Action(QStringLiteral("actUndo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        const QString file = dir.filePath(QStringLiteral("four.srt"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("app/four.srt")), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        CtrlSSaves(*started.Form, file);
        Stop(started);
        // Set aside as it was, said once in the log.
        EXPECT_FALSE(QFileInfo::exists(ShortcutFileName()));
        EXPECT_EQ(ReadAll(ShortcutFileName() + ".bad"), c.Bytes);
        const QByteArray log = ReadAll(DebugFileName()).mid(logBefore);
        EXPECT_EQ(log.count("Shortcut file"), 1) << log.right(2000).toStdString();
        EXPECT_LT(log.size(), 8192);
        QFile::remove(ShortcutFileName() + ".bad");
    }
}

TEST(BadSettingsFiles, SkippedShortcutLinesAreCountedOnceInTheLog)
{
    QByteArray bytes = "// mine\nSAVE,F2\nJUMPTONEXTLINE,Alt+Down\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "NOTACOMMAND,F" + QByteArray::number(i % 12 + 1) + "\n";
    WriteAll(ShortcutFileName(), bytes);
    const qint64 logBefore = QFileInfo(DebugFileName()).size();
    TStarted started;
    Start(started);
    // A file with usable lines replaces the whole built-in set.
    EXPECT_EQ(started.Form->Action(QStringLiteral("actSubtitleSave"))->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(started.Form->Action(QStringLiteral("actSubtitleNext"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));
    EXPECT_TRUE(started.Form->Action(QStringLiteral("actUndo"))->shortcut().isEmpty());
    Stop(started);
    const QByteArray log = ReadAll(DebugFileName()).mid(logBefore);
    EXPECT_EQ(log.count("skipped"), 1) << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains(": 20000 lines skipped")) << log.right(2000).toStdString();
    EXPECT_LT(log.size(), 8192);
    QFile::remove(ShortcutFileName());
}

// The log names every file opened and saved: it is the user's alone, and kept to a bounded size.
TEST(BadSettingsFiles, TheLogIsPrivateAndAFullOneIsSetAside)
{
    QByteArray full;
    while (full.size() < MaxDebugFileBytes)
        full += "01012026_000000: Open subitle: /home/someone/films/Episode.srt\n";
    const struct {
        const char* What;
        std::optional<QByteArray> Before; // nothing: no log yet
        bool SetAside;
    } cases[] = {
        {"no log yet", std::nullopt, false},
        {"a log readable by everyone", QByteArray("01012026_000000: Read shortcuts\n"), false},
        {"a full log readable by everyone", full, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(DebugFileName());
        QFile::remove(DebugFileName() + ".old");
        if (c.Before) {
            WriteAll(DebugFileName(), *c.Before);
            ASSERT_EQ(::chmod(QFile::encodeName(DebugFileName()).constData(), 0644), 0);
        }
        TStarted started;
        Start(started);
        ASSERT_TRUE(started.Form->OpenSubtitleFile(TestDataPath(QStringLiteral("app/four.srt"))));
        Stop(started);
        const QByteArray log = ReadAll(DebugFileName());
        EXPECT_TRUE(log.contains("four.srt"));
        EXPECT_EQ(ModeOf(DebugFileName()), 0600);
        if (c.SetAside) {
            EXPECT_LT(log.size(), 65536);
            EXPECT_EQ(ReadAll(DebugFileName() + ".old"), full);
            EXPECT_EQ(ModeOf(DebugFileName() + ".old"), 0600);
        } else {
            EXPECT_TRUE(log.startsWith(c.Before.value_or(QByteArray())));
            EXPECT_FALSE(QFileInfo::exists(DebugFileName() + ".old"));
        }
    }
    QFile::remove(DebugFileName() + ".old");
}

} // namespace

// The automatic backup as the window's timer takes it.
#include <gtest/gtest.h>

#include "app/autobackup.h"
#include "app/maineditor.h"
#include "common/windowtest.h"
#include "core/document.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

class AutoBackup : public TWindowTest<::testing::Test> {
protected:
    QTemporaryDir Dir;
};

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The backup of a private file is as private: a backup is never more open than the file it backs up.
TEST_F(AutoBackup, ABackupIsNeverMoreOpenThanItsFile)
{
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const QString folder = UserDataFolder() + QStringLiteral("AutoBackup");
    for (const mode_t mode : {0600, 0640, 0644, 0604}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        QDir(folder).removeRecursively();
        const QString file = Dir.filePath(QStringLiteral("private%1.srt").arg(mode, 0, 8));
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("engine/fidelity/coords_lf.srt")), file));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        ASSERT_TRUE(Form->OpenSubtitleFile(file));
        QPlainTextEdit* memo = Form->Form()->memSubtitle;
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QString::number(mode, 8)); // rows of their own: an unchanged document is not backed up again

        Form->Editor()->Backup()->tmrAutoBackup()->start(1);
        QStringList backups;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            backups = QDir(folder).entryList(QDir::Files);
            return !backups.isEmpty();
        }));
        Form->Editor()->Backup()->tmrAutoBackup()->stop();
        ASSERT_EQ(backups.size(), 1);
        EXPECT_TRUE(backups[0].endsWith(QFileInfo(file).fileName()));
        EXPECT_EQ(ModeOf(folder + u'/' + backups[0]), mode & ~umask);
        EXPECT_EQ(ModeOf(file), mode);
        SubtitleInfo.Original.Changed = false;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

} // namespace

// A save onto a full disk says so, and leaves the file as it was. The full disk is a small tmpfs
// mounted in a private user and mount namespace (unshare -rm), inside which this test program runs
// itself again; where namespaces are not allowed the test is skipped.
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "app/messages.h"
#include "common/testenv.h"
#include "common/filebytes.h"
#include "core/document.h"
#include "core/enginebridge.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The child shell exits with this code when the tmpfs mount fails, and the parent reads that exit
// code as a skip rather than a failure.
constexpr int MountRefused = 77;

// Inside the namespace: `folder` is a 256 KiB tmpfs.
void SaveOntoTheFullDisk(const QString& folder)
{
    const QString file = folder + QStringLiteral("/four.srt");
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("app/four.srt")), file));
    // Owner read and write, so that a refused save can only come from lack of space, not from
    // permissions carried over by the copy.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = ReadAll(file);
    {
        // Unbuffered writes of 4096 bytes go on until one comes back short, which leaves the tmpfs
        // with no room; the scope closes the filler before the form opens.
        QFile filler(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    QList<std::pair<QString, QString>> warnings;
    // Records every warning, so the check below can demand exactly one, with both its text and its
    // reason.
    SetWarningHook([&warnings](const QString& text, const QString& reason) { warnings.append({text, reason}); });
    // Answering No to every question keeps any modal box from blocking the test.
    SetMessageHook([](TMessageKind, const QString&) { return TMessageAnswer::No; });
    auto* form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
    ASSERT_TRUE(form->Started());
    form->show();
    ASSERT_TRUE(form->OpenSubtitleFile(file));
    QPlainTextEdit* memo = form->Form()->memSubtitle;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Typing changes the document, so the save has to write new bytes onto the full disk.
    QTest::keyClicks(memo, QStringLiteral(" and more words for a longer file"));
    form->Action(QStringLiteral("actSubtitleSave"))->trigger();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].first, QStringLiteral("Unable to save: ") + file);
    EXPECT_EQ(warnings[0].second, QStringLiteral("The disk holding the folder %1 is full.").arg(folder));
    EXPECT_EQ(ReadAll(file), before);
    // The failed save must leave the document marked as changed; the flag is then cleared so the
    // close below and later tests start clean.
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    SubtitleInfo.Original.Changed = false;
    form->close();
    delete form;
    SetWarningHook({});
    SetMessageHook({});
}

TEST(FullDisk, ASaveOntoAFullDiskSaysTheDiskIsFull)
{
    // A set folder means this process is the re-run inside the namespace.
    const QString inside = qEnvironmentVariable("CW_FULL_DISK_FOLDER");
    if (!inside.isEmpty())
        return SaveOntoTheFullDisk(inside);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare program (util-linux)";
    QTemporaryDir mountPoint;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CW_FULL_DISK_FOLDER"), mountPoint.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The sh -c script gets "sh" as $0, the mount point as $1 and this program as $2, and the
    // filter limits the re-run to this one test.
    child.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$1\" || exit %1; exec \"$2\" "
                                         "--gtest_filter=FullDisk.ASaveOntoAFullDiskSaysTheDiskIsFull")
                              .arg(MountRefused),
                          QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // unshare prints its own error when namespaces are refused.
    if (child.exitCode() == MountRefused || output.startsWith(QStringLiteral("unshare:")))
        GTEST_SKIP() << "no private mount namespace here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped inner run would report 0 passed tests, so this line requires that the save was
    // really tried.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace

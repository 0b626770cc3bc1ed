#pragma once
// Runs the calling test again in a child process of this test program, so that a hang fails the test
// instead of holding the run: the parent waits at most timeoutMs, then kills the child and fails.
// Use as the first line of a test: `if (!InGuardedChild()) return;` The body then runs in the child
// only, with per-user folders of its own, and the parent checks that it passed.
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

inline bool InGuardedChild(int timeoutMs = 120000)
{
    static const char* const Marker = "CW_GUARDED_CHILD";
    if (qEnvironmentVariableIsSet(Marker))
        return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(Marker), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool ended = child.waitForFinished(timeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    const std::string output = QString::fromLocal8Bit(child.readAll()).right(4000).toStdString();
    if (!ended) {
        ADD_FAILURE() << name.toStdString() << " hung: no end within " << timeoutMs / 1000 << " s\n" << output;
        return false;
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return false;
}

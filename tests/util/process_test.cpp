/*
 * Runs real system programs through ExecuteAndWait. The tests check that arguments travel as a
 * list without a shell, and that the result reports start failure, exit code, crash and time-out.
 * They also check that all output is collected, even when it is large. SplitArguments turns a
 * separator-joined string into that list: a trailing empty piece is dropped, while leading and
 * middle ones stay.
 */
#include "util/process.h"

#include "printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Process, SplitArguments)
{
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"-i|in.mp4||-y", {"-i", "in.mp4", "", "-y"}},
        {"", {}},
        {"a||b", {"a", "", "b"}},
        {"a|", {"a"}},
        {"|a", {"", "a"}},
        {"one", {"one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitArguments(c.text, "|"), c.expected) << c.text;
}

TEST(Process, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    QString out, err;
    // Each |-separated piece reaches printf as is. The format repeats for every argument, so the
    // empty piece prints [] and the shell characters print literally.
    const TExecuteResult r =
        ExecuteAndWait("printf", "[%s]|a b; echo x|$(id)|'q'||*", QString(), "|", out, err);
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(out, "[a b; echo x][$(id)]['q'][][*]");
    EXPECT_EQ(err, "");
}

TEST(Process, ReportsFailureExitCodeAndStandardError)
{
    // out starts with stale text to show it is cleared, not appended to.
    QString out = "stale", err;
    TExecuteResult r = ExecuteAndWait("ls", QString(), {"/no/such/path/at/all"}, out, err);
    EXPECT_TRUE(r.Started);
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(out, "");
    EXPECT_FALSE(err.isEmpty());

    // A program that cannot start leaves Started false and gives an error text.
    r = ExecuteAndWait("/no/such/program", QString(), {}, out, err);
    EXPECT_FALSE(r.Started);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_FALSE(r.ErrorText.isEmpty());

    // The shell kills itself with a signal, which counts as a crash rather than as an exit code.
    r = ExecuteAndWait("sh", QString(), {"-c", "kill -SEGV $$"}, out, err);
    EXPECT_TRUE(r.Crashed);
    EXPECT_FALSE(r.Succeeded());
}

TEST(Process, TimeOutKillsTheProgram)
{
    QString out, err;
    // The last argument is a time-out in milliseconds, so 200 ms ends a 30-second sleep early.
    const TExecuteResult r = ExecuteAndWait("sleep", QString(), {"30"}, out, err, 200);
    EXPECT_TRUE(r.Started);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_FALSE(r.Succeeded());
}

TEST(Process, WorkingFolderAndLargeOutput)
{
    QTemporaryDir dir;
    QString out, err;
    EXPECT_TRUE(ExecuteAndWait("pwd", dir.path(), {}, out, err).Succeeded());
    // canonicalPath on both sides hides symbolic links in the temporary path.
    EXPECT_EQ(QDir(out.trimmed()).canonicalPath(), QDir(dir.path()).canonicalPath());

    // More than a pipe holds: both channels must be drained while the program runs.
    const TExecuteResult r =
        ExecuteAndWait("sh", QString(), {"-c", "head -c 300000 /dev/zero | tr '\\0' a; head -c 300000 /dev/zero | tr '\\0' b >&2"},
                       out, err, 20000);
    // The generous 20-second limit means a blocked pipe would show up as a failed, timed-out call
    // rather than pass.
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(out.size(), 300000);
    EXPECT_EQ(err.size(), 300000);
}

} // namespace

#pragma once
// Runs an external program with an argument list (never through a shell) and waits for it.

#include <QString>
#include <QStringList>

struct TExecuteResult {
    bool Started = false;
    bool TimedOut = false; // the program was killed after the time-out
    bool Crashed = false;
    int ExitCode = -1;
    QString ErrorText; // why it failed, for the log or a message

    bool Succeeded() const { return Started && !TimedOut && !Crashed && ExitCode == 0; }
};

// timeoutMs < 0 waits without limit. Both outputs are decoded as UTF-8.
TExecuteResult ExecuteAndWait(const QString& program, const QString& workFolder, const QStringList& arguments,
                              QString& stdOut, QString& stdErr, int timeoutMs = -1);
// The argument text is split at the separator into one argument per piece ("a||b" gives "a", "", "b").
TExecuteResult ExecuteAndWait(const QString& program, const QString& argumentText, const QString& workFolder,
                              const QString& separator, QString& stdOut, QString& stdErr, int timeoutMs = -1);
QStringList SplitArguments(const QString& argumentText, const QString& separator);

/*
 * Runs an external program and gathers its two outputs and the way it ended into a TExecuteResult.
 * The text form splits its argument text with SplitArguments, one argument per piece, and passes
 * the list to the list form. The list form starts the program through QProcess, closes its input,
 * waits with an optional time-out and decodes both outputs as UTF-8.
 */
#include "util/process.h"

#include "util/strutils.h"

#include <QProcess>

TExecuteResult ExecuteAndWait(const QString& program, const QString& workFolder, const QStringList& arguments,
                              QString& stdOut, QString& stdErr, int timeoutMs)
{
    // Cleared first, so a program that fails to start leaves both outputs empty.
    stdOut.clear();
    stdErr.clear();
    TExecuteResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workFolder.isEmpty())
        process.setWorkingDirectory(workFolder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadWrite);
    // Waits without limit for the start. A missing or unrunnable program gives Started false and
    // QProcess's error text.
    if (!process.waitForStarted(-1)) {
        result.ErrorText = process.errorString();
        return result;
    }
    result.Started = true;
    // The program gets an empty input rather than waiting for keys nobody can type.
    process.closeWriteChannel();
    // A false return from a program that is no longer running means it ended anyway, so only a
    // program still running counts as timed out. It is then killed and waited for, so that its
    // outputs and status are final.
    if (!process.waitForFinished(timeoutMs)) {
        if (process.state() != QProcess::NotRunning) {
            result.TimedOut = true;
            result.ErrorText = QStringLiteral("time-out after %1 ms").arg(timeoutMs);
            process.kill();
            process.waitForFinished(-1);
        }
    }
    // Read only once the program has ended, so after a time-out whatever it wrote before the kill
    // is still returned.
    stdOut = QString::fromUtf8(process.readAllStandardOutput());
    stdErr = QString::fromUtf8(process.readAllStandardError());
    if (result.TimedOut)
        return result;
    // A crash leaves ExitCode at -1.
    if (process.exitStatus() == QProcess::CrashExit) {
        result.Crashed = true;
        result.ErrorText = process.errorString();
        return result;
    }
    result.ExitCode = process.exitCode();
    if (result.ExitCode != 0)
        result.ErrorText = QStringLiteral("exit code %1").arg(result.ExitCode);
    return result;
}

QStringList SplitArguments(const QString& argumentText, const QString& separator)
{
    // Every separator becomes a line break, compared case-sensitively. An empty separator leaves
    // the text as it is, so only its own line breaks split it.
    const QString text = ReplaceString(argumentText, separator, QStringLiteral("\n"), true, false);
    QStringList arguments;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Lines as a string list takes a multi-line text: LF, CR or CR LF; a final line end adds nothing.
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        arguments += text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        arguments += text.mid(start);
    return arguments;
}

TExecuteResult ExecuteAndWait(const QString& program, const QString& argumentText, const QString& workFolder,
                              const QString& separator, QString& stdOut, QString& stdErr, int timeoutMs)
{
    return ExecuteAndWait(program, workFolder, SplitArguments(argumentText, separator), stdOut, stdErr, timeoutMs);
}

#include "app/audioextract.h"

#include "app/messages.h"

#include "controls/wavefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// The template's arguments: blanks separate them; double quotes group blanks into one argument and
// are not part of it, as on a command line.
QStringList SplitTemplate(const QString& params)
{
    QStringList arguments;
    QString current;
    bool quoted = false, started = false;
    for (const QChar c : params) {
        if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c == u' ' && !quoted) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    return arguments;
}

// A name as the syntax around its place reads it. Inside the braces of a VLC stream-output chain
// ("dst=%s}") it becomes a quoted option value; after "key=" in a colon-separated option list
// ("pcm:file=%s") it gets MPlayer's length prefix; anywhere else it stands as it is.
QString EscapedFor(const QString& before, const QString& name)
{
    if (!before.endsWith(u'='))
        return name;
    if (before.count(u'{') > before.count(u'}')) {
        QString value = name;
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'"', QStringLiteral("\\\""));
        value.replace(u'\'', QStringLiteral("\\'"));
        return u'"' + value + u'"';
    }
    if (before.contains(u':'))
        return QStringLiteral("%%1%").arg(name.toUtf8().size()) + name;
    return name;
}

} // namespace

std::optional<QStringList> BuildExtractArguments(const QString& params, const QString& videoFileName,
                                                 const QString& outputFileName, QString* error)
{
    static const QString Place = QStringLiteral("%s");
    if (params.count(Place) < 2) {
        if (error)
            *error = MessageText("ExtractParams");
        return std::nullopt;
    }
    QStringList arguments = SplitTemplate(params);
    int filled = 0;
    for (QString& argument : arguments) {
        QString built;
        qsizetype from = 0, at = 0;
        while (filled < 2 && (at = argument.indexOf(Place, from)) >= 0) {
            built += QStringView(argument).mid(from, at - from);
            built += EscapedFor(argument.left(at), filled == 0 ? videoFileName : outputFileName);
            from = at + Place.size();
            ++filled;
        }
        built += QStringView(argument).mid(from);
        argument = built;
    }
    return arguments;
}

namespace {

// "time=00:01:02.50" in ffmpeg's status lines, as milliseconds.
std::optional<int64_t> LastReportedTime(const QString& text)
{
    static const QRegularExpression Time(QStringLiteral("time=(\\d+):(\\d\\d):(\\d\\d(?:\\.\\d+)?)"));
    std::optional<int64_t> result;
    for (auto it = Time.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result = (m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60) * 1000
                 + static_cast<int64_t>(m.captured(3).toDouble() * 1000);
    }
    return result;
}

QString TemporaryName(const QString& outputFileName)
{
    // Same folder (the rename stays atomic) and the same extension (programs pick the format from it).
    const QFileInfo fi(outputFileName);
    for (;;) {
        // One pass of arg(): a name holding "%1" is not read as a place to fill.
        const QString name = fi.dir().filePath(
            QStringLiteral(".%1.%2.part.%3")
                .arg(fi.completeBaseName(),
                     QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')), fi.suffix()));
        if (!QFileInfo::exists(name))
            return name;
    }
}

}  // namespace

TExtractResult RunAudioExtraction(const QString& program, const QString& params, const QString& videoFileName,
                                  const QString& outputFileName, int64_t durationMs,
                                  const std::function<bool(int percent)>& progress, int timeoutMs)
{
    TExtractResult result;
    const QString temporary = TemporaryName(outputFileName);
    const std::optional<QStringList> arguments = BuildExtractArguments(params, videoFileName, temporary, &result.Error);
    if (!arguments)
        return result;
    QDir().mkpath(QFileInfo(outputFileName).absolutePath());

    QProcess process;
    process.setProgram(program);
    process.setArguments(*arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000)) {
        result.Error = QStringLiteral("could not start \"%1\": %2").arg(program, process.errorString());
        QFile::remove(temporary);
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    QString errorTail;
    bool cancelled = false, timedOut = false;
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        errorTail += QString::fromUtf8(process.readAllStandardError());
        if (errorTail.size() > 4096)
            errorTail = errorTail.right(2048);
        int percent = 0;
        if (const std::optional<int64_t> t = LastReportedTime(errorTail); t && durationMs > 0)
            percent = static_cast<int>(std::clamp<int64_t>(*t * 100 / durationMs, 0, 100));
        if (progress && !progress(percent)) {
            cancelled = true;
            break;
        }
        if (timeoutMs >= 0 && clock.elapsed() > timeoutMs) {
            timedOut = true;
            break;
        }
    }
    if (cancelled || timedOut) {
        process.kill();
        process.waitForFinished(5000);
        QFile::remove(temporary);
        result.Outcome = cancelled ? TExtractOutcome::Cancelled : TExtractOutcome::Failed;
        if (timedOut)
            result.Error = QStringLiteral("\"%1\" did not finish in time").arg(QFileInfo(program).fileName());
        return result;
    }
    errorTail += QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QFile::remove(temporary);
        const QString lastLine = errorTail.trimmed().section(QLatin1Char('\n'), -1).trimmed();
        result.Error = QStringLiteral("\"%1\" failed (exit code %2)%3")
                           .arg(QFileInfo(program).fileName())
                           .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                           .arg(lastLine.isEmpty() ? QString() : QStringLiteral(": ") + lastLine);
        return result;
    }
    {
        TQVWAVEFile check;
        if (!check.Open(temporary)) {
            QFile::remove(temporary);
            result.Error = QStringLiteral("\"%1\" wrote no usable WAVE file").arg(QFileInfo(program).fileName());
            return result;
        }
    }
    QFile::remove(outputFileName);
    if (!QFile::rename(temporary, outputFileName)) {
        QFile::remove(temporary);
        result.Error = QStringLiteral("could not write \"%1\"").arg(outputFileName);
        return result;
    }
    result.Outcome = TExtractOutcome::Done;
    return result;
}

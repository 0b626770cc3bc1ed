/*
 * Converts scene-change data to millisecond times and back. LineTime parses text lines in a chosen
 * unit, and ImportSceneChangeLines filters them. For video analysis, the code escapes a lavfi
 * filter graph for the configured program or ffprobe and runs it with QProcess while polling a
 * cancel callback; ParseSceneDetectOutput then reads frame times from the compact output.
 * SaveSceneChangeFile writes a list back as a versioned text file. Every time kept lies between 0
 * and the largest int, so it fits the int vectors that callers hold.
 */
#include "tools/scenedetect.h"

#include "core/settings.h"
#include "util/textfile.h"
#include "util/timeutils.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// This is the upper bound in milliseconds for any time kept, the largest int, so the int64 results
// below can be narrowed to int without overflow.
constexpr int64_t MaxTime = std::numeric_limits<int>::max();

// Accepts 1 to 12 digits after trimming, which keeps toLongLong far from int64 overflow. Signs,
// decimal points and blank lines return nullopt.
std::optional<int64_t> WholeNumber(const QString& line)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    const QString text = line.trimmed();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

std::optional<int64_t> LineTime(const QString& line, TSceneUnit unit, float fps)
{
    if (unit == TSceneUnit::Time) {
        // Hours take exactly two digits, minutes and seconds 00 to 59, and milliseconds three
        // digits. For example, "01:02:03.004" gives ((1*60+2)*60+3)*1000+4 = 3723004.
        static const QRegularExpression layout(QStringLiteral("^([0-9]{2}):([0-5][0-9]):([0-5][0-9])\\.([0-9]{3})$"));
        const QRegularExpressionMatch m = layout.match(line.trimmed());
        if (!m.hasMatch())
            return std::nullopt;
        return ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000
            + m.captured(4).toLongLong();
    }
    const std::optional<int64_t> n = WholeNumber(line);
    if (!n)
        return std::nullopt;
    switch (unit) {
    case TSceneUnit::Frames:
        // Frames become milliseconds as n*1000/fps, rounded to the nearest value, and an fps of 0
        // or less falls back to 23.976. For example, frame 24 gives 24000/23.976, about 1001.001,
        // so 1001.
        return static_cast<int64_t>(std::nearbyint(static_cast<double>(*n) * 1000.0 / static_cast<double>(fps > 0.0f ? fps : 23.976f)));
    case TSceneUnit::Seconds:
        // Even 12 digits times 1000 fits in int64; values too large for an int are dropped by the
        // caller's range check.
        return *n * 1000;
    default:
        return *n;
    }
}

QString FirstLines(const QString& text, int count)
{
    // Splits on runs of CR and LF, so blank lines disappear, then keeps at most count lines for
    // the error text.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(0, count);
    return lines.join(u'\n');
}

} // namespace

std::vector<int> ImportSceneChangeLines(QStringList& lines, TSceneUnit unit, float fps)
{
    std::vector<int> times;
    // kept grows alongside times, so the caller's list ends up holding exactly the accepted lines
    // in their order; duplicates are kept.
    QStringList kept;
    for (const QString& line : lines) {
        const std::optional<int64_t> time = LineTime(line, unit, fps);
        // Drops unparsed lines and values above MaxTime; for example, 3000000 seconds is 3e9 ms,
        // which is dropped.
        if (!time || *time < 0 || *time > MaxTime)
            continue;
        kept << line;
        times.push_back(static_cast<int>(*time));
    }
    lines = kept;
    return times;
}

QString SceneDetectProgram()
{
    // The trimmed configured program comes first. When none is set and ffprobe is not on the PATH,
    // findExecutable returns an empty string, which RunSceneDetect reports as an error.
    if (!AudioExtract.SC.trimmed().isEmpty())
        return AudioExtract.SC.trimmed();
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QString SceneFilterGraph(const QString& videoFileName)
{
    // Level 1, the filter's option value: quoted, a quote written as '\''. The "file:" protocol keeps a
    // name holding ":" from naming another protocol.
    QString value = QStringLiteral("file:") + videoFileName;
    // For example, a'b.mkv becomes 'file:a'\''b.mkv' at level 1.
    value.replace(u'\'', QStringLiteral("'\\''"));
    value = u'\'' + value + u'\'';
    // Level 2, the graph: every character the graph parser gives a meaning is escaped.
    QString escaped;
    // Level 2 escapes backslashes, quotes, brackets, commas and semicolons, including the ones
    // that level 1 added.
    for (const QChar c : value) {
        if (QStringLiteral("\\'[],;").contains(c))
            escaped += u'\\';
        escaped += c;
    }
    // select keeps frames whose scene score exceeds 0.4. The comma inside gt() is escaped so the
    // graph parser does not take it as a filter separator.
    return QStringLiteral("movie=") + escaped + QStringLiteral(",select=gt(scene\\,0.4)");
}

QStringList SceneDetectArguments(const QString& videoFileName)
{
    // With compact output and p=0, each selected frame is one line of key=value fields joined by
    // '|' with no section name; -f lavfi makes the graph the input.
    return {QStringLiteral("-show_frames"), QStringLiteral("-of"), QStringLiteral("compact=p=0"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), SceneFilterGraph(videoFileName)};
}

std::vector<int> ParseSceneDetectOutput(const QString& output)
{
    // Keys are listed in order of preference, and found[k] holds the value for Keys[k].
    static const char* const Keys[] = {"pts_time", "pkt_pts_time", "best_effort_timestamp_time"};
    std::vector<int> times;
    for (const QStringView line : QStringView(output).split(u'\n')) {
        QStringView found[3];
        for (const QStringView field : line.trimmed().split(u'|')) {
            const qsizetype equals = field.indexOf(u'=');
            // Fields without '=' or with an empty key are skipped.
            if (equals <= 0)
                continue;
            const QStringView key = field.left(equals);
            for (int k = 0; k < 3; ++k)
                if (key == QLatin1String(Keys[k]))
                    found[k] = field.mid(equals + 1);
        }
        for (const QStringView value : found) {
            if (value.isEmpty())
                continue;
            bool ok = false;
            // The C locale makes the decimal point parse the same under any user locale.
            const double seconds = QLocale::c().toDouble(value, &ok);
            if (ok && std::isfinite(seconds)) {
                const double ms = std::nearbyint(seconds * 1000.0);
                // Times that round to 0 are left out; for example, 0.0004 s rounds to 0 ms.
                if (ms > 0 && ms <= static_cast<double>(MaxTime))
                    times.push_back(static_cast<int>(ms));
            }
            // Only the first non-empty value is tried, so a value that cannot be read drops the
            // line without falling back to the next key.
            break;
        }
    }
    return times;
}

TSceneDetectResult RunSceneDetect(const QString& program, const QString& videoFileName,
                                  const std::function<bool()>& cancelled)
{
    TSceneDetectResult result;
    if (program.isEmpty()) {
        result.ErrorText = QStringLiteral("No frame-analysis program is set, and ffprobe was not found.");
        return result;
    }
    const QFileInfo video(videoFileName);
    QProcess process;
    process.setProgram(program);
    // Only the file name goes into the graph, and the working folder is set to the video's folder,
    // so no folder path needs escaping.
    process.setArguments(SceneDetectArguments(video.fileName()));
    process.setWorkingDirectory(video.absolutePath());
    process.start();
    if (!process.waitForStarted()) {
        result.ErrorText = QStringLiteral("Cannot run \"%1\": %2").arg(program, process.errorString());
        return result;
    }
    // Waits in 50 ms slices, so cancelled runs about 20 times a second. The NotRunning check ends
    // the loop when waitForFinished returns false because the process has already stopped.
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancelled && cancelled()) {
            // Waits after the kill so the process has ended before returning; Output stays empty
            // on cancel.
            process.kill();
            process.waitForFinished(-1);
            result.Cancelled = true;
            return result;
        }
    }
    // QProcess buffers both streams while waiting, so they are read whole after the process ends.
    result.Output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // A crash is reported with at most the first five lines of the program's error output.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.ErrorText = QStringLiteral("\"%1\" stopped abnormally.\n%2").arg(program, FirstLines(errors, 5));
        return result;
    }
    if (process.exitCode() != 0) {
        result.ErrorText = QStringLiteral("\"%1\" ended with exit status %2.\n%3").arg(program).arg(process.exitCode()).arg(FirstLines(errors, 5));
        return result;
    }
    result.Succeeded = true;
    return result;
}

bool SaveSceneChangeFile(const QString& fileName, const std::vector<int>& times)
{
    TQVTextFile file(fileName, 1, true);
    file.Open();
    // When the file is not ready, nothing is written and false is returned.
    if (!file.Ready())
        return false;
    bool ok = file.WriteLn(QStringLiteral("SceneChangeFormatVersion=1"));
    // After a failed write, ok stays false and the && skips every later write.
    for (const int t : times)
        ok = ok && file.WriteLn(TimeToString(static_cast<uint32_t>(t), QStringLiteral("hh:mm:ss.zzz")));
    file.Close();
    // Success needs every write to succeed and the file's error code after Close to be 0.
    return ok && file.ErrorCode() == 0;
}

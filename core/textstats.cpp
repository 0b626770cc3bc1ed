#include "core/textstats.h"

#include <QLocale>

namespace {

const QLatin1String kCrLf("\r\n");

} // namespace

QString RemoveKNTags(const QString& text)
{
    // A tag is "{" followed by the fewest characters up to the next "}", never across a line feed
    // (the pattern "\{.*?\}" without dot-all).
    const qsizetype open = text.indexOf(u'{');
    if (open < 0)
        return text;
    QString result;
    result.reserve(text.size());
    result.append(QStringView(text).left(open));
    qsizetype i = open;
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i) != u'{') {
            result.append(text.at(i));
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && text.at(j) != u'}' && text.at(j) != u'\n')
            ++j;
        if (j < n && text.at(j) == u'}') {
            i = j + 1;
            continue;
        }
        // No tag can start before the line feed (or the end) that stopped this one.
        result.append(QStringView(text).mid(i, j - i));
        i = j;
    }
    return result;
}

double GetSubtitleCPS(const QString& text, uint32_t initialTime, uint32_t finalTime)
{
    // A subtitle may start at 0 ms; only an unset hide time leaves nothing to measure.
    if (finalTime == 0)
        return 0;
    // Line breaks counted out rather than removed: no copy of a long text.
    const QString plain = RemoveKNTags(text);
    const qsizetype n = plain.size() - 2 * plain.count(kCrLf);
    if (n == 0)
        return 0;
    // No duration, or a hide time before the show time, cannot be read at all: the fastest band,
    // counted as if the text were shown for one millisecond.
    const uint32_t duration = finalTime > initialTime ? finalTime - initialTime : 1;
    return double(n) / (double(duration) / 1000.0);
}

uint32_t GetSubtitleCPSAsColor(double charactersPerSecond, uint32_t defaultColor)
{
    const double cps = charactersPerSecond;
    if (cps < 5)
        return 0xFFFF9999;
    if (cps < 10)
        return 0xFFFFCC99;
    if (cps < 13)
        return 0xFFFFFF99;
    if (cps < 27)
        return defaultColor;
    if (cps < 31)
        return 0xFF99FFFF;
    if (cps < 35)
        return 0xFF99CCFF;
    return 0xFF9999FF;
}

QString GetLengthForEachLine(const QString& text, qsizetype maxChars)
{
    const qsizetype breaks = text.count(kCrLf);
    if (breaks == 0)
        return QString::number(RemoveKNTags(text).size());
    const qsizetype total = text.size() - 2 * breaks;
    QString result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(kCrLf, start);
        if (at < 0)
            break;
        // Past the room given, the lines left are summed up in the total.
        if (maxChars >= 0 && result.size() >= maxChars)
            return result + QChar(0x2026) + u'=' + QString::number(total);
        result += QString::number(RemoveKNTags(text.mid(start, at - start)).size()) + u'/';
        start = at + 2;
    }
    result += QString::number(RemoveKNTags(text.mid(start)).size()) + u'=' + QString::number(total);
    return result;
}

TCharCountInfo GetCharCountInfo(const QString& editorText, uint32_t initialTime, uint32_t finalTime)
{
    TCharCountInfo info;
    if (editorText.isEmpty())
        return info;
    const double cps = GetSubtitleCPS(editorText, initialTime, finalTime);
    info.Text = QStringLiteral("%1 chars (%2 lines) @%3")
                    .arg(GetLengthForEachLine(editorText))
                    .arg(editorText.count(kCrLf) + 1)
                    .arg(QLocale().toString(cps, 'f', 2));
    info.ChangeColor = true;
    info.Color = GetSubtitleCPSAsColor(cps, 0xFF000000);
    info.ShowColor = info.Color != 0xFF000000;
    return info;
}

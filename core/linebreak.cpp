#include "core/linebreak.h"

#include <QStringList>

#include "core/tagfuncs.h"

namespace {

QString Piece(uint32_t initialTime, uint32_t finalTime, const QString& text)
{
    return QString::number(initialTime) + QStringLiteral("||") + QString::number(finalTime) + QStringLiteral("||") +
           text + QStringLiteral("||");
}

} // namespace

QString UnbreakSubtitles(const QString& text, const QString& lineBreak)
{
    QString result = text;
    if (!lineBreak.isEmpty())
        result.replace(lineBreak, QStringLiteral(" "));
    return RemoveUnnecessarySpaces(result, lineBreak);
}

QString AutoBreakSubtitle(const QString& text, int maximumLineLength, const QString& lineBreak, bool unbreakFirst)
{
    const QString source = unbreakFirst ? UnbreakSubtitles(text, lineBreak) : text;
    return SmartLineAdjust(source, maximumLineLength, lineBreak);
}

QString SmartLineAdjust(const QString& text, int maximumLineLength, const QString& lineBreak)
{
    const qsizetype n = text.size();
    if (text.isEmpty() || maximumLineLength < 1)
        return text;
    if (n <= maximumLineLength && !text.contains(u'-'))
        return text;

    const QString cleaned = RemoveUnnecessarySpaces(text, lineBreak);
    if (cleaned.contains(u'-')) {
        // Every dash starts a new line, whatever the length.
        const QStringList pieces = cleaned.split(u'-');
        QString result;
        if (!pieces.first().isEmpty())
            result = pieces.first() + lineBreak;
        for (qsizetype i = 1; i < pieces.size(); ++i)
            result += '-' + pieces.at(i) + lineBreak;
        return RemoveUnnecessarySpaces(result, lineBreak);
    }

    // One break, at the last space strictly before the first space at or after the middle.
    qsizetype p = n / 2;
    if (maximumLineLength / 2 < p)
        p = maximumLineLength;
    while (p < n && text.at(p - 1) != u' ')
        ++p;
    for (qsizetype j = p - 1; j >= 1; --j) {
        if (text.at(j - 1) == u' ') {
            QString broken = text;
            broken.insert(j, lineBreak);
            return RemoveUnnecessarySpaces(broken, lineBreak);
        }
    }
    return text;
}

QString SetMaximumLineLength(const QString& text, int maximumLineLength)
{
    const qsizetype n = text.size();
    if (text.isEmpty() || maximumLineLength < 1 || n <= maximumLineLength)
        return text;
    QString result = text;
    const qsizetype parts = n / maximumLineLength;
    qsizetype position = n / 2;
    qsizetype start = 1;
    qsizetype last = 1;
    // Above the ceiling no space is left: later passes, which would search past the end, search from
    // there, so all passes together read the text a bounded number of times.
    qsizetype ceiling = n;
    for (qsizetype pass = 0; pass <= parts; ++pass) {
        const bool pastEnd = position - 1 >= ceiling;
        const qsizetype from = pastEnd ? ceiling : position - 1;
        bool found = false;
        for (qsizetype j = from; j >= start; --j) {
            if (result.at(j - 1) == u' ') {
                result[j - 1] = u'|';
                last = j;
                found = true;
                break;
            }
        }
        if (pastEnd) {
            if (!found)
                break;
            ceiling = last - 1;
        }
        start = last;
        position = std::min(parts * position, n + 1);
    }
    return result;
}

QString FastDivideLines(const QString& text, uint32_t initialTime, uint32_t finalTime, bool dotsOnSplit,
                        int maximumLineLength, const QString& lineBreak)
{
    Q_UNUSED(maximumLineLength)
    Q_UNUSED(lineBreak)
    if (text.isEmpty())
        return {};
    const QStringList lines = text.split(u'|');
    const uint32_t k = uint32_t(lines.size());
    // A hide time before the show time has no span to share out.
    const uint32_t step = finalTime >= initialTime ? (finalTime - initialTime) / k : 0;

    QString first = lines.at(0);
    bool dots = false;
    if (dotsOnSplit && !first.endsWith(u',') && !first.endsWith(u'.')) {
        first += QStringLiteral("...");
        dots = true;
    }
    uint32_t t = initialTime + step;
    QString result = Piece(initialTime, t, first);
    for (uint32_t i = 1; i < k; ++i) {
        QString line = lines.at(i);
        if (i == 1 && dots && !line.startsWith(u'-'))
            line.prepend(QStringLiteral("..."));
        const uint32_t pieceStart = t + 1;
        t += step;
        result += Piece(pieceStart, t, line);
    }
    return result;
}

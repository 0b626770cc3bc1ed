#include "core/linebreak.h"

#include <QStringList>

#include "core/tagfuncs.h"

namespace {

QString Piece(uint32_t initialTime, uint32_t finalTime, const QString& text)
{
    return QString::number(initialTime) + QStringLiteral("||") + QString::number(finalTime) + QStringLiteral("||") +
           text + QStringLiteral("||");
}

// The start of the run of tags ("{...}") that ends right before end.
qsizetype TagsStart(const QString& line, qsizetype end)
{
    while (end > 1 && line.at(end - 1) == u'}') {
        const qsizetype open = line.lastIndexOf(u'{', end - 2);
        if (open < 0)
            break;
        end = open;
    }
    return end;
}

bool IsSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026';
}

bool IsClosingQuote(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'\u201D' || c == u'\u2019' || c == u'\u00BB' || c == u')';
}

// A "-" opens another speaker's line only after a sentence end and a space; tags and closing quotes
// between count for nothing. Inside a word, or after a word, it is a hyphen or a dash of the sentence.
bool OpensSpeech(const QString& line, qsizetype dash)
{
    qsizetype end = TagsStart(line, dash);
    if (end == 0 || line.at(end - 1) != u' ')
        return false;
    while (end > 0 && line.at(end - 1) == u' ')
        --end;
    end = TagsStart(line, end);
    while (end > 0 && IsClosingQuote(line.at(end - 1)))
        --end;
    return end > 0 && IsSentenceEnd(line.at(end - 1));
}

// One line cut before each speaker's dash that does not start it already.
QStringList SplitSpeeches(const QString& line)
{
    QStringList speeches;
    qsizetype from = 0;
    for (qsizetype dash = line.indexOf(u'-'); dash >= 0; dash = line.indexOf(u'-', dash + 1)) {
        if (!OpensSpeech(line, dash))
            continue;
        const qsizetype start = TagsStart(line, dash);
        qsizetype end = start;
        while (end > from && line.at(end - 1) == u' ')
            --end;
        speeches << line.mid(from, end - from);
        from = start;
    }
    speeches << line.mid(from);
    return speeches;
}

bool IsDash(QChar c)
{
    return c == u'-' || c == u'\u2013' || c == u'\u2014';
}

// A dash standing alone between spaces (or at the end) at 0-based index i: a dash of the sentence,
// which a line must not start with, as a reader takes it for another speaker's.
bool IsSpacedDash(const QString& line, qsizetype i)
{
    return i < line.size() && IsDash(line.at(i)) && (i + 1 == line.size() || line.at(i + 1) == u' ');
}

// One line (single spaces, no line break) cut at spaces into lines within the maximum wherever a
// space allows; a word longer than the maximum stands on a line of its own. A spaced dash stays at
// the end of the line before it.
QStringList FitLine(const QString& line, int maximum)
{
    const qsizetype n = line.size();
    if (n <= maximum)
        return {line};
    // Two lines when they fit: the break at the last space before the first space at or after the
    // search point (1-based positions).
    qsizetype p = n / 2;
    if (maximum / 2 < p)
        p = maximum;
    while (p < n && line.at(p - 1) != u' ')
        ++p;
    qsizetype j = p - 1;
    while (j >= 1 && (line.at(j - 1) != u' ' || IsSpacedDash(line, j)))
        --j;
    if (j >= 1 && j - 1 <= maximum && n - j <= maximum)
        return {line.left(j - 1), line.mid(j)};
    // Otherwise as many words on each line as fit.
    QStringList lines;
    QString current;
    for (const QString& word : line.split(u' ')) {
        if (current.isEmpty())
            current = word;
        else if (current.size() + 1 + word.size() <= maximum)
            current += u' ' + word;
        else if (IsSpacedDash(word, 0)) {
            // The dash goes down with the word before it, or stays on a line that has no other.
            const qsizetype space = current.lastIndexOf(u' ');
            if (space > 0) {
                lines << current.left(space);
                current = current.mid(space + 1);
            }
            current += u' ' + word;
        } else {
            lines << current;
            current = word;
        }
    }
    lines << current;
    return lines;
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
    if (text.isEmpty() || maximumLineLength < 1 || lineBreak.isEmpty())
        return text;
    if (text.size() <= maximumLineLength && !text.contains(u'-'))
        return text;

    const QStringList given = RemoveUnnecessarySpaces(text, lineBreak).split(lineBreak);
    QStringList lines;
    for (const QString& line : given)
        for (const QString& speech : SplitSpeeches(line))
            lines += FitLine(speech, maximumLineLength);
    // Without a break added the text stays as it was, spaces and all.
    if (lines.size() == given.size())
        return text;
    return lines.join(lineBreak);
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

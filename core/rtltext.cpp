/*
 * Reverses right-to-left text one grapheme cluster at a time and moves the punctuation runs at
 * each line's two ends to the opposite ends. FixRTLPunctuation treats an empty break string as a
 * single line. ReverseText splits into lines only when asked to keep line order and a break string
 * is given.
 */
#include "core/rtltext.h"

#include <QStringList>

#include <QTextBoundaryFinder>

namespace {

QString ReverseClusters(const QString& text)
{
    if (text.size() < 2)
        return text;
    QString result;
    result.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = text.size();
    finder.setPosition(end);
    // Walks the boundaries backwards from the end and appends each cluster [start, end) in turn,
    // so "ab" becomes "ba" while a surrogate pair or a base with its combining mark keeps its
    // inner order.
    while (end > 0) {
        qsizetype start = finder.toPreviousBoundary();
        // toPreviousBoundary gives -1 when no boundary is left; clamping to 0 takes the first
        // cluster and ends the loop.
        if (start < 0)
            start = 0;
        result.append(QStringView(text).mid(start, end - start));
        end = start;
    }
    return result;
}

bool IsRtlPunctuation(QChar c)
{
    static const QString set = QStringLiteral(".,:;'()-?!+=*&$^%#@~`\" /");
    return set.contains(c);
}

} // namespace

QString ReverseText(const QString& text, const QString& lineBreak, bool keepLineOrder)
{
    if (keepLineOrder && !lineBreak.isEmpty()) {
        const QStringList lines = text.split(lineBreak);
        QStringList reversed;
        reversed.reserve(lines.size());
        for (const QString& line : lines)
            reversed.append(ReverseClusters(line));
        return reversed.join(lineBreak);
    }
    // CR LF is one grapheme cluster, so the line breaks come out as CR LF with no repair.
    return ReverseClusters(text);
}

QString FixSubString(const QString& line)
{
    if (line.isEmpty())
        return line;
    qsizetype begin = 0;
    while (begin < line.size() && IsRtlPunctuation(line.at(begin)))
        ++begin;
    QString leading = line.left(begin);
    qsizetype end = line.size();
    QString trailing;
    // Trailing punctuation is collected from the end inward, so its order flips: "abc!?" gives
    // "?!abc", and "- x" gives "x -" once the swap below turns the leading "- " into " -".
    while (end > begin && IsRtlPunctuation(line.at(end - 1)))
        trailing.append(line.at(--end));
    if (trailing == QLatin1String(" -"))
        trailing = QStringLiteral("- ");
    if (leading == QLatin1String("- "))
        leading = QStringLiteral(" -");
    return trailing + line.mid(begin, end - begin) + leading;
}

QString FixRTLPunctuation(const QString& text, const QString& lineBreak)
{
    if (lineBreak.isEmpty())
        return FixSubString(text);
    QStringList lines = text.split(lineBreak);
    for (QString& line : lines)
        line = FixSubString(line);
    return lines.join(lineBreak);
}

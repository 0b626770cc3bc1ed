#include "core/hearingimpaired.h"

#include <QStringList>

#include "core/tagfuncs.h"

#include <QList>

namespace {

bool HasPair(const QString& text, QChar open, QChar close)
{
    const qsizetype o = text.indexOf(open);
    if (o < 0)
        return false;
    const qsizetype c = text.indexOf(close);
    return c > o;
}

// Removing the first pair again and again, in one pass: the kept text before a removed pair never
// holds an open or a close character, so the next pair is the next one after the last removal.
QString RemovePairs(const QString& line, QChar open, QChar close)
{
    QString result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype o = line.indexOf(open, pos);
        const qsizetype c = o < 0 ? -1 : line.indexOf(close, pos);
        if (o < 0 || c <= o) {
            if (pos == 0)
                return line;
            result.append(QStringView(line).mid(pos));
            return result;
        }
        result.append(QStringView(line).mid(pos, o - pos));
        pos = c + 1;
        if (pos < line.size() && line.at(pos) == u':')
            ++pos;
    }
}

// Code points, a lone surrogate kept as its own unit so that nothing is lost on the way back.
QList<char32_t> CodePoints(const QString& text)
{
    QList<char32_t> result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            result.append(c.unicode());
        }
    }
    return result;
}

// The decision for each position only depends on the original text: a character is a repeat
// of the one before it, unless it is the second slash of "://".
bool IsRepeat(const QList<char32_t>& s, const QList<char32_t>& set, qsizetype i)
{
    if (i < 1 || s.at(i) != s.at(i - 1) || !set.contains(s.at(i)))
        return false;
    return !(s.at(i) == U'/' && i >= 2 && s.at(i - 2) == U':');
}

} // namespace

bool IsHearingImpaired(const QString& text)
{
    return HasPair(text, u'(', u')') || HasPair(text, u'[', u']') || HasPair(text, u'<', u'>');
}

QString RHearingImpaired(const QString& line)
{
    return RemovePairs(RemovePairs(line, u'(', u')'), u'[', u']');
}

QString FixHearingImpaired(const QString& text, const QString& lineBreak)
{
    if (text.isEmpty())
        return text;
    QString joined;
    if (lineBreak.isEmpty()) {
        joined = RHearingImpaired(text);
    } else {
        QStringList lines = text.split(lineBreak);
        for (QString& line : lines)
            line = RHearingImpaired(line);
        joined = lines.join(lineBreak);
    }
    QString result = RemoveUnnecessarySpaces(RHearingImpaired(joined), lineBreak);
    // A dialog dash is dropped when only one line is left.
    if ((lineBreak.isEmpty() || !result.contains(lineBreak)) && result.startsWith(u'-'))
        result = RemoveUnnecessarySpaces(result.mid(1), lineBreak);
    return result;
}

bool HasRepeatedChar(const QString& text, const QString& characters)
{
    if (text.size() < 2 || characters.isEmpty())
        return false;
    const QList<char32_t> s = CodePoints(text);
    const QList<char32_t> set = CodePoints(characters);
    for (qsizetype i = 1; i < s.size(); ++i)
        if (IsRepeat(s, set, i))
            return true;
    return false;
}

QString FixRepeatedChar(const QString& text, const QString& characters)
{
    if (text.size() < 2 || characters.isEmpty())
        return text;
    const QList<char32_t> s = CodePoints(text);
    const QList<char32_t> set = CodePoints(characters);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (IsRepeat(s, set, i))
            continue;
        if (QChar::requiresSurrogates(s.at(i))) {
            result.append(QChar(QChar::highSurrogate(s.at(i))));
            result.append(QChar(QChar::lowSurrogate(s.at(i))));
        } else {
            result.append(QChar(char16_t(s.at(i))));
        }
    }
    return result;
}

/*
 * Clean-up helpers for subtitle texts. They repair spaced-out or empty style tags, cut runs of
 * dots to three, trim and collapse blanks around line breaks, and test for forbidden strings from
 * a comma-separated list, ignoring ASCII case. ViewerText also strips foreign markup. Each
 * function returns a new value and shares no state with the others.
 */
#include "core/tagfuncs.h"

#include <QRegularExpression>

#include <QStringList>

namespace {

void ReplaceAll(QString& text, const QString& from, const QString& to)
{
    // An empty pattern is skipped.
    if (!from.isEmpty())
        text.replace(from, to, Qt::CaseSensitive);
}

// Only A to Z are folded, so the result does not depend on the locale.
QString AsciiLower(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

void FixTagLetter(QString& r, const QString& o, const QString& x, const QString& c)
{
    // With "<", "b", ">", the opening forms "< b >", "< b>" and "<b >" all become "<b>".
    const QString open = o + x + c;
    ReplaceAll(r, o + ' ' + x + ' ' + c, open);
    ReplaceAll(r, o + ' ' + x + c, open);
    ReplaceAll(r, o + x + ' ' + c, open);

    const QString close = o + '/' + x + c;
    ReplaceAll(r, o + " / " + x + ' ' + c, close);
    ReplaceAll(r, o + " /" + x + c, close);
    ReplaceAll(r, o + '/' + x + ' ' + c, close);
    ReplaceAll(r, o + " /" + x + ' ' + c, close);

    // Runs after the repairs, so an empty pair such as "< b></b>" is also deleted once repaired.
    ReplaceAll(r, open + ' ' + close, QString());
    ReplaceAll(r, open + close, QString());
}

} // namespace

QString FixTags(const QString& text, const QString& openChar, const QString& closeChar)
{
    // Most texts hold no tag at all; only letters that occur can need a repair.
    if (openChar.isEmpty() || !text.contains(openChar))
        return text;
    QString result = text;
    // Tags are matched case-sensitively, so both cases of each letter are tried.
    for (const char16_t letter : {u'B', u'b', u'I', u'i', u'U', u'u', u'S', u's'})
        if (result.contains(QChar(letter)))
            FixTagLetter(result, openChar, QString(QChar(letter)), closeChar);
    return result;
}

QString RemoveUnnecessaryDots(const QString& text)
{
    // Deleting the first dot of every run of four or more until none is left keeps exactly three.
    QString result;
    result.reserve(text.size());
    qsizetype run = 0;
    for (const QChar c : text) {
        // For "a.....", the run counter goes from 1 to 5 and only the first three dots are kept,
        // giving "a...".
        run = c == u'.' ? run + 1 : 0;
        if (run <= 3)
            result.append(c);
    }
    return result;
}

QString RemoveUnnecessarySpaces(const QString& text, const QString& lineBreak)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    // Every character with code up to 32 (space, tab, CR, LF and other controls) is trimmed from
    // both ends; an all-blank text becomes empty.
    while (first <= last && text.at(first).unicode() <= 32)
        ++first;
    while (last >= first && text.at(last).unicode() <= 32)
        --last;
    QString r = text.mid(first, last - first + 1);

    QString collapsed;
    collapsed.reserve(r.size());
    // Only runs of plain spaces are collapsed; tabs stay.
    for (const QChar c : r)
        if (!(c == u' ' && !collapsed.isEmpty() && collapsed.back() == u' '))
            collapsed.append(c);
    r = collapsed;

    if (lineBreak.isEmpty())
        return r;
    const QString spaceBefore = ' ' + lineBreak;
    // With "|" as the break, "a | b" becomes "a|b".
    while (r.contains(spaceBefore))
        r.replace(spaceBefore, lineBreak);
    const QString spaceAfter = lineBreak + ' ';
    while (r.contains(spaceAfter))
        r.replace(spaceAfter, lineBreak);
    // At most one trailing and one leading break are removed.
    if (r.endsWith(lineBreak))
        r.chop(lineBreak.size());
    if (r.startsWith(lineBreak))
        r.remove(0, lineBreak.size());
    return r;
}

bool HasProhibitedChars(const QString& text, const QString& list)
{
    if (text.isEmpty() || list.isEmpty())
        return false;
    const QString lowerText = AsciiLower(text);
    // Entries are split at commas; empty ones, as in "a,,b", are skipped. The list "Foo,bar"
    // matches the text "xBAR".
    const QStringList entries = AsciiLower(list).split(u',');
    for (const QString& entry : entries)
        if (!entry.isEmpty() && lowerText.contains(entry))
            return true;
    return false;
}

QString ViewerText(const QString& text)
{
    // Text without "<" or "{\" can hold no markup and is returned as is.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1String("{\\")))
        return text;
    // The pattern removes ruby readings with their content, tags starting with a letter or "/",
    // timestamp tags such as "<00:01.500>", and "{\...}" blocks.
    static const QRegularExpression markup(QStringLiteral(
        "<rt>.*?</rt>|<(?:/?[A-Za-z][^<>]*|\\d[\\d:.]*)>|\\{\\\\[^{}]*\\}"));
    return QString(text).remove(markup);
}

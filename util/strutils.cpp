/*
 * Text helpers used across the program: plain, whole-word and regular-expression replacing,
 * counting and splitting, padding, case changes, conversions to bool and int, and HTML escaping.
 * Positions and lengths are counted in UTF-16 units throughout. Every case-changing function
 * except PreserveCase runs through MapCodePoints, which joins surrogate pairs and lets each caller
 * map a code point knowing its output position; TitleCase keeps its word state in a captured flag.
 * IsDelimeter is the delimiter set behind WordCount and TitleCase, and the regular-expression
 * helpers take compiled patterns from TPcreRegex::Cached with no options.
 */
#include "util/strutils.h"

#include "util/pcreregex.h"
#include "util/sysutils.h"

#include <algorithm>
#include <cstring>

namespace {

// Case maps per code point with Unicode's simple mappings, so a text keeps its length and positions.
template <typename Map>
QString MapCodePoints(const QString& text, Map map)
{
    // A high surrogate followed by a low one is joined into one code point before mapping. A lone
    // surrogate goes to map as its own unit value and, with the maps used here, comes back
    // unchanged. The position passed to map is the output length so far, so 0 means the first code
    // point.
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const char32_t mapped = map(cp, result.size());
        if (QChar::requiresSurrogates(mapped)) {
            result += QChar(QChar::highSurrogate(mapped));
            result += QChar(QChar::lowSurrogate(mapped));
        } else {
            result += QChar(static_cast<char16_t>(mapped));
        }
    }
    return result;
}

bool IsDelimeterCp(char32_t cp)
{
    // Code points beyond U+FFFF are never delimiters, since IsDelimeter takes one UTF-16 unit.
    return cp <= 0xFFFF && IsDelimeter(QChar(static_cast<char16_t>(cp)));
}

// Whole-word boundary: anything but an ASCII letter or digit, so accented letters are boundaries too.
bool IsValidToCut(QChar c)
{
    const char16_t u = c.unicode();
    return !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
}

} // namespace

QString ReplaceString(const QString& text, const QString& oldText, const QString& newText, bool all, bool ignoreCase)
{
    // QString::replace with an empty search text would insert between every character.
    if (oldText.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = text;
    // With all set, QString::replace handles every occurrence; otherwise only the first occurrence
    // is replaced, found under the same case rule.
    if (all)
        return result.replace(oldText, newText, cs);
    const qsizetype p = result.indexOf(oldText, 0, cs);
    if (p >= 0)
        result.replace(p, oldText.size(), newText);
    return result;
}

QString ReplaceEnters(const QString& text, const QString& oldText, const QString& newText)
{
    // Always replaces every occurrence, ignoring case.
    return ReplaceString(text, oldText, newText, true, true);
}

QString WithCrLf(const QString& text, QChar brk)
{
    // Each brk becomes CR LF, so the output is one unit longer per break: "a\nb" with brk '\n' has
    // 3 units and gives the 4 units of "a\r\nb".
    const qsizetype breaks = text.count(brk);
    if (breaks == 0)
        return text;
    QString out(text.size() + breaks, Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : text) {
        if (c == brk) {
            *to++ = u'\r';
            *to++ = u'\n';
        } else {
            *to++ = c;
        }
    }
    return out;
}

int StringCount(const QString& subText, const QString& text)
{
    if (subText.isEmpty())
        return 0;
    int count = 0;
    // Counts overlapping occurrences, since the search resumes one unit after each hit, so "aa" in
    // "aaa" counts 2.
    for (qsizetype p = text.indexOf(subText); p >= 0; p = text.indexOf(subText, p + 1))
        ++count;
    return count;
}

QString PadC(const QString& text, QChar c, int length, bool left)
{
    // The length is a target in UTF-16 units; a text already that long or longer comes back
    // unchanged.
    const qsizetype missing = length - text.size();
    if (missing <= 0)
        return text;
    const QString pad(missing, c);
    return left ? pad + text : text + pad;
}

QString PadLeft(const QString& text, QChar c, int length)
{
    return PadC(text, c, length, true);
}

QString PadRight(const QString& text, QChar c, int length)
{
    return PadC(text, c, length, false);
}

int LineCount(const QString& text, const QString& separator)
{
    // One more than the separator count, so an empty text or an empty separator gives 1.
    return StringCount(separator, text) + 1;
}

// Empty gives the default. A single character is false only for "0", and a longer text is false
// only for "false" in any case, so "no" and "off" are true.
bool StringToBoolean(const QString& text, bool defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    if (text.size() == 1)
        return text != QLatin1String("0");
    return text.toLower() != QLatin1String("false");
}

int32_t StringToInt(const QString& text, int32_t defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    // Uses ReadInteger's result, or the default when it yields none.
    return ReadInteger(text).value_or(defaultValue);
}

bool IsDelimeter(QChar c)
{
    const char16_t u = c.unicode();
    // Code units 32 and below (controls and space) are delimiters, as are the further units listed
    // below; no other unit is.
    if (u <= 32)
        return true;
    switch (u) {
    case 0x21: case 0x22: case 0x28: case 0x29: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
    case 0x3A: case 0x3B: case 0x3C: case 0x3E: case 0x3F: case 0x5C: case 0x5F: case 0x7C:
    case 0xA1: case 0xBF:
        return true;
    default:
        return false;
    }
}

bool IsWordBreak(QChar c)
{
    if (IsDelimeter(c) || c.isSpace())
        return true;
    // U+0027 and U+2019 write the apostrophe of "you're". Symbols (the music note of a sung line,
    // currency and maths signs) are no part of a word.
    return (c.isPunct() && c.unicode() != 0x27 && c.unicode() != 0x2019) || c.isSymbol();
}

int WordCount(const QString& text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        // Counts the starts of runs of non-delimiters, so "a, b" gives 2, and leading, trailing or
        // repeated delimiters add nothing.
        const bool delimiter = IsDelimeter(c);
        if (!delimiter && !inWord)
            ++count;
        inWord = !delimiter;
    }
    return count;
}

void PopulateWordDictionary(const QString& text, QMap<int, QString>& dictionary, bool (*isDelimiter)(QChar))
{
    dictionary.clear();
    qsizetype start = 0;
    // Keys are the 1-based start positions of each run of non-delimiters, so "ab cd" gives {1:
    // "ab", 4: "cd"}. Adjacent delimiters add no empty entry, since i equals start there.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isDelimiter(text[i]))
            continue;
        // The last word ends at the end of the text; spell checking must see it too.
        if (i > start)
            dictionary.insert(static_cast<int>(start + 1), text.mid(start, i - start));
        start = i + 1;
    }
}

QString LowerCase(const QString& text)
{
    return MapCodePoints(text, [](char32_t cp, qsizetype) { return QChar::toLower(cp); });
}

QString UpperCase(const QString& text)
{
    return MapCodePoints(text, [](char32_t cp, qsizetype) { return QChar::toUpper(cp); });
}

bool IsUpperCase(const QString& text)
{
    // True also for a text with no cased letters, such as "123", since toUpper leaves it as it is.
    return text == text.toUpper();
}

QString PreserveCase(const QString& model, const QString& replacement)
{
    // With equal lengths, each unit takes the case of the model's unit at the same place, and a
    // model unit that toUpper leaves unchanged, such as a digit, counts as upper: model "Ab1" with
    // "xyz" gives "XyZ". Otherwise the replacement is uppercased when the whole model is upper
    // case, else it is left as given.
    if (model.size() == replacement.size()) {
        QString result = replacement;
        for (qsizetype i = 0; i < model.size(); ++i) {
            const char16_t m = model[i].unicode();
            const char16_t r = replacement[i].unicode();
            result[i] = QChar(QChar::toUpper(m) == m ? static_cast<char16_t>(QChar::toUpper(r))
                                                     : static_cast<char16_t>(QChar::toLower(r)));
        }
        return result;
    }
    return IsUpperCase(model) ? UpperCase(replacement) : replacement;
}

QString SentenceCase(const QString& text)
{
    // The first code point, at output position 0, goes to upper case and every other goes to
    // lower, so "hELLO" gives "Hello".
    return MapCodePoints(text, [](char32_t cp, qsizetype at) {
        return at == 0 ? QChar::toUpper(cp) : QChar::toLower(cp);
    });
}

QString InvertCase(const QString& text)
{
    return MapCodePoints(text, [](char32_t cp, qsizetype) {
        // A code point that toLower leaves unchanged (lower case or uncased) goes to upper case;
        // any other goes to lower.
        return QChar::toLower(cp) == cp ? QChar::toUpper(cp) : QChar::toLower(cp);
    });
}

QString TitleCase(const QString& text)
{
    // The flag is captured by reference and carried from one code point to the next. It starts
    // true, so the first word is capitalised: "hELLO wORLD" gives "Hello World".
    bool afterDelimiter = true;
    return MapCodePoints(text, [&afterDelimiter](char32_t cp, qsizetype) {
        const bool delimiter = IsDelimeterCp(cp);
        const char32_t mapped = (afterDelimiter && !delimiter) ? QChar::toUpper(cp) : QChar::toLower(cp);
        afterDelimiter = delimiter;
        return mapped;
    });
}

QString ReplaceWordString(const QString& text, const QString& word, const QString& newWord, bool all)
{
    if (word.isEmpty())
        return text;
    QString result = text;
    qsizetype from = 0;
    for (;;) {
        // Case-sensitive. A hit counts only when the units on both sides of it are boundaries
        // under IsValidToCut, so with the word "cat" the text "cat catalog" changes only its first
        // word.
        const qsizetype p = result.indexOf(word, from, Qt::CaseSensitive);
        if (p < 0)
            break;
        const qsizetype end = p + word.size();
        const bool whole = (p == 0 || IsValidToCut(result[p - 1])) && (end == result.size() || IsValidToCut(result[end]));
        if (!whole) {
            // Not a whole word: search again from the next unit.
            from = p + 1;
            continue;
        }
        result.replace(p, word.size(), newWord);
        if (!all)
            break;
        // Go on after the new word, so a new word that holds the word is not replaced again.
        from = p + newWord.size();
    }
    return result;
}

QString ReplaceRegExpr(const QString& pattern, const QString& text, const QString& replacement, bool* ok)
{
    QString result;
    // On a bad pattern or a failed match, the text comes back unchanged and *ok is false.
    const bool done = TPcreRegex::Cached(pattern)->ReplaceAll(text, replacement, result);
    if (ok)
        *ok = done;
    return done ? result : text;
}

bool SplitRegExpr(const QString& pattern, const QString& text, QStringList& list)
{
    const auto regex = TPcreRegex::Cached(pattern);
    if (!regex->IsValid())
        return false;
    // An empty text returns true without touching the list.
    if (text.isEmpty())
        return true;
    QList<TPcreMatch> matches;
    // Empty matches are not taken: they would split between every character.
    if (regex->MatchAll(text, matches) == TPcreResult::Failed)
        return false;
    QStringList items;
    // With capturing groups, the last group's text goes between the pieces, so pattern "(,)" on
    // "a,b" gives "a", ",", "b"; with none, "," on "a,b" gives "a", "b". An unset group gives an
    // empty item.
    const int lastGroup = regex->CaptureCount();
    qsizetype position = 0;
    for (const TPcreMatch& match : matches) {
        const TPcreGroup whole = match.Groups[0];
        items += text.mid(position, whole.Start - position);
        if (lastGroup > 0)
            items += match.Captured(text, lastGroup);
        position = whole.Start + whole.Length;
    }
    // The piece after the last match is always added, so a match at the end of the text gives a
    // final empty item.
    items += text.mid(position);
    list = items;
    return true;
}

void AnsiStringToAnsiChar(char* buffer, size_t bufferSize, const QByteArray& source)
{
    if (!buffer)
        return;
    // The buffer is zeroed first, then at most bufferSize bytes of source are copied; bytes past
    // the source stay zero.
    std::memset(buffer, 0, bufferSize);
    std::memcpy(buffer, source.constData(), std::min(bufferSize, static_cast<size_t>(source.size())));
}

QString StringToHTML(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // HTMLToString reads each of these back, "&#39;" through its numeric path.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        case '\'': result += QLatin1String("&#39;"); break;
        default: result += c;
        }
    }
    return result;
}

namespace {

// Reads the reference starting at text[at] == '&'; returns its length (0 when it is not one we decode).
qsizetype DecodeReference(const QString& text, qsizetype at, QString& decoded)
{
    static const struct {
        QLatin1String Name;
        char16_t Char;
    } named[] = {{QLatin1String("&amp;"), '&'}, {QLatin1String("&lt;"), '<'}, {QLatin1String("&gt;"), '>'},
                 {QLatin1String("&quot;"), '"'}};
    const QStringView rest = QStringView(text).mid(at);
    // Only these four names are decoded, matched case-sensitively; any other name stays as text.
    for (const auto& entry : named) {
        if (rest.startsWith(entry.Name)) {
            decoded = QChar(entry.Char);
            return entry.Name.size();
        }
    }
    if (!rest.startsWith(QLatin1String("&#")))
        return 0;
    qsizetype i = 2;
    int base = 10;
    if (i < rest.size() && (rest[i] == u'x' || rest[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    uint32_t value = 0;
    // At most eight digits are read, which keeps the value within 32 bits in both bases. A ninth
    // digit stops the loop on a unit that is not ';', so the reference is not decoded.
    while (i < rest.size() && i - digitsStart < 8) {
        const char16_t u = rest[i].unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            break;
        value = value * base + digit;
        ++i;
    }
    // Needs at least one digit and a closing ';': "&#x41;" reads the value 0x41 and returns 6, the
    // length of the whole reference.
    if (i == digitsStart || i >= rest.size() || rest[i] != u';')
        return 0;
    // Zero, values beyond the Unicode range and surrogate values are not decoded and stay as text.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&value), 1);
    return i + 1;
}

} // namespace

QString HTMLToString(const QString& text)
{
    // One pass: the output of one reference is never read as the start of another ("&amp;#39;" gives "&#39;").
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        QString decoded;
        // Only a '&' can start a reference; a '&' that starts none decoded here is copied as it
        // is.
        const qsizetype length = text[i] == u'&' ? DecodeReference(text, i, decoded) : 0;
        if (length > 0) {
            result += decoded;
            i += length;
        } else {
            result += text[i++];
        }
    }
    return result;
}

QString CutForDisplay(const QString& text, qsizetype maxChars, int maxLines)
{
    // cut starts at maxChars when the text is longer, else at -1. The scan then looks for the line
    // break that would open line maxLines + 1, and only before any cut already set: "a\nb\nc" with
    // maxLines 2 cuts at 3 and gives "a\nb…".
    qsizetype cut = text.size() > maxChars ? maxChars : -1;
    for (qsizetype i = 0, lines = 1; i < text.size() && (cut < 0 || i < cut); ++i)
        if (text[i] == QLatin1Char('\n') && ++lines > maxLines) {
            cut = i;
            break;
        }
    if (cut < 0)
        return text;
    // Stepping back before a high surrogate keeps the cut from splitting a pair.
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

#pragma once
// Text functions shared by the whole program. Positions are 1-based; a character is one UTF-16 code unit.

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// Conditional choice, one overload per value type.
inline QString Iff(bool condition, const QString& ifTrue, const QString& ifFalse) { return condition ? ifTrue : ifFalse; }
inline QString Iff(bool condition, const char* ifTrue, const char* ifFalse)
{
    return QString::fromUtf8(condition ? ifTrue : ifFalse);
}
inline QChar Iff(bool condition, QChar ifTrue, QChar ifFalse) { return condition ? ifTrue : ifFalse; }
inline uint8_t Iff(bool condition, uint8_t ifTrue, uint8_t ifFalse) { return condition ? ifTrue : ifFalse; }
inline int32_t Iff(bool condition, int32_t ifTrue, int32_t ifFalse) { return condition ? ifTrue : ifFalse; }
inline uint32_t Iff(bool condition, uint32_t ifTrue, uint32_t ifFalse) { return condition ? ifTrue : ifFalse; }
inline int64_t Iff(bool condition, int64_t ifTrue, int64_t ifFalse) { return condition ? ifTrue : ifFalse; }
inline bool Iff(bool condition, bool ifTrue, bool ifFalse) { return condition ? ifTrue : ifFalse; }

// Replacing, counting and padding.
QString ReplaceString(const QString& text, const QString& oldText, const QString& newText, bool all, bool ignoreCase);
QString ReplaceEnters(const QString& text, const QString& oldText, const QString& newText);
int StringCount(const QString& subText, const QString& text);
QString PadC(const QString& text, QChar c, int length, bool left);
QString PadLeft(const QString& text, QChar c, int length);
QString PadRight(const QString& text, QChar c, int length);
int LineCount(const QString& text, const QString& separator);
// The text with each `brk` written as CR LF, in one pass (QString::replace moves the rest of the text
// once for every 1,024 breaks, which a cue of millions of lines makes take minutes).
QString WithCrLf(const QString& text, QChar brk);

// Reading values.
bool StringToBoolean(const QString& text, bool defaultValue);
int32_t StringToInt(const QString& text, int32_t defaultValue);

// Words and case.
bool IsDelimeter(QChar c);
// Where a word ends for spelling: a delimiter, any other blank, any punctuation mark but an
// apostrophe (dashes of every kind, quotation marks, the ellipsis, brackets and braces), or a symbol.
bool IsWordBreak(QChar c);
int WordCount(const QString& text);
// Words keyed by their 1-based start position; delimiter runs separate words and empty words are not kept.
void PopulateWordDictionary(const QString& text, QMap<int, QString>& dictionary, bool (*isDelimiter)(QChar) = IsDelimeter);
QString LowerCase(const QString& text);
QString UpperCase(const QString& text);
bool IsUpperCase(const QString& text);
QString PreserveCase(const QString& model, const QString& replacement);
QString SentenceCase(const QString& text);
QString InvertCase(const QString& text);
QString TitleCase(const QString& text);
QString ReplaceWordString(const QString& text, const QString& word, const QString& newWord, bool all);

// Regular expressions, case-sensitive. A malformed pattern leaves the text (or the list) as it was and sets
// *ok to false; ok may be null.
QString ReplaceRegExpr(const QString& pattern, const QString& text, const QString& replacement, bool* ok = nullptr);
bool SplitRegExpr(const QString& pattern, const QString& text, QStringList& list);

// Other.
void AnsiStringToAnsiChar(char* buffer, size_t bufferSize, const QByteArray& source);
template <size_t N>
void AnsiStringToAnsiChar(char (&buffer)[N], const QByteArray& source)
{
    AnsiStringToAnsiChar(buffer, N, source);
}
QString StringToHTML(const QString& text);
QString HTMLToString(const QString& text);

// A text from outside (a server's fault string, a name it sent) as a window shows it: at most
// maxChars characters and maxLines lines, a longer one cut and ended with "…".
QString CutForDisplay(const QString& text, qsizetype maxChars = 300, int maxLines = 6);

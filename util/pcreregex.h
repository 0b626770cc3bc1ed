#pragma once
// Perl-compatible regular expressions on QString's UTF-16 data through libpcre2-16.
// Nothing here throws: a malformed pattern or a match that hits a limit is a failure result.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;

enum TPcreOption : unsigned {
    poNone = 0,
    poCaseless = 1,
    poMultiLine = 2,
    poDotAll = 4,
};

struct TPcreGroup {
    qsizetype Start = -1; // 0-based; -1 when the group did not take part in the match
    qsizetype Length = 0;
};

struct TPcreMatch {
    QList<TPcreGroup> Groups; // [0] is the whole match, then one entry per capturing group
    QString Captured(const QString& subject, int group) const;
};

enum class TPcreResult { Matched, NoMatch, Failed };

class TPcreRegex {
public:
    explicit TPcreRegex(const QString& pattern, unsigned options = poNone);
    ~TPcreRegex();
    TPcreRegex(const TPcreRegex&) = delete;
    TPcreRegex& operator=(const TPcreRegex&) = delete;

    bool IsValid() const { return FCode != nullptr; }
    // Compile error with the 1-based offset in the pattern, or the last match error.
    QString ErrorText() const { return FErrorText; }
    int CaptureCount() const { return FCaptureCount; }

    // Searches from a 0-based offset; notEmpty rejects empty matches.
    TPcreResult Match(const QString& subject, qsizetype offset, TPcreMatch& match, bool notEmpty = false) const;
    // Every non-empty match, left to right.
    TPcreResult MatchAll(const QString& subject, QList<TPcreMatch>& matches) const;
    // Replaces every non-empty match; "$1" and "${1}" name groups (unset ones give ""), any other "$" is
    // literal.
    bool ReplaceAll(const QString& subject, const QString& replacement, QString& result) const;

    // A compiled pattern shared through a small per-thread cache; never null.
    static std::shared_ptr<const TPcreRegex> Cached(const QString& pattern, unsigned options = poNone);

private:
    TPcreResult Run(const QString& subject, qsizetype offset, TPcreMatch& match, bool notEmpty,
                    pcre2_real_match_data_16* data) const;

    pcre2_real_code_16* FCode = nullptr;
    int FCaptureCount = 0;
    mutable QString FErrorText;
};

#include "util/pcreregex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>
#include <unordered_map>

namespace {

// Patterns come from user input and script files: bound the work one match may do.
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr size_t kCacheSize = 64;

PCRE2_SPTR16 Data(const QString& s)
{
    return reinterpret_cast<PCRE2_SPTR16>(s.utf16());
}

QString PcreErrorText(int code)
{
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message_16(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (n < 0)
        return QStringLiteral("regular expression error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n);
}

struct TMatchContext {
    pcre2_match_context_16* Context = pcre2_match_context_create_16(nullptr);
    TMatchContext()
    {
        if (Context) {
            pcre2_set_match_limit_16(Context, kMatchLimit);
            pcre2_set_depth_limit_16(Context, kDepthLimit);
        }
    }
    ~TMatchContext() { pcre2_match_context_free_16(Context); }
};

pcre2_match_context_16* MatchContext()
{
    thread_local TMatchContext context;
    return context.Context;
}

struct TMatchData {
    pcre2_match_data_16* Data;
    explicit TMatchData(const pcre2_code_16* code) : Data(pcre2_match_data_create_from_pattern_16(code, nullptr)) {}
    ~TMatchData() { pcre2_match_data_free_16(Data); }
    TMatchData(const TMatchData&) = delete;
    TMatchData& operator=(const TMatchData&) = delete;
};

// A lone surrogate becomes U+FFFD: the length, and so every position, stays the same, and such a text cannot be
// saved as UTF-8 anyway.
QString ValidUtf16(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        break;
    }
    if (i == n)
        return text;
    QString fixed = text;
    for (; i < n; ++i) {
        const QChar c = fixed[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && fixed[i + 1].isLowSurrogate())
            ++i;
        else
            fixed[i] = QChar::ReplacementCharacter;
    }
    return fixed;
}

} // namespace

QString TPcreMatch::Captured(const QString& subject, int group) const
{
    if (group < 0 || group >= Groups.size() || Groups[group].Start < 0)
        return {};
    return subject.mid(Groups[group].Start, Groups[group].Length);
}

TPcreRegex::TPcreRegex(const QString& pattern, unsigned options)
{
    // UTF mode: a surrogate pair is one character and caseless matching covers every script.
    uint32_t flags = PCRE2_UTF;
    if (options & poCaseless)
        flags |= PCRE2_CASELESS;
    if (options & poMultiLine)
        flags |= PCRE2_MULTILINE;
    if (options & poDotAll)
        flags |= PCRE2_DOTALL;

    pcre2_compile_context_16* context = pcre2_compile_context_create_16(nullptr);
    if (context)
        pcre2_set_newline_16(context, PCRE2_NEWLINE_ANYCRLF);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    FCode = pcre2_compile_16(Data(pattern), static_cast<PCRE2_SIZE>(pattern.size()), flags, &errorCode, &errorOffset,
                             context);
    pcre2_compile_context_free_16(context);
    if (!FCode) {
        FErrorText = QStringLiteral("%1 at position %2").arg(PcreErrorText(errorCode)).arg(errorOffset + 1);
        return;
    }
    uint32_t count = 0;
    pcre2_pattern_info_16(FCode, PCRE2_INFO_CAPTURECOUNT, &count);
    FCaptureCount = static_cast<int>(count);
}

TPcreRegex::~TPcreRegex()
{
    pcre2_code_free_16(FCode);
}

TPcreResult TPcreRegex::Run(const QString& subject, qsizetype offset, TPcreMatch& match, bool notEmpty,
                            pcre2_match_data_16* data) const
{
    // The subject is valid UTF-16 here (see ValidUtf16): the library's own check would rescan the whole
    // subject on every call and make a loop over the matches quadratic.
    const int rc = pcre2_match_16(FCode, Data(subject), static_cast<PCRE2_SIZE>(subject.size()),
                                  static_cast<PCRE2_SIZE>(offset), (notEmpty ? PCRE2_NOTEMPTY : 0) | PCRE2_NO_UTF_CHECK,
                                  data, MatchContext());
    if (rc == PCRE2_ERROR_NOMATCH)
        return TPcreResult::NoMatch;
    if (rc < 0) {
        FErrorText = PcreErrorText(rc);
        return TPcreResult::Failed;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data);
    const uint32_t pairs = pcre2_get_ovector_count_16(data);
    const int groups = FCaptureCount + 1;
    // Filled afresh: a group that takes no part in this match must not keep a previous match's place.
    match.Groups.fill(TPcreGroup{}, groups);
    for (int i = 0; i < groups && static_cast<uint32_t>(i) < pairs; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET)
            continue;
        match.Groups[i].Start = static_cast<qsizetype>(ovector[2 * i]);
        match.Groups[i].Length = static_cast<qsizetype>(ovector[2 * i + 1] - ovector[2 * i]);
    }
    return TPcreResult::Matched;
}

TPcreResult TPcreRegex::Match(const QString& subject, qsizetype offset, TPcreMatch& match, bool notEmpty) const
{
    match.Groups.clear();
    if (!FCode)
        return TPcreResult::Failed;
    if (offset < 0 || offset > subject.size())
        return TPcreResult::NoMatch;
    TMatchData data(FCode);
    if (!data.Data) {
        FErrorText = PcreErrorText(PCRE2_ERROR_NOMEMORY);
        return TPcreResult::Failed;
    }
    return Run(ValidUtf16(subject), offset, match, notEmpty, data.Data);
}

TPcreResult TPcreRegex::MatchAll(const QString& subject, QList<TPcreMatch>& matches) const
{
    matches.clear();
    if (!FCode)
        return TPcreResult::Failed;
    TMatchData data(FCode);
    if (!data.Data) {
        FErrorText = PcreErrorText(PCRE2_ERROR_NOMEMORY);
        return TPcreResult::Failed;
    }
    const QString valid = ValidUtf16(subject);
    qsizetype offset = 0;
    TPcreMatch match;
    TPcreResult found;
    while (offset <= valid.size() && (found = Run(valid, offset, match, true, data.Data)) == TPcreResult::Matched) {
        matches += match;
        offset = match.Groups[0].Start + match.Groups[0].Length;
    }
    if (found == TPcreResult::Failed) {
        matches.clear();
        return TPcreResult::Failed;
    }
    return matches.isEmpty() ? TPcreResult::NoMatch : TPcreResult::Matched;
}

bool TPcreRegex::ReplaceAll(const QString& subject, const QString& replacement, QString& result) const
{
    QList<TPcreMatch> matches;
    const TPcreResult found = MatchAll(subject, matches);
    if (found == TPcreResult::Failed)
        return false;
    if (found == TPcreResult::NoMatch) {
        result = subject;  // unchanged to the unit: a lone surrogate stays as it was
        return true;
    }
    // Built from the subject itself (matching ran on a copy of the same length), so what lies
    // outside the matches keeps every unit. Only "$" with a group number ("$1", "${1}") refers to a
    // group; any other "$" is literal, so a replacement never fails because of what it holds.
    QString out;
    out.reserve(subject.size() + replacement.size() * matches.size());
    qsizetype position = 0;
    const qsizetype n = replacement.size();
    for (const TPcreMatch& match : matches) {
        out += QStringView(subject).mid(position, match.Groups[0].Start - position);
        for (qsizetype k = 0; k < n; ++k) {
            const QChar c = replacement[k];
            if (c != u'$' || k + 1 >= n) {
                out += c;
                continue;
            }
            const bool braced = replacement[k + 1] == u'{';
            qsizetype d = k + (braced ? 2 : 1);
            const qsizetype digits = d;
            int group = 0;
            while (d < n && replacement[d].isDigit() && replacement[d].unicode() < 128 && group < 100000)
                group = group * 10 + (replacement[d++].unicode() - u'0');
            if (d == digits || (braced && (d >= n || replacement[d] != u'}'))) {
                out += c;
                continue;
            }
            out += match.Captured(subject, group);  // a group the pattern lacks, or unset: empty
            k = braced ? d : d - 1;
        }
        position = match.Groups[0].Start + match.Groups[0].Length;
    }
    out += QStringView(subject).mid(position);
    result = std::move(out);
    return true;
}

std::shared_ptr<const TPcreRegex> TPcreRegex::Cached(const QString& pattern, unsigned options)
{
    // Per thread, so a compiled pattern is never shared across threads' error texts.
    thread_local std::unordered_map<QString, std::shared_ptr<const TPcreRegex>> cache[8];
    auto& bucket = cache[options & 7];
    if (const auto it = bucket.find(pattern); it != bucket.end())
        return it->second;
    if (bucket.size() >= kCacheSize)
        bucket.clear();
    auto regex = std::make_shared<const TPcreRegex>(pattern, options);
    bucket.emplace(pattern, regex);
    return regex;
}

/*
 * Exercises the PCRE wrapper: compiling with options, matching from an offset into TPcreMatch
 * groups, collecting every match, and reporting malformed patterns. It also covers a cache of
 * compiled patterns keyed by pattern text and options. Group offsets are UTF-16 positions in the
 * QString subject, and a group that did not take part has Start -1.
 */
#include "util/pcreregex.h"

#include "printers.h"

#include <gtest/gtest.h>

namespace {

TEST(PcreRegex, MatchGroupsAndOptions)
{
    const TPcreRegex regex("(\\d+):(x)?(\\d+)");
    ASSERT_TRUE(regex.IsValid());
    EXPECT_EQ(regex.CaptureCount(), 3);
    const QString subject = "at 12:34 and 5:6";
    TPcreMatch match;
    ASSERT_EQ(regex.Match(subject, 0, match), TPcreResult::Matched);
    // Offsets count from the start of the subject, not from the search offset: "12" begins at
    // index 3.
    EXPECT_EQ(match.Groups[0].Start, 3);
    EXPECT_EQ(match.Captured(subject, 0), "12:34");
    EXPECT_EQ(match.Groups[2].Start, -1); // did not take part
    EXPECT_EQ(match.Captured(subject, 2), "");
    EXPECT_EQ(match.Captured(subject, 3), "34");
    // Searching from 8, the space after "34", skips the first match.
    ASSERT_EQ(regex.Match(subject, 8, match), TPcreResult::Matched);
    EXPECT_EQ(match.Captured(subject, 0), "5:6");
    // From 14 only ":6" is left to search.
    EXPECT_EQ(regex.Match(subject, 14, match), TPcreResult::NoMatch);
    // An offset past the end gives NoMatch, not Failed.
    EXPECT_EQ(regex.Match(subject, 99, match), TPcreResult::NoMatch);

    QList<TPcreMatch> all;
    EXPECT_EQ(regex.MatchAll(subject, all), TPcreResult::Matched);
    EXPECT_EQ(all.size(), 2);

    TPcreMatch empty;
    // The last argument rejects an empty match: x* matches zero characters at 0 only while it is
    // false.
    EXPECT_EQ(TPcreRegex("x*").Match("abc", 0, empty, false), TPcreResult::Matched);
    EXPECT_EQ(empty.Groups[0].Length, 0);
    EXPECT_EQ(TPcreRegex("x*").Match("abc", 0, empty, true), TPcreResult::NoMatch);

    // Case-sensitive unless asked; caseless covers letters beyond ASCII.
    EXPECT_EQ(TPcreRegex(QStringLiteral("\u0416\u0423\u041A")).Match(QStringLiteral("\u0436\u0443\u043A"), 0, match),
              TPcreResult::NoMatch);
    EXPECT_EQ(TPcreRegex(QStringLiteral("\u0416\u0423\u041A"), poCaseless).Match(QStringLiteral("\u0436\u0443\u043A"), 0, match),
              TPcreResult::Matched);
    // A surrogate pair is one character.
    EXPECT_EQ(TPcreRegex("^.$").Match(QStringLiteral("\U0001F600"), 0, match), TPcreResult::Matched);
}

TEST(PcreRegex, MalformedPatternsAreFailures)
{
    // Each pattern fails to compile: an open group, an open class, a reversed repeat, a duplicate
    // group name and a trailing backslash.
    for (const char* pattern : {"(", "[a-", "a{2,1}", "(?<n>a)(?<n>b)", "\\"}) {
        const TPcreRegex regex(pattern);
        EXPECT_FALSE(regex.IsValid()) << pattern;
        EXPECT_FALSE(regex.ErrorText().isEmpty()) << pattern;
        TPcreMatch match;
        EXPECT_EQ(regex.Match("abc", 0, match), TPcreResult::Failed);
        QString result = "unchanged";
        // A failed ReplaceAll leaves the output string as it was.
        EXPECT_FALSE(regex.ReplaceAll("abc", "x", result));
        EXPECT_EQ(result, "unchanged");
    }
    EXPECT_TRUE(TPcreRegex("(").ErrorText().contains("position 2")) << TPcreRegex("(").ErrorText().toStdString();
}

TEST(PcreRegex, CacheReturnsTheSameCompiledPattern)
{
    const auto first = TPcreRegex::Cached("a+");
    EXPECT_EQ(first.get(), TPcreRegex::Cached("a+").get());
    // Options are part of the key, so the caseless form is a separate entry.
    EXPECT_NE(first.get(), TPcreRegex::Cached("a+", poCaseless).get());
    // A pattern that fails to compile is still returned, marked invalid.
    EXPECT_FALSE(TPcreRegex::Cached("(")->IsValid());
    // Filling the cache past its size drops old entries; a held pattern stays usable.
    for (int i = 0; i < 200; ++i)
        TPcreRegex::Cached(QString::number(i));
    TPcreMatch match;
    // The 200 new entries pushed first out of the cache, yet its handle still matches.
    EXPECT_EQ(first->Match("baab", 0, match), TPcreResult::Matched);
}

} // namespace

/*
 * Tests the spelling service against the xx_TEST dictionary from TTestDictionary. Known words pass
 * and suggestions replace the caller's list. Added words are still accepted by a new speller, and
 * a failed load keeps the current dictionary. After UnloadDictionary every operation reports
 * failure.
 */
#include "services/spellcheck.h"

#include "testdictionary.h"

#include <gtest/gtest.h>

namespace {

class SpellCheck : public ::testing::Test
{
protected:
    // Each test stops early if the dictionary was not set up.
    void SetUp() override { ASSERT_TRUE(FDictionary.Ok); }
    TTestDictionary FDictionary;
};

TEST_F(SpellCheck, AcceptsKnownWordsAndSuggestsForOthers)
{
    TQVHunSpell speller(QStringLiteral("xx_TEST"));
    ASSERT_TRUE(speller.Ready());
    EXPECT_EQ(speller.Language(), QStringLiteral("xx_TEST"));

    EXPECT_TRUE(speller.Spell(QStringLiteral("hello")));
    EXPECT_TRUE(speller.Spell(QStringLiteral("subtitle")));
    EXPECT_FALSE(speller.Spell(QStringLiteral("helo")));
    EXPECT_FALSE(speller.Spell(QStringLiteral("qqqqzzzz")));

    // The list starts with an entry that Suggest must replace; a word with no suggestions leaves
    // it empty.
    QStringList suggests{QStringLiteral("stale")};
    EXPECT_TRUE(speller.Suggest(QStringLiteral("subtitel"), suggests));
    EXPECT_TRUE(suggests.contains(QStringLiteral("subtitle"))) << suggests.join(u',').toStdString();
    EXPECT_FALSE(speller.Suggest(QStringLiteral("qqqqzzzz"), suggests));
    EXPECT_TRUE(suggests.isEmpty());
}

TEST_F(SpellCheck, AddedWordsAreAcceptedAndKept)
{
    {
        TQVHunSpell speller(QStringLiteral("xx_TEST"));
        ASSERT_TRUE(speller.Ready());
        EXPECT_FALSE(speller.Spell(QStringLiteral("Cuewright")));
        EXPECT_TRUE(speller.Add(QStringLiteral("Cuewright")));
        EXPECT_TRUE(speller.Spell(QStringLiteral("Cuewright")));
    }
    // A fresh speller for the same language still accepts the word, so Add stores it beyond the
    // first object's lifetime.
    TQVHunSpell again(QStringLiteral("xx_TEST"));
    EXPECT_TRUE(again.Spell(QStringLiteral("Cuewright")));
}

TEST_F(SpellCheck, DictionaryChoiceByFileNameAndUnknownNames)
{
    TQVHunSpell speller(QStringLiteral("xx_TEST"));
    ASSERT_TRUE(speller.Ready());
    EXPECT_TRUE(speller.Languages().contains(QStringLiteral("xx_TEST")));
    // A failed load keeps xx_TEST loaded. The second load succeeds from a directory that does not
    // exist, so the choice goes by the file name.
    EXPECT_FALSE(speller.LoadDictionary(QStringLiteral("/nowhere/zz_NONE.aff"), QStringLiteral("/nowhere/zz_NONE.dic")));
    EXPECT_EQ(speller.Language(), QStringLiteral("xx_TEST"));
    EXPECT_TRUE(speller.LoadDictionary(QStringLiteral("/any/xx_TEST.aff"), QStringLiteral("/any/xx_TEST.dic")));

    speller.UnloadDictionary();
    EXPECT_FALSE(speller.Ready());
    EXPECT_FALSE(speller.Spell(QStringLiteral("hello")));
    QStringList suggests;
    EXPECT_FALSE(speller.Suggest(QStringLiteral("helo"), suggests));
    EXPECT_FALSE(speller.Add(QStringLiteral("word")));
}

} // namespace

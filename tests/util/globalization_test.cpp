/*
 * Pins the language tables. Culture codes map to display names without regard to case, and unknown
 * or empty codes give a null string. The ISO 639-2 list fills names in the same row order that
 * ISO_639_2CodeFromIndex and the ISO_639_2 table use. Because the rows line up, an index into the
 * name list is also an index into the table, and the lookups below rely on that.
 */
#include "util/globalization.h"

#include <gtest/gtest.h>

namespace {

TEST(Globalization, CultureDisplayNames)
{
    // Mixed-case codes such as "pt-br" and "EN-us" check that matching ignores case. "uz-UZ",
    // "xx-XX" and the empty code all expect a null QString.
    const struct {
        const char* Code;
        QString Name;
    } cases[] = {
        {"pt-br", QStringLiteral("Portuguese - Brazil")},
        {"EN-us", QStringLiteral("English - United States")},
        {"af-ZA", QStringLiteral("Afrikaans - South Africa")},
        {"ar-AE", QStringLiteral("Arabic - United Arab Emirates")},
        {"es-DO", QStringLiteral("Spanish - Dominican Republic")},
        {"nb-NO", QStringLiteral("Norwegian (Bokmål) - Norway")},
        {"sr-Cyrl-BA", QStringLiteral("Serbian (Cyrillic, Bosnia and Herzegovina)")},
        {"zh-CHS", QStringLiteral("Chinese (Simplified)")},
        {"mk-MK", QStringLiteral("Macedonian (FYROM)")},
        {"uz-UZ", QString()},
        {"xx-XX", QString()},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCultureDisplayName(QString::fromLatin1(c.Code)), c.Name) << c.Code;
    // The Cultures table is pinned at both ends, so reordering or trimming it shows up here.
    EXPECT_STREQ(Cultures.front().Code, "af-ZA");
    EXPECT_STREQ(Cultures.back().Code, "vi-VN");
}

TEST(Globalization, Iso639RowsAndCodes)
{
    // Each pinned row checks the code and the name at the same index, so a row added or dropped
    // anywhere before it shifts both and fails.
    const struct {
        int Row;
        const char* Code;
        QString Name;
    } pinned[] = {
        {0, "aar", QStringLiteral("Afar")},
        {5, "afa", QStringLiteral("Afro-Asiatic (Other)")},
        {25, "ast", QStringLiteral("Asturian; Bable")},
        {93, "crp", QStringLiteral("Creoles and pidgins(Other)")},
        {119, "eng", QStringLiteral("English")},
        {273, "mis", QStringLiteral("Miscellaneous languages")},
        {287, "mul", QStringLiteral("Multiple languages")},
        {308, "nno", QStringLiteral("Nynorsk, Norwegian")},
        {309, "nob", QStringLiteral("Bokmål, Norwegian")},
        {319, "oci", QStringLiteral("Occitan (post 1500); Provençal")},
        {345, "qtz", QStringLiteral("Reserved for local user; qaa")},
        {446, "und", QStringLiteral("Undetermined")},
        {470, "zha", QStringLiteral("Zhuang; Chuang")},
        {475, "zza", QStringLiteral("Zaza")},
    };
    QStringList names;
    ISO_639_2FillTStrings(names);
    // ASSERT rather than EXPECT, because the indexed reads below would go out of range on a
    // shorter list.
    ASSERT_EQ(names.size(), 476);
    for (const auto& p : pinned) {
        EXPECT_EQ(ISO_639_2CodeFromIndex(p.Row), QString::fromLatin1(p.Code)) << p.Row;
        EXPECT_EQ(names[p.Row], p.Name) << p.Row;
    }
    // Indices just past either end, 476 and -1, give an empty code rather than reading outside the
    // table.
    EXPECT_EQ(ISO_639_2CodeFromIndex(476), "");
    EXPECT_EQ(ISO_639_2CodeFromIndex(-1), "");

    // Both codes of a language read the same, and the collective codes end in "(Other)".
    auto nameOf = [&](const char* code) {
        // Works only because FillTStrings appended names in ISO_639_2 order: row i of names
        // belongs to entry i of the table.
        for (size_t i = 0; i < ISO_639_2.size(); ++i)
            if (qstrcmp(ISO_639_2[i].Code, code) == 0)
                return names[qsizetype(i)];
        return QString();
    };
    EXPECT_EQ(nameOf("chi"), "Chinese");
    EXPECT_EQ(nameOf("zho"), "Chinese");
    EXPECT_EQ(nameOf("gre"), "Greek, Modern (1453-)");
    EXPECT_EQ(nameOf("ell"), "Greek, Modern (1453-)");
    for (const char* code : {"scc", "scr", "mol"})
        EXPECT_FALSE(nameOf(code).isEmpty()) << code;
    int collective = 0;
    for (const QString& name : names)
        collective += name.endsWith(QLatin1String("(Other)"));
    // 35 rows end in "(Other)", so a change in the count means a collective entry was added,
    // removed or renamed.
    EXPECT_EQ(collective, 35);
}

TEST(Globalization, FillAppendsWithoutClearing)
{
    QStringList names{QStringLiteral("first")};
    ISO_639_2FillTStrings(names);
    // 477 is the one preset entry plus the 476 names, so the call appends and keeps what the list
    // already held.
    ASSERT_EQ(names.size(), 477);
    EXPECT_EQ(names.front(), "first");
    EXPECT_EQ(names.back(), "Zaza");
}

} // namespace

#pragma once
// Character code tables of EBU subtitle files: table 0 is ISO 6937 (accents as a
// prefix byte before the letter), tables 1-4 are the upper halves of ISO 8859-5/6/7/8.
#include <cstdint>
#include <string>

namespace cc {

enum TEbuCharTable : int { ectLatin = 0, ectCyrillic, ectArabic, ectGreek, ectHebrew };

// The character of a text byte (0x20..0x7F, 0xA0..0xFF) or 0 when the table has none.
char16_t EbuDecodeChar(int table, uint8_t byte);
// True for the ISO 6937 non-spacing diacritics that come before their letter (table 0).
bool EbuIsDiacritic(int table, uint8_t byte);
// The letter a diacritic byte makes with its base; a space or an unknown pair gives the
// spacing accent followed by nothing (the base is then returned in *keepBase).
char16_t EbuCombine(uint8_t diacritic, char16_t base, bool* keepBase);
// Appends the one or two bytes of ch; false when the table cannot show it.
bool EbuEncodeChar(int table, char16_t ch, std::string& out);

} // namespace cc

#pragma once
#include <QString>
#include <QStringList>
#include <array>

struct TCultureRow {
    const char* Code;
    const char16_t* DisplayName;
};

struct TISO639Row {
    const char* Code;
    const char16_t* Name;
};

extern const std::array<TCultureRow, 137> Cultures;
extern const std::array<TISO639Row, 476> ISO_639_2;

// Display name of an interface-language culture code, compared without regard to case; "" when unknown.
QString GetCultureDisplayName(const QString& cultureCode);

// The three-letter code of a row of the ISO 639-2 table; "" outside 0..475.
QString ISO_639_2CodeFromIndex(int index);

// Appends every row's name, in row order: on an empty list, list index i is table row i.
void ISO_639_2FillTStrings(QStringList& list);

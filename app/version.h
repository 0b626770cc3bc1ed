#pragma once
// The program's build number and the texts derived from it and from the engine's module version.
#include <QString>
#include <cstdint>

inline constexpr int32_t ProgramVersion = 6017;
inline constexpr const char* ProductName = "Cuewright";

int32_t KN_Ver(int32_t version);            // the revision digit
QString KN_VerSTR(int32_t version);         // "r7", or empty for revision 0
QString VersionText(int32_t version);       // "6.01"
QString CCOR_VER(int32_t moduleVersion);    // 0x123 -> "1.23"

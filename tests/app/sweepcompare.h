#pragma once
// Comparing the bytes the sweep saved with the opened ones: what may differ besides the edit, per
// format and pass.
#include <QByteArray>
#include <QString>

namespace sweep {

inline const QString Typed = QStringLiteral("X");      // typed at the end of a row's text
inline const QString Word = QStringLiteral("Sweep");   // typed into an added row
constexpr int ShowStep = 100;                          // ms the show time moves

enum class TKind { Text, SubRip, Sami, Scc, EbuStl };

TKind KindOf(const QString& format, const QByteArray& original);

// Why the saved bytes are more than the opened ones with the edit; empty when they are not.
QString Compare(TKind kind, const QString& pass, const QByteArray& was, const QByteArray& now);

// The first differing lines (EBU STL: blocks) of the two files, at most `shown` of each.
QString FirstDifferences(TKind kind, const QByteArray& was, const QByteArray& now, int shown);

}  // namespace sweep

#pragma once
// Readable failure output for the format tests.
#include "enginetestutil.h"

#include <QString>
#include <ostream>

inline void PrintTo(const TCue& c, std::ostream* os)
{
    *os << "{" << c.initial << ", " << c.final << ", \""
        << QString::fromUtf16(c.text.data(), qsizetype(c.text.size())).toStdString() << "\"}";
}

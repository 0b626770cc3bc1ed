#include "core/wordcaret.h"

#include "util/strutils.h"

#include <algorithm>

TWordAtCaret GetWordAtCaret(const QString& line, qsizetype column)
{
    const qsizetype n = line.size();
    // 0-based position of the character right after the caret.
    qsizetype k = std::clamp<qsizetype>(column, 0, n);
    const auto delimiterAt = [&](qsizetype i) { return i >= n || IsDelimeter(line.at(i)); };
    if (delimiterAt(k) && k > 0 && !IsDelimeter(line.at(k - 1)))
        --k;

    qsizetype left = k; // the delimiter before the word, or -1 at the line start
    if (k < n) {
        while (left >= 0 && !IsDelimeter(line.at(left)))
            --left;
    }
    qsizetype right = k + 1;
    while (right < n && !IsDelimeter(line.at(right)))
        ++right;
    right = std::min(right, n);

    TWordAtCaret result;
    if (right - left - 1 > 0) {
        result.Start = left + 1;
        result.Word = line.mid(result.Start, right - left - 1);
    }
    return result;
}

#pragma once
#include <QString>

// The word of one line at a caret, for the editors' spelling popup.
struct TWordAtCaret {
    QString Word;
    qsizetype Start = -1; // 0-based position of the word in the line; -1 when there is none
};

// column: the characters before the caret on its line. A caret inside a word or right after it
// gives that word; a caret right before a delimiter that ends no word gives the word behind it.
TWordAtCaret GetWordAtCaret(const QString& line, qsizetype column);

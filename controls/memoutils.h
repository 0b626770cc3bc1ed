#pragma once
#include <QString>

class QPlainTextEdit;

// The memo's selected text, or else the word at its caret; select marks that word as the selection.
QString Memo_GetWordUnderCaret(QPlainTextEdit* memo, bool select);

// The memo's text as typed, lines joined by "\n": non-breaking and other special spaces and line
// separators that came with the text stay as they are (the plain-text view turns them into blanks
// and line breaks).
QString Memo_Text(const QPlainTextEdit* memo);

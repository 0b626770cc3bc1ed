#pragma once
#include <QString>

class QPlainTextEdit;

// The memo's selected text, or else the word at its caret; select marks that word as the selection.
QString Memo_GetWordUnderCaret(QPlainTextEdit* memo, bool select);

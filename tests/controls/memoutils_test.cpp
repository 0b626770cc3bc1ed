#include "controls/memoutils.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

namespace {

void PlaceCaret(QPlainTextEdit& memo, int position)
{
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(position);
    memo.setTextCursor(cursor);
}

} // namespace

TEST(MemoUtils, WordUnderCaretIsFoundAndSelected)
{
    struct Case { const char* text; int caret; bool select; const char* word; int selStart, selEnd; };
    const Case cases[] = {
        {"hello world", 2, true, "hello", 0, 5},
        {"hello world", 2, false, "hello", 2, 2},
        {"hello world", 5, true, "hello", 0, 5},
        {"hello world", 11, true, "world", 6, 11},
        {"one\ntwo words", 9, true, "words", 8, 13},
        {"first\n(second), x", 8, true, "second", 7, 13},
        {"שלום\nעולם", 7, true, "עולם", 5, 9},
        {"a  b", 2, true, "b", 3, 4},
        {"a \n", 2, true, "", 2, 2},
    };
    for (const Case& c : cases) {
        QPlainTextEdit memo;
        memo.setPlainText(QString::fromUtf8(c.text));
        PlaceCaret(memo, c.caret);
        EXPECT_EQ(Memo_GetWordUnderCaret(&memo, c.select), QString::fromUtf8(c.word)) << c.text << " @" << c.caret;
        EXPECT_EQ(memo.textCursor().selectionStart(), c.selStart) << c.text;
        EXPECT_EQ(memo.textCursor().selectionEnd(), c.selEnd) << c.text;
    }
}

TEST(MemoUtils, ASelectionIsReturnedAsItIs)
{
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("ab cd\nef gh"));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(1);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    EXPECT_EQ(Memo_GetWordUnderCaret(&memo, true), QStringLiteral("b cd\nef"));
    EXPECT_EQ(memo.textCursor().selectionStart(), 1);
    EXPECT_EQ(memo.textCursor().selectionEnd(), 8);
    EXPECT_EQ(Memo_GetWordUnderCaret(nullptr, true), QString());
}

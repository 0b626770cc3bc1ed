#include "core/wordcaret.h"

#include <gtest/gtest.h>

TEST(WordCaret, GetWordAtCaret)
{
    struct Case { const char* line; int column; const char* word; int start; };
    const Case cases[] = {
        {"hello world", 2, "hello", 0},
        {"hello world", 0, "hello", 0},
        // At the end of a word, that word; the end of the line too.
        {"hello world", 5, "hello", 0},
        {"hello world", 11, "world", 6},
        {"hello world", 6, "world", 6},
        {"(hello), there", 3, "hello", 1},
        {"hello, there", 5, "hello", 0},
        {"don't", 5, "don't", 0},
        // Between two delimiters: the word behind the next one; nothing at the end.
        {"ab  cd", 3, "cd", 4},
        {"ab ", 3, "", -1},
        {"", 0, "", -1},
        {"   ", 1, "", -1},
        {"hello", 99, "hello", 0},
        {"hello", -3, "hello", 0},
        {"Привет, мир", 9, "мир", 8},
        {"שלום עולם", 4, "שלום", 0},
        {"مرحبا بالعالم", 8, "بالعالم", 6},
        {"你好世界。", 2, "你好世界。", 0},
        {"a 😀😀 b", 4, "😀😀", 2},
    };
    for (const Case& c : cases) {
        const TWordAtCaret found = GetWordAtCaret(QString::fromUtf8(c.line), c.column);
        EXPECT_EQ(found.Word, QString::fromUtf8(c.word)) << c.line << " @" << c.column;
        EXPECT_EQ(found.Start, c.start) << c.line << " @" << c.column;
    }
}

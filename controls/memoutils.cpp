#include "controls/memoutils.h"

#include "core/wordcaret.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextBlock>

QString Memo_GetWordUnderCaret(QPlainTextEdit* memo, bool select)
{
    if (!memo)
        return QString();
    QTextCursor cursor = memo->textCursor();
    if (cursor.hasSelection()) {
        // The document marks line breaks in a selection with U+2029; the memo's own text uses "\n".
        return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    const QTextBlock block = cursor.block();
    if (!block.isValid())
        return QString();
    const TWordAtCaret found = GetWordAtCaret(block.text(), cursor.positionInBlock());
    if (select && !found.Word.isEmpty()) {
        cursor.setPosition(block.position() + int(found.Start));
        cursor.setPosition(block.position() + int(found.Start + found.Word.size()), QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    return found.Word;
}

QString Memo_Text(const QPlainTextEdit* memo)
{
    if (!memo)
        return QString();
    // Lines the user made are paragraphs of the document, marked U+2029 in its raw text.
    return memo->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

/*
 * Refuses any paste or drop whose data carries no format at all, checking before Qt's own test or
 * insertion ever sees it.
 */
#include "controls/memo.h"

#include <QMimeData>

bool MimeDataHoldsData(const QMimeData* source)
{
    return source && !source->formats().isEmpty();
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return MimeDataHoldsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (MimeDataHoldsData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

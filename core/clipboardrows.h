#pragma once
// Whole subtitles through the system clipboard, as one plain text: per row "show||hide||text||
// translation||" with times in milliseconds and each "|" line mark inside a text written as "\~".
// Rows copied in one running program paste into another.
#include "core/subtitles.h"

#include <QList>
#include <QString>

// The record text of the items (a record per item, nothing between records).
QString SubtitlesToClipboardText(const QList<TSubtitleItem>& items);
// The items of a record text. A record is taken only when both its times are integers; fields after
// the last complete record are ignored.
QList<TSubtitleItem> SubtitlesFromClipboardText(const QString& text);

// Puts the selected rows on the clipboard; with cut, then deletes them.
void DoCopySubtitlesToCliboard(bool cut);
// Inserts the clipboard's rows before the current row (at the end without one) and selects them. A
// clipboard without rows changes nothing.
void DoPasteSubtitlesFromClipboard();

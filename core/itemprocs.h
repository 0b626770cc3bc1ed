#pragma once
#include "core/subtitles.h"

#include <QString>

// Per-item procedures for the row loops: each edits one item in place, the text and the translation
// alike. Settings are read from Options when the procedure runs, so the caller sets them first.

void ApplyText(TSubtitleItem& item, const QString& text, const QString& translation);
void ApplyTextToTranslation(TSubtitleItem& item, const QString& translation);
// Toggles the pair {c}…{/c} around the whole text.
QString ApplyTag(const QString& text, const QString& tagChar);
// colour: six hexadecimal digits.
QString ApplyTagColor(const QString& text, const QString& color);
QString ApplyCustomTag(const QString& text, const QString& tag);

void ApplyFontBold(TSubtitleItem& item);
void ApplyFontItalic(TSubtitleItem& item);
void ApplyFontUnderline(TSubtitleItem& item);
void ApplyFontStrikeOut(TSubtitleItem& item);
void ApplyFontColor(TSubtitleItem& item);
void ApplyFontClear(TSubtitleItem& item);
void ApplySingTag(TSubtitleItem& item);
// The window's alignment actions and position boxes are passed in by the caller, which owns them.
void ApplyAlign(TSubtitleItem& item, bool alignLeftChecked, bool alignCenterChecked, bool alignRightChecked);
void ApplyXY(TSubtitleItem& item, double x, double y, double w, double h);
void ApplyUnbreakSubtitles(TSubtitleItem& item);
void ApplyBreakSubtitles(TSubtitleItem& item);
void ApplySetMaximumLineLength(TSubtitleItem& item);
// Each line reads backwards; the lines keep their order.
void ApplyReverseText(TSubtitleItem& item);
void ApplyFixRTLPunctuation(TSubtitleItem& item);
void ApplyCopyTextToTranslation(TSubtitleItem& item);
void ApplyShiftTimeMore(TSubtitleItem& item);
void ApplyShiftTimeLess(TSubtitleItem& item);
void ApplyChangeFPS(TSubtitleItem& item);
// Pair procedure: the item ends 1 ms before the next one starts, unless that would end it before it starts.
void ApplyExtendLength(TSubtitleItem& item, TSubtitleItem& next);

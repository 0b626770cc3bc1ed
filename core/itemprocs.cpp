/*
 * Per-item procedures for the row loops, each editing one subtitle in place. Most run one string
 * transform over both Text and Translation through ApplyToBoth, which stores the two results
 * together with ApplyText. The tag helpers wrap a whole text in markup; ApplyTag also unwraps when
 * the text is already wrapped. Time procedures read Options when called and write back into the
 * item's own InitialTime and FinalTime.
 */
#include "core/itemprocs.h"

#include "core/linebreak.h"
#include "core/rtltext.h"
#include "core/settings.h"
#include "core/textstats.h"
#include "core/timingfuncs.h"
#include "util/timeutils.h"

#include <algorithm>
#include <cmath>

namespace {

// The line break handed to the line-break and right-to-left helpers, so they split and join lines
// on "|".
const QString kBar = QStringLiteral("|");

template <typename F>
void ApplyToBoth(TSubtitleItem& item, F f)
{
    // Both new strings are computed from the old ones before either field is replaced.
    ApplyText(item, f(item.Text), f(item.Translation));
}

// True when the open tag at the start is closed by the close tag at the very end.
bool IsOuterPair(const QString& text, const QString& open, const QString& close)
{
    // Depth counts nested open tags. The first return to depth 0 decides: "{B}a{/B}{B}b{/B}"
    // closes at i = 8 of 16, so it is not one outer pair.
    qsizetype depth = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (QStringView(text).mid(i).startsWith(open)) {
            ++depth;
            i += open.size();
        } else if (QStringView(text).mid(i).startsWith(close)) {
            --depth;
            i += close.size();
            if (depth == 0)
                return i == n;
        } else {
            ++i;
        }
    }
    // Reached when no close tag ever brings the depth back to 0.
    return false;
}

QString TwoHex(uint32_t value)
{
    // Only the low byte is used, so a caller can pass a shifted colour: 0x1234AB gives "AB", and
    // 0x05 gives "05".
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

int32_t ShiftAmount()
{
    // The unsigned option is capped at INT32_MAX, so ApplyShiftTimeLess can negate the result
    // without overflow.
    return int32_t(std::min<uint32_t>(Options.ShiftTime, INT32_MAX));
}

} // namespace

void ApplyText(TSubtitleItem& item, const QString& text, const QString& translation)
{
    item.Text = text;
    item.Translation = translation;
}

void ApplyTextToTranslation(TSubtitleItem& item, const QString& translation)
{
    item.Translation = translation;
}

QString ApplyTag(const QString& text, const QString& tagChar)
{
    if (text.isEmpty())
        return text;
    const QString open = u'{' + tagChar + u'}';
    const QString close = QStringLiteral("{/") + tagChar + u'}';
    // A fully wrapped text is unwrapped: "{I}hi{/I}" becomes "hi". Any other text gets wrapped, so
    // the tag toggles. The size check keeps the prefix and suffix from overlapping.
    if (text.size() >= open.size() + close.size() && text.startsWith(open) && text.endsWith(close) &&
        IsOuterPair(text, open, close))
        return text.mid(open.size(), text.size() - open.size() - close.size());
    return open + text + close;
}

QString ApplyTagColor(const QString& text, const QString& color)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("{C:#") + color + u'}' + text + QStringLiteral("{/C}");
}

QString ApplyCustomTag(const QString& text, const QString& tag)
{
    if (text.isEmpty())
        return text;
    return tag + u' ' + text + u' ' + tag;
}

void ApplyFontBold(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return ApplyTag(s, QStringLiteral("B")); });
}

void ApplyFontItalic(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return ApplyTag(s, QStringLiteral("I")); });
}

void ApplyFontUnderline(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return ApplyTag(s, QStringLiteral("U")); });
}

void ApplyFontStrikeOut(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return ApplyTag(s, QStringLiteral("S")); });
}

void ApplyFontColor(TSubtitleItem& item)
{
    const uint32_t c = Options.TextColor;
    // The colour is taken byte by byte from the top down: 0xFF8000 gives "FF8000".
    const QString color = TwoHex(c >> 16) + TwoHex(c >> 8) + TwoHex(c);
    ApplyToBoth(item, [&](const QString& s) { return ApplyTagColor(s, color); });
}

void ApplyFontClear(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return RemoveKNTags(s); });
}

void ApplySingTag(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return ApplyCustomTag(s, QStringLiteral("\u266A")); });
}

void ApplyAlign(TSubtitleItem& item, bool alignLeftChecked, bool alignCenterChecked, bool alignRightChecked)
{
    // The first checked box wins, in the order left, centre, right. With none checked the
    // alignment is 0.
    item.Align = alignLeftChecked ? 1 : alignCenterChecked ? 2 : alignRightChecked ? 3 : 0;
}

void ApplyXY(TSubtitleItem& item, double x, double y, double w, double h)
{
    // NaN and infinities become 0. Other values are truncated toward zero and then clamped: -3.7
    // gives -3, and 1e12 gives INT32_MAX.
    const auto truncated = [](double v) {
        if (!std::isfinite(v))
            return int32_t(0);
        return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
    };
    item.R = TSubtitleRect{truncated(x), truncated(y), truncated(w), truncated(h)};
}

void ApplyUnbreakSubtitles(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return UnbreakSubtitles(s, kBar); });
}

void ApplyBreakSubtitles(TSubtitleItem& item)
{
    // The unsigned option is capped so it fits the int that AutoBreakSubtitle takes.
    const int maximum = int(std::min<uint32_t>(Options.MaxLineLength, INT32_MAX));
    ApplyToBoth(item, [&](const QString& s) { return AutoBreakSubtitle(s, maximum, kBar, true); });
}

void ApplySetMaximumLineLength(TSubtitleItem& item)
{
    const int maximum = int(std::min<uint32_t>(Options.MaxLineLength, INT32_MAX));
    ApplyToBoth(item, [&](const QString& s) { return SetMaximumLineLength(s, maximum); });
}

void ApplyReverseText(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return ReverseText(s, kBar, true); });
}

void ApplyFixRTLPunctuation(TSubtitleItem& item)
{
    ApplyToBoth(item, [](const QString& s) { return FixRTLPunctuation(s, kBar); });
}

void ApplyCopyTextToTranslation(TSubtitleItem& item)
{
    ApplyTextToTranslation(item, item.Text);
}

void ApplyShiftTimeMore(TSubtitleItem& item)
{
    ShiftTime(item.InitialTime, item.FinalTime, ShiftAmount(), item.InitialTime, item.FinalTime);
}

void ApplyShiftTimeLess(TSubtitleItem& item)
{
    ShiftTime(item.InitialTime, item.FinalTime, -ShiftAmount(), item.InitialTime, item.FinalTime);
}

void ApplyChangeFPS(TSubtitleItem& item)
{
    // A rate of 0 or less would turn every time into 0.
    if (!(Options.FPS > 0) || !(Options.NewFPS > 0))
        return;
    // The time is turned into frames at the old rate, then back into a time at the new rate.
    item.InitialTime = FramesToTime(float(TimeToFrames(item.InitialTime, Options.FPS)), Options.NewFPS);
    item.FinalTime = FramesToTime(float(TimeToFrames(item.FinalTime, Options.FPS)), Options.NewFPS);
}

void ApplyExtendLength(TSubtitleItem& item, TSubtitleItem& next)
{
    // The end is left alone when the next item has start time 0 or does not start after this item.
    if (next.InitialTime == 0 || next.InitialTime <= item.InitialTime)
        return;
    item.FinalTime = ExtendLength(next.InitialTime);
}

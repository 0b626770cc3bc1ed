/*
 * Converts millisecond times to and from their hour, minute and second parts, frame counts,
 * formatted texts, 100-nanosecond units and day fractions. TimeToString splits a time with
 * DecodeTime and fills each letter run of a format, folding any larger unit the format lacks into
 * the next smaller one. StringToTime goes the other way: it locates up to three separators, reads
 * the fields between them with ReadField and ReadFraction, and sums them in 64 bits. The functions
 * share no state.
 */
#include "util/timeutils.h"

#include "util/strutils.h"
#include "util/sysutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kMsPerHour = 3'600'000;
constexpr uint32_t kMsPerMinute = 60'000;
constexpr int64_t kMsPerDay = 86'400'000;

QString ReplaceField(const QString& text, QChar letter, int count, const QString& value)
{
    return ReplaceString(text, QString(count, letter), value, true, true);
}

bool AllDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A field of digits too large for a 32-bit number reads as -1: out of range like a total past the
// 32-bit range, so the whole text is malformed whichever field it is.
int64_t ReadField(QStringView field)
{
    // An empty field, as between the colons of "1::2", reads as 0.
    const int64_t value = StringToInt(field.toString(), -1);
    if (value >= 0)
        return value;
    return !field.isEmpty() && AllDigits(field) ? -1 : 0;
}

// A fraction is a decimal fraction of a second: "5" is 500 ms, "4567" is 456 ms.
int64_t ReadFraction(QStringView field)
{
    if (!AllDigits(field))
        return 0;
    return StringToInt(PadRight(field.left(3).toString(), u'0', 3), 0);
}

} // namespace

// E.g. 3,723,456 ms gives 1 h, then 2 min from the remaining 123,456, then 3 s and 456 ms.
// UINT32_MAX gives only 1,193 hours, so every part fits 16 bits.
void DecodeTime(uint32_t time, uint16_t& hours, uint16_t& minutes, uint16_t& seconds, uint16_t& milliseconds)
{
    hours = static_cast<uint16_t>(time / kMsPerHour);
    time -= hours * kMsPerHour;
    minutes = static_cast<uint16_t>(time / kMsPerMinute);
    time -= minutes * kMsPerMinute;
    seconds = static_cast<uint16_t>(time / 1000);
    milliseconds = static_cast<uint16_t>(time % 1000);
}

int32_t TimeToFrames(uint32_t time, float rate)
{
    // E.g. 480 ms at 25 frames per second is 12 frames.
    return RoundToInt(static_cast<double>(time) / 1000.0 * static_cast<double>(rate));
}

uint32_t FramesToTime(float frames, float rate)
{
    // The negated test also sends a NaN rate to 0.
    if (!(rate > 0))
        return 0;
    // E.g. 50 frames at 25 per second is 2,000 ms; a negative result clamps to 0 and one past the
    // 32-bit range clamps to UINT32_MAX.
    const int64_t ms = RoundToInt64(static_cast<double>(frames) / static_cast<double>(rate) * 1000.0);
    if (ms < 0)
        return 0;
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

QString TimeToString(uint32_t time, const QString& format, float rate)
{
    uint16_t h16, m16, s16, ms;
    DecodeTime(time, h16, m16, s16, ms);
    // Absorbed sums in 32 bits: a format without hours and minutes still shows every time's seconds.
    uint32_t hours = h16, minutes = m16, seconds = s16;

    // The %.2u precision pads each part to at least two digits without cutting longer hours.
    if (format == QLatin1String("hh:mm:ss")) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2u:%.2u:%.2u", hours, minutes, seconds);
        return QString::fromLatin1(buffer);
    }

    QString result = format;
    int n = StringCount(QStringLiteral("h"), result);
    if (n > 0)
        result = ReplaceField(result, u'h', n, PadLeft(QString::number(hours), u'0', n));
    else
        minutes += hours * 60;

    // E.g. 3,723,456 ms in "mm:ss" has no hour field, so the minutes become 62 and the text
    // "62:03".
    n = StringCount(QStringLiteral("m"), result);
    if (n > 0)
        result = ReplaceField(result, u'm', n, PadLeft(QString::number(minutes), u'0', n));
    else
        seconds += minutes * 60;

    // With neither h nor m, as in "ss", the same time gives 3 + 62 × 60 = 3,723 seconds.
    n = StringCount(QStringLiteral("s"), result);
    if (n > 0)
        result = ReplaceField(result, u's', n, PadLeft(QString::number(seconds), u'0', n));

    n = StringCount(QStringLiteral("z"), result);
    if (n > 0) {
        const qsizetype p = result.indexOf(u'z');
        // The milliseconds are padded to three digits and cut to n, so 456 ms under "z" shows "4"
        // and 7 ms under "zz" shows "00". p is taken before the replacement, while the run still
        // starts there.
        const QString digits = PadLeft(QString::number(ms), u'0', 3).left(n);
        result = ReplaceField(result, u'z', n, digits);
        // Whatever follows the fraction is dropped.
        result.truncate(p + n);
    }

    n = StringCount(QStringLiteral("f"), result);
    if (n > 0) {
        // A rate below one frame per second would give a maximum of -1; frame 0 is the only one then.
        const int32_t lastFrame = std::max(RoundToInt(rate) - 1, 0);
        // Frames count only within the current second, from the millisecond part; at 25 per
        // second, 999 ms rounds to frame 25 and is clamped to 24.
        const int32_t frames = ValueRange(TimeToFrames(ms, rate), 0, lastFrame);
        result = ReplaceField(result, u'f', n, PadLeft(QString::number(frames), u'0', n));
    }
    return result;
}

uint32_t StringToTime(const QString& text, bool noHours)
{
    if (text.isEmpty())
        return 0;
    // These are the positions of the first three separators. The four separator characters are
    // interchangeable; further separators are counted but not recorded.
    qsizetype sep[3] = {-1, -1, -1};
    int separators = 0;
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            continue;
        if (c != u',' && c != u'.' && c != u':' && c != u';')
            return 0;
        if (i == 0 || i == last)
            return 0;
        if (separators < 3)
            sep[separators] = i;
        ++separators;
    }
    // A bare number such as "123" has no fields to place and reads as 0.
    if (separators == 0)
        return 0;

    const QStringView view(text);
    auto between = [&view](qsizetype from, qsizetype to) { return view.mid(from + 1, to - from - 1); };
    const QStringView head = view.left(sep[0]);
    int64_t hours = 0, minutes = 0, seconds = 0, fraction = 0;
    // E.g. "01:02:03,456" has separators at 2, 5 and 8 and reads as 3,723,456 ms. With more than
    // three separators, the fraction field still holds a separator, fails the digit check and
    // reads as 0.
    if (!noHours) {
        hours = ReadField(head);
        if (separators == 1) {
            minutes = ReadField(view.mid(sep[0] + 1));
        } else if (separators == 2) {
            minutes = ReadField(between(sep[0], sep[1]));
            seconds = ReadField(view.mid(sep[1] + 1));
        } else {
            minutes = ReadField(between(sep[0], sep[1]));
            seconds = ReadField(between(sep[1], sep[2]));
            fraction = ReadFraction(view.mid(sep[2] + 1));
        }
    } else {
        minutes = ReadField(head);
        if (separators == 1) {
            seconds = ReadField(view.mid(sep[0] + 1));
        } else if (separators == 2) {
            seconds = ReadField(between(sep[0], sep[1]));
            fraction = ReadFraction(view.mid(sep[1] + 1));
        } else {
            seconds = ReadField(between(sep[1], sep[2]));
            fraction = ReadFraction(view.mid(sep[2] + 1));
        }
    }
    // 64-bit sum: a time past the 32-bit range is malformed rather than wrapped.
    if (hours < 0 || minutes < 0 || seconds < 0)
        return 0;
    // Each field came from a 32-bit conversion, so the products stay well inside 64 bits before
    // the range check.
    const int64_t total = hours * kMsPerHour + minutes * kMsPerMinute + seconds * 1000 + fraction;
    if (total < 0 || total > UINT32_MAX)
        return 0;
    return static_cast<uint32_t>(total);
}

bool TimeInFormat(const QString& text, const QString& format)
{
    // Only the layout is compared: equal length, and the same first position and count of each of
    // ':', '.' and ','. "01:02:03,456" matches "hh:mm:ss,zzz", while "1:02:03,456" does not.
    if (text.size() != format.size())
        return false;
    for (const QChar c : {QChar(u':'), QChar(u'.'), QChar(u',')}) {
        if (text.indexOf(c) != format.indexOf(c) || text.count(c) != format.count(c))
            return false;
    }
    return true;
}

int64_t RefTimeToMSecs(int64_t refTime)
{
    // 10,000 units make a millisecond; the division truncates toward zero, so -15,000 gives -1.
    return refTime / 10000;
}

double MSecsToTTime(uint32_t time)
{
    return static_cast<double>(time) / static_cast<double>(kMsPerDay);
}

uint32_t TTimeToMSecs(double dayFraction)
{
    // The time of day only: whole days are dropped, as a date-time value's decomposition does.
    const int64_t ms = RoundToInt64(std::fabs(dayFraction) * static_cast<double>(kMsPerDay));
    // E.g. 1.25 gives 108,000,000 ms, which wraps to 21,600,000 (6 h). The sign is dropped first,
    // so -0.25 gives the same result as 0.25.
    return static_cast<uint32_t>(ms % kMsPerDay);
}

/*
 * Number formatting and parsing, clamping, rounding and a few platform queries, all as free
 * functions with no shared state apart from one compiled font-name pattern. RoundToInt64 underlies
 * the other rounding: RoundToInt saturates its result, and Single2SmallInt and MulDiv go through
 * RoundToInt. ReadInteger is the one parser behind IsInteger. The font and keyboard queries need a
 * QGuiApplication and do nothing without one.
 */
#include "util/sysutils.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstring>
#include <limits>

int32_t RoundToInt(double value)
{
    // Rounds once in 64 bits and then clamps, so 3e9 gives 2147483647 instead of a wrapped value.
    const int64_t r = RoundToInt64(value);
    if (r > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int64_t RoundToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double r = std::nearbyint(value);
    // Both bounds are ±2^63 as doubles, and the largest int64_t is not representable as a double,
    // so anything at or past them saturates instead of reaching an out-of-range cast.
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

float StrToSingle(const QString& text, float defaultValue, QChar separator)
{
    Q_UNUSED(separator);
    // A comma becomes a point and the C locale parses, so "29,97" and "29.97" both give 29.97,
    // while "1,234.5" turns into "1.234.5", fails and yields the default.
    QString number = text.trimmed();
    number.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return defaultValue;
    return static_cast<float>(value);
}

QString SingleToStr(float value, QChar separator, bool oneDecimal)
{
    Q_UNUSED(separator);
    // Widening first is what makes 29.97 take the fixed-decimals road.
    const double wide = value;
    // Short general forms are kept, so 25 gives "25"; 29.97f widens to 29.9699993133545, which is
    // too long, so it prints as "29.970", or "30.0" with oneDecimal.
    const QString general = QString::number(wide, 'g', 15);
    if (general.size() <= 6)
        return general;
    return QString::number(wide, 'f', oneDecimal ? 1 : 3);
}

int16_t Single2SmallInt(float sample)
{
    // Full scale is ±32767, so -1.0 gives -32767; only an out-of-range sample such as -1.5 reaches
    // -32768.
    const int32_t value = RoundToInt(static_cast<double>(sample) * 32767.0);
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

namespace {
template <typename T>
void ConstrainT(T& value, T minimum, T maximum)
{
    if (minimum > maximum)
        return;
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
}
} // namespace

void Constrain(float& value, float minimum, float maximum)
{
    ConstrainT(value, minimum, maximum);
}

void Constrain(int32_t& value, int32_t minimum, int32_t maximum)
{
    ConstrainT(value, minimum, maximum);
}

void Constrain(int64_t& value, int64_t minimum, int64_t maximum)
{
    ConstrainT(value, minimum, maximum);
}

int32_t ValueRange(int32_t value, int32_t minimum, int32_t maximum)
{
    // The minimum is tested first, so with minimum 10 and maximum 0 a value of 5 gives 10 and 20
    // gives 0.
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

int32_t MulDiv(float a, float b, float c)
{
    if (c == 0)
        return -1;
    // The product is taken in double, so it is not rounded to float before dividing; MulDiv(3, 5,
    // 2) is 7.5 and rounds to 8.
    return RoundToInt(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c));
}

void ZeroMemory(void* block, size_t size)
{
    if (block && size > 0)
        std::memset(block, 0, size);
}

void AdviseHugePages(void* block, size_t size)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB boundaries: a 5 MiB block at 1 MiB advises
    // the 4 MiB from 2 to 6 MiB, and a block that holds no whole huge page advises nothing.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + size) & ~(huge - 1);
    if (block && last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

int PosCS(const QString& subText, const QString& text)
{
    // indexOf gives -1 when absent, which the +1 turns into 0; an empty subText gives 0 rather
    // than position 1.
    if (subText.isEmpty())
        return 0;
    // Case-insensitive search in place, so the position is one of the original text.
    return static_cast<int>(text.indexOf(subText, 0, Qt::CaseInsensitive) + 1);
}

std::optional<int32_t> ReadInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped and nothing may follow the digits, so " 12" reads but "12 " does
    // not.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    // Decimal allows 2147483648 only when negative, so "-2147483648" negates 0x80000000 to itself
    // and gives the minimum; checking after every digit keeps magnitude well inside 64 bits.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    // Unsigned arithmetic wraps the way a 32-bit register does, for hexadecimal values past $7FFFFFFF.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

bool IsInteger(const QString& text)
{
    return ReadInteger(text).has_value();
}

void GetSystemFonts(QStringList& list)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Qt tells apart a family several foundries make as "Family [foundry]"; a renderer knows only the
    // family, so each is listed once by its plain name.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QSet<QString> seen;
    // The list is appended to, not cleared; "Serif [one]" and "Serif [two]" both reduce to
    // "Serif", which is added once.
    for (const QString& qtName : QFontDatabase::families()) {
        const QString family = QString(qtName).remove(foundry);
        if (!seen.contains(family)) {
            seen.insert(family);
            list << family;
        }
    }
}

bool IsShiftKeyPressed()
{
    // This asks for the live modifier state, not the state carried by the last event.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

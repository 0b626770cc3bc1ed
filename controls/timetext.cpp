/*
 * Builds a time-line label from milliseconds, and a precision of 0 counts as 1. When minutes are
 * shown a zero fraction is dropped, so 60000 ms reads "1:00", while seconds alone keep it: 5000 ms
 * at precision 100 reads "5.0".
 */
#include "controls/timetext.h"

QString TimeMSToShortString(uint32_t MS, uint32_t Precision)
{
    if (Precision == 0)
        Precision = 1;
    const uint32_t s = MS / 1000;
    const uint32_t minutes = s / 60;
    const uint32_t seconds = s % 60;
    const uint32_t fraction = (MS - minutes * 60000 - seconds * 1000) / Precision;
    const int digits = Precision >= 100 ? 1 : Precision >= 10 ? 2 : 3;
    const QString frac = QString::number(fraction).rightJustified(digits, u'0');
    if (minutes > 0) {
        const QString head = QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QChar(u'0'));
        return fraction > 0 ? head + u'.' + frac : head;
    }
    return QStringLiteral("%1.").arg(seconds) + frac;
}

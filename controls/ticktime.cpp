/*
 * Draws the time ruler. LayoutTicks picks a label interval that fits the widget's width and places
 * the labelled ticks, the sub-ticks and an unlabelled end tick within 14-pixel margins. Labels
 * convert 100-ns units to milliseconds, add the fake start, and format the result as h:mm:ss.
 * paintEvent lays out again on every paint and draws the tick marks and labels.
 */
#include "controls/ticktime.h"

#include "util/timeutils.h"

#include <QPainter>

#include <algorithm>

TQVTickTime::TQVTickTime(QWidget* Parent) : QWidget(Parent)
{
}

void TQVTickTime::LayoutTicks(std::vector<TTick>& Ticks, std::vector<int>& SubTicks) const
{
    // Candidate label intervals in 100-ns units, from 1 s up to 5 h.
    static constexpr int64_t Steps[] = {10000000LL,    50000000LL,    100000000LL,   150000000LL,  300000000LL,
                                        600000000LL,   3000000000LL,  6000000000LL,  9000000000LL, 18000000000LL,
                                        36000000000LL, 72000000000LL, 180000000000LL};
    Ticks.clear();
    SubTicks.clear();
    const int W = width();
    // The unlabelled end tick sits 14 pixels from the right edge, mirroring the left margin.
    Ticks.push_back({W - 14, QString()});
    // A length of 0 or less has no ticks to divide; it is drawn as the shortest length.
    const int64_t value = std::max<int64_t>(FValue, 1);
    const int64_t w = std::max(W - 28, 0);
    // n is the number of 34-pixel label slots that fit, less one. W = 400 gives w = 372 and n = 10
    // − 1 = 9.
    const int64_t n = w / 34 - 1;
    int64_t step = value;
    if (n > 0) {
        // With n = 9 and a 60 s length, value/n is about 6.7 s, which rounds up to the 10 s entry,
        // so there are 6 intervals at x = i·62 + 14. A quotient above every entry is kept
        // unrounded.
        step = std::max<int64_t>(value / n, 1);
        for (int64_t s : Steps)
            if (s >= step) {
                step = s;
                break;
            }
    }
    const int64_t count = value / step;
    for (int64_t i = 0; i <= count; ++i) {
        // Multiplying before dividing keeps each position exact. The last tick, i = count, can
        // land on the end tick's x.
        const int x = static_cast<int>((i * w * step) / value + 14);
        for (int j = 1; j <= 4; ++j) {
            // Four sub-ticks at fifths of the interval. Those at or past the end are dropped.
            const int64_t t = i * step + (step * j) / 5;
            if (t < value)
                SubTicks.push_back(static_cast<int>((w * t) / value + 14));
        }
        // Dividing by 10000 turns 100-ns units into milliseconds before the fake start is added.
        const uint32_t ms = static_cast<uint32_t>(i * step / 10000 + FFakeStart);
        Ticks.push_back({x, TimeToString(ms, QStringLiteral("h:mm:ss"))});
    }
}

void TQVTickTime::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(QColor::fromRgba(0xFF000000));
    const int W = width(), H = height();
    std::vector<TTick> ticks;
    std::vector<int> subTicks;
    LayoutTicks(ticks, subTicks);
    // Sub-ticks are 1 pixel tall and labelled ticks 5 pixels, both drawn up from the bottom edge.
    for (int x : subTicks)
        p.drawLine(x, H - 1, x, H);
    for (const TTick& t : ticks) {
        p.drawLine(t.X, H - 5, t.X, H);
        if (!t.Label.isEmpty())
            p.drawText(QRect(t.X - 14, 0, W - (t.X - 14), H), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.Label);
    }
}

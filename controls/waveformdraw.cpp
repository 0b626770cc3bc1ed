// Drawing of the waveform display: the wave layer, the composed items and the cursors.
#include "controls/timetext.h"
#include "util/timeutils.h"
#include "controls/waveformdisplay.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// ARGB words for QColor::fromRgba. Ranges alternate between the even and odd colours by row index,
// and the locked colour takes the even slot in a list that is not editable.
constexpr QRgb BackgroundColor = 0xFF2F4F4F;
constexpr QRgb PeakColor = 0xFF00FF00;
constexpr QRgb ZeroLineColor = 0xFF008000;
constexpr QRgb TimeLineColor = 0xFF778899;
constexpr QRgb TimeLineTopColor = 0xFFD3D3D3;
constexpr QRgb TickColor = 0xFF000000;
constexpr QRgb EvenRangeColor = 0xFFADD8E6;
constexpr QRgb OddRangeColor = 0xFFFF4500;
constexpr QRgb LockedRangeColor = 0xFFDEB887;
constexpr QRgb CursorColor = 0xFFFFFF00;
constexpr QRgb WhiteColor = 0xFFFFFFFF;

// std::nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
// 2 and 3.5 gives 4.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// A 1 px dotted pen, shared by the edit and play cursors.
QPen DottedPen(QRgb Color)
{
    QPen pen(QColor::fromRgba(Color), 1, Qt::DotLine);
    return pen;
}
} // namespace

void TQVWaveformDisplay::RenderWave(QImage& Target)
{
    const int Wb = Target.width();
    const int H = height();
    Target.fill(QColor::fromRgba(BackgroundColor));
    // Without peaks the layer is plain background, with no zero line and no time line.
    if (!FPeaks.FPeakDataLoaded)
        return;
    QPainter p(&Target);
    // hb is the wave band between the time line and the scroll bar, and ym is its middle, the zero
    // level.
    const double hb = H - ScrollBarHeight - FTimeLineHeight;
    const double ym = FTimeLineHeight + hb / 2;
    const auto& tab = FPeaks.FPeakTab;
    const int64_t size = static_cast<int64_t>(tab.size());
    const double rate = FPeaks.FWaveFormat.nSamplesPerSec;
    const double spp = std::max<double>(FPeaks.FSamplesPerPeak, 1);
    // A loaded but empty table still gets the zero line and the time line.
    if (size > 0) {
        // q is peaks per pixel column, and p0 is the peak index at the left edge. For a 5000 ms
        // page at 44100 Hz, 100 samples per peak and Wb 1000, q = 2205 / 1000 = 2.205. At position
        // 10000 with the media starting at 2000, p0 = 8 s × 441 = 3528.
        const double q = ((FPageSizeMS / 1000.0) * rate / spp) / Wb;
        // The peak at the left edge: the media begins FMediaStartMS into the view's time.
        const double p0 = ((int64_t(FPositionMS) - FMediaStartMS) / 1000.0) * rate / spp;
        std::vector<QLineF> lines;
        lines.reserve(size_t(Wb) + 1);
        // Column x merges the peaks in [round(x·q+p0), round((x+1)·q+p0)) into one vertical line
        // from their highest Max to their lowest Min. When q < 1, a column still shows its single
        // nearest peak.
        for (int x = 0; x <= Wb; ++x) {
            if ((x + 1) * q + p0 <= 0)
                continue; // before the media begins: no audio
            int64_t i0 = static_cast<int64_t>(std::nearbyint(x * q + p0));
            // Columns past the media's end repeat the last peak.
            if (i0 >= size)
                i0 = size - 1;
            i0 = std::max<int64_t>(i0, 0);
            int mx = tab[size_t(i0)].Max, mn = tab[size_t(i0)].Min;
            int64_t i1 = static_cast<int64_t>(std::nearbyint((x + 1) * q + p0));
            // Capping i1 at the table size keeps the merge loop inside the table.
            if (i1 >= size)
                i1 = size;
            for (int64_t i = i0 + 1; i < i1; ++i) {
                mx = std::max<int>(mx, tab[size_t(i)].Max);
                mn = std::min<int>(mn, tab[size_t(i)].Min);
            }
            // The scaling is a percentage, and a 16-bit peak spans half the band at 100 %. With hb
            // 200, scaling 85 and Max 32767: 85 × 32767 / 100 × 200 / 65536 ≈ 85 px above ym.
            const double y1 = std::nearbyint(double(FVerticalScaling * mx) / 100 * hb / 65536);
            const double y2 = std::nearbyint(double(FVerticalScaling * mn) / 100 * hb / 65536);
            // Drawing at x + 0.5 centres the 1 px line on the pixel column, so it is not smeared
            // over two columns.
            lines.emplace_back(x + 0.5, ym - y1, x + 0.5, ym - y2);
        }
        p.setPen(QPen(QColor::fromRgba(PeakColor), 1));
        p.drawLines(lines.data(), int(lines.size()));
    }
    p.setPen(QPen(QColor::fromRgba(ZeroLineColor), 1));
    p.drawLine(QPointF(0, ym), QPointF(Wb, ym));
    // The time line is painted last, over the top of the wave layer.
    RenderTimeLine(p, Wb);
}

void TQVWaveformDisplay::RenderTimeLine(QPainter& P, int Wb)
{
    const int W = width();
    P.fillRect(QRect(0, 0, W, FTimeLineHeight), QColor::fromRgba(TimeLineColor));
    P.setPen(QPen(QColor::fromRgba(TimeLineTopColor), 1));
    P.drawLine(0, 0, Wb, 0);
    P.setPen(QPen(QColor::fromRgba(TickColor), 1));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(8);
    P.setFont(font);
    const QFontMetrics fm(font);
    // A control narrower than one label still gets one label per page rather than a division by zero.
    const int n = std::max(RoundEven(Wb / (fm.horizontalAdvance(QStringLiteral("000:00.0")) * 2.0)), 1);
    int step = std::max(RoundEven(double(FPageSizeMS) / n), 1);
    // The step is cut down to its leading digit times its power of ten. A 5000 ms page over 10
    // labels gives step 500, magnitude 100, step 500. A 7300 ms page gives 730, then 700.
    const int magnitude = static_cast<int>(std::pow(10.0, std::trunc(std::log10(double(step)))));
    step = (step / magnitude) * magnitude;
    // The first tick is the step multiple at or before the position, so it can lie left of the
    // view and be partly drawn.
    for (int64_t t = (FPositionMS / step) * int64_t(step); t < int64_t(FPositionMS) + FPageSizeMS; t += step) {
        const int x = TimeToPixel(double(t - FPositionMS));
        P.drawLine(x, 11, x, 17);
        // A negative time is shown as 0 instead of wrapping through the unsigned cast. The
        // magnitude picks how fine the label's time text is.
        const QString label = TimeMSToShortString(static_cast<uint32_t>(std::max<int64_t>(t, 0)), magnitude);
        // The label is centred on its tick.
        P.drawText(QRect(x - fm.horizontalAdvance(label) / 2, 0, W, FTimeLineHeight),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
        // A shorter tick sits halfway between labels.
        const int xm = x + TimeToPixel(step / 2);
        P.drawLine(xm, 14, xm, 17);
    }
}

void TQVWaveformDisplay::ComposeItems()
{
    // The composed image is reallocated only when the wave layer's size or format changed. That
    // equality is what lets the raw byte copy below fill it exactly.
    if (FBackBuffer.size() != FBackBufferWAVE.size() || FBackBuffer.format() != FBackBufferWAVE.format())
        FBackBuffer = QImage(FBackBufferWAVE.size(), FBackBufferWAVE.format());
    std::copy_n(FBackBufferWAVE.constBits(), FBackBufferWAVE.sizeInBytes(), FBackBuffer.bits());
    QPainter p(&FBackBuffer);
    const int Wb = FBackBuffer.width();
    const int H = height();
    const int h = GetWAVECanvasHeight();
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);

    // A final time of 0 is the empty selection, as in SelectionIsEmpty.
    if (FSelection.FinalTime > 0) {
        int xs = TimeToPixel(FSelection.InitialTime - FPositionMS);
        int xe = TimeToPixel(FSelection.FinalTime - FPositionMS);
        // A selection narrower than a pixel is drawn as one white line, and only when its start
        // lies on the page.
        if (xs == xe) {
            if (FSelection.InitialTime >= FPositionMS && FSelection.InitialTime <= FPositionMS + FPageSizeMS) {
                p.setPen(QPen(QColor::fromRgba(WhiteColor), 1));
                p.drawLine(xs, 0, xs, h);
            }
        } else {
            // Clamping makes a selection wholly off one side collapse to equal edges, so nothing
            // is filled.
            xs = std::clamp(xs, 0, Wb);
            xe = std::clamp(xe, 0, Wb);
            if (xs != xe) {
                QColor fill = QColor::fromRgba(WhiteColor);
                fill.setAlphaF(0.5);
                // A half-transparent fill keeps the wave visible under the selection.
                p.fillRect(QRect(QPoint(xs, FTimeLineHeight), QPoint(xe, H - ScrollBarHeight - 1)), fill);
            }
        }
    }

    const int n = static_cast<int>(FDisplayTimeRangeLists.size());
    for (int lane = 0; lane < n; ++lane) {
        // Lane bounds are rounded from the same fractions, so each lane's bottom is the next
        // lane's top and the lanes tile h without gaps. With h 100 and 3 lanes, lane tops are 18,
        // 51 and 85.
        const int laneTop = RoundEven(double(lane) * h / n) + FTimeLineHeight;
        const int laneBottom = RoundEven(double(lane + 1) * h / n) + FTimeLineHeight;
        // The top lane shows the last list. GetRangeItemListAt uses the same reversed mapping, so
        // clicks land on the list drawn there.
        const TQVTimeRangeList& list = *FDisplayTimeRangeLists[size_t(n - 1 - lane)];
        // Scene changes are drawn in every lane before its ranges, so range edges paint over them.
        if (FSceneChangeEnabled && !FSceneChangeList.empty()) {
            p.setPen(QPen(QColor::fromRgba(WhiteColor), 1));
            // Scene changes are times of the media, which begins at the media start.
            for (int media : FSceneChangeList) {
                // The sum is widened to 64 bits so a large media time plus the start cannot
                // overflow.
                const int64_t t = int64_t(media) + FMediaStartMS;
                if (t >= FPositionMS && t <= FPositionMS + FPageSizeMS) {
                    const int x = TimeToPixel(double(t - FPositionMS));
                    p.drawLine(x, laneTop, x, laneBottom);
                }
            }
        }
        DrawRanges(p, list, laneTop, laneBottom, Wb);
    }
}

void TQVWaveformDisplay::DrawRanges(QPainter& P, const TQVTimeRangeList& List, int LaneTop, int LaneBottom, int Wb)
{
    // The lane is inset by 1 px, so neighbouring lanes' bands do not touch.
    const int top = LaneTop + 1, bottom = LaneBottom - 1;
    const int pageEnd = FPositionMS + FPageSizeMS;
    // Only the ranges that touch the page: from the time index, those starting before the page's end,
    // walking back while an earlier range can still reach into the page.
    using TItem = TDrawItem;
    // Kept between redraws: a full zoom lists every range, and a fresh buffer each time costs page faults.
    std::vector<TItem>& items = FDrawItems;
    items.clear();
    // OrderedMaxFinal bounds how far back the walk goes. Ranges it still meets that end before the
    // page are skipped one by one.
    for (int k = List.OrderedUpperBound(pageEnd) - 1; k >= 0 && List.OrderedMaxFinal(k) >= FPositionMS; --k) {
        TQVTimeRange* r = List.Ordered(k);
        if (r->FinalTime < FPositionMS)
            continue;
        // Xs and Xe are -1 when that end lies off the page.
        const int xs = r->InitialTime >= FPositionMS && r->InitialTime <= pageEnd ? TimeToPixel(r->InitialTime - FPositionMS) : -1;
        const int xe = r->FinalTime >= FPositionMS && r->FinalTime <= pageEnd ? TimeToPixel(r->FinalTime - FPositionMS) : -1;
        const bool startVisible = xs != -1;
        // An end on the same pixel as the start is not drawn twice.
        const bool endVisible = xe != -1 && xe != xs;
        // A range with both ends off the page is listed only if it covers the whole page.
        const bool spans = r->InitialTime < FPositionMS && r->FinalTime > pageEnd;
        if (!startVisible && !endVisible && !spans)
            continue;
        items.push_back({r, xs, xe, startVisible, endVisible});
    }
    // In row order; the walk above met them backwards in time, which is usually backwards by row too.
    std::reverse(items.begin(), items.end());
    // Checking the order first keeps the usual, already ordered case linear.
    if (!std::is_sorted(items.begin(), items.end(), [](const TItem& a, const TItem& b) { return a.Range->Index() < b.Range->Index(); }))
        std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) { return a.Range->Index() < b.Range->Index(); });

    // At a full zoom thousands of ranges share a pixel column: each colour draws a column's edge once and
    // its top and bottom lines as merged spans, so the work follows the width, not the range count.
    const bool editable = List.Editable();
    const QRgb colors[2] = {editable ? EvenRangeColor : LockedRangeColor, OddRangeColor};
    std::vector<QRect> rects[2];
    // One flag per pixel column and colour. Columns run 0..Wb+1 because edges are clamped into
    // that range.
    std::vector<uint8_t> edgeDrawn[2] = {std::vector<uint8_t>(size_t(Wb) + 2), std::vector<uint8_t>(size_t(Wb) + 2)};
    // An end below the start means no span is open.
    int spanStart[2] = {0, 0}, spanEnd[2] = {-2, -2};
    const int height = bottom - top + 1;
    auto edge = [&](int c, int x) {
        const size_t col = size_t(std::clamp(x, 0, Wb + 1));
        if (edgeDrawn[c][col])
            return;
        edgeDrawn[c][col] = 1;
        rects[c].emplace_back(x - 1, top, 2, height); // a 2 px line centred on x
    };
    // The open span is emitted as 2 px bands along the lane's top and bottom lines.
    auto flushSpan = [&](int c) {
        if (spanEnd[c] < spanStart[c])
            return;
        rects[c].emplace_back(spanStart[c], top - 1, spanEnd[c] - spanStart[c] + 1, 2);
        rects[c].emplace_back(spanStart[c], bottom - 1, spanEnd[c] - spanStart[c] + 1, 2);
    };
    for (const TItem& it : items) {
        // A locked list draws every range in one colour.
        const int c = editable ? it.Range->Index() & 1 : 0;
        if (it.StartVisible)
            edge(c, it.Xs);
        if (it.EndVisible)
            edge(c, it.Xe);
        // Ends off the page are mapped to the page's edges for the top and bottom lines.
        const int xs = it.Xs == -1 ? 0 : it.Xs;
        const int xe = it.Xe == -1 ? Wb - 1 : it.Xe;
        if (xe <= xs)
            continue;
        // Ranges are merged while they overlap or touch within 1 px of the colour's open span. Any
        // gap flushes that span and opens a new one, so ranges out of x order only cost extra
        // rectangles.
        if (xs <= spanEnd[c] + 1 && xe >= spanStart[c] - 1) {
            spanStart[c] = std::min(spanStart[c], xs);
            spanEnd[c] = std::max(spanEnd[c], xe);
        } else {
            flushSpan(c);
            spanStart[c] = xs;
            spanEnd[c] = xe;
        }
    }
    // Spans still open are flushed, then each colour's rectangles are filled in one pass.
    for (int c = 0; c < 2; ++c) {
        flushSpan(c);
        const QColor color = QColor::fromRgba(colors[c]);
        for (const QRect& r : rects[c])
            P.fillRect(r, color);
    }

    // Time labels where a range leaves room for them; Xs and Xe are -1 where that end is off the page.
    for (const TItem& it : items) {
        const TQVTimeRange* r = it.Range;
        // startRoom runs from the start edge to the end edge, or to the page's right edge. endRoom
        // runs from the start edge, or the page's left edge, to the end edge. With Xs 100 and Xe
        // 300, both are 200.
        const int startRoom = it.StartVisible ? (it.Xe != -1 ? it.Xe : Wb - 1) - it.Xs : 0;
        const int endRoom = it.EndVisible ? it.Xe - (it.Xs != -1 ? it.Xs : 0) : 0;
        // Below 70 px for the start label and 140 px for the end label, a range gets no text.
        if (startRoom <= 70 && endRoom <= 140)
            continue;
        // Labels take the same colour as their range's edges.
        const QRgb color = editable ? (r->Index() & 1 ? OddRangeColor : EvenRangeColor) : LockedRangeColor;
        P.setPen(QColor::fromRgba(color));
        const QString startText = TimeToString(static_cast<uint32_t>(r->InitialTime), QStringLiteral("h:mm:ss.zzz"));
        const QString endText = TimeToString(static_cast<uint32_t>(r->FinalTime), QStringLiteral("h:mm:ss.zzz"));
        // A label is drawn only where it fits, and the end label only where it does not run into the
        // start label: the fixed widths leave too little room for a wide font.
        const int startWidth = P.fontMetrics().horizontalAdvance(startText);
        const int endWidth = P.fontMetrics().horizontalAdvance(endText);
        const bool startShown = startRoom > 70 && startRoom >= startWidth + 5;
        if (startShown)
            P.drawText(QRect(QPoint(it.Xs + 5, LaneBottom - 18), QPoint(it.Xs + startRoom, LaneBottom)),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, startText);
        // With Xe 300 and a 60 px label, endLeft = 235. The label is drawn only if that stays
        // inside endRoom and clears the start label plus a 5 px gap.
        const int endLeft = it.Xe - 5 - endWidth; // where the right-aligned end label begins
        if (endRoom > 140 && endLeft >= it.Xe - endRoom && (!startShown || endLeft > it.Xs + 5 + startWidth + 5))
            P.drawText(QRect(QPoint(it.Xe - endRoom, LaneBottom - 18), QPoint(it.Xe - 5, LaneBottom)),
                       Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, endText);
    }
    // The owner's hook runs after the labels, so it draws on top. It gets each listed range whose
    // mapped width exceeds 10 px, with the rectangle inset by 5 px.
    if (OnCustomDrawTimeRange) {
        for (const TItem& it : items) {
            const int xs = it.Xs == -1 ? 0 : it.Xs;
            const int xe = it.Xe == -1 ? Wb - 1 : it.Xe;
            if (xe - xs > 10)
                OnCustomDrawTimeRange(this, &P, it.Range->Index(), it.Range,
                                      QRectF(QPointF(xs + 5, top + 5), QPointF(xe - 5, bottom - 5)));
        }
    }
}

void TQVWaveformDisplay::DrawCursors(QPainter& P)
{
    const int H = height();
    const int W = width();
    // Each cursor is drawn only while its time lies on the page.
    if (FCursorMS >= FPositionMS && FCursorMS <= FPositionMS + FPageSizeMS) {
        const int x = TimeToPixel(FCursorMS - FPositionMS);
        P.setPen(DottedPen(CursorColor));
        P.drawLine(x, FTimeLineHeight + 1, x, H - ScrollBarHeight - 1);
        if (FDrawCursorTime) {
            QFont bold = P.font();
            bold.setBold(true);
            P.setFont(bold);
            P.setPen(QColor::fromRgba(CursorColor));
            const QString label = TimeToString(static_cast<uint32_t>(std::max(FCursorMS, 0)), QStringLiteral("h:mm:ss.zzz"));
            // The time label goes on the side with more room: right of a cursor in the left half,
            // left of it otherwise.
            if (x < W / 2)
                P.drawText(QRect(QPoint(x + 2, FTimeLineHeight + 1), QPoint(W, H - ScrollBarHeight - 1)),
                           Qt::AlignLeft | Qt::AlignVCenter, label);
            else
                P.drawText(QRect(QPoint(0, FTimeLineHeight + 1), QPoint(x - 2, H - ScrollBarHeight - 1)),
                           Qt::AlignRight | Qt::AlignVCenter, label);
        }
    }
    // The play cursor is drawn after the edit cursor, so it stays visible where the two coincide.
    if (FPlayCursorMS >= FPositionMS && FPlayCursorMS <= FPositionMS + FPageSizeMS) {
        const int x = TimeToPixel(FPlayCursorMS - FPositionMS);
        P.setPen(DottedPen(WhiteColor));
        P.drawLine(x, FTimeLineHeight + 1, x, H - ScrollBarHeight - 1);
    }
}

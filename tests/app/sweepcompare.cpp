// What a saved file may differ in from the opened one after one sweep edit, per format and pass.
#include "sweepcompare.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace sweep {

TKind KindOf(const QString& format, const QByteArray& original)
{
    if (original.size() >= 1024 && original.mid(3, 3) == "STL")
        return TKind::EbuStl;
    if (format.contains(QLatin1String("SubRip"), Qt::CaseInsensitive))
        return TKind::SubRip;
    if (format.contains(QLatin1String("SAMI"), Qt::CaseInsensitive))
        return TKind::Sami;
    if (format.contains(QLatin1String("Scenarist"), Qt::CaseInsensitive) || original.startsWith("Scenarist_SCC"))
        return TKind::Scc;
    return TKind::Text;
}

namespace {

// Lines with their ends; a file of bare carriage returns splits at those.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    const char end = bytes.contains('\n') ? '\n' : '\r';
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype at = bytes.indexOf(end, from);
        at = at < 0 ? bytes.size() : at + 1;
        lines << bytes.mid(from, at - from);
        from = at;
    }
    return lines;
}

// A line as printed: control bytes escaped, a carriage return at its end shown, so that lines that
// differ in their ends alone show it.
QByteArray Shown(QByteArray line, int limit = 160)
{
    if (line.endsWith('\n'))
        line.chop(1);
    const bool cr = line.endsWith('\r');
    if (cr)
        line.chop(1);
    QByteArray out;
    for (char c : line) {
        const auto u = uint8_t(c);
        if (u == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f)
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return (out.size() > limit ? out.left(limit) + "..." : out) + (cr ? "\\r" : "");
}

// The region where two line lists differ: lines [From, WasEnd) of the first became [From, NowEnd) of the second.
struct TRegion {
    qsizetype From = 0, WasEnd = 0, NowEnd = 0;
    bool Same() const { return From == WasEnd && From == NowEnd; }
};

TRegion Differing(const QList<QByteArray>& was, const QList<QByteArray>& now)
{
    TRegion r;
    const qsizetype shorter = std::min(was.size(), now.size());
    while (r.From < shorter && was[r.From] == now[r.From])
        ++r.From;
    qsizetype tail = 0;
    while (tail < shorter - r.From && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    r.WasEnd = was.size() - tail;
    r.NowEnd = now.size() - tail;
    return r;
}

// The first differing lines of two texts, as "-" and "+" lines with their numbers.
QString FirstDifferingLines(const QList<QByteArray>& was, const QList<QByteArray>& now, int shown)
{
    const TRegion r = Differing(was, now);
    QString out;
    for (qsizetype i = r.From; i < std::min(r.WasEnd, r.From + shown); ++i)
        out += QStringLiteral("  -%1: %2\n").arg(i + 1).arg(QString::fromLatin1(Shown(was[i])));
    for (qsizetype i = r.From; i < std::min(r.NowEnd, r.From + shown); ++i)
        out += QStringLiteral("  +%1: %2\n").arg(i + 1).arg(QString::fromLatin1(Shown(now[i])));
    if (r.WasEnd - r.From > shown || r.NowEnd - r.From > shown)
        out += QStringLiteral("  (%1 lines became %2)\n").arg(r.WasEnd - r.From).arg(r.NowEnd - r.From);
    return out;
}

// A SubRip counter line (digits alone, before a timing line) masked, for the passes that renumber.
QList<QByteArray> MaskCounters(QList<QByteArray> lines)
{
    static const QRegularExpression counter(QStringLiteral("^\\s*\\d+\\s*$"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i + 1].contains("-->") && counter.match(QString::fromLatin1(lines[i])).hasMatch())
            lines[i] = "<counter>\n";
    return lines;
}

// The typed character as the file's encoding writes it: one byte, or two in UTF-16.
bool IsTypedCharacter(const QByteArray& inserted)
{
    return inserted == "X" || inserted == QByteArray("X\0", 2) || inserted == QByteArray("\0X", 2);
}

// The saved bytes are the opened ones with the typed character inserted at one place.
bool OneCharacterInserted(const QByteArray& was, const QByteArray& now)
{
    const qsizetype grown = now.size() - was.size();
    if (grown < 1 || grown > 2)
        return false;
    qsizetype at = 0;
    while (at < was.size() && was[at] == now[at])
        ++at;
    // In UTF-16 the common prefix may take the first byte of the typed unit.
    for (qsizetype from = std::max<qsizetype>(0, at - 1); from <= at; ++from)
        if (IsTypedCharacter(now.mid(from, grown)) && now.mid(from + grown) == was.mid(from) && now.left(from) == was.left(from))
            return true;
    return false;
}

// The longer of two texts is the shorter with one run of bytes more; that run, or nothing.
std::optional<QByteArray> OneRunMore(const QByteArray& longer, const QByteArray& shorter)
{
    if (longer.size() <= shorter.size())
        return std::nullopt;
    qsizetype head = 0;
    while (head < shorter.size() && longer[head] == shorter[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter.size() - head && longer[longer.size() - 1 - tail] == shorter[shorter.size() - 1 - tail])
        ++tail;
    if (head + tail != shorter.size())
        return std::nullopt;
    return longer.mid(head, longer.size() - shorter.size());
}

bool HasWord(const QByteArray& bytes)
{
    return bytes.contains(Word.toLatin1()) || bytes.contains(QByteArray("S\0w\0e\0e\0p", 9));
}

// The same line with numbers changed: the text between them alike, each number kept byte for byte or
// given another value (so "00" never becomes "000").
bool OnlyNumbersChanged(const QByteArray& was, const QByteArray& now)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QString a = QString::fromLatin1(was), b = QString::fromLatin1(now);
    QString skeletonA = a, skeletonB = b;
    skeletonA.replace(digits, QStringLiteral("#"));
    skeletonB.replace(digits, QStringLiteral("#"));
    if (skeletonA != skeletonB)
        return false;
    auto ia = digits.globalMatch(a), ib = digits.globalMatch(b);
    while (ia.hasNext() && ib.hasNext()) {
        const QString x = ia.next().captured(), y = ib.next().captured();
        if (x != y && x.toLongLong() == y.toLongLong())
            return false;
    }
    return true;
}

// A time as a file writes it, in ms: a clock time ([[hh:]mm:]ss with a fraction after "." or ",")
// or an offset with its unit (TTML's "4.1s", "1500ms", "2m", "0.5h"); -1 when it is neither.
double TimeTokenMs(const QString& token)
{
    static const QRegularExpression clock(QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(\\d+)(?:[.,](\\d+))?$"));
    static const QRegularExpression offset(QStringLiteral("^(\\d+(?:\\.\\d+)?)(h|m|s|ms)$"));
    if (const QRegularExpressionMatch m = offset.match(token); m.hasMatch()) {
        const double v = m.captured(1).toDouble(), unit = m.captured(2) == QLatin1String("h") ? 3600000
            : m.captured(2) == QLatin1String("m") ? 60000 : m.captured(2) == QLatin1String("s") ? 1000 : 1;
        return v * unit;
    }
    const QRegularExpressionMatch m = clock.match(token);
    if (!m.hasMatch() || !token.contains(u':'))
        return -1;
    const bool hours = m.capturedLength(2) > 0;
    const double h = hours ? m.captured(1).toDouble() : 0, min = hours ? m.captured(2).toDouble() : m.captured(1).toDouble();
    return ((h * 60 + min) * 60 + m.captured(3).toDouble()) * 1000 +
        (m.capturedLength(4) ? QStringLiteral("0.%1").arg(m.captured(4)).toDouble() * 1000 : 0);
}

// The same line with one time changed by the show-time step, wherever the new value needs digits or
// a decimal point the old one had no need of ("00:00:16" to "00:00:16,100", "4s" to "4.1s"): what
// differs lies within that one time.
bool OneTimeMoved(const QByteArray& was, const QByteArray& now)
{
    const QString a = QString::fromLatin1(was), b = QString::fromLatin1(now);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    if (head == a.size() && head == b.size())
        return false;
    // Out to the ends of the time the change falls in: digits and separators, then a unit's letters;
    // a comma is a fraction's separator (SubRip) or parts fields (ASS), so both are tried.
    const auto moved = [&](bool commas) {
        const auto inTime = [commas](QChar c) { return c.isDigit() || c == u':' || c == u'.' || (commas && c == u','); };
        qsizetype from = head, to = tail;
        while (from > 0 && inTime(a[from - 1]))
            --from;
        while (to > 0 && (inTime(a[a.size() - to]) || a[a.size() - to].isLower()))
            --to;
        const QString x = a.mid(from, a.size() - to - from), y = b.mid(from, b.size() - to - from);
        const double wasMs = TimeTokenMs(x), nowMs = TimeTokenMs(y);
        // In the old time's form: its fields and unit, a fraction added or taken away alone.
        static const QRegularExpression fraction(QStringLiteral("[.,]\\d+")), digits(QStringLiteral("\\d+"));
        const auto form = [](QString t) { return t.remove(fraction).replace(digits, QStringLiteral("#")); };
        return wasMs >= 0 && nowMs >= 0 && std::abs(nowMs - wasMs - ShowStep) < 0.5 && form(x) == form(y);
    };
    return moved(true) || moved(false);
}

// The text a SAMI line shows, and its tags, inline formatting left out.
QString SamiVisible(const QByteArray& line)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString::fromLatin1(line).remove(tag).remove(QStringLiteral("&nbsp;")).trimmed();
}

QString SamiSkeleton(const QByteArray& line)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)\\s*([A-Za-z]+)[^>]*>"));
    static const QStringList inline_ = {"i", "b", "u", "font", "br", "span"};
    QString out;
    auto it = tag.globalMatch(QString::fromLatin1(line));
    while (it.hasNext()) {
        const auto m = it.next();
        if (!inline_.contains(m.captured(2).toLower()))
            out += m.captured(0);
    }
    return out;
}

// EBU STL: the header, then 128-byte text blocks.
constexpr int GsiSize = 1024, TtiSize = 128;
int Sn(const QByteArray& block) { return uint8_t(block[1]) | (uint8_t(block[2]) << 8); }
QByteArray TextField(const QByteArray& block)
{
    QByteArray t = block.mid(16);
    while (t.endsWith('\x8f'))
        t.chop(1);
    return t;
}

QString CompareEbu(const QString& pass, const QByteArray& was, const QByteArray& now)
{
    QByteArray headerWas = was.left(GsiSize), headerNow = now.left(GsiSize);
    if (headerNow.size() != GsiSize || (now.size() - GsiSize) % TtiSize)
        return QStringLiteral("not a whole header and whole text blocks");
    // The counts of blocks, subtitles and groups (TNB, TNS, TNG) may change.
    // The time, delete and insert passes may move, take out or put in the first subtitle, and with
    // it the time code of the first cue (TCF).
    const bool tcfChanged = was.mid(264, 8) != now.mid(264, 8);
    for (QByteArray* h : {&headerWas, &headerNow}) {
        h->replace(238, 13, QByteArray(13, ' '));
        if (pass == QLatin1String("time") || pass == QLatin1String("delete") || pass == QLatin1String("insert"))
            h->replace(264, 8, QByteArray(8, ' '));
    }
    if (headerWas != headerNow) {
        qsizetype at = 0;
        while (headerWas[at] == headerNow[at])
            ++at;
        return QStringLiteral("header byte %1 changed: %2 -> %3").arg(at).arg(QString::fromLatin1(was.mid(at, 16).toHex(' ')), QString::fromLatin1(now.mid(at, 16).toHex(' ')));
    }
    const bool renumbers = pass == QLatin1String("delete") || pass == QLatin1String("insert");
    auto blocks = [&](const QByteArray& file) {
        QList<QByteArray> list;
        for (qsizetype at = GsiSize; at + TtiSize <= file.size(); at += TtiSize)
            list << file.mid(at, TtiSize);
        return list;
    };
    const QList<QByteArray> bw = blocks(was), bn = blocks(now);
    QList<QByteArray> mw = bw, mn = bn;
    // Deleting or inserting renumbers the subtitles after, and may end or extend the cumulative set
    // of the subtitles beside: their cumulative status may change.
    if (renumbers)
        for (QList<QByteArray>* l : {&mw, &mn})
            for (QByteArray& b : *l)
                b[1] = b[2] = b[4] = 0;
    const TRegion r = Differing(mw, mn);
    if (renumbers) {
        QList<int> beside;
        if (r.From > 0)
            beside << Sn(bw[r.From - 1]);
        if (r.WasEnd < bw.size())
            beside << Sn(bw[r.WasEnd]);
        for (qsizetype i = 0; i < bw.size(); ++i) {
            const qsizetype j = i < r.From ? i : i >= r.WasEnd ? i - r.WasEnd + r.NowEnd : -1;
            if (j >= 0 && bw[i][4] != bn[j][4] && !beside.contains(Sn(bw[i])))
                return QStringLiteral("the cumulative status of block %1 changed").arg(i);
        }
    }
    auto oneSubtitle = [](const QList<QByteArray>& l, qsizetype from, qsizetype to) {
        for (qsizetype i = from + 1; i < to; ++i)
            if (Sn(l[i]) != Sn(l[from]))
                return false;
        return true;
    };
    auto text = [](const QList<QByteArray>& l, qsizetype from, qsizetype to) {
        QByteArray t;
        for (qsizetype i = from; i < to; ++i)
            t += TextField(l[i]);
        return t;
    };
    const qsizetype nw = r.WasEnd - r.From, nn = r.NowEnd - r.From;
    if (tcfChanged && r.From > 0)
        return QStringLiteral("the time code of the first cue changed, the first subtitle did not");
    if (!oneSubtitle(bw, r.From, r.WasEnd) || !oneSubtitle(bn, r.From, r.NowEnd))
        return QStringLiteral("blocks of more than one subtitle changed");
    if (pass == QLatin1String("text")) {
        if (!nw || !nn)
            return QStringLiteral("the edited subtitle's blocks were added or removed");
        if (!OneCharacterInserted(text(bw, r.From, r.WasEnd), text(bn, r.From, r.NowEnd)))
            return QStringLiteral("the edited subtitle's text is not its text with the typed character");
        // The fields before the text, but for the extension block number and the cumulative status.
        if (bn[r.From].left(16).remove(3, 1) != bw[r.From].left(16).remove(3, 1))
            return QStringLiteral("the edited subtitle's block fields changed");
    } else if (pass == QLatin1String("time")) {
        if (nw != nn)
            return QStringLiteral("the edited subtitle's blocks were added or removed");
        for (qsizetype i = r.From; i < r.WasEnd; ++i) {
            QByteArray a = bw[i], b = bn[i];
            a.replace(5, 4, "----");
            b.replace(5, 4, "----");
            if (a != b)
                return QStringLiteral("more than the show time changed in block %1").arg(i);
        }
    } else if (pass == QLatin1String("delete")) {
        if (nn || !nw)
            return QStringLiteral("the deleted subtitle's blocks were not just removed");
    } else if (pass == QLatin1String("insert")) {
        if (nw || !nn)
            return QStringLiteral("the new subtitle's blocks were not just added");
    }
    return {};
}

// The bytes cut before each of the ascending positions `starts`.
QList<QByteArray> CutAt(const QByteArray& bytes, const QList<qsizetype>& starts)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (const qsizetype at : starts) {
        parts << bytes.mid(from, at - from);
        from = at;
    }
    parts << bytes.mid(from);
    return parts;
}

// SAMI in cues: the head, then each SYNC up to the next.
QList<QByteArray> SamiCues(const QByteArray& bytes)
{
    const QByteArray lower = bytes.toLower();
    qsizetype from = 0, at;
    // From the start of the tag's line where it has one of its own, so that indentation goes with it.
    const auto lineStart = [&](qsizetype at) {
        qsizetype start = at;
        while (start > 0 && (bytes[start - 1] == ' ' || bytes[start - 1] == '\t'))
            --start;
        return start > from && (bytes[start - 1] == '\n' || bytes[start - 1] == '\r') ? start : at;
    };
    const auto next = [&](qsizetype after) {
        const qsizetype sync = lower.indexOf("<sync", after), body = lower.indexOf("</body", after);
        const qsizetype at = sync < 0 ? body : body < 0 ? sync : std::min(sync, body);
        return at < 0 ? at : lineStart(at);
    };
    QList<qsizetype> starts;
    while ((at = next(std::max(from + 1, lower.indexOf('<', from) + 1))) >= 0)
        starts << (from = at);
    return CutAt(bytes, starts);
}

QByteArray SamiStart(const QByteArray& cue)
{
    static const QRegularExpression start(QStringLiteral("start\\s*=\\s*\"?(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    return start.match(QString::fromLatin1(cue)).captured(1).toLatin1();
}

// A SAMI cue's paragraphs, after what comes before the first; and a paragraph's class.
QList<QByteArray> SamiParagraphs(const QByteArray& cue)
{
    static const QRegularExpression p(QStringLiteral("<p[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    QList<qsizetype> starts;
    for (auto it = p.globalMatch(QString::fromLatin1(cue)); it.hasNext();)
        starts << it.next().capturedStart();
    return CutAt(cue, starts);
}

QString SamiClass(const QByteArray& paragraph)
{
    static const QRegularExpression c(QStringLiteral("class\\s*=\\s*\"?([\\w-]+)"), QRegularExpression::CaseInsensitiveOption);
    return c.match(QString::fromLatin1(paragraph)).captured(1).toLower();
}

// The paragraphs of the cues that are of another class than `row`, each after its SYNC's start.
QList<QByteArray> OtherLanguage(const QList<QByteArray>& cues, const QString& row)
{
    QList<QByteArray> out;
    for (const QByteArray& cue : cues) {
        const QList<QByteArray> parts = SamiParagraphs(cue);
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (!SamiClass(parts[i]).isEmpty() && SamiClass(parts[i]) != row)
                out << SamiStart(cue) + '\t' + parts[i];
    }
    return out;
}

// Whether the cues' paragraphs of the class `row` (or of none) show nothing.
bool RowLanguageBlank(const QList<QByteArray>& cues, const QString& row)
{
    for (const QByteArray& cue : cues) {
        const QList<QByteArray> parts = SamiParagraphs(cue);
        for (qsizetype i = 1; i < parts.size(); ++i)
            if ((SamiClass(parts[i]).isEmpty() || SamiClass(parts[i]) == row) && !SamiVisible(parts[i]).isEmpty())
                return false;
    }
    return true;
}

// A SAMI cue made blank: the same tags but for inline formatting, no text shown, its start kept.
bool SamiBlankOf(const QByteArray& blank, const QByteArray& cue)
{
    return SamiVisible(blank).isEmpty() && SamiSkeleton(blank) == SamiSkeleton(cue);
}

QString CompareSami(const QString& pass, const QByteArray& was, const QByteArray& now)
{
    const QList<QByteArray> a = SamiCues(was), b = SamiCues(now);
    const TRegion r = Differing(a, b);
    const qsizetype nw = r.WasEnd - r.From, nn = r.NowEnd - r.From;
    const QString counted = QStringLiteral("%1 cues became %2").arg(nw).arg(nn);
    if (pass == QLatin1String("time")) {
        // The cue's start, and before it a blank cue at the old start when the cue before ended there.
        if (nw == 1 && nn == 1 && OnlyNumbersChanged(a[r.From], b[r.From]))
            return {};
        // The blank has the paragraphs of the cue or of the cue before.
        if (nw == 1 && nn == 2 && OnlyNumbersChanged(a[r.From], b[r.From + 1]) && SamiStart(b[r.From]) == SamiStart(a[r.From]) &&
            SamiVisible(b[r.From]).isEmpty() &&
            (SamiSkeleton(b[r.From]) == SamiSkeleton(a[r.From]) ||
             (r.From > 0 && SamiSkeleton(b[r.From]).section(u'>', 1) == SamiSkeleton(a[r.From - 1]).section(u'>', 1))))
            return {};
        return counted;
    }
    if (pass == QLatin1String("delete")) {
        // Removed, or cleared in place so that the cue before keeps its end; the blank cue that ended
        // it may go with it.
        // Paragraphs of another language than the row's stay as they were.
        const bool withEnd = nw == 2 && SamiVisible(a[r.From + 1]).isEmpty();
        if (nw == 1 || withEnd) {
            const QList<QByteArray> pa = SamiParagraphs(a[r.From]);
            const QString row = pa.size() > 1 ? SamiClass(pa[1]) : QString();
            const bool oneLanguage = std::all_of(pa.begin() + 1, pa.end(), [&](const QByteArray& x) { return SamiClass(x) == row; });
            if (nn == 0 && oneLanguage)
                return {};
            if (nn == 1 && SamiBlankOf(b[r.From], a[r.From])) {
                const QList<QByteArray> pb = SamiParagraphs(b[r.From]);
                bool kept = pa.size() == pb.size();
                for (qsizetype i = 1; kept && i < pa.size(); ++i)
                    kept = pa[i] == pb[i] || SamiClass(pa[i]) == row;
                if (kept)
                    return {};
                return QStringLiteral("a paragraph of another language than the row's was cleared");
            }
        }
        // The row's paragraphs taken out or cleared where another language's text shares its SYNCs,
        // every paragraph of the other languages kept at its SYNC's start.
        QString row; // the file's first class, the one read
        for (qsizetype i = 1; i < a.size() && row.isEmpty(); ++i)
            for (const QByteArray& p : SamiParagraphs(a[i]).mid(1))
                if (row.isEmpty())
                    row = SamiClass(p);
        const QList<QByteArray> wasCues = a.mid(r.From, nw), nowCues = b.mid(r.From, nn);
        const QList<QByteArray> others = OtherLanguage(wasCues, row);
        if (!row.isEmpty() && !others.isEmpty() && OtherLanguage(nowCues, row) == others && RowLanguageBlank(nowCues, row) &&
            !RowLanguageBlank(wasCues, row))
            return {};
        return counted;
    }
    if (pass == QLatin1String("insert")) {
        if (nw == 0 && nn > 0 && b.mid(r.From, nn).join().contains(Word.toLatin1()))
            return {};
        return counted;
    }
    return QStringLiteral("unknown pass");
}

// SCC: each line a time code and code words.
struct TSccLine {
    QByteArray Time;
    QList<QByteArray> Words;
};

QList<TSccLine> SccLines(const QList<QByteArray>& lines, qsizetype from, qsizetype to)
{
    QList<TSccLine> out;
    for (qsizetype i = from; i < to; ++i) {
        const QList<QByteArray> parts = lines[i].simplified().split(' ');
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        out << TSccLine{parts[0], parts.mid(1)};
    }
    return out;
}

// A code word that shows no character: a control code pair or padding.
bool SccControl(const QByteArray& word)
{
    bool ok = false;
    const int v = word.toInt(&ok, 16);
    return ok && (((v >> 8) & 0x7f) < 0x20 || v == 0x8080);
}

int SccFrames(const QByteArray& time)
{
    const QList<QByteArray> p = time.split(':').size() == 4 ? time.split(':') : QByteArray(time).replace(';', ':').split(':');
    if (p.size() != 4)
        return -1;
    return ((p[0].toInt() * 60 + p[1].toInt()) * 60 + p[2].toInt()) * 30 + p[3].toInt();
}

QString CompareScc(const QString& pass, const QByteArray& was, const QByteArray& now)
{
    const QList<QByteArray> a = Lines(was), b = Lines(now);
    const TRegion r = Differing(a, b);
    const QList<TSccLine> la = SccLines(a, r.From, r.WasEnd), lb = SccLines(b, r.From, r.NowEnd);
    const QString counted = QStringLiteral("%1 lines became %2").arg(r.WasEnd - r.From).arg(r.NowEnd - r.From);
    auto words = [](const QList<TSccLine>& l) {
        QList<QByteArray> w;
        for (const TSccLine& x : l)
            w += x.Words;
        return w;
    };
    if (pass == QLatin1String("text") || pass == QLatin1String("translation")) {
        // One caption's line: its words with the typed character's word added or put in a padding
        // byte (or before a blank that ends the row), loaded at most a frame earlier for the longer load.
        if (la.size() != 1 || lb.size() != 1)
            return counted;
        const int early = SccFrames(la[0].Time) - SccFrames(lb[0].Time);
        if (early < 0 || early > 1)
            return QStringLiteral("the caption's time code moved");
        const QList<QByteArray> &wa = la[0].Words, &wb = lb[0].Words;
        for (qsizetype i = 0; i <= wa.size(); ++i) {
            QList<QByteArray> added = wa;
            added.insert(i, "5880");
            if (added == wb)
                return {};
            if (i < wa.size() && wa[i].endsWith("80") && !SccControl(wa[i])) {
                QList<QByteArray> filled = wa;
                filled[i] = wa[i].left(2) + "58";
                if (filled == wb)
                    return {};
            }
            // Before the blank that ends the row: the character, then the blank.
            if (i < wa.size() && wa[i] == "2080") {
                QList<QByteArray> filled = wa;
                filled[i] = "5820";
                if (filled == wb)
                    return {};
            }
        }
        // A painted row's blank words after its text: the typed character in the first (or in the
        // blank byte of the text's last word), a backspace after it that takes it back before the
        // captions painted on later, padding for the rest.
        if (wa.size() == wb.size()) {
            const auto blank = [](const QByteArray& w) {
                return w.size() == 4 && (w.left(2) == "20" || w.left(2) == "80") && (w.mid(2) == "20" || w.mid(2) == "80");
            };
            qsizetype d = 0;
            while (d < wa.size() && wa[d] == wb[d])
                ++d;
            qsizetype e = wa.size();
            while (e > d && wa[e - 1] == wb[e - 1])
                --e;
            qsizetype i = d;
            if (i < e && wb[i] == "5880" && blank(wa[i]))
                ++i;
            else if (i < e && !SccControl(wa[i]) && (wa[i].endsWith("20") || wa[i].endsWith("80")) && wb[i] == wa[i].left(2) + "58")
                ++i;
            const qsizetype typed = i;
            while (i < e && wb[i] == "94a1" && blank(wa[i]))
                ++i;
            const bool takenBack = i > typed;
            while (i < e && wb[i] == "8080" && blank(wa[i]))
                ++i;
            if (typed > d && takenBack && i == e)
                return {};
        }
        return QStringLiteral("more than the typed character changed in the caption's codes");
    }
    if (pass == QLatin1String("time")) {
        // The same words in the same order; only the time codes they fall at, and the line a display
        // command stands on, moved.
        if (la.isEmpty() || std::abs(la.size() - lb.size()) > 1)
            return counted;
        const QList<QByteArray> wa = words(la), wb = words(lb);
        if (wa == wb)
            return {};
        // A roll-up or paint-on caption has no end of its own: the caption before it ends as it
        // comes, unless an erase (sent once or twice) stays where it came.
        for (qsizetype i = 0; i < wb.size(); ++i) {
            if (wb[i] != "942c")
                continue;
            for (const qsizetype n : {1, 2}) {
                QList<QByteArray> without = wb;
                if (i + n <= wb.size() && std::all_of(wb.begin() + i, wb.begin() + i + n, [](const QByteArray& w) { return w == "942c"; })) {
                    without.remove(i, n);
                    if (without == wa)
                        return {};
                }
            }
        }
        return counted;
    }
    if (pass == QLatin1String("delete")) {
        // Removed, or replaced by one line of control codes (an erase where the caption showed, so
        // that the caption before keeps its end).
        if (!la.isEmpty() && (lb.isEmpty() || (lb.size() == 1 && std::all_of(lb[0].Words.begin(), lb[0].Words.end(), SccControl))))
            return {};
        // A caption that starts inside a line: its words there replaced by an erase on their frames.
        if (la.size() == 1 && lb.size() == 1 && la[0].Time == lb[0].Time) {
            const QList<QByteArray> &wa = la[0].Words, &wb = lb[0].Words;
            const TRegion w = Differing(wa, wb);
            const qsizetype d = w.From, ea = w.WasEnd, eb = w.NowEnd;
            const bool erase = (eb - d == 1 || eb - d == 2) && std::all_of(wb.begin() + d, wb.begin() + eb, [](const QByteArray& w) { return w == "942c"; });
            if (erase && std::any_of(wa.begin() + d, wa.begin() + ea, [](const QByteArray& w) { return !SccControl(w); }))
                return {};
        }
        // A painted caption whose rows the next one shows: its words and the next one's replaced by an
        // erase on its first frame and a flip on the next one's frame, and a line before them that
        // loads the file's own words that painted those rows (after the resume and erase commands).
        if (!lb.isEmpty() && lb[0].Words.size() > 2 && lb[0].Words.startsWith("9420")) {
            QList<QByteArray> load = lb[0].Words;
            for (const char* command : {"9420", "94ae"}) {
                const qsizetype n = load.size() > 1 && load[0] == command && load[1] == command ? 2 : load.startsWith(command) ? 1 : 0;
                load.remove(0, n);
            }
            const QList<QByteArray> wa = words(la), wb = words(lb.mid(1));
            const TRegion w = Differing(wa, wb);
            const QList<QByteArray> gone = wa.mid(w.From, w.WasEnd - w.From), put = wb.mid(w.From, w.NowEnd - w.From);
            const QList<QByteArray> erased(put.size() / 2, "942c"), flipped(put.size() / 2, "942f");
            const bool replaced = (put.size() == 2 || put.size() == 4) && put == erased + flipped;
            if (replaced && !gone.isEmpty() && load.size() >= gone.size() && load.mid(load.size() - gone.size()) == gone &&
                std::search(wa.begin(), wa.end(), load.begin(), load.end()) != wa.end())
                return {};
        }
        return counted;
    }
    if (pass == QLatin1String("insert")) {
        if (la.isEmpty() && !lb.isEmpty())
            return {};
        // Lines added alone: a caption's load may come before the erase line of the caption it
        // follows, its flip after it.
        qsizetype k = r.From;
        bool kept = r.NowEnd - r.From > r.WasEnd - r.From;
        for (qsizetype i = r.From; i < r.WasEnd && kept; ++i, ++k) {
            while (k < r.NowEnd && b[k] != a[i])
                ++k;
            kept = k < r.NowEnd;
        }
        if (kept)
            return {};
        // Added where a paint-on caption comes: a load line before the others, and in their words a
        // flip (once or twice) before the codes that painted that caption's own rows and one after.
        if (!lb.isEmpty() && lb[0].Words.startsWith("9420")) {
            const QList<QByteArray> wa = words(la), wb = words(lb.mid(1));
            qsizetype i = 0, flips = 0;
            bool alike = true;
            for (const QByteArray& w : wb) {
                if (i < wa.size() && w == wa[i])
                    ++i;
                else if (w == "942f")
                    ++flips;
                else
                    alike = false;
            }
            if (alike && i == wa.size() && (flips == 2 || flips == 4))
                return {};
        }
        return counted;
    }
    return QStringLiteral("unknown pass");
}

}  // namespace

// Why the saved bytes are more than the opened ones with the edit; empty when they are not.
QString Compare(TKind kind, const QString& pass, const QByteArray& was, const QByteArray& now)
{
    if (kind == TKind::EbuStl)
        return CompareEbu(pass, was, now);
    if (pass == QLatin1String("text") || pass == QLatin1String("translation")) {
        if (OneCharacterInserted(was, now))
            return {};
        if (kind == TKind::Scc)
            return CompareScc(pass, was, now);
        return QStringLiteral("more than the typed character changed");
    }
    // A cue removed or added as one run of bytes, wherever the lines break.
    if (pass == QLatin1String("delete") && kind != TKind::Scc && kind != TKind::Sami && OneRunMore(was, now))
        return {};
    if (pass == QLatin1String("insert") && kind != TKind::Scc) {
        const std::optional<QByteArray> added = OneRunMore(now, was);
        if (added && HasWord(*added))
            return {};
    }
    if (kind == TKind::Sami)
        return CompareSami(pass, was, now);
    if (kind == TKind::Scc)
        return CompareScc(pass, was, now);
    const bool renumbers = kind == TKind::SubRip && (pass == QLatin1String("delete") || pass == QLatin1String("insert"));
    const QList<QByteArray> a = renumbers ? MaskCounters(Lines(was)) : Lines(was);
    const QList<QByteArray> b = renumbers ? MaskCounters(Lines(now)) : Lines(now);
    const TRegion r = Differing(a, b);
    const qsizetype nw = r.WasEnd - r.From, nn = r.NowEnd - r.From;
    const QString counted = QStringLiteral("%1 lines became %2").arg(nw).arg(nn);
    if (pass == QLatin1String("time")) {
        if (nw == 1 && nn == 1 && (OnlyNumbersChanged(a[r.From], b[r.From]) || OneTimeMoved(a[r.From], b[r.From])))
            return {};
        return nw == 1 && nn == 1 ? QStringLiteral("more than the show time changed on its line") : counted;
    }
    if (pass == QLatin1String("delete"))
        return nn == 0 && nw > 0 ? QString() : counted;
    if (pass == QLatin1String("insert")) {
        if (nw == 0 && nn > 0) {
            QByteArray added;
            for (qsizetype i = r.From; i < r.NowEnd; ++i)
                added += b[i];
            if (added.contains(Word.toLatin1()) || added.contains(QByteArray("S\0w\0e\0e\0p", 9)) ||
                added.contains(QByteArray("\0S\0w\0e\0e\0p", 10)))
                return {};
            return QStringLiteral("the added lines lack the typed word");
        }
        return counted;
    }
    return QStringLiteral("unknown pass");
}

QString FirstDifferences(TKind kind, const QByteArray& was, const QByteArray& now, int shown)
{
    if (kind != TKind::EbuStl)
        return FirstDifferingLines(Lines(was), Lines(now), shown);
    auto blocks = [](const QByteArray& file) {
        QList<QByteArray> list{file.left(GsiSize)};
        for (qsizetype at = GsiSize; at < file.size(); at += TtiSize)
            list << file.mid(at, TtiSize);
        return list;
    };
    const QList<QByteArray> a = blocks(was), b = blocks(now);
    const TRegion r = Differing(a, b);
    QString out;
    auto name = [](qsizetype i) { return i ? QStringLiteral("TTI %1").arg(i - 1) : QStringLiteral("GSI"); };
    for (qsizetype i = r.From; i < std::min(r.WasEnd, r.From + shown); ++i)
        out += QStringLiteral("  -%1: %2\n").arg(name(i), QString::fromLatin1(a[i].left(64).toHex(' ')));
    for (qsizetype i = r.From; i < std::min(r.NowEnd, r.From + shown); ++i)
        out += QStringLiteral("  +%1: %2\n").arg(name(i), QString::fromLatin1(b[i].left(64).toHex(' ')));
    if (r.WasEnd - r.From > shown || r.NowEnd - r.From > shown)
        out += QStringLiteral("  (%1 blocks became %2)\n").arg(r.WasEnd - r.From).arg(r.NowEnd - r.From);
    return out;
}

}  // namespace sweep

// The real-file sweep: every subtitle file of a folder opened in the main window, offscreen, one user
// edit made on the middle row that has text, saved with the user's key, and the saved bytes compared
// with the opened ones: only the edit may differ. Each file runs in a child process of its own, with
// a time limit per pass, so that a crash or a hang is reported and the sweep goes on.
//
// realfilesweep [options] FOLDER
//   --passes text,time,delete,insert,translation   the passes to run (all by default)
//   --known FILE     differences known, one a line: pass<TAB>file<TAB>reason; any other fails the run
//   --jobs N         files at once (2)
//   --timeout S      seconds a pass may take (60)
//   --keep DIR       keeps every saved file as DIR/<pass>/<file>
//   --lines N        differing lines shown per file (3)
//
// Passes, each in a window of its own on a copy of the file:
//   text         one character typed at the end of the row's text, then Ctrl+S
//   time         the show time typed 100 ms later into the show-time box, then Ctrl+S
//   delete       Edit › Delete selected on the row, then Ctrl+S
//   insert       Edit › Insert subtitle after the row, a word typed into the new row, then Ctrl+S
//   translation  in translator mode, a copy of the file loaded as the translation of the file (Load ›
//                Translation...), one character typed at the end of the row's translation, File › Save ›
//                Translation into that copy: the copy is compared, and the original must stay as it was
// Besides the bytes, the saved file is opened again and must read back as the opened one with the edit.
#include "app/mainform.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "app/timebox.h"
#include "core/document.h"
#include "core/enginebridge.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QStringList AllPasses = {QStringLiteral("text"), QStringLiteral("time"), QStringLiteral("delete"),
                               QStringLiteral("insert"), QStringLiteral("translation")};
const QString Typed = QStringLiteral("X");
const QString Word = QStringLiteral("Sweep");
constexpr int ShowStep = 100;
constexpr int LinesShown = 3;

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------------------------------
// Comparing the saved bytes with the opened ones.

enum class TKind { Text, SubRip, Sami, Scc, EbuStl };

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
    // Out to the ends of the time the change falls in: digits and separators, then a unit's letters.
    const auto inTime = [](QChar c) { return c.isDigit() || c == u':' || c == u'.' || c == u','; };
    while (head > 0 && inTime(a[head - 1]))
        --head;
    while (tail > 0 && (inTime(a[a.size() - tail]) || a[a.size() - tail].isLower()))
        --tail;
    const QString x = a.mid(head, a.size() - tail - head), y = b.mid(head, b.size() - tail - head);
    const double from = TimeTokenMs(x), to = TimeTokenMs(y);
    // In the old time's form: its fields and unit, a fraction added or taken away alone.
    static const QRegularExpression fraction(QStringLiteral("[.,]\\d+")), digits(QStringLiteral("\\d+"));
    const auto form = [](QString t) { return t.remove(fraction).replace(digits, QStringLiteral("#")); };
    return from >= 0 && to >= 0 && std::abs(to - from - ShowStep) < 0.5 && form(x) == form(y);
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
    // The time pass may move the first subtitle, and with it the time code of the first cue (TCF).
    const bool tcfChanged = was.mid(264, 8) != now.mid(264, 8);
    for (QByteArray* h : {&headerWas, &headerNow}) {
        h->replace(238, 13, QByteArray(13, ' '));
        if (pass == QLatin1String("time"))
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

// SAMI in cues: the head, then each SYNC up to the next.
QList<QByteArray> SamiCues(const QByteArray& bytes)
{
    QList<QByteArray> cues;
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
    while ((at = next(std::max(from + 1, lower.indexOf('<', from) + 1))) >= 0) {
        cues << bytes.mid(from, at - from);
        from = at;
    }
    cues << bytes.mid(from);
    return cues;
}

QByteArray SamiStart(const QByteArray& cue)
{
    static const QRegularExpression start(QStringLiteral("start\\s*=\\s*\"?(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    return start.match(QString::fromLatin1(cue)).captured(1).toLatin1();
}

// A SAMI cue's paragraphs, after what comes before the first; and a paragraph's class.
QList<QByteArray> SamiParagraphs(const QByteArray& cue)
{
    QList<QByteArray> parts;
    static const QRegularExpression p(QStringLiteral("<p[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(cue);
    qsizetype from = 0;
    auto it = p.globalMatch(text);
    while (it.hasNext()) {
        const qsizetype at = it.next().capturedStart();
        parts << cue.mid(from, at - from);
        from = at;
    }
    parts << cue.mid(from);
    return parts;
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
        // byte, loaded at most a frame earlier for the longer load.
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
        return counted;
    }
    return QStringLiteral("unknown pass");
}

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

// ---------------------------------------------------------------------------------------------------
// One pass on one file, in the window.

struct TPassResult {
    QString Status; // identical, differs, failed, skipped
    QString Format;
    QString Detail;
};

struct TRow {
    uint32_t Show = 0, Hide = 0;
    QString Text;
};

QList<TRow> Rows(bool translation = false)
{
    QList<TRow> rows;
    for (int i = 0; i < Subtitles->Count(); ++i)
        rows << TRow{(*Subtitles)[i].InitialTime, (*Subtitles)[i].FinalTime,
                     translation ? (*Subtitles)[i].Translation : (*Subtitles)[i].Text};
    return rows;
}

QString RowText(const TRow& r)
{
    return QStringLiteral("%1-%2 \"%3\"").arg(r.Show).arg(r.Hide).arg(r.Text);
}

// What the saved file reads back as, against the opened rows with the edit: empty when alike.
// impliedEnd: the format writes no end for the last cue (SAMI, SCC); it reads back at a fixed length
// after the start, or at the start of a cue added after it.
QString ReadBackDifference(const QString& pass, QList<TRow> before, const QList<TRow>& after, int row, bool impliedEnd)
{
    if (impliedEnd && row == before.size() - 1 && after.size() > row) {
        if (pass == QLatin1String("time") && after[row].Hide == before[row].Hide + ShowStep)
            before[row].Hide = after[row].Hide;
        if (pass == QLatin1String("insert") && after.size() > row + 1 && after[row].Hide == after[row + 1].Show)
            before[row].Hide = after[row].Hide;
    }
    if (pass == QLatin1String("text") || pass == QLatin1String("translation"))
        before[row].Text += Typed;
    else if (pass == QLatin1String("delete"))
        before.removeAt(row);
    if (before.size() + (pass == QLatin1String("insert") ? 1 : 0) != after.size())
        return QStringLiteral("reads back %1 rows, not %2").arg(after.size()).arg(before.size() + (pass == QLatin1String("insert") ? 1 : 0));
    QList<TRow> got = after;
    if (pass == QLatin1String("insert")) {
        if (got[row + 1].Text != Word)
            return QStringLiteral("the new row reads back as %1").arg(RowText(got[row + 1]));
        got.removeAt(row + 1);
    }
    // The typed character may land inside the row's closing formatting tags.
    if (pass == QLatin1String("text") || pass == QLatin1String("translation")) {
        static const QRegularExpression tags(QStringLiteral("\\{[^}]*\\}"));
        if (QString(got[row].Text).remove(tags) == QString(before[row].Text).remove(tags))
            got[row].Text = before[row].Text;
    }
    // Frame-based formats round a time to a frame.
    const auto near = [](int64_t a, int64_t b) { return std::abs(a - b) <= 50; };
    for (qsizetype i = 0; i < before.size(); ++i) {
        const bool moved = pass == QLatin1String("time") && i == row;
        if (got[i].Text != before[i].Text || got[i].Hide != before[i].Hide ||
            (moved ? !near(got[i].Show, int64_t(before[i].Show) + ShowStep) : got[i].Show != before[i].Show))
            return QStringLiteral("row %1 reads back as %2, not %3%4").arg(i).arg(RowText(got[i]), RowText(before[i]),
                moved ? QStringLiteral(" moved by %1 ms").arg(ShowStep) : QString());
    }
    return {};
}

class TPassRunner {
public:
    TPassRunner(const QString& engine, const QString& keep) : FEngine(engine), FKeep(keep) {}

    TPassResult Run(const QString& source, const QString& pass)
    {
        TPassResult result;
        QTemporaryDir dir;
        const QString name = QFileInfo(source).fileName();
        const QString path = dir.filePath(name);
        const QString translation = dir.filePath(QStringLiteral("translation-") + name);
        const QByteArray original = ReadBytes(source);
        for (const QString& copy : {path, translation}) {
            QFile::copy(source, copy);
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        FMessages.clear();
        FAnswer = TMessageAnswer::No;
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            FMessages << text;
            return kind == TMessageKind::YesNoCancel || kind == TMessageKind::YesNo ? FAnswer : TMessageAnswer::Ok;
        });
        FForm = new TfrmMain(QStringList(), FEngine); // Close deletes it
        if (!FForm->Started()) {
            result.Status = QStringLiteral("failed");
            result.Detail = QStringLiteral("the engine did not start");
            Close();
            return result;
        }
        FForm->resize(1000, 700);
        FForm->show();
        FForm->activateWindow();
        (void)QTest::qWaitForWindowActive(FForm);
        const bool translating = pass == QLatin1String("translation");
        if (FForm->TranslatorMode() != translating)
            FForm->Action(QStringLiteral("actTranslatorMode"))->trigger();
        if (!FForm->OpenSubtitleFile(path)) {
            result.Status = QStringLiteral("failed");
            result.Detail = QStringLiteral("did not open: ") + FMessages.join(QStringLiteral(" / "));
            Close();
            return result;
        }
        const int32_t codePage = Engine->CodePage(); // read again in it: a guess on other bytes may differ
        QString description, extensions;
        Engine->GetFormatInfo(SubtitleInfo.Original.Format, description, extensions);
        result.Format = description.isEmpty() ? QStringLiteral("format %1").arg(SubtitleInfo.Original.Format) : description;
        if (translating && !Answering(QStringLiteral("actSubtitleLoadTranslation"), translation)) {
            result.Status = QStringLiteral("failed");
            result.Detail = QStringLiteral("Load › Translation... showed no file dialog");
            Close();
            return result;
        }
        // Back from the file dialogs, the window is the active one, as when the user comes back to it.
        FForm->activateWindow();
        (void)QTest::qWaitForWindowActive(FForm);
        const QList<TRow> before = Rows(translating);
        QList<int> texted;
        for (int i = 0; i < before.size(); ++i)
            if (!QString(before[i].Text).remove(u'|').trimmed().isEmpty())
                texted << i;
        if (texted.isEmpty()) {
            result.Status = QStringLiteral("skipped");
            result.Detail = QStringLiteral("no row has text");
            Close();
            return result;
        }
        const int row = texted[texted.size() / 2];
        if (pass == QLatin1String("delete") && before.size() == 1) {
            // The save actions want a row.
            result.Status = QStringLiteral("skipped");
            result.Detail = QStringLiteral("deleting the only row leaves nothing to save");
            Close();
            return result;
        }
        FMessages.clear();
        const QString edited = Edit(pass, row);
        if (!edited.isEmpty()) {
            result.Status = QStringLiteral("failed");
            result.Detail = edited;
            Close();
            return result;
        }
        if (translating) {
            // The save dialog offers a name: the loaded translation's, and the replace question is
            // answered Yes; that question is no finding.
            FAnswer = TMessageAnswer::Yes;
            Answering(QStringLiteral("actSubtitleSaveTranslation"), translation);
            FAnswer = TMessageAnswer::No;
            FMessages.removeIf([&](const QString& m) { return m.startsWith(translation + QStringLiteral(" already exists.")); });
        } else {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FForm->Grid(), Qt::Key_S, Qt::ControlModifier);
        }
        // The save dialog gives the name the extension of the format chosen (the translation's own):
        // "x.webvtt" is saved as "x.vtt"; the file the program wrote is compared.
        const QString saved = translating && !SubtitleInfo.Translation.FileName.isEmpty() ? SubtitleInfo.Translation.FileName
                              : translating                                            ? translation
                                                                                       : path;
        const bool stillChanged = translating ? SubtitleInfo.Translation.Changed : SubtitleInfo.Original.Changed;
        const QString status = FForm->StatusText(0);
        const QByteArray now = ReadBytes(saved);
        if (!FKeep.isEmpty()) {
            QDir().mkpath(FKeep + u'/' + pass);
            const QString kept = FKeep + u'/' + pass + u'/' + name;
            QFile::remove(kept);
            QFile::copy(saved, kept);
        }
        QStringList why;
        if (stillChanged)
            why << QStringLiteral("still marked changed after the save");
        if (!FMessages.isEmpty())
            why << QStringLiteral("said: ") + FMessages.join(QStringLiteral(" / "));
        if (status.contains(QLatin1String("written anew")))
            why << QStringLiteral("status: ") + status;
        if (translating && saved != translation && ReadBytes(translation) != original)
            why << QStringLiteral("the loaded translation file changed, though saved as ") + QFileInfo(saved).fileName();
        if (translating && ReadBytes(path) != original)
            why << QStringLiteral("the original file changed");
        const TKind kind = KindOf(result.Format, original);
        const QString bytes = Compare(kind, pass, original, now);
        if (!bytes.isEmpty())
            why << bytes;
        // Opened again, the saved file reads as the rows with the edit.
        FMessages.clear();
        if (FForm->OpenSubtitleFile(saved, 0, codePage)) {
            const QString back = ReadBackDifference(pass, before, Rows(), row, kind == TKind::Sami || kind == TKind::Scc);
            if (!back.isEmpty())
                why << back;
        } else {
            why << QStringLiteral("the saved file does not open again");
        }
        result.Status = why.isEmpty() ? QStringLiteral("identical") : QStringLiteral("differs");
        if (!why.isEmpty()) {
            result.Detail = QStringLiteral("row %1: %2\n").arg(row).arg(why.join(QStringLiteral("; ")));
            result.Detail += FirstDifferences(kind, original, now, FLines);
        }
        Close();
        return result;
    }

    int FLines = LinesShown;

private:
    void Close()
    {
        FAnswer = TMessageAnswer::No;
        FForm->close();
        delete FForm;
        FForm = nullptr;
        SetMessageHook({});
    }

    QPlainTextEdit* Memo(bool translation) { return translation ? FForm->Form()->memTranslation : FForm->Form()->memSubtitle; }

    // A left click on the row's text cell.
    void Click(int row)
    {
        TSubtitleGrid* grid = FForm->Grid();
        grid->scrollTo(grid->model()->index(row, scText));
        const QRect cell = grid->visualRect(grid->model()->index(row, scText));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    void TypeAtEnd(QPlainTextEdit* memo, const QString& text)
    {
        memo->setFocus(Qt::OtherFocusReason);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }

    // The user's edit of the pass on the row; what went wrong, if anything.
    QString Edit(const QString& pass, int row)
    {
        Click(row);
        if (FForm->Grid()->Selected() != row)
            return QStringLiteral("a click did not select row %1").arg(row);
        const QString was = (*Subtitles)[row].Text;
        if (pass == QLatin1String("text")) {
            TypeAtEnd(Memo(false), Typed);
            if ((*Subtitles)[row].Text != was + Typed)
                return QStringLiteral("typing made the row \"%1\"").arg((*Subtitles)[row].Text);
        } else if (pass == QLatin1String("translation")) {
            const QString tr = (*Subtitles)[row].Translation;
            TypeAtEnd(Memo(true), Typed);
            if ((*Subtitles)[row].Translation != tr + Typed)
                return QStringLiteral("typing made the translation \"%1\"").arg((*Subtitles)[row].Translation);
        } else if (pass == QLatin1String("time")) {
            auto* show = FForm->findChild<TTimeBox*>(QStringLiteral("tmdShow"));
            const uint32_t at = (*Subtitles)[row].InitialTime;
            show->setFocus(Qt::OtherFocusReason);
            show->selectAll();
            QTest::keyClicks(show, TTimeBox::TimeText(int64_t(show->Value()) + ShowStep));
            QTest::keyClick(show, Qt::Key_Return);
            if ((*Subtitles)[row].InitialTime != at + ShowStep)
                return QStringLiteral("the show time became %1, not %2").arg((*Subtitles)[row].InitialTime).arg(at + ShowStep);
        } else if (pass == QLatin1String("delete")) {
            const int count = Subtitles->Count();
            FForm->Action(QStringLiteral("actSubtitleDelete"))->trigger();
            if (Subtitles->Count() != count - 1)
                return QStringLiteral("Delete left %1 of %2 rows").arg(Subtitles->Count()).arg(count);
        } else if (pass == QLatin1String("insert")) {
            const int count = Subtitles->Count();
            FForm->Action(QStringLiteral("actSubtitleInsert"))->trigger();
            if (Subtitles->Count() != count + 1 || FForm->Grid()->Selected() != row + 1)
                return QStringLiteral("Insert made %1 rows, the row %2 current").arg(Subtitles->Count()).arg(FForm->Grid()->Selected());
            TypeAtEnd(Memo(false), Word);
            if ((*Subtitles)[row + 1].Text != Word)
                return QStringLiteral("typing made the new row \"%1\"").arg((*Subtitles)[row + 1].Text);
        }
        return {};
    }

    // Runs the action; a file dialog it opens is answered with `file`, any other dialog closed and
    // recorded. True when a file dialog came.
    bool Answering(const QString& action, const QString& file)
    {
        bool answered = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                answered = true;
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(file);
                else
                    dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                FMessages << QStringLiteral("dialog: ") + other->windowTitle();
                other->reject();
            }
        });
        timer.start();
        FForm->Action(action)->trigger();
        return answered;
    }

    QString FEngine, FKeep;
    TfrmMain* FForm = nullptr;
    QStringList FMessages;
    TMessageAnswer FAnswer = TMessageAnswer::No;
};

// The child: runs the passes on one file, each result a line of JSON after a line naming the pass.
int RunChild(const QString& file, const QStringList& passes, const QString& keep, int lines)
{
    const QString engine = QCoreApplication::applicationDirPath() + QStringLiteral("/CaptionCore/") + EngineLibraryFileName();
    TPassRunner runner(engine, keep);
    runner.FLines = lines;
    for (const QString& pass : passes) {
        std::printf("@@start %s\n", qPrintable(pass));
        std::fflush(stdout);
        const TPassResult r = runner.Run(file, pass);
        const QJsonObject o{{"pass", pass}, {"status", r.Status}, {"format", r.Format}, {"detail", r.Detail}};
        std::printf("@@result %s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The parent: every file in a child, the figures, the differences against the known list.

struct TFileRun {
    QString Path, Relative;
    QStringList Pending;
    std::unique_ptr<QProcess> Process;
    QByteArray Out, Err;
    QString Current, Format;
    QElapsedTimer Clock;
};

struct TOutcome {
    QString Relative, Pass, Status, Format, Detail;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QStringList passes = AllPasses;
    QString known, keep, child;
    QStringList folders;
    int jobs = 2, timeout = 60, lines = LinesShown;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--passes")) {
            passes = next.split(u',', Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--known")) {
            known = next;
            ++i;
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
            jobs = std::max(1, next.toInt());
            ++i;
        } else if (a == QLatin1String("--timeout")) {
            timeout = std::max(1, next.toInt());
            ++i;
        } else if (a == QLatin1String("--keep")) {
            keep = QFileInfo(next).absoluteFilePath();
            ++i;
        } else if (a == QLatin1String("--lines")) {
            lines = std::max(1, next.toInt());
            ++i;
        } else if (a == QLatin1String("--child")) {
            child = next;
            ++i;
        } else if (a.startsWith(u'-')) {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        } else {
            folders << a;
        }
    }
    for (const QString& p : passes)
        if (!AllPasses.contains(p)) {
            std::fprintf(stderr, "unknown pass %s (passes: %s)\n", qPrintable(p), qPrintable(AllPasses.join(u',')));
            return 2;
        }

    if (!child.isEmpty()) {
        // Per-user folders of its own, so no setting of the user's or of another child is read.
        QTemporaryDir home;
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir(home.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray root = home.path().toUtf8();
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("cuewright"));
        return RunChild(child, passes, keep, lines);
    }

    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: realfilesweep [--passes text,time,delete,insert,translation] [--known FILE] "
                             "[--jobs N] [--timeout S] [--keep DIR] [--lines N] FOLDER...\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    for (const QString& folder : folders)
        if (!QDir(folder).exists()) {
            std::fprintf(stderr, "no folder %s\n", qPrintable(folder));
            return 2;
        }

    // Known differences: pass, file relative to the folder, reason.
    QMap<QString, QString> knownReasons;
    if (!known.isEmpty()) {
        QFile f(known);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(known));
            return 2;
        }
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QStringList parts = line.split(u'\t');
            if (parts.size() < 3 || !AllPasses.contains(parts[0])) {
                std::fprintf(stderr, "%s: not pass<TAB>file<TAB>reason: %s\n", qPrintable(known), qPrintable(line));
                return 2;
            }
            knownReasons.insert(parts[0] + u'\t' + parts[1], parts.mid(2).join(u' '));
        }
    }

    // Every file but the folders' own notes, lists and expected results, named relative to its folder
    // (beginning with the folder's name when there are several).
    QStringList relatives;
    std::vector<std::unique_ptr<TFileRun>> queue;
    static const QStringList notes = {"md", "tsv", "json", "road", "expected", "new"};
    for (const QString& folder : folders) {
        const QDir root(QFileInfo(folder).absoluteFilePath());
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = QFileInfo(it.next()).absoluteFilePath();
            if (!notes.contains(QFileInfo(f).suffix().toLower()))
                files << f;
        }
        std::sort(files.begin(), files.end());
        for (const QString& f : files) {
            auto run = std::make_unique<TFileRun>();
            run->Path = QFileInfo(f).absoluteFilePath();
            run->Relative = (folders.size() > 1 ? root.dirName() + u'/' : QString()) + root.relativeFilePath(f);
            run->Pending = passes;
            relatives << run->Relative;
            queue.push_back(std::move(run));
        }
    }
    QList<TOutcome> outcomes;
    std::vector<TFileRun*> running;
    size_t next = 0;
    const QString self = QCoreApplication::applicationFilePath();
    auto start = [&](TFileRun* run) {
        run->Process = std::make_unique<QProcess>();
        run->Out.clear();
        run->Err.clear();
        run->Current.clear();
        QStringList childArgs = {QStringLiteral("--child"), run->Path, QStringLiteral("--passes"), run->Pending.join(u','),
                                 QStringLiteral("--lines"), QString::number(lines)};
        if (!keep.isEmpty())
            childArgs << QStringLiteral("--keep") << keep;
        run->Process->setStandardInputFile(QProcess::nullDevice());
        run->Process->start(self, childArgs);
        run->Clock.start();
    };
    // Reads the child's finished lines: a pass started, a pass's result.
    auto take = [&](TFileRun* run) {
        run->Out += run->Process->readAllStandardOutput();
        run->Err += run->Process->readAllStandardError();
        if (run->Err.size() > 8000)
            run->Err = run->Err.right(4000);
        qsizetype end;
        while ((end = run->Out.indexOf('\n')) >= 0) {
            const QByteArray line = run->Out.left(end);
            run->Out.remove(0, end + 1);
            if (line.startsWith("@@start ")) {
                run->Current = QString::fromUtf8(line.mid(8));
                run->Clock.restart();
            } else if (line.startsWith("@@result ")) {
                const QJsonObject o = QJsonDocument::fromJson(line.mid(9)).object();
                TOutcome r{run->Relative, o["pass"].toString(), o["status"].toString(), o["format"].toString(), o["detail"].toString()};
                if (!r.Format.isEmpty())
                    run->Format = r.Format;
                outcomes << r;
                run->Pending.removeAll(r.Pass);
                run->Current.clear();
            }
        }
    };
    while (next < queue.size() || !running.empty()) {
        while (running.size() < size_t(jobs) && next < queue.size()) {
            TFileRun* run = queue[next++].get();
            start(run);
            running.push_back(run);
        }
        QThread::msleep(20);
        QCoreApplication::processEvents();
        for (size_t k = 0; k < running.size();) {
            TFileRun* run = running[k];
            run->Process->waitForReadyRead(0);
            take(run);
            const bool ended = run->Process->state() == QProcess::NotRunning;
            const bool hung = !ended && run->Clock.elapsed() > qint64(timeout) * 1000;
            if (!ended && !hung) {
                ++k;
                continue;
            }
            if (hung) {
                run->Process->kill();
                run->Process->waitForFinished(10000);
            } else {
                run->Process->waitForFinished(1000);
            }
            take(run);
            if (!run->Pending.isEmpty()) {
                // The pass under way crashed or hung; the passes after it run in a new child.
                const QString pass = run->Current.isEmpty() ? run->Pending.first() : run->Current;
                const QString how = hung ? QStringLiteral("hung: no end within %1 s").arg(timeout)
                                         : QStringLiteral("crashed (exit %1)").arg(run->Process->exitCode());
                QStringList said = QString::fromLocal8Bit(run->Err).split(u'\n', Qt::SkipEmptyParts);
                said.removeIf([](const QString& l) { return l.contains(QLatin1String("propagateSizeHints")); });
                const QString tail = said.mid(std::max<qsizetype>(0, said.size() - 3)).join(QStringLiteral("\n  "));
                outcomes << TOutcome{run->Relative, pass, hung ? QStringLiteral("hung") : QStringLiteral("crashed"),
                                     run->Format, how + (tail.isEmpty() ? QString() : QStringLiteral("\n  ") + tail) + u'\n'};
                run->Pending.removeAll(pass);
            }
            if (!run->Pending.isEmpty()) {
                start(run);
                ++k;
            } else {
                run->Process.reset();
                running.erase(running.begin() + qsizetype(k));
            }
        }
    }

    // Files that open in no pass have no format: they are counted under the name "did not open".
    QMap<QString, QString> formatOf;
    for (const TOutcome& o : outcomes)
        if (!o.Format.isEmpty())
            formatOf[o.Relative] = o.Format;
    struct TCount {
        int Identical = 0, All = 0;
    };
    QMap<QString, QMap<QString, TCount>> counts; // format, pass
    QList<TOutcome> differing;
    for (const TOutcome& o : outcomes) {
        if (o.Status == QLatin1String("skipped"))
            continue;
        const QString format = formatOf.value(o.Relative, QStringLiteral("(did not open)"));
        TCount& c = counts[format][o.Pass];
        ++c.All;
        if (o.Status == QLatin1String("identical"))
            ++c.Identical;
        else
            differing << o;
    }
    QStringList shownFolders;
    for (const QString& folder : folders)
        shownFolders << QDir(folder).absolutePath();
    std::printf("Real-file sweep of %s: %lld files\n\n", qPrintable(shownFolders.join(QStringLiteral(", "))), (long long)relatives.size());
    for (auto f = counts.cbegin(); f != counts.cend(); ++f)
        for (const QString& pass : passes)
            if (f.value().contains(pass)) {
                const TCount& c = f.value()[pass];
                std::printf("%-34s %-12s identical except the edit: %d of %d\n", qPrintable(f.key()), qPrintable(pass), c.Identical, c.All);
            }
    std::sort(differing.begin(), differing.end(), [&](const TOutcome& a, const TOutcome& b) {
        return std::make_tuple(formatOf.value(a.Relative), a.Relative, AllPasses.indexOf(a.Pass)) <
               std::make_tuple(formatOf.value(b.Relative), b.Relative, AllPasses.indexOf(b.Pass));
    });
    int fresh = 0;
    QSet<QString> seen;
    if (!differing.isEmpty())
        std::printf("\nDiffering files:\n");
    for (const TOutcome& o : differing) {
        const QString key = o.Pass + u'\t' + o.Relative;
        seen.insert(key);
        const bool isKnown = knownReasons.contains(key);
        if (!isKnown)
            ++fresh;
        std::printf("\n[%s] %s (%s, %s)%s\n%s", qPrintable(o.Pass), qPrintable(o.Relative), qPrintable(formatOf.value(o.Relative, QStringLiteral("?"))),
                    qPrintable(o.Status), isKnown ? qPrintable(QStringLiteral(" known: ") + knownReasons[key]) : (known.isEmpty() ? "" : " NEW"),
                    qPrintable(o.Detail.endsWith(u'\n') || o.Detail.isEmpty() ? o.Detail : o.Detail + u'\n'));
    }
    for (auto k = knownReasons.cbegin(); k != knownReasons.cend(); ++k)
        if (!seen.contains(k.key()) && passes.contains(k.key().section(u'\t', 0, 0)) && relatives.contains(k.key().section(u'\t', 1)))
            std::printf("\nnow identical except the edit, to take off the known list: %s\n", qPrintable(QString(k.key()).replace(u'\t', u' ')));
    if (!known.isEmpty())
        std::printf("\n%d new difference%s\n", fresh, fresh == 1 ? "" : "s");
    return fresh && !known.isEmpty() ? 1 : 0;
}

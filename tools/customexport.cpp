/*
 * Turns a custom-export template into text by cutting each template once into literal runs and tag
 * positions, then filling the tags from the subtitles. Parse yields the segments; TExporter
 * computes the header-tag values once at construction, and Append writes literals and values for
 * one subtitle index, with times, frame numbers, '|' line marks and HTML escaping set by
 * TCustomExportSettings. CustomExportText shares one exporter and one parsed body across all rows,
 * while the two Replace functions build a fresh exporter on each call. Values are appended rather
 * than substituted, so subtitle text is never rescanned for tags.
 */
#include "tools/customexport.h"

#include "core/subtitles.h"
#include "util/timeutils.h"

#include <algorithm>
#include <vector>

const char* const CustomExportVersionText = "Subtitles, timed right";
const char* const CustomExportWebSite = "https://cuewright.org";

namespace {

// Tags before tgSubCount may appear in any part of a template; the rest only in the body. The
// order must match TagNames index for index, and tgCount sizes that table.
enum TTag {
    tgCompany, tgProduct, tgVersion, tgWebSite, tgTotalCount, tgFPS, tgFirstStart, tgFirstEnd, tgLastStart,
    tgLastEnd,
    // Body only.
    tgSubCount, tgStart, tgEnd, tgDuration, tgText, tgTranslation, tgStyle, tgActor, tgX1, tgX2, tgY1, tgY2,
    tgCount
};
constexpr int FirstBodyTag = tgSubCount;

// Lower-case names between the braces.
const char* const TagNames[tgCount] = {
    "$company", "$product", "$version", "$website", "totalcount", "fps", "firststart", "firstend", "laststart",
    "lastend", "subcount", "knstart", "knend", "knduration", "kntext", "kntranslation", "knstyle", "knactor",
    "knx1", "knx2", "kny1", "kny2",
};

// One literal run followed by at most one tag; a template with no tags parses to a single segment.
struct TSegment {
    QString Literal;
    int Tag = -1; // after the literal; -1 for none
};

// The template cut once into literals and tags; tags of the wrong kind stay literal text.
std::vector<TSegment> Parse(const QString& text, bool body)
{
    // Starts with one empty segment so back() is valid from the first character; the last segment
    // holds the text after the final tag and keeps Tag -1.
    std::vector<TSegment> segments(1);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == u'{') {
            // indexOf returns -1 when no closing brace follows, which fails close > i, so a lone
            // '{' is kept as text.
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close > i) {
                const QString name = text.mid(i + 1, close - i - 1).toLower();
                // Header and footer templates search only the first FirstBodyTag names, so
                // {knstart} in a header stays literal. Example: "{KNText}" lowercases to "kntext",
                // found at index 14 (tgText) in a body and not found in a header.
                const int limit = body ? tgCount : FirstBodyTag;
                const auto found = std::find_if(TagNames, TagNames + limit, [&](const char* n) { return name == QLatin1String(n); });
                // On an unknown name only the '{' is copied and scanning resumes after it.
                // Example: "{{fps}" yields a literal "{" followed by the fps tag.
                if (found != TagNames + limit) {
                    segments.back().Tag = static_cast<int>(found - TagNames);
                    segments.emplace_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Template line ends become the file's one line end.
        if (c == u'\r') {
            segments.back().Literal += u'\n';
            // A lone CR or a CRLF pair becomes one '\n'; a bare '\n' reaches the next step
            // unchanged, so all three template line ends come out alike.
            i += (i + 1 < size && text[i + 1] == u'\n') ? 2 : 1;
            continue;
        }
        segments.back().Literal += c;
        ++i;
    }
    return segments;
}

class TExporter {
public:
    // Keeps references to the settings and subtitles, so both must outlive the exporter; each
    // function here uses it within a single call.
    TExporter(const TCustomExportSettings& settings, const TQVSubtitles& subtitles)
        : S(settings)
        , L(subtitles)
    {
        const QString enter = QStringLiteral("[enter]");
        // Example: "[ENTER]" becomes a line feed, while "<br>" is used as typed.
        FNewLine = S.NewLineChar.compare(enter, Qt::CaseInsensitive) == 0 ? QStringLiteral("\n") : S.NewLineChar;
        FHeaderValues[tgCompany] = QStringLiteral("Tavrin");
        FHeaderValues[tgProduct] = QStringLiteral("Cuewright");
        FHeaderValues[tgVersion] = QString::fromUtf8(CustomExportVersionText);
        FHeaderValues[tgWebSite] = QString::fromUtf8(CustomExportWebSite);
        FHeaderValues[tgTotalCount] = QString::number(L.Count());
        FHeaderValues[tgFPS] = S.FPSText;
        // With no subtitles the four first and last time values stay empty strings.
        if (!L.IsEmpty()) {
            FHeaderValues[tgFirstStart] = HeaderTime(L[0].InitialTime);
            FHeaderValues[tgFirstEnd] = HeaderTime(L[0].FinalTime);
            FHeaderValues[tgLastStart] = HeaderTime(L[L.Count() - 1].InitialTime);
            FHeaderValues[tgLastEnd] = HeaderTime(L[L.Count() - 1].FinalTime);
        }
    }

    // Writes each literal, then its tag's value. index is read only for body tags, so header and
    // footer callers pass -1; for body tags it must be a valid subtitle index. Example: index 0
    // writes "1" for {subcount}.
    void Append(const std::vector<TSegment>& segments, int index, QString& out) const
    {
        for (const TSegment& s : segments) {
            out += s.Literal;
            if (s.Tag < 0)
                continue;
            if (s.Tag < FirstBodyTag) {
                out += FHeaderValues[s.Tag];
                continue;
            }
            const TSubtitleItem& item = L[index];
            switch (s.Tag) {
            case tgSubCount: out += QString::number(index + 1); break;
            case tgStart: out += BodyTime(item.InitialTime); break;
            case tgEnd: out += BodyTime(item.FinalTime); break;
            // A subtitle that ends before it starts lasts nothing, not four billion milliseconds.
            case tgDuration: out += BodyTime(item.FinalTime > item.InitialTime ? item.FinalTime - item.InitialTime : 0); break;
            case tgText: AppendText(item.Text, out); break;
            case tgTranslation: AppendText(item.Translation, out); break;
            case tgStyle: AppendPlain(item.Style, out); break;
            case tgActor: AppendPlain(item.Actor, out); break;
            case tgX1: out += QString::number(item.R.Left); break;
            case tgX2: out += QString::number(item.R.Right); break;
            case tgY1: out += QString::number(item.R.Top); break;
            case tgY2: out += QString::number(item.R.Bottom); break;
            default: break;
            }
        }
    }

private:
    QString HeaderTime(uint32_t time) const
    {
        return S.TimeFormat.isEmpty() ? QString::number(time) : TimeToString(time, S.TimeFormat, S.FPS);
    }

    QString BodyTime(uint32_t time) const
    {
        // Frames mode affects body times only, so {firststart} stays a formatted time while
        // {knstart} becomes a frame number.
        if (S.Frames)
            return QString::number(TimeToFrames(time, S.FPS));
        return HeaderTime(time);
    }

    void AppendPlain(QStringView text, QString& out) const
    {
        if (S.EscapeHTML)
            out += text.toString().toHtmlEscaped();
        else
            out += text;
    }

    // Each '|' becomes FNewLine, and the pieces between marks go through AppendPlain one at a
    // time, so the new-line text itself is never HTML-escaped. Example: "a|b|" with "<br>" gives
    // "a<br>b<br>" followed by an empty last piece.
    void AppendText(const QString& text, QString& out) const
    {
        qsizetype from = 0;
        for (qsizetype bar = text.indexOf(u'|'); bar >= 0; bar = text.indexOf(u'|', from)) {
            AppendPlain(QStringView(text).mid(from, bar - from), out);
            out += FNewLine;
            from = bar + 1;
        }
        AppendPlain(QStringView(text).mid(from), out);
    }

    const TCustomExportSettings& S;
    const TQVSubtitles& L;
    QString FNewLine;
    // Indexed by header tag only; body-tag values are computed per subtitle in Append.
    QString FHeaderValues[FirstBodyTag];
};

} // namespace

QString ReplaceHeaderTags(const QString& text, const TCustomExportSettings& settings, const TQVSubtitles& subtitles)
{
    QString out;
    // Parses the template and rebuilds the header values on every call.
    TExporter(settings, subtitles).Append(Parse(text, false), -1, out);
    return out;
}

QString ReplaceBodyTags(const QString& body, const TCustomExportSettings& settings, const TQVSubtitles& subtitles,
                        int index)
{
    QString out;
    TExporter(settings, subtitles).Append(Parse(body, true), index, out);
    return out;
}

QString CustomExportText(const QString& header, const QString& body, const QString& footer,
                         const TCustomExportSettings& settings, const TQVSubtitles& subtitles, int bodyRows)
{
    // Built once, so the header values and the parsed body serve all rows.
    const TExporter exporter(settings, subtitles);
    QString out;
    if (!header.isEmpty()) {
        exporter.Append(Parse(header, false), -1, out);
        out += u'\n';
    }
    const std::vector<TSegment> bodySegments = Parse(body, true);
    // Example: bodyRows 50 with 12 subtitles writes 12 blocks; -1 writes all of them.
    const int rows = bodyRows >= 0 ? std::min(bodyRows, subtitles.Count()) : subtitles.Count();
    for (int i = 0; i < rows; ++i) {
        exporter.Append(bodySegments, i, out);
        out += u'\n';
    }
    if (!footer.isEmpty()) {
        exporter.Append(Parse(footer, false), -1, out);
        out += u'\n';
    }
    return out;
}

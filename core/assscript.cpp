/*
 * Reads an ASS or SSA script line by line into its play resolution, its styles' alignment and
 * margins, and the style and actor of each Dialogue line, then works out where a line would be
 * drawn from those values. The parser tracks the current section and whether the script is legacy
 * SSA, which a "[V4 Styles]" header or a "ScriptType: v4.00" line sets. Style and Dialogue lines
 * are read only after their section's Format line, because field positions come from it.
 * ImpliedPosition resolves the line's style through TAssScript::Style and lets an override in the
 * text take precedence.
 */
#include "core/assscript.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// SSA numbers its alignments 1-3 bottom, 5-7 top, 9-11 middle; ASS uses the keypad.
int KeypadFromLegacy(int a)
{
    // Example: 5 becomes 7 (top left), and 10 becomes 5 (middle centre). Any other value passes
    // through unchanged.
    switch (a) {
    case 5: case 6: case 7: return a + 2;
    case 9: case 10: case 11: return a - 5;
    default: return a;
    }
}

// Splits at the first count-1 commas. With count 3, "a, b,c,d" gives "a", "b" and "c,d". Too few
// commas gives an empty list, so any returned list has exactly count entries and format indexes
// into it stay in range.
QStringList SplitFields(const QString& value, qsizetype count)
{
    // The last field (the text) may hold commas of its own.
    QStringList fields;
    qsizetype at = 0;
    for (qsizetype f = 0; f + 1 < count; ++f) {
        const qsizetype comma = value.indexOf(QLatin1Char(','), at);
        if (comma < 0)
            return {};
        fields << value.mid(at, comma - at).trimmed();
        at = comma + 1;
    }
    fields << value.mid(at);
    return fields;
}

// A Format line's field names, lower-cased.
QStringList FormatNames(const QString& value)
{
    QStringList names = value.toLower().split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

} // namespace

const TAssStyle* TAssScript::Style(const QString& name) const
{
    for (const TAssStyle& s : Styles)
        if (s.Name == name)
            return &s;
    // Renderers fall back to the style named Default (a leading '*' is ignored in names).
    for (const TAssStyle& s : Styles)
        if (s.Name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TAssScript ParseAssScript(const QString& text)
{
    TAssScript script;
    QString section;
    bool legacy = false;
    QStringList styleFormat, eventFormat;
    // Accepts CRLF, CR and LF line endings, even mixed in one file.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.toLower();
            if (section == QLatin1String("[v4 styles]"))
                legacy = true;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Skips lines with no key before a colon, and ';' comments.
        if (colon <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString key = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed();
        if (section == QLatin1String("[script info]")) {
            if (key == QLatin1String("playresx"))
                script.PlayResX = value.toInt();
            else if (key == QLatin1String("playresy"))
                script.PlayResY = value.toInt();
            else if (key == QLatin1String("scripttype"))
                legacy = value.compare(QLatin1String("v4.00"), Qt::CaseInsensitive) == 0;
        } else if (section.endsWith(QLatin1String("styles]"))) {
            if (key == QLatin1String("format")) {
                styleFormat = FormatNames(value);
            } else if (key == QLatin1String("style") && !styleFormat.isEmpty()) {
                const QStringList fields = SplitFields(value, styleFormat.size());
                if (fields.isEmpty())
                    continue;
                // Looks a column up by its Format name. The fallback is used when the column is
                // missing or not an integer, so a style with no alignment column gets 2.
                const auto field = [&](const char* name, int fallback) {
                    const qsizetype i = styleFormat.indexOf(QLatin1String(name));
                    bool ok = false;
                    const int v = i >= 0 ? fields[i].trimmed().toInt(&ok) : 0;
                    return ok ? v : fallback;
                };
                TAssStyle style;
                const qsizetype name = styleFormat.indexOf(QLatin1String("name"));
                style.Name = name >= 0 ? fields[name].trimmed() : QString();
                const int align = field("alignment", 2);
                // Legacy SSA numbers are converted here, so stored alignments are always in keypad
                // form.
                style.Alignment = legacy ? KeypadFromLegacy(align) : align;
                style.MarginL = field("marginl", 0);
                style.MarginR = field("marginr", 0);
                style.MarginV = field("marginv", 0);
                script.Styles << style;
            }
        } else if (section == QLatin1String("[events]")) {
            if (key == QLatin1String("format")) {
                eventFormat = FormatNames(value);
            } else if (key == QLatin1String("dialogue") && !eventFormat.isEmpty()) {
                // A line short of fields is no cue of the engine's either.
                const QStringList fields = SplitFields(value, eventFormat.size());
                if (fields.isEmpty())
                    continue;
                const qsizetype style = eventFormat.indexOf(QLatin1String("style"));
                const qsizetype actor = eventFormat.indexOf(QLatin1String("name"));
                script.Events << TAssEvent{style >= 0 ? fields[style] : QString(), actor >= 0 ? fields[actor] : QString()};
            }
        }
    }
    return script;
}

TAssScript ReadAssScriptFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Scripts are UTF-8 (Aegisub writes nothing else); a byte-order mark names any other.
    QStringDecoder decoder(QStringDecoder::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return ParseAssScript(decoder(bytes));
}

QPoint ImpliedPosition(const TAssScript& script, const QString& styleName, const QString& text)
{
    // Missing resolutions as renderers fill them in.
    int x = script.PlayResX, y = script.PlayResY;
    // With neither value given the frame is 384x288. With one given, the other follows: width 640
    // gives height 480, height 1024 gives width 1280.
    if (x <= 0 && y <= 0) {
        x = 384;
        y = 288;
    } else if (y <= 0) {
        y = x == 1280 ? 1024 : x * 3 / 4;
    } else if (x <= 0) {
        x = y == 1024 ? 1280 : y * 4 / 3;
    }
    const TAssStyle* style = script.Style(styleName);
    // A default style: alignment 2 and zero margins, used when no style is found.
    const TAssStyle plain;
    const TAssStyle& s = style ? *style : plain;
    int align = s.Alignment;
    // The line's own override wins; of several, the first counts.
    static const QRegularExpression override(QStringLiteral("\\{[^}]*?\\\\(an|a)(\\d+)"));
    if (const QRegularExpressionMatch m = override.match(text); m.hasMatch()) {
        const int v = m.captured(2).toInt();
        align = m.captured(1) == QLatin1String("an") ? v : KeypadFromLegacy(v);
    }
    // Values outside 1-9, such as \an0, fall back to bottom centre.
    if (align < 1 || align > 9)
        align = 2;
    const int column = (align - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (align - 1) / 3;    // 0 bottom, 1 middle, 2 top
    // Example in a 640x480 frame with MarginL 10, MarginR 10, MarginV 20: alignment 5 gives (320,
    // 240), 2 gives (320, 460), 7 gives (10, 20).
    const int px = column == 0 ? s.MarginL : column == 2 ? x - s.MarginR : (s.MarginL + x - s.MarginR) / 2;
    const int py = row == 0 ? y - s.MarginV : row == 2 ? s.MarginV : y / 2;
    return {px, py};
}

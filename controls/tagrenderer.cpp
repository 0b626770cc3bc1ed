/*
 * Turns text with inline tags into plain characters plus format ranges, then draws the result on
 * one line. ParseTaggedText scans once: it upper-cases each tag, updates a draw state, and starts
 * a new format range only at the first character after the state changes. HTMLHex2Color turns a
 * colour tag's value into an RGB. DrawHTMLTextEx feeds the characters and ranges to a QTextLayout,
 * lays out a single line as wide as the rectangle, and centres that line vertically.
 */
#include "controls/tagrenderer.h"

#include <algorithm>

#include <QPainter>
#include <QTextOption>

namespace {

// Only a to z are shifted. The names in TTagNames are compared as given, so a tag only matches a
// name that is already upper case.
QString AsciiUpper(QChar c)
{
    return QString(c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c);
}

// The style in force at the current character. The defaulted equality lets the parser tell when a
// new format range must begin.
struct TDrawState {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color;

    bool operator==(const TDrawState&) const = default;

    // The base font is copied and only the four flags are overridden, so family and size come from
    // the caller.
    QTextCharFormat Format(const QFont& font) const
    {
        QTextCharFormat format;
        QFont f = font;
        f.setBold(Bold);
        f.setItalic(Italic);
        f.setUnderline(Underline);
        f.setStrikeOut(StrikeOut);
        format.setFont(f);
        format.setForeground(Color);
        return format;
    }
};

} // namespace

QString CloseTag(const QString& name)
{
    // For example, "B" becomes "/B".
    return u'/' + name;
}

QString GetTagValue(const QString& tag)
{
    const qsizetype colon = tag.indexOf(u':');
    // Everything after the first colon, so "C:#FF0000" gives "#FF0000". A tag without a colon
    // gives an empty string.
    return colon < 0 ? QString() : tag.mid(colon + 1);
}

std::optional<QRgb> HTMLHex2Color(const QString& text)
{
    if (text.isEmpty())
        return qRgb(0, 0, 0);
    QString value = text;
    // Quotes are removed wherever they occur, and a leading '#' is removed once.
    if (value.contains(u'"'))
        value.remove(u'"');
    if (value.startsWith(u'#'))
        value.remove(0, 1);
    // Pairs are cut as substrings: with five digits the last pair is one digit, with fewer one is empty.
    if (value.size() < 5)
        return std::nullopt;
    int channels[3] = {0, 0, 0};
    // Only the first six characters are read, so anything after them is neither checked nor used.
    for (int i = 0; i < std::min<int>(6, int(value.size())); ++i) {
        const char16_t c = value.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // i/2 selects the channel, and each digit shifts the channel left by one hex place.
        // "FF8000" gives 255, 128, 0, and "12345" gives 0x12, 0x34 and 5.
        channels[i / 2] = channels[i / 2] * 16 + digit;
    }
    return qRgb(channels[0], channels[1], channels[2]);
}

TTaggedText ParseTaggedText(const QString& text, const TTagNames& names, const QFont& font, const QColor& color)
{
    TTaggedText result;
    result.Text.reserve(text.size());
    TDrawState state;
    state.Color = color;
    // The single remembered colour level. A closing colour tag returns to this value, not to the
    // one before it.
    QColor savedColor = color;
    // runState and runStart describe the range now being collected: its style and where it begins
    // in result.Text.
    TDrawState runState = state;
    qsizetype runStart = 0;

    // No range is appended when no characters followed the last change, so adjacent tags leave no
    // empty ranges.
    const auto closeRun = [&] {
        if (result.Text.size() > runStart)
            result.Formats.append({int(runStart), int(result.Text.size() - runStart), runState.Format(font)});
        runStart = result.Text.size();
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // An empty opening name would match at every position, so tags are only looked for when
        // one is set.
        if (!names.Open.isEmpty() && QStringView(text).mid(i).startsWith(names.Open)) {
            i += names.Open.size();
            QString tag;
            // The tag body is upper-cased as it is read, which is how tags match regardless of
            // case.
            while (i < n && !QStringView(text).mid(i).startsWith(names.Close))
                tag += AsciiUpper(text.at(i++));
            i += names.Close.size(); // past the close, or past the end of an unclosed tag

            // Flags are set and cleared, not counted. In "{B}{B}x{/B}y", y is not bold.
            if (tag == names.Bold)
                state.Bold = true;
            else if (tag == names.Italic)
                state.Italic = true;
            else if (tag == names.Underline)
                state.Underline = true;
            else if (tag == names.StrikeOut)
                state.StrikeOut = true;
            else if (tag == CloseTag(names.Bold))
                state.Bold = false;
            else if (tag == CloseTag(names.Italic))
                state.Italic = false;
            else if (tag == CloseTag(names.Underline))
                state.Underline = false;
            else if (tag == CloseTag(names.StrikeOut))
                state.StrikeOut = false;
            else if (tag == CloseTag(names.Color))
                state.Color = savedColor;
            else if (const QString value = GetTagValue(tag);
                     !value.isEmpty() && tag.left(tag.indexOf(u':')) == names.Color) {
                // The colour in force is saved before it changes. With "{C:FF0000}{C:00FF00}x{/C}"
                // the text after the close is red again. A bad hex value still overwrites the
                // saved colour but leaves the current one as it was.
                savedColor = state.Color;
                if (const auto parsed = HTMLHex2Color(value))
                    state.Color = QColor::fromRgba(*parsed);
            }
            // Every tag, known or not, is dropped from the output.
            continue;
        }
        const QChar c = text.at(i++);
        // Characters below 0x20, tab and line feed included, never reach the drawn text.
        if (c.unicode() < 0x20)
            continue;
        // The range is closed at the first character after a style change, so each range holds
        // only characters.
        if (!(state == runState)) {
            closeRun();
            runState = state;
        }
        result.Text.append(c);
    }
    // This flushes the last range, which no later character would close.
    closeRun();
    return result;
}

void DrawHTMLTextEx(QPainter* canvas, const QRectF& rect, const QString& text, const QString& tagOpen,
                    const QString& tagClose, const QString& boldName, const QString& italicName,
                    const QString& underlineName, const QString& strikeOutName, const QString& colorName,
                    const QString& lineBreak)
{
    Q_UNUSED(lineBreak)
    if (!canvas || text.isEmpty() || rect.width() <= 0)
        return;
    const TTagNames names{tagOpen, tagClose, boldName, italicName, underlineName, strikeOutName, colorName};
    // The painter's font and pen colour are the style of untagged text and the colour a closing
    // tag falls back to.
    const TTaggedText tagged = ParseTaggedText(text, names, canvas->font(), canvas->pen().color());
    if (tagged.Text.isEmpty())
        return;

    // Laying out on the painter's device gives metrics that match what is drawn.
    QTextLayout layout(tagged.Text, canvas->font(), canvas->device());
    layout.setFormats(tagged.Formats);
    QTextOption option;
    // Break anywhere between grapheme clusters: the first line is exactly what fits.
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    // Only one line is created, so characters past its end are never laid out or drawn.
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(rect.width());
    layout.endLayout();
    // Qt keeps at least one cluster on a line; one that is wider than the rectangle is not drawn.
    if (!line.isValid() || line.naturalTextWidth() > rect.width())
        return;
    // Centres the line vertically. For example, a 20-pixel rectangle with a 14-pixel line gives
    // top = rect.top() + 3.
    const qreal top = rect.top() + (rect.height() - line.height()) / 2;
    // The line sits at the layout's origin, and the whole layout is drawn offset to the rectangle.
    line.setPosition(QPointF(0, 0));
    layout.draw(canvas, QPointF(rect.left(), top));
}

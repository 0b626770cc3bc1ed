/*
 * Turns the spin box's line edit into a millisecond time editor. TimeText formats a value and
 * ParseTime reads text back. Typed text becomes the value only when editing finishes and Commit
 * runs. stepBy, validate and keyPressEvent keep user input at or above FMinimum, while SetValue
 * accepts anything within ±TimeLimit and emits ValueChanged on a change.
 */
#include "controls/timebox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace {

// Valid values span the unsigned 32-bit time on both sides of zero.
constexpr int64_t TimeLimit = 0xFFFFFFFFLL;

}  // namespace

TTimeBox::TTimeBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignCenter);
    setAccelerated(true);
    // Without keyboard tracking, no value is taken per keystroke; Commit on editingFinished is the
    // only path from typed text to the value.
    setKeyboardTracking(false);
    lineEdit()->setText(TimeText(0));
    connect(this, &QAbstractSpinBox::editingFinished, this, &TTimeBox::Commit);
}

QString TTimeBox::TimeText(int64_t ms)
{
    const bool negative = ms < 0;
    // The magnitude is formatted and the sign prefixed. 3723004 gives "01:02:03.004" and −1 gives
    // "-00:00:00.001". Hours never wrap at 24.
    uint64_t v = negative ? uint64_t(-ms) : uint64_t(ms);
    const uint64_t z = v % 1000;
    v /= 1000;
    const uint64_t s = v % 60;
    v /= 60;
    const uint64_t m = v % 60;
    const uint64_t h = v / 60;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(z, 3, 10, QLatin1Char('0'));
}

std::optional<int64_t> TTimeBox::ParseTime(const QString& text)
{
    // With one colon the first field is minutes, so "1:30" is 90 seconds. Hours need both colons.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(-?)(?:(?:(\\d{1,4}):)?(\\d{1,2}):)?(\\d{1,2})(?:[.,](\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Groups that did not match capture nothing, and toLongLong turns that into 0.
    const int64_t h = m.captured(2).toLongLong();
    const int64_t mi = m.captured(3).toLongLong();
    const int64_t s = m.captured(4).toLongLong();
    // ".5" is half a second, as written.
    const int64_t z = m.captured(5).isEmpty() ? 0 : m.captured(5).leftJustified(3, QLatin1Char('0')).toLongLong();
    // Minutes and seconds are not limited to 59, so "0:90" gives 90000. At most 9999 hours keeps
    // this well within int64.
    int64_t value = ((h * 60 + mi) * 60 + s) * 1000 + z;
    // The limit applies to the magnitude before the sign is applied, so negative values share the
    // same bound.
    if (value > TimeLimit)
        return std::nullopt;
    return m.captured(1).isEmpty() ? value : -value;
}

QSize TTimeBox::minimumSizeHint() const
{
    // Polishing first makes fontMetrics reflect a style sheet's font.
    ensurePolished();
    // The base class measures no text at all; two pixels leave room for the caret.
    const int width = fontMetrics().horizontalAdvance(TimeText(-1)) + 2;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The style adds the frame and the step buttons around the text area.
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, lineEdit()->sizeHint().height()), this);
}

QSize TTimeBox::sizeHint() const
{
    return minimumSizeHint();
}

void TTimeBox::SetValue(int64_t ms)
{
    ms = std::clamp(ms, -TimeLimit, TimeLimit);
    const QString text = TimeText(ms);
    // An unchanged edit is left alone. A value equal to FValue but typed in another form, such as
    // "1:0", is still rewritten in full.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    if (ms == FValue)
        return;
    FValue = ms;
    emit ValueChanged(ms);
}

// Invalid text, or a value below the minimum, puts the current value's text back instead of
// changing the value.
void TTimeBox::Commit()
{
    const std::optional<int64_t> v = ParseTime(lineEdit()->text());
    if (v && *v >= FMinimum)
        SetValue(*v);
    else
        lineEdit()->setText(TimeText(FValue));
}

void TTimeBox::stepBy(int steps)
{
    // Committing first means a step starts from what was just typed, not from the old value.
    Commit();
    // The part under the caret steps: hours, minutes, seconds or milliseconds.
    const int position = lineEdit()->cursorPosition();
    const QString before = lineEdit()->text().left(position);
    int64_t unit = 1;
    if (!before.contains(QLatin1Char('.'))) {
        const qsizetype colons = before.count(QLatin1Char(':'));
        // The caret's field decides the step. In "01:02:03.004", a caret before the first colon
        // steps hours, and one after the dot steps milliseconds.
        unit = colons == 0 ? 3600000 : colons == 1 ? 60000 : 1000;
    }
    // Down stops at the minimum; a value already below it (shown by code) is not stepped further down.
    int64_t value = FValue + unit * steps;
    if (steps < 0)
        value = FValue < FMinimum ? FValue : std::max(value, FMinimum);
    SetValue(value);
    // The caret is put back because rewriting the text in SetValue moves it.
    lineEdit()->setCursorPosition(position);
}

void TTimeBox::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* edit = lineEdit();
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!isReadOnly() && plain && typed.size() == 1 && typed[0].isDigit() && !edit->hasSelectedText()) {
        QString text = edit->text();
        qsizetype at = edit->cursorPosition();
        // Separators are skipped forward to the next digit. When none is left, the key goes to the
        // base class.
        while (at < text.size() && !text[at].isDigit())
            ++at;
        if (at < text.size()) {
            // The digit is overwritten in the text only; the value changes when Commit runs.
            text[at] = typed[0];
            edit->setText(text);
            edit->setCursorPosition(int(at + 1));
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

QAbstractSpinBox::StepEnabled TTimeBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    // Both directions stay enabled; stepBy applies the minimum itself.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TTimeBox::validate(QString& input, int&) const
{
    static const QRegularExpression allowed(QStringLiteral("^\\s*-?[0-9:.,]*\\s*$"));
    // Only time characters get through, and a minus sign is refused outright when the minimum is
    // not negative.
    if (!allowed.match(input).hasMatch() || (FMinimum >= 0 && input.contains(QLatin1Char('-'))))
        return QValidator::Invalid;
    const std::optional<int64_t> v = ParseTime(input);
    // Intermediate lets partial text such as "1:" stay while typing. Only a parsable value at or
    // above the minimum is Acceptable.
    return v && *v >= FMinimum ? QValidator::Acceptable : QValidator::Intermediate;
}

void TTimeBox::fixup(QString& input) const
{
    // Unacceptable text reverts to the current value rather than being patched.
    input = TimeText(FValue);
}

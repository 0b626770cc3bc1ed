#pragma once
// A time box of the editor panel: milliseconds shown as "hh:mm:ss.zzz", with a minus sign for
// negative values (a hide time before the show time gives a negative duration), unlike QTimeEdit,
// which knows neither negative times nor 24 hours and more. What the user types or steps never goes
// below the box's minimum (0 unless set); code may still show a lower value a row holds.
#include <QAbstractSpinBox>
#include <cstdint>
#include <optional>

class TTimeBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TTimeBox(QWidget* parent = nullptr);

    int64_t Value() const { return FValue; }
    // Emits ValueChanged when the value differs, also when set by code (the handlers look at the busy flag).
    void SetValue(int64_t ms);
    int64_t Minimum() const { return FMinimum; }
    void SetMinimum(int64_t ms) { FMinimum = ms; }

    static QString TimeText(int64_t ms);
    // "[-][[h:]m:]s[.zzz]" with "." or ","; nothing for a malformed text.
    static std::optional<int64_t> ParseTime(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    // Wide enough for a negative time, so a narrow column never cuts the text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void ValueChanged(int64_t ms);

protected:
    StepEnabled stepEnabled() const override;
    // A digit typed with no selection overwrites the digit at the caret, skipping the separators, as
    // in a time mask; typed over a selection it replaces the selection.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Commit();

    int64_t FValue = 0;
    int64_t FMinimum = 0;
};

#include "app/editorpanel.h"

#include "app/messages.h"

#include "controls/timebox.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/gridselection.h"
#include "core/itemprocs.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "core/textstats.h"
#include "core/undo.h"
#include "controls/memoutils.h"
#include "util/strutils.h"
#include "util/sysutils.h"
#include "util/timeutils.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <cmath>

namespace {

constexpr uint32_t NormalBand = 0xFF000000u;

// The document keeps "|" between lines; a memo shows them as lines.
QString ToMemo(const QString& text)
{
    return QString(text).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// Qt lays out a paragraph in time that grows with the square of its length: a megabyte of text
// without a line break would hold the window for minutes. Past this many characters a memo shows
// the text's start, read-only, and keeps the whole text for what reads the memo.
constexpr qsizetype MaxMemoText = 10000;
const char* const FullTextProperty = "FullText";
// Room for the line lengths under a memo: a cue of millions of lines lists the first ones and its total.
constexpr qsizetype MaxCountedLinesText = 24;

// The whole text of a memo showing only the start of it, or nothing.
std::optional<QString> ClippedText(const QPlainTextEdit* memo)
{
    const QVariant full = memo->property(FullTextProperty);
    if (!full.isValid() || !memo->isReadOnly())
        return std::nullopt;
    return full.toString();
}

// False when the text was too long and only its start is shown.
bool SetMemoText(QPlainTextEdit* memo, const QString& text)
{
    if (text.size() <= MaxMemoText) {
        memo->setProperty(FullTextProperty, QVariant());
        memo->setPlainText(text);
        return true;
    }
    qsizetype shown = MaxMemoText;
    if (text[shown - 1].isHighSurrogate())
        --shown;
    memo->setProperty(FullTextProperty, text);
    memo->setPlainText(text.left(shown) + QStringLiteral("\n\n[") + MessageText("MemoClipped").arg(text.size()).arg(shown) +
                       QLatin1Char(']'));
    return false;
}

// The whole text a memo stands for, lines ended by LF, every character as typed (non-breaking spaces
// stay what they are).
QString WholeMemoText(const QPlainTextEdit* memo)
{
    if (std::optional<QString> full = ClippedText(memo))
        return *full;
    return Memo_Text(memo);
}

QString FromMemo(const QPlainTextEdit* memo)
{
    return WholeMemoText(memo).replace(QLatin1Char('\n'), QLatin1Char('|'));
}

// The measures count CR LF as the line break.
QString MeasuredText(const QPlainTextEdit* memo)
{
    return WithCrLf(WholeMemoText(memo), QLatin1Char('\n'));
}

// The reading-speed band of a row's text; an empty text has no speed and shows none.
uint32_t TextBand(const QString& text, uint32_t initialTime, uint32_t finalTime)
{
    return text.isEmpty() ? NormalBand : GetSubtitleCPSAsColor(GetSubtitleCPS(text, initialTime, finalTime), NormalBand);
}

uint32_t ToTime(int64_t ms)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, 0xFFFFFFFFLL));
}

// Hands the window's undo and redo keys to the window: a memo or a time box's line edit would take them
// for its own history, which the window keeps instead.
class TWindowUndoKeys : public QObject {
public:
    TWindowUndoKeys(QObject* parent, std::function<QAction*(const char*)> action) : QObject(parent), FAction(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const char* name : {"actUndo", "actRedo"})
            if (QAction* a = FAction(name))
                for (const QKeySequence& shortcut : a->shortcuts())
                    if (shortcut.matches(pressed) == QKeySequence::ExactMatch) {
                        event->ignore();
                        return true;
                    }
        return false;
    }

private:
    std::function<QAction*(const char*)> FAction;
};

// Holds the grid's busy flag at 1 while the panel fills itself, unless something else holds it.
class TFilling {
public:
    TFilling() : FRaised(GridUI().Tag() == 0)
    {
        if (FRaised)
            GridUI().SetTag(1);
    }
    ~TFilling()
    {
        if (FRaised)
            GridUI().SetTag(0);
    }
    TFilling(const TFilling&) = delete;
    TFilling& operator=(const TFilling&) = delete;

private:
    bool FRaised;
};

}  // namespace

TEditorPanel::TEditorPanel(TEditorPanelParts parts, QWidget* window) : QObject(window), P(std::move(parts)), FWindow(window)
{
    auto* undoKeys = new TWindowUndoKeys(this, [this](const char* name) { return Action(name); });
    for (QPlainTextEdit* memo : {P.memSubtitle, P.memTranslation}) {
        // The window keeps the undo history: the memo's own would undo behind its back.
        memo->setUndoRedoEnabled(false);
        memo->installEventFilter(undoKeys);
        QTextOption centred = memo->document()->defaultTextOption();
        centred.setAlignment(Qt::AlignHCenter);
        // Words still wrap at blanks; a long unbroken run breaks anywhere instead of being laid out
        // as one line, which costs time that grows with the square of its length.
        centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        memo->document()->setDefaultTextOption(centred);
        memo->installEventFilter(this);
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(memo->document(), &QTextDocument::contentsChange, this, [this, memo] { SelectionOf(memo).Changing = true; });
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this, memo] { KeepSelection(memo); });
        connect(memo, &QPlainTextEdit::selectionChanged, this, [this, memo] { KeepSelection(memo); });
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            memSubtitleChangeTracking(memo);
            SelectionOf(memo).Changing = false;
            KeepSelection(memo);
        });
        connect(memo, &QWidget::customContextMenuRequested, this,
                [this, memo](const QPoint& pos) { mnuPopupMemoPopup(memo, memo->mapToGlobal(pos)); });
    }
    P.memSubtitle->setProperty("Tag", 0);
    P.memTranslation->setProperty("Tag", 1);
    MakeTimeBoxes();
    MakeColorBoxes();
    MakePopupMenu();
    if (P.cboStyle)
        connect(P.cboStyle, &QComboBox::currentIndexChanged, this, [this] { cboStyleChange(); });
    if (P.cboActors)
        connect(P.cboActors, &QComboBox::currentIndexChanged, this, [this] { cboActorsChange(); });
    if (P.cbeInputFPS)
        connect(P.cbeInputFPS, &QComboBox::editTextChanged, this, [this] { cbeInputFPSChange(); });
    if (P.cbeFPS) {
        // Converting every time is one change, made when the rate is committed, never per keystroke.
        connect(P.cbeFPS, &QComboBox::activated, this, [this] { cbeFPSChange(); });
        if (P.cbeFPS->lineEdit())
            connect(P.cbeFPS->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbeFPSChange(); });
    }
    if (QAction* a = Action("actSubtitleSetInitialTime"))
        connect(a, &QAction::triggered, this, [this] { actSubtitleSetTimeExecute(false); });
    if (QAction* a = Action("actSubtitleSetFinalTime"))
        connect(a, &QAction::triggered, this, [this] { actSubtitleSetTimeExecute(true); });
}

QAction* TEditorPanel::Action(const char* name) const
{
    return P.Action ? P.Action(QLatin1String(name)) : nullptr;
}

void TEditorPanel::MakeTimeBoxes()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    const struct {
        TTimeBox** box;
        const char* name;
        const char* lock;
        const char* button;
        const char* caption;
    } boxes[] = {{&tmdShow, "tmdShow", "actLockShowTime", "spdTimeShow", "Show"},
                 {&tmdHide, "tmdHide", "actLockHideTime", "spdTimeHide", "Hide"},
                 {&tmdDuration, "tmdDuration", "actLockDurationTime", "spdTimeDuration", "Duration"},
                 {&tmdPause, "tmdPause", nullptr, nullptr, "Pause"}};
    FLocks = new QActionGroup(this);
    FLocks->setExclusive(true);
    auto* undoKeys = new TWindowUndoKeys(this, [this](const char* name) { return Action(name); });
    int row = 0;
    for (const auto& b : boxes) {
        auto* box = new TTimeBox(P.TimesArea);
        box->setObjectName(QLatin1String(b.name));
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setProperty("Tag", row);
        box->setToolTip(QLatin1String(b.caption));
        *b.box = box;
        connect(box, &TTimeBox::ValueChanged, this, [this, box] { tmdShowChange(box); });
        box->installEventFilter(undoKeys);
        grid->addWidget(box, row, 1);
        QWidget* letter = nullptr;
        if (QAction* lock = b.lock ? Action(b.lock) : nullptr) {
            lock->setCheckable(true);
            FLocks->addAction(lock);
            // A narrow button standing for the lock: the action's caption would not fit the column.
            auto* button = new QToolButton(P.TimesArea);
            button->setObjectName(QLatin1String(b.button));
            button->setText(QString(QLatin1Char(b.caption[0])));
            button->setToolTip(lock->text());
            connect(lock, &QAction::changed, button, [lock, button] { button->setToolTip(lock->text()); });
            button->setCheckable(true);
            button->setFixedWidth(20);
            connect(button, &QToolButton::clicked, lock, [lock, button] {
                if (lock->isEnabled())
                    lock->trigger();
                button->setChecked(lock->isChecked()); // a locked time stays locked when clicked again
            });
            connect(lock, &QAction::toggled, button, &QToolButton::setChecked);
            grid->addWidget(button, row, 0);
            FLockButtons << button;
            letter = button;
            const int locked = row;
            connect(lock, &QAction::triggered, this, [this, locked] { actLockTimeExecute(locked); });
        } else {
            auto* label = new QLabel(QString(QLatin1Char(b.caption[0])), P.TimesArea);
            label->setObjectName(QStringLiteral("lblTimePause"));
            label->setToolTip(QLatin1String(b.caption));
            grid->addWidget(label, row, 0, Qt::AlignCenter);
            letter = label;
        }
        FTimeLetters[row] = letter;
        ++row;
    }
    grid->setColumnStretch(1, 1);

    auto* position = new QGridLayout;
    position->setSpacing(2);
    const struct {
        QSpinBox** box;
        const char* name;
    } numbers[] = {{&numX, "numX"}, {&numY, "numY"}, {&numW, "numW"}, {&numH, "numH"}};
    int i = 0;
    for (const auto& n : numbers) {
        auto* box = new QSpinBox(P.TimesArea);
        box->setObjectName(QLatin1String(n.name));
        box->setRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        box->setToolTip(QLatin1String(n.name + 3));
        *n.box = box;
        connect(box, &QSpinBox::valueChanged, this, [this, box] {
            box->setProperty("typed", false);
            numXChangeTracking(box);
        });
        // A value typed over the same value changes nothing in the box, yet the user means it for every
        // selected row: it is applied when the typing ends.
        if (auto* edit = box->findChild<QLineEdit*>())
            connect(edit, &QLineEdit::textEdited, box, [box] { box->setProperty("typed", true); });
        connect(box, &QSpinBox::editingFinished, this, [this, box] {
            if (box->property("typed").toBool()) {
                box->setProperty("typed", false);
                numXChangeTracking(box);
            }
        });
        position->addWidget(box, i / 2, i % 2);
        ++i;
    }
    grid->addLayout(position, row, 0, 1, 3);
    grid->setRowStretch(row + 1, 1);
    delete P.TimesArea->layout();
    P.TimesArea->setLayout(grid);

    if (QAction* duration = Action("actLockDurationTime")) {
        duration->setChecked(true);
        tmdDuration->setEnabled(false);
    }
}

bool TEditorPanel::OneRowSelected() const
{
    return GridUI().GetSelectedRows().Count() == 1 && CurrentRow() >= 0;
}

int TEditorPanel::CurrentRow() const
{
    const int row = GridUI().Selected();
    return Subtitles && row >= 0 && row < Subtitles->Count() && GridUI().RowCount() > 0 ? row : -1;
}

QLabel* TEditorPanel::CountLabel(QPlainTextEdit* memo) const
{
    return memo == P.memTranslation ? P.lblTranslationLen : P.lblSubtitleLen;
}

// ---- filling

void TEditorPanel::UpdateSubtitlesValue()
{
    const TFilling filling;
    const int row = CurrentRow();
    const bool one = GridUI().GetSelectedRows().Count() == 1 && row >= 0;
    // Several rows share the panel only for reading: a keystroke would replace the current row's text.
    const bool shared = !one && GridUI().GetSelectedRows().Count() > 1;
    P.memSubtitle->setReadOnly(shared);
    P.memTranslation->setReadOnly(shared);
    if (!one) {
        SetMemoText(P.memSubtitle, QString());
        SetMemoText(P.memTranslation, QString());
        for (TTimeBox* box : {tmdShow, tmdHide, tmdDuration, tmdPause})
            box->SetValue(0);
        for (QSpinBox* box : {numX, numY, numW, numH})
            box->setValue(0);
        ShowDurationBand(NormalBand);
        FNeighbours.clear();
        if (GridUI().GetSelectedRows().IsEmpty())
            if (QAction* none = Action("actSubtitleAlignNone"))
                none->setChecked(true);
        return;
    }
    const TSubtitleItem& item = (*Subtitles)[row];
    for (QPlainTextEdit* memo : {P.memSubtitle, P.memTranslation}) {
        memo->setReadOnly(!SetMemoText(memo, ToMemo(memo == P.memSubtitle ? item.Text : item.Translation)));
        QTextCursor caret = memo->textCursor();
        caret.movePosition(QTextCursor::End);
        memo->setTextCursor(caret);
    }
    // Also when an undo refills with the flag at 2, which keeps the change handler from counting.
    UpdateCharCount(P.lblSubtitleLen, P.memSubtitle, item.InitialTime, item.FinalTime);
    UpdateCharCount(P.lblTranslationLen, P.memTranslation, item.InitialTime, item.FinalTime);
    tmdShow->SetValue(item.InitialTime);
    tmdHide->SetValue(item.FinalTime);
    tmdDuration->SetValue(CalcDuration(item.InitialTime, item.FinalTime));
    tmdPause->SetValue(GetPauseTime(row));
    const TMeasure& measured = Measure(P.memSubtitle, item.InitialTime, item.FinalTime);
    ShowDurationBand(measured.Empty ? NormalBand : GetSubtitleCPSAsColor(measured.Cps, NormalBand));

    const auto select = [](QComboBox* combo, bool& filling, const QString& text) {
        if (!combo)
            return;
        filling = true;
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemText(i) == text)
                found = i;
        combo->setCurrentIndex(found);
        filling = false;
    };
    select(P.cboStyle, FStyleFilling, item.Style);
    select(P.cboActors, FActorFilling, item.Actor);

    const char* align = item.Align == 1   ? "actSubtitleAlignLeft"
                        : item.Align == 2 ? "actSubtitleAlignCenter"
                        : item.Align == 3 ? "actSubtitleAlignRight"
                                          : "actSubtitleAlignNone";
    if (QAction* a = Action(align))
        a->setChecked(true);

    numX->setValue(item.R.Left);
    numY->setValue(item.R.Top);
    numW->setValue(item.R.Right);
    numH->setValue(item.R.Bottom);

    const int count = Subtitles->Count();
    const auto text = [](uint32_t ms) { return TimeToString(ms, Options.TimeFormat, 25.0f); };
    QStringList neighbours;
    if (row > 0 && row < count - 1)
        neighbours = {QStringLiteral("<<%1").arg(text((*Subtitles)[row - 1].FinalTime)),
                      QStringLiteral("%1>>").arg(text((*Subtitles)[row + 1].InitialTime))};
    else if (row == 0 && count > 2)
        neighbours = {QString(), QStringLiteral("%1>>").arg(text((*Subtitles)[1].InitialTime))};
    else if (row == count - 1 && count > 2)
        neighbours = {QStringLiteral("<<%1").arg(text((*Subtitles)[row - 1].FinalTime)), QString()};
    // Filled again for the same row and times (a key released in the grid), the panels keep what they
    // show: a notice written since stays.
    neighbours << QString::number(row);
    if (neighbours.size() == 3 && neighbours != FNeighbours) {
        HostUI().SetStatusText(neighbours[0], 0);
        HostUI().SetStatusText(neighbours[1], 1);
        FNeighbours = neighbours;
    }
}

// ---- memos

TEditorPanel::TMemoSelection& TEditorPanel::SelectionOf(const QPlainTextEdit* memo)
{
    return FSelection[memo == P.memTranslation ? 1 : 0];
}

void TEditorPanel::KeepSelection(QPlainTextEdit* memo)
{
    TMemoSelection& kept = SelectionOf(memo);
    if (kept.Changing || kept.Held)
        return;
    GetMemoSelection(memo == P.memTranslation ? 1 : 0, kept.Start, kept.Length);
}

void TEditorPanel::RecordEdit(int row, uint16_t fields)
{
    // The selections before the change: undo puts the caret back where the undone edit was.
    TUndoAction step;
    step.UndoType = uaSubtitleChange;
    step.Index = row;
    step.Subtitle = (*Subtitles)[row];
    step.OriginalSelStart = FSelection[0].Start;
    step.OriginalSelEnd = FSelection[0].Length;
    step.TranslationSelStart = FSelection[1].Start;
    step.TranslationSelEnd = FSelection[1].Length;
    step.ActiveControl = FocusedControl();
    step.Fields = fields;
    AddUndo(step, true);
}

void TEditorPanel::UpdateSubtitlesText(QPlainTextEdit* memo, bool repaint)
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    RecordEdit(row, memo == P.memTranslation ? ufTranslation : ufText);
    TSubtitleItem& item = (*Subtitles)[row];
    if (memo == P.memTranslation)
        item.Translation = FromMemo(memo);
    else
        item.Text = FromMemo(memo);
    UpdateCharCount(CountLabel(memo), memo, item.InitialTime, item.FinalTime);
    if (repaint)
        GridUI().Repaint();
}

void TEditorPanel::memSubtitleChangeTracking(QPlainTextEdit* memo)
{
    switch (GridUI().Tag()) {
    case 0:
        if (!OneRowSelected())
            return;
        UpdateSubtitlesText(memo, true);
        SubtitleChanged(memo == P.memTranslation ? 1 : 0, true);
        break;
    case 1: {
        const int row = CurrentRow();
        const TSubtitleItem item = row >= 0 ? (*Subtitles)[row] : TSubtitleItem{};
        UpdateCharCount(CountLabel(memo), memo, item.InitialTime, item.FinalTime);
        break;
    }
    default:
        break;
    }
}

void TEditorPanel::ReplaceMemoText(QPlainTextEdit* memo, const QString& text, const std::function<void(QPlainTextEdit*)>& place)
{
    if (!OneRowSelected() || GridUI().Tag() != 0 || ClippedText(memo))
        return;
    // The step records the selection the rewrite started from.
    SelectionOf(memo).Held = true;
    {
        const TFilling filling;
        memo->setReadOnly(!SetMemoText(memo, text));
        if (place)
            place(memo);
    }
    UpdateSubtitlesText(memo, true);
    SelectionOf(memo).Held = false;
    KeepSelection(memo);
    SubtitleChanged(memo == P.memTranslation ? 1 : 0, true);
}

const TEditorPanel::TMeasure& TEditorPanel::Measure(const QPlainTextEdit* memo, uint32_t initialTime, uint32_t finalTime)
{
    TMeasure& m = FMeasures[memo == P.memTranslation ? 1 : 0];
    const std::optional<QString> clipped = ClippedText(memo);
    if (clipped && !m.Of.isNull() && m.InitialTime == initialTime && m.FinalTime == finalTime && m.Of == *clipped)
        return m;
    m = TMeasure{};
    const QString text = MeasuredText(memo);
    if (!text.isEmpty()) {
        m.Empty = false;
        m.Lengths = GetLengthForEachLine(text, MaxCountedLinesText);
        m.Lines = text.count(QStringLiteral("\r\n")) + 1;
        m.Cps = GetSubtitleCPS(text, initialTime, finalTime);
    }
    if (clipped) {
        m.Of = *clipped;
        m.InitialTime = initialTime;
        m.FinalTime = finalTime;
    }
    return m;
}

void TEditorPanel::UpdateCharCount(QLabel* label, QPlainTextEdit* memo, uint32_t initialTime, uint32_t finalTime)
{
    if (!label)
        return;
    const TMeasure& m = Measure(memo, initialTime, finalTime);
    if (m.Empty) {
        label->clear();
        return;
    }
    label->setText(MessageText("CharCount").arg(m.Lengths).arg(m.Lines).arg(QLocale().toString(m.Cps, 'f', 2)));
    ShowDurationBand(GetSubtitleCPSAsColor(m.Cps, NormalBand));
}

void TEditorPanel::SetTimeCaptions(const QStringList& captions)
{
    const std::array<TTimeBox*, 4> boxes = {tmdShow, tmdHide, tmdDuration, tmdPause};
    for (qsizetype i = 0; i < std::min<qsizetype>(captions.size(), 4); ++i) {
        if (captions[i].isEmpty())
            continue;
        boxes[size_t(i)]->setToolTip(captions[i]);
        const QString initial = captions[i].left(1).toUpper();
        if (auto* button = qobject_cast<QToolButton*>(FTimeLetters[size_t(i)]))
            button->setText(initial);
        else if (auto* label = qobject_cast<QLabel*>(FTimeLetters[size_t(i)])) {
            label->setText(initial);
            label->setToolTip(captions[i]);
        }
    }
}

void TEditorPanel::ShowDurationBand(uint32_t band)
{
    if (band == FDurationBand)
        return;
    FDurationBand = band;
    if (band == NormalBand) {
        tmdDuration->setPalette(QPalette());
        return;
    }
    // The light band colours under dark text, also in a dark theme; a locked box keeps its dimmed text.
    QPalette palette = tmdDuration->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(band));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, Qt::black);
    tmdDuration->setPalette(palette);
}

// ---- times, positions, lists

void TEditorPanel::tmdShowChange(TTimeBox* sender)
{
    if (GridUI().Tag() != 0 || !OneRowSelected())
        return;
    const int row = CurrentRow();
    if (sender == tmdPause && row == 0)
        return;
    RecordEdit(row, ufTimes);
    TSubtitleItem& item = (*Subtitles)[row];
    {
        // Boxes set here follow from the edited one; their own change would write nothing new.
        const QSignalBlocker b1(tmdShow), b2(tmdHide), b3(tmdDuration);
        if (sender == tmdShow) {
            item.InitialTime = ToTime(tmdShow->Value());
            tmdDuration->SetValue(CalcDuration(item.InitialTime, item.FinalTime));
        } else if (sender == tmdHide) {
            item.FinalTime = ToTime(tmdHide->Value());
            tmdDuration->SetValue(CalcDuration(item.InitialTime, item.FinalTime));
        } else if (sender == tmdDuration) {
            item.FinalTime = ToTime(tmdDuration->Value() + tmdShow->Value());
            tmdHide->SetValue(item.FinalTime);
        } else if (sender == tmdPause) {
            if (row == 0)
                return;
            item.InitialTime = ToTime(tmdPause->Value() + (*Subtitles)[row - 1].FinalTime);
            tmdShow->SetValue(item.InitialTime);
            tmdDuration->SetValue(CalcDuration(item.InitialTime, item.FinalTime));
        }
    }
    // A new time is a change the document's files do not hold yet.
    SubtitlesChanged();
    RangesFollowTimes({row});
    {
        // Every box shows what the row now holds, also where a time was held to the row's limits.
        const QSignalBlocker b1(tmdShow), b2(tmdHide), b3(tmdDuration), b4(tmdPause);
        tmdShow->SetValue(item.InitialTime);
        tmdHide->SetValue(item.FinalTime);
        tmdDuration->SetValue(CalcDuration(item.InitialTime, item.FinalTime));
        tmdPause->SetValue(GetPauseTime(row));
    }
    UpdateCharCount(P.lblSubtitleLen, P.memSubtitle, item.InitialTime, item.FinalTime);
    UpdateCharCount(P.lblTranslationLen, P.memTranslation, item.InitialTime, item.FinalTime);
    const QString text = WithCrLf(item.Text, QLatin1Char('|'));
    ShowDurationBand(TextBand(text, item.InitialTime, item.FinalTime));
    GridUI().Repaint();
}

void TEditorPanel::numXChangeTracking(QSpinBox* changed)
{
    if (GridUI().Tag() != 0 || CurrentRow() < 0)
        return;
    if (!OneRowSelected()) {
        // Several rows: the box changed goes into each selected row. The panel shows no row's position
        // then, so the other three values stay each row's own.
        const int value = changed->value();
        GridDoLoop(
            [=, this](TSubtitleItem& item) {
                const TSubtitleRect r = item.R;
                ApplyXY(item, changed == numX ? value : r.Left, changed == numY ? value : r.Top,
                        changed == numW ? value : r.Right, changed == numH ? value : r.Bottom);
            },
            lsSelected, false);
        GridUI().Repaint();
        return;
    }
    const TSubtitleRect r{numX->value(), numY->value(), numW->value(), numH->value()};
    TSubtitleItem& item = (*Subtitles)[CurrentRow()];
    if (item.R == r)
        return;
    RecordEdit(CurrentRow(), ufPosition);
    item.R = r;
    SubtitlesChanged();
}

void TEditorPanel::cboStyleChange()
{
    const int row = CurrentRow();
    if (row >= 0 && P.cboStyle->currentIndex() >= 0 && !FStyleFilling) {
        const QString style = P.cboStyle->currentText();
        if ((*Subtitles)[row].Style != style) {
            RecordEdit(row, ufStyle);
            (*Subtitles)[row].Style = style;
            SubtitlesChanged();
        }
    }
    GridUI().Repaint();
}

void TEditorPanel::cboActorsChange()
{
    const int row = CurrentRow();
    if (row >= 0 && P.cboActors->currentIndex() >= 0 && !FActorFilling) {
        const QString actor = P.cboActors->currentText();
        if ((*Subtitles)[row].Actor != actor) {
            RecordEdit(row, ufActor);
            (*Subtitles)[row].Actor = actor;
            SubtitlesChanged();
        }
    }
    GridUI().Repaint();
}

void TEditorPanel::cbeInputFPSChange()
{
    Options.FPS = StrToSingle(P.cbeInputFPS->currentText(), 23.976f);
    if (P.cbeFPS && !P.cbeFPS->isEnabled()) {
        const QSignalBlocker blocker(P.cbeFPS);
        P.cbeFPS->setEditText(P.cbeInputFPS->currentText());
        Options.NewFPS = Options.FPS;
    }
}

void TEditorPanel::cbeFPSChange()
{
    const float rate = StrToSingle(P.cbeFPS->currentText(), 0.0f);
    if (!(rate > 0) || qFuzzyCompare(rate, Options.FPS))
        return;
    Options.NewFPS = rate;
    GridDoLoop(ApplyChangeFPS, lsAll, true);
    Options.FPS = Options.NewFPS;
}

void TEditorPanel::actLockTimeExecute(int locked)
{
    // Without a document the boxes stay disabled; the lock is applied when the work area opens.
    if (!GridUI().Enabled())
        return;
    tmdShow->setEnabled(locked != 0);
    tmdHide->setEnabled(locked != 1);
    tmdDuration->setEnabled(locked != 2);
}

void TEditorPanel::EnableWorkArea(bool value)
{
    EnableEditor(value);
    for (QWidget* w : FLockButtons)
        w->setEnabled(value);
    for (QSpinBox* box : {numX, numY, numW, numH})
        box->setEnabled(value);
    for (QLabel* box : recColor)
        box->setEnabled(value);
    if (!value && copColor)
        copColor->hide();
}

void TEditorPanel::EnableEditor(bool value)
{
    // Enabling applies the locks to all three boxes: a locked box stays locked, and a free one
    // disabled while nothing was selected comes back.
    const QAction* locked = FLocks ? FLocks->checkedAction() : nullptr;
    tmdShow->setEnabled(value && locked != Action("actLockShowTime"));
    tmdHide->setEnabled(value && locked != Action("actLockHideTime"));
    tmdDuration->setEnabled(value && locked != Action("actLockDurationTime"));
    tmdPause->setEnabled(value);
}

void TEditorPanel::actSubtitleSetTimeExecute(bool finalTime)
{
    const std::optional<int64_t> position = VideoPosition ? VideoPosition() : std::nullopt;
    const int row = CurrentRow();
    if (!position || row < 0 || GridUI().Tag() != 0)
        return;
    GridUI().SetTag(1);
    // As the extend actions do, a time never passes the row's other edge: no hide time before the show time.
    TSubtitleItem& item = (*Subtitles)[row];
    const uint32_t time = ToTime(*position);
    if (finalTime)
        item.FinalTime = std::max(time, item.InitialTime);
    else
        item.InitialTime = std::min(time, item.FinalTime);
    SubtitlesChanged();
    RangesFollowTimes({row});
    RefreshSubtitleGrid(false);
    GridUI().SetTag(0);
    if (finalTime) {
        GridUI().SelectRow(row + 1);
        UpdateSubtitlesValue();
    }
}

// ---- focus and selections

QString TEditorPanel::MemoText(const QPlainTextEdit* memo) const
{
    return WholeMemoText(memo);
}

QPlainTextEdit* TEditorPanel::GetMemoFocused() const
{
    if (P.memSubtitle->hasFocus())
        return P.memSubtitle;
    if (P.memTranslation->hasFocus())
        return P.memTranslation;
    return nullptr;
}

QComboBox* TEditorPanel::GetComboFocused() const
{
    if (P.cbeInputFPS && P.cbeInputFPS->hasFocus())
        return P.cbeInputFPS;
    if (P.cbeFPS && P.cbeFPS->hasFocus())
        return P.cbeFPS;
    return nullptr;
}

void TEditorPanel::GetMemoSelection(int memo, int& start, int& length) const
{
    const QTextCursor c = (memo == 1 ? P.memTranslation : P.memSubtitle)->textCursor();
    start = c.selectionStart();
    length = c.selectionEnd() - c.selectionStart();
}

void TEditorPanel::SetMemoSelection(int memo, int start, int length)
{
    QPlainTextEdit* edit = memo == 1 ? P.memTranslation : P.memSubtitle;
    QTextCursor c = edit->textCursor();
    const int size = edit->document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, size));
    c.setPosition(std::clamp(start + std::max(length, 0), 0, size), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

QObject* TEditorPanel::FocusedControl() const
{
    return FWindow ? FWindow->focusWidget() : QApplication::focusWidget();
}

void TEditorPanel::SetFocusedControl(QObject* control)
{
    if (auto* w = qobject_cast<QWidget*>(control))
        w->setFocus(Qt::OtherFocusReason);
}

bool TEditorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == P.memSubtitle || watched == P.memTranslation)) {
        // Shift+Enter would put a line separator in the text, which the document keeps as a
        // character: what the user means is a line break.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier)) {
            static_cast<QPlainTextEdit*>(watched)->textCursor().insertBlock();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool apply = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool picker = key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        for (int i = 0; i < 6 && (apply || picker); ++i)
            if (watched == recColor[i]) {
                recColorMouseUp(i + 1, apply ? Qt::LeftButton : Qt::RightButton);
                return true;
            }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 6; ++i)
            if (watched == recColor[i]) {
                if (recColor[i]->isEnabled())
                    recColorMouseUp(i + 1, static_cast<QMouseEvent*>(event)->button());
                return true;
            }
    }
    return QObject::eventFilter(watched, event);
}

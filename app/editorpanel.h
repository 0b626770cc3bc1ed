#pragma once
// The editor panel below the grid: the text and translation memos with their character counts, the
// show, hide, duration and pause boxes with their locks, the style and actor lists, the position
// boxes, the colour boxes for the colour tag, the two frame-rate boxes and the memos' popup menu.
// It fills itself from the grid's current row and writes each control's change back into the
// document; every user edit of a row records its own undo step.
#include "core/documentui.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QColorDialog;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class TTimeBox;

// The window's controls the panel works with; the panel makes the rest itself inside the two areas.
struct TEditorPanelParts {
    QPlainTextEdit* memSubtitle = nullptr;
    QPlainTextEdit* memTranslation = nullptr;
    QLabel* lblSubtitleLen = nullptr;
    QLabel* lblTranslationLen = nullptr;
    QComboBox* cboStyle = nullptr;
    QComboBox* cboActors = nullptr;
    QComboBox* cbeFPS = nullptr;
    QComboBox* cbeInputFPS = nullptr;
    QWidget* TimesArea = nullptr;  // time boxes, locks and position boxes
    QWidget* ToolsArea = nullptr;  // colour boxes (appended to its layout)
    QMenu* DictionaryMenu = nullptr; // mnuPopupMemoDictionary
    std::function<QAction*(const QString& name)> Action;
};

class TEditorPanel : public QObject, public TEditorUI
{
    Q_OBJECT
public:
    TEditorPanel(TEditorPanelParts parts, QWidget* window);

    // TEditorUI
    void UpdateSubtitlesValue() override;
    void GetMemoSelection(int memo, int& start, int& length) const override;
    void SetMemoSelection(int memo, int start, int length) override;
    QObject* FocusedControl() const override;
    void SetFocusedControl(QObject* control) override;

    // Records one undo step and stores the memo's text into the current item.
    void UpdateSubtitlesText(QPlainTextEdit* memo, bool repaint);
    // Code that rewrites a memo counts as one user edit of it: the caret is placed by place().
    void ReplaceMemoText(QPlainTextEdit* memo, const QString& text, const std::function<void(QPlainTextEdit*)>& place = {});

    // What every action that rewrites a memo reads: the memo's whole text (also when only its start is
    // shown), lines ended by LF, non-breaking spaces kept.
    QString MemoText(const QPlainTextEdit* memo) const;
    QPlainTextEdit* GetMemoFocused() const;
    QComboBox* GetComboFocused() const;

    // Speller hooks; without them the popup offers no suggestions and loads nothing.
    std::function<QStringList(const QString& word)> Suggest;
    std::function<void(const QString& affFile, const QString& dicFile)> LoadDictionary;
    // The player's position as a document time (media time + fake start), nothing while no media is loaded.
    std::function<std::optional<int64_t>()> VideoPosition;

    // Handlers, public so the window's actions and the tests reach them.
    void memSubtitleChangeTracking(QPlainTextEdit* memo);
    void tmdShowChange(TTimeBox* sender);
    // Changed: the position box the user changed.
    void numXChangeTracking(QSpinBox* changed);
    void cboStyleChange();
    void cboActorsChange();
    void cbeInputFPSChange();
    void cbeFPSChange();
    void recColorMouseUp(int box, Qt::MouseButton button);
    void clpColorChange(const QColor& color);
    void actLockTimeExecute(int locked); // 0 show, 1 hide, 2 duration
    // The panel's part of the window's work-area and editor enabling: time boxes follow their locks.
    void EnableWorkArea(bool value);
    void EnableEditor(bool value);
    void actSubtitleSetTimeExecute(bool finalTime);
    void mnuPopupMemoPopup(QPlainTextEdit* memo, const QPoint& globalPos);
    void mnuPopHunspellClick(const QString& suggestion);
    void mnuPopDictionaryClick(QAction* item);
    void UpdateCharCount(QLabel* label, QPlainTextEdit* memo, uint32_t initialTime, uint32_t finalTime);

    TTimeBox* tmdShow = nullptr;
    TTimeBox* tmdHide = nullptr;
    TTimeBox* tmdDuration = nullptr;
    TTimeBox* tmdPause = nullptr;
    QSpinBox* numX = nullptr;
    QSpinBox* numY = nullptr;
    QSpinBox* numW = nullptr;
    QSpinBox* numH = nullptr;
    std::array<QLabel*, 6> recColor{};
    QFrame* copColor = nullptr; // the colour picker and its frame: null until first opened
    QColorDialog* clpColor = nullptr;
    QMenu* mnuPopupMemo = nullptr;

    // The fill of a colour box.
    static uint32_t Fill(const QWidget* box);
    static void SetFill(QWidget* box, uint32_t argb);
    // The reading-speed band the duration box's background shows; 0xFF000000 for the comfortable band,
    // which keeps the box's own background.
    uint32_t DurationBand() const { return FDurationBand; }
    // The names of the show, hide, duration and pause boxes in the interface language (the grid's
    // column headers): their tooltips, and the initial on the lock button or label beside each.
    void SetTimeCaptions(const QStringList& captions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeTimeBoxes();
    void MakeColorBoxes();
    // The colour picker the boxes open, made at the first right-click on one.
    void MakeColorPicker();
    void MakePopupMenu();
    bool OneRowSelected() const;
    // One user edit of the current row's given parts (TUndoField bits), recorded before it is made.
    void RecordEdit(int row, uint16_t fields);
    int CurrentRow() const; // -1 when the grid has no current row inside the document
    void ShowDurationBand(uint32_t band);
    QLabel* CountLabel(QPlainTextEdit* memo) const;
    QAction* Action(const char* name) const;

    // A memo's selection as it was before the change being recorded: the caret has already moved when
    // the memo reports a change, so the selection is kept from one change to the next.
    struct TMemoSelection {
        int Start = 0;
        int Length = 0;
        bool Changing = false; // between the document's change and the memo's change report
        bool Held = false;     // while code rewrites the memo as one edit
    };
    void KeepSelection(QPlainTextEdit* memo);
    TMemoSelection& SelectionOf(const QPlainTextEdit* memo);

    // A memo's text measured for its count and speed band. A memo showing only the start of a long text
    // cannot change it, so that text's measure (passes over millions of characters) is kept for it.
    struct TMeasure {
        bool Empty = true;
        QString Lengths; // each line's length, then the total
        qsizetype Lines = 0;
        double Cps = 0;
        QString Of; // the clipped text measured; null for a memo that shows all of its text
        uint32_t InitialTime = 0;
        uint32_t FinalTime = 0;
    };
    const TMeasure& Measure(const QPlainTextEdit* memo, uint32_t initialTime, uint32_t finalTime);

    TEditorPanelParts P;
    QWidget* FWindow;
    std::array<TMemoSelection, 2> FSelection{};
    std::array<TMeasure, 2> FMeasures{};
    QActionGroup* FLocks = nullptr;
    QList<QWidget*> FLockButtons;
    std::array<QWidget*, 4> FTimeLetters{}; // the initial beside each time box
    uint32_t FDurationBand = 0xFF000000u;
    QStringList FNeighbours; // the neighbour times last written to the status bar, and their row
    bool FStyleFilling = false;
    bool FActorFilling = false;
    int FPickerTag = 0; // the colour box the picker edits, 0 for none
};

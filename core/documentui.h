#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class QObject;
class TUniqueList;

// The small windows through which the core reaches the user interface. The main window implements
// them and registers itself with SetDocumentUI; tests register fakes. Until something is registered,
// inert stand-ins answer (no rows, no peaks, nothing focused).

// The subtitle grid: row index = item index of Subtitles.
class TGridUI {
public:
    virtual ~TGridUI() = default;
    virtual int Selected() const = 0; // current row, -1 for none
    virtual void SelectRow(int row) = 0;
    virtual TUniqueList& GetSelectedRows() = 0; // the grid's own list, not a copy
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int count) = 0;
    // Busy flag: 0 idle, 1 the system changes rows or refreshes the editors, 2 undo/redo restoring.
    virtual int Tag() const = 0;
    virtual void SetTag(int value) = 0;
    virtual bool Enabled() const = 0; // the work area is enabled: a document is open
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Repaint() = 0;
    virtual void UpdateSelection() = 0;
    // The window's selection-changed handler: the editors follow the current row.
    virtual void NotifySelChanged() = 0;
};

// The editor panel: the text memo (0) and the translation memo (1).
class TEditorUI {
public:
    virtual ~TEditorUI() = default;
    // Fills the editors from the grid's current row; records nothing, marks nothing modified.
    virtual void UpdateSubtitlesValue() = 0;
    virtual void GetMemoSelection(int memo, int& start, int& length) const = 0;
    // Values beyond the memo's text are clamped by the memo.
    virtual void SetMemoSelection(int memo, int start, int length) = 0;
    virtual QObject* FocusedControl() const = 0;
    virtual void SetFocusedControl(QObject* control) = 0;
};

// The waveform's time ranges, kept in step with the rows by index.
class TWaveformUI {
public:
    virtual ~TWaveformUI() = default;
    virtual bool IsPeakDataLoaded() const = 0;
    // Inserts a range at the index (appended when outside 0..count).
    virtual void AddRange(int index, uint32_t initialTime, uint32_t finalTime, bool updateDisplay) = 0;
    virtual void SelectRange(int index, bool updateDisplay) = 0;
    virtual void DeleteRangeAtIdx(int index, bool updateDisplay) = 0;
    // Bulk forms for operations on many rows; each keeps the ranges' time index right.
    struct TRangeTimes {
        uint32_t InitialTime = 0;
        uint32_t FinalTime = 0;
    };
    // Range rows[k] gets times[k].
    virtual void SetRangeTimes(const QList<int>& rows, const QList<TRangeTimes>& times, bool updateDisplay) = 0;
    // The ranges at the ascending, distinct rows are each replaced by a run of ranges (an empty run
    // removes the range).
    virtual void ReplaceRanges(const QList<int>& rows, const QList<QList<TRangeTimes>>& runs, bool updateDisplay) = 0;
    // Inserts the ranges before the index (appended when outside 0..count).
    virtual void InsertRanges(int index, const QList<TRangeTimes>& ranges, bool updateDisplay) = 0;
    // Every range replaced: range i gets times[i].
    virtual void ResetRanges(const QList<TRangeTimes>& times, bool updateDisplay) = 0;
};

// The system clipboard's plain text.
class TClipboardUI {
public:
    virtual ~TClipboardUI() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
};

enum class TSaveAnswer { Yes, No, Cancel };

// The main window's own parts the document state needs.
class TDocumentHostUI {
public:
    virtual ~TDocumentHostUI() = default;
    virtual bool TranslatorMode() const = 0; // actTranslatorMode checked
    virtual bool VideoAutoScroll() const = 0; // actVideoAutoScroll checked
    // "File "%s" has changed.%sDo you want to save the changes?." with Yes, No and Cancel.
    virtual TSaveAnswer MsgSaveSubtitle(const QString& fileName) = 0;
    // The same question about the translation, which it names as such.
    virtual TSaveAnswer MsgSaveTranslation(const QString& fileName) { return MsgSaveSubtitle(fileName); }
    // Save-as of the text (column 0) or translation (column 1); true only when the file was written.
    virtual bool SaveSubtitleAs(int column) = 0;
    virtual void RestoreWorkArea() = 0;
    virtual void EnableWorkArea(bool value) = 0;
    virtual void SetStatusText(const QString& text, int panel) = 0;
    // A message of the program's own in the left panel (a save's notes, a file that could not be read):
    // it stands, given the room it needs, until the next status text; an empty one ends it.
    virtual void ShowNotice(const QString& text) { SetStatusText(text, 0); }
    virtual void SetUndoEnabled(bool value) = 0;
    virtual void SetRedoEnabled(bool value) = 0;
    virtual void SetFindNextEnabled(bool value) = 0;
    // The document's file names or modified flags changed (the window title follows them).
    virtual void DocumentStateChanged() {}
};

struct TDocumentUI {
    TGridUI* Grid = nullptr;
    TEditorUI* Editor = nullptr;
    TWaveformUI* Waveform = nullptr;
    TDocumentHostUI* Host = nullptr;
    TClipboardUI* Clipboard = nullptr; // none: the clipboard operations do nothing
};

// Registers the interfaces (null members fall back to the inert stand-ins); pass {} to unregister.
void SetDocumentUI(const TDocumentUI& ui);
TGridUI& GridUI();
TEditorUI& EditorUI();
TWaveformUI& WaveformUI();
TDocumentHostUI& HostUI();
TClipboardUI* ClipboardUI(); // null when none is registered

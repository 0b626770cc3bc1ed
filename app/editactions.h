#pragma once
// The main window's edit and format actions. Each chooses by the keyboard focus: with an editor memo
// focused it changes that memo as one user edit; with the grid (or nothing in particular) focused it
// works on the selected rows through a row loop or a multi-row operation of the core.
#include <QObject>
#include <QString>

class QAction;
class QComboBox;
class QPlainTextEdit;
class TEditorPanel;
class TfrmMain;

class TEditActions : public QObject
{
    Q_OBJECT
public:
    TEditActions(TfrmMain* form, TEditorPanel* panel);

    // Handlers, public so tests reach them without the window's focus rules in the way.
    void DoInsertSubtitle(bool before);
    void actSubtitleSortExecute();
    void actExtendToPreviousExecute();
    void actExtendToNextExecute();
    void actSetAutomaticDurationExecute();
    // The memo path of the format actions; nothing without a memo focused.
    void SetTag(const QString& tag);
    void SetTagColor(const QString& colour);
    void SetCustomTag(const QString& tag);

private:
    bool GridFocused() const;
    QAction* Action(const char* name) const;
    void On(const char* name, const std::function<void()>& run);
    // The memo rewritten by code, counted as one edit; the caret goes to the given position.
    void RewriteMemo(QPlainTextEdit* memo, const QString& text, int caret = -1);
    // Wraps the memo's selection in the opening and closing texts; the caret lands behind the opening.
    void WrapSelection(const QString& open, const QString& close);
    void ClipboardAction(int kind); // 0 cut, 1 copy, 2 paste
    // The current row, when exactly one row is selected; -1 otherwise.
    int SingleCurrentRow() const;
    void CurrentRowTimesChanged(int row);

    TfrmMain* FForm;
    TEditorPanel* FPanel;
};

#pragma once
// Every road by which the document leaves the main window: save, save as, the translation's save and
// save as in any engine format and encoding, translation projects, and the save behind the automatic
// backup.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QWidget;

struct TSaveResult {
    bool Written = false;      // the engine wrote the file
    QString FileName;          // the name written (empty when nothing was tried)
};

// A save dialog's question and the user's choice; tests answer through a hook instead of a dialog.
struct TSaveDialogRequest {
    QString Title;
    QStringList Filters;           // Qt filter texts, "Description (*.a *.b)"
    QList<int32_t> FormatIndexes;  // the engine format of each filter (0 for non-subtitle files)
    int FilterIndex = 0;           // preset
    QString FileName;              // suggested
};
struct TSaveDialogChoice {
    QString FileName;
    int FilterIndex = 0;
};
using TSaveDialogHook = std::function<std::optional<TSaveDialogChoice>(const TSaveDialogRequest&)>;
// Replaces the dialogs (an empty hook restores them).
void SetSaveDialogHook(TSaveDialogHook hook);

// The window parts a save reads besides the document: the grid's rows and the loaded video.
struct TSaveWindowParts {
    std::function<int()> RowCount;
    std::function<int()> CurrentRow;
    std::function<QString()> MovieFile;   // empty without a video
    std::function<int32_t()> MoviePosition; // ms
};

class TSaveRoads {
public:
    TSaveRoads(QWidget* window, QComboBox* cboFormat, QComboBox* cboEncoding, TSaveWindowParts parts);

    // Writes the text (column 0) or translation (column 1) through the engine into the file named;
    // a backup's name gets its format's extension first. Does nothing when the name is empty, the
    // document has no rows or the engine is busy. A backup leaves the file records, the modified
    // flags and the recent files alone and shows nothing.
    TSaveResult SaveSubtitleFile(const QString& fileName, int column, int32_t formatIndex, int32_t encoding,
                                 bool autoBackup);
    // True when the project file was written.
    bool SaveProjectFile(const QString& fileName);

    // The save actions; each returns true when its file was written.
    bool actSubtitleSaveExecute();
    bool actSubtitleSaveAsExecute();
    bool actSubtitleSaveTranslationExecute();
    bool actSubtitleSaveTranslationAsExecute();
    bool actSubtitleSaveProjectExecute();
    bool actSubtitleSaveProjectAsExecute();

private:
    // The dialog for a column; the chosen name and format, or nothing when cancelled or declined.
    std::optional<std::pair<QString, int32_t>> AskSubtitleFileName(int column);
    bool HasRows() const;
    // Whether the code page holds every text of the column.
    bool DocumentFitsCodePage(int column, int32_t codePage) const;

    QWidget* FWindow;
    QComboBox* FFormat;
    QComboBox* FEncoding;
    TSaveWindowParts FParts;
};

// "Description (*.a;*.b)" as Qt's file dialogs read it: "Description (*.a *.b)".
QString QtSaveFilter(const QString& caption, const QString& patterns);

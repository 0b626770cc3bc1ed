#pragma once
// Filling the selection lists of the main window and the dialogs with the system's vocabularies and
// with what its data files and folders hold. Each item carries what it stands for as its data
// (Qt::UserRole), so a skipped entry never shifts a choice onto the wrong value.
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

class QComboBox;
class QMenu;
class QObject;

struct TEncoding
{
    int32_t CodePage;
    const char* Name;
};

std::span<const TEncoding> Encodings();

// Item data: the encoding's table index, the format index, the frame rate, the style's index in the
// styles file, the actor, the file name without extension, the double-click mode.
void FillComboWithFPS(QComboBox* combo, bool editable);
void FillComboWithEncodings(QComboBox* combo);
void FillComboWithStyles(QComboBox* combo, const QString& stylesFileName);
void FillComboWithActors(QComboBox* combo, const QString& actorsFileName);
// Formats 1..count with their descriptions; a format whose information is missing is skipped.
void FillComboWithFormats(QComboBox* combo, int count, const std::function<QString(int)>& description);
void FillComboWithOCRScripts(QComboBox* combo, const QString& folder);
void FillComboWithDictionaries(QComboBox* combo, const QString& folder, const QString& current);
// One checkable item "dic_<n>" per dictionary, inserted at position n; triggers call onClick(name).
void FillMenuWithDictionaries(QMenu* menu, const QString& folder, const QString& current,
                              const std::function<void(const QString&)>& onClick);
void FillComboWithDblClickActions(QComboBox* combo, int index);

// The code page and format index of the current selection (-1 when none).
int32_t SelectedCodePage(const QComboBox* combo);
int32_t SelectedFormatIndex(const QComboBox* combo);
// Selects the item whose data is the format index; returns whether one was found.
bool SelectFormatIndex(QComboBox* combo, int32_t formatIndex);
bool SelectCodePage(QComboBox* combo, int32_t codePage);

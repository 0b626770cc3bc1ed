#pragma once
// The interface-language keys of the main window's menus and columns and of every dialog, as one
// table: which loader reads it, where it stands in the language file, its English text and what it
// sets. The main window's action texts come from the action table (actions.h) in the same way.
#include <QString>
#include <span>

class QWidget;

enum class TLanguageLoader {
    Main,
    About,
    Settings,
    OutputSettings,
    FindAndReplace,
    Network,
    SpellCheck,
    Texts,
    Timings,
    CustomFormat,
    InfoAndErrors,
    Splash,
    BatchConvert,
    SceneChanges,
};

enum TLanguageSuffix : uint8_t { lsNone = 0, lsProhibitedChars, lsRepeatableChars };

struct TLanguageEntry
{
    TLanguageLoader Loader;
    const char* Outer;   // "Language", "Menus" or "Main"
    const char* Section; // element under Outer ("" for keys directly in it)
    const char* Key;
    const char* Default; // English text
    // What it sets, "|" between several: "(caption)" is the window title; "name#i" is item i of a
    // combo box; otherwise the object of that name (button, label, check box, group box, tab page,
    // menu, action). A name no child carries becomes a property of the window, for the dialog's own
    // fields and column headers (sMore, scFileName, ErrorFix0 ...).
    const char* Target;
    TLanguageSuffix Suffix = lsNone; // a blank and that setting appended
};

std::span<const TLanguageEntry> LanguageTable();

// Applies the loader's entries of the language file to a window; with no usable file nothing changes.
// Texts are set as plain text, never as rich text or a format string.
void ReadLanguageFor(TLanguageLoader loader, QWidget* window, const QString& fileName);
// The same with the file of the current interface language.
void ReadLanguageFor(TLanguageLoader loader, QWidget* window);

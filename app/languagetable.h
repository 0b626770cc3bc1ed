#pragma once
// The interface-language keys of the main window's menus and columns and of every dialog, as one
// table: which loader reads it, where it stands in the language file, its English text and what it
// sets. The main window's action texts come from the action table (actions.h) in the same way.
#include <QString>
#include <QStringList>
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
    // combo box; "name@c" the header of column c of a list and "name@r,c" its cell; otherwise the
    // object of that name (button, label, check box, edit's hint, group box, tab page, menu, action) or, for a text
    // the dialog shows later (sMore, scFileName ...), a property the window declares.
    const char* Target;
    TLanguageSuffix Suffix = lsNone; // a blank and that setting appended
};

std::span<const TLanguageEntry> LanguageTable();

// Applies the loader's entries of the language file to a window; with no usable file nothing changes.
// Texts are set as plain text, never as rich text or a format string. Returns the entries whose
// target the window lacks ("Section/Key -> target"), each also logged.
QStringList ReadLanguageFor(TLanguageLoader loader, QWidget* window, const QString& fileName);
// The same with the file of the current interface language.
QStringList ReadLanguageFor(TLanguageLoader loader, QWidget* window);

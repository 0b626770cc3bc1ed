#pragma once
// The main window's commands: one table giving each action's name, menu place, caption, built-in
// shortcut, shortcut-file keyword and interface-language key. Menus, toolbar, shortcut file and
// language loader all read this table, so a command is declared once.
#include <QHash>
#include <QString>
#include <cstdint>
#include <span>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

enum TActionFlag : uint16_t {
    afCheckable = 1 << 0,
    afChecked = 1 << 1,
    afLater = 1 << 2,        // its work comes with a later part of the program: stays disabled
    afSeparator = 1 << 3,    // a separator precedes it in its menu
    afToolbar = 1 << 4,      // also on the main toolbar
    afWorkArea = 1 << 5,     // enabled only while a document is open
    afSubmenu = 1 << 6,      // the entry places a submenu (Name) into Menu
    afRadioAlign = 1 << 7,   // exclusive group of the alignment actions
    afRadioShow = 1 << 8,    // exclusive group of what the video shows
    afToolbarSep = 1 << 9,   // a toolbar separator precedes it
};

struct TActionDef
{
    const char* Name;        // object name: actSubtitleLoad, or a submenu's mnu... name
    const char* Menu;        // the menu it is placed in ("" for buttons and popups only)
    const char* Caption;     // English default text
    const char* Shortcut;    // built-in shortcut in Qt's portable text, "" for none
    const char* Keyword;     // keyword of the shortcut file, "" when it has none
    const char* LangOuter;   // language file: outer element ("Menus" or "Main")
    const char* LangSection; // section under it ("" for keys directly in the outer element)
    const char* LangKey;     // key, "" when the language file does not name it
    uint16_t Flags;
};

std::span<const TActionDef> MainActionTable();
const TActionDef* FindActionDef(const QString& name);

// Creates every action of the table on the window (so shortcuts work whatever menu is shown), places
// actions and submenus in the window's menus and toolbar, and returns them by name.
QHash<QString, QAction*> CreateMainActions(QMainWindow* window, QToolBar* toolbar);

#pragma once
// The shortcut file: "KEYWORD,shortcut" lines that replace every built-in shortcut.
#include <QHash>
#include <QKeySequence>
#include <QString>

class QAction;

// The key sequence a shortcut text of the file stands for: upper-cased, "CMD+" and "CTRL+" both mean
// the platform's command modifier (Qt's Ctrl). Empty when the text names no usable key.
QKeySequence ShortCutFromText(const QString& text);

// Applies one line of the file; unknown keywords and lines without a comma do nothing. False when the
// line set no shortcut (an unusable shortcut text still clears the action's).
bool ParseShortCuts(const QString& line, const QHash<QString, QAction*>& actions);

// Reads the file when it exists: every action loses its shortcut, then each line assigns one; how many
// lines set nothing is logged once. A file that is not a regular file of a sane size, or that has
// lines but none that sets a shortcut, changes nothing; a broken one is moved to fileName + ".bad".
// Returns whether the file was applied.
bool ReadShortCutsFromFile(const QString& fileName, const QHash<QString, QAction*>& actions);

#pragma once
// Theme icons of the main window's actions, by freedesktop name, kept apart from the action table so
// the table's rows stay as they are. Icons come from the desktop's theme; the Icons folder beside the
// executable holds a small fallback set for machines without one.
#include <QHash>
#include <QString>

class QAction;
class QToolBar;

// The freedesktop icon name of an action, "" when it has none.
QString ActionIconName(const QString& actionName);
// Sets every named action's icon; a toolbar button whose action has no icon keeps showing its text.
// shippedFolder: where the fallback set lies (empty: the Icons folder of the program).
void ApplyActionIcons(const QHash<QString, QAction*>& actions, QToolBar* toolbar, const QString& shippedFolder = {});

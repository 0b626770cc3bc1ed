#pragma once
// Message boxes of the tool dialogs. Tests install a hook that answers in place of a modal box.
#include <QString>
#include <functional>

class QWidget;

enum class TToolMessageKind { Information, YesNo };

// Returns true for "Yes" (and for an information box once it is closed).
using TToolMessageHook = std::function<bool(TToolMessageKind kind, const QString& text)>;

// Replaces the modal boxes (an empty hook restores them).
void SetToolMessageHook(TToolMessageHook hook);

// The title of every message box: the program's name.
QString ToolMessageTitle();

void ToolMessage(QWidget* parent, const QString& text);
bool ToolAskYesNo(QWidget* parent, const QString& text);

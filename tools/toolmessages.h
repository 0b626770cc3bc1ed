#pragma once
// Message boxes of the tool dialogs. Tests install a hook that answers in place of a modal box.
#include <QMessageBox>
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

// The captions of the boxes' buttons (the keys "OK", "Yes", "No", "Retry", "Cancel") in the interface
// language; the main window gives the source, without one they stay English.
void SetToolButtonTexts(std::function<QString(const char* key)> source);
// A box with the program's title and the source's button captions; returns the button chosen.
QMessageBox::StandardButton ToolMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);

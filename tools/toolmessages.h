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

// The interface language's texts of the main window's messages, by key: the boxes' buttons ("OK",
// "Yes", "No", "Retry", "Cancel") and the file dialogs' words. The main window gives the source;
// without one the boxes and dialogs keep their English.
void SetToolTexts(std::function<QString(const char* key)> source);
// The source's text of `key`; empty without a source.
QString ToolText(const char* key);
// A box with the program's title and the source's button captions, each with a mnemonic; returns
// the button chosen.
QMessageBox::StandardButton ToolMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);

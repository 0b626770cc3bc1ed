#pragma once
// The main window's file dialogs in the interface language: title, field labels and buttons.
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// Labels and buttons of the dialog in the interface language; its accept mode picks Open or Save.
void SpeakInterfaceLanguage(QFileDialog& dialog);
// A filter entry whose description is the message `key`: "Plain text (*.txt)".
QString LanguageFilter(const char* key, const QString& patterns);
// An open dialog for one existing file, titled by the message `titleKey`; empty when cancelled.
QString AskOpenFileName(QWidget* parent, const char* titleKey, const QStringList& filters);

#pragma once
// File dialogs in the interface language: title, field labels, buttons and the program's own filter
// names, from the main window's texts (SetToolTexts); without them Qt's own words stay.
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// Labels and buttons of the dialog; its accept mode picks Open or Save.
void SpeakInterfaceLanguage(QFileDialog& dialog);
// A filter entry whose description is the text of `key`: "Plain text (*.txt)".
QString LanguageFilter(const char* key, const QString& patterns);

struct TFileDialogRequest
{
    const char* TitleKey = "";
    QStringList Filters;
    QString Start; // folder or file name the dialog opens on
    QFileDialog::FileMode Mode = QFileDialog::ExistingFile;
    bool Save = false;             // a save dialog
    bool ConfirmOverwrite = false; // a save dialog asks before replacing a file; else its caller does
};
// The files chosen, empty when cancelled.
QStringList AskFileNames(QWidget* parent, const TFileDialogRequest& request);
// A folder, the dialog opening on `start`; empty when cancelled.
QString AskFolder(QWidget* parent, const QString& start);
// One existing file to open, titled by the text of `titleKey`; empty when cancelled.
QString AskOpenFileName(QWidget* parent, const char* titleKey, const QStringList& filters);

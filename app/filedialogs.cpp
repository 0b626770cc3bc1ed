/*
 * Builds Qt file dialogs whose title, field labels, buttons and filter descriptions come from the
 * message texts instead of Qt's own.
 */
#include "app/filedialogs.h"

#include "app/menumnemonics.h"
#include "app/messages.h"

#include <QFileDialog>

void SpeakInterfaceLanguage(QFileDialog& dialog)
{
    dialog.setLabelText(QFileDialog::LookIn, MessageText("FileDialogLookIn"));
    dialog.setLabelText(QFileDialog::FileName, MessageText("FileDialogFileName"));
    dialog.setLabelText(QFileDialog::FileType, MessageText("FileDialogFileType"));
    dialog.setLabelText(QFileDialog::Accept,
                        MessageText(dialog.acceptMode() == QFileDialog::AcceptSave ? "FileDialogSave" : "FileDialogOpen"));
    QString used;
    // Only the Cancel button is given a mnemonic.
    dialog.setLabelText(QFileDialog::Reject, WithMnemonic(MessageText("Cancel"), used));
}

QString LanguageFilter(const char* key, const QString& patterns)
{
    // For example, a key whose message is "Plain text" with patterns "*.txt" gives "Plain text
    // (*.txt)".
    return QStringLiteral("%1 (%2)").arg(MessageText(key), patterns);
}

QString AskOpenFileName(QWidget* parent, const char* titleKey, const QStringList& filters)
{
    QFileDialog dialog(parent, MessageText(titleKey));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    SpeakInterfaceLanguage(dialog);
    // Cancelling, or accepting with nothing selected, both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

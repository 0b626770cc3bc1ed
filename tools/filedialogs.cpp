/*
 * Builds Qt file dialogs whose captions come from the interface language through ToolText.
 * AskFileNames turns a TFileDialogRequest into a configured QFileDialog and returns the selected
 * paths; AskFolder and AskOpenFileName wrap it to return one folder or one file.
 */
#include "tools/filedialogs.h"

#include "tools/toolmessages.h"

#include <QFileInfo>

namespace {

void SetLabel(QFileDialog& dialog, QFileDialog::DialogLabel label, const char* key)
{
    // An empty translation leaves Qt's own label in place.
    if (const QString text = ToolText(key); !text.isEmpty())
        dialog.setLabelText(label, text);
}

} // namespace

void SpeakInterfaceLanguage(QFileDialog& dialog)
{
    SetLabel(dialog, QFileDialog::LookIn, "FileDialogLookIn");
    SetLabel(dialog, QFileDialog::FileName, "FileDialogFileName");
    SetLabel(dialog, QFileDialog::FileType, "FileDialogFileType");
    // The accept button reads as Save or Open to match the dialog's mode, so setAcceptMode must
    // run before this call, as AskFileNames does.
    SetLabel(dialog, QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptSave ? "FileDialogSave" : "FileDialogOpen");
    if (const QString cancel = ToolText("Cancel"); !cancel.isEmpty())
        dialog.setLabelText(QFileDialog::Reject, cancel.contains(QLatin1Char('&')) ? cancel : QLatin1Char('&') + cancel);
}

QString LanguageFilter(const char* key, const QString& patterns)
{
    // Example: a key translated as "Text files" with "*.txt" gives "Text files (*.txt)".
    return QStringLiteral("%1 (%2)").arg(ToolText(key), patterns);
}

QStringList AskFileNames(QWidget* parent, const TFileDialogRequest& request)
{
    QFileDialog dialog(parent, ToolText(request.TitleKey));
    dialog.setFileMode(request.Mode);
    if (request.Mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's own overwrite question is suppressed unless the request asks for it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    }
    if (!request.Filters.isEmpty())
        dialog.setNameFilters(request.Filters);
    // A folder start opens that folder; any other non-empty start is preselected as a file name.
    if (QFileInfo(request.Start).isDir())
        dialog.setDirectory(request.Start);
    else if (!request.Start.isEmpty())
        dialog.selectFile(request.Start);
    SpeakInterfaceLanguage(dialog);
    // Cancelling gives an empty list, which callers treat as no choice.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString AskFolder(QWidget* parent, const QString& start)
{
    TFileDialogRequest request;
    request.TitleKey = "ChooseFolderTitle";
    request.Start = start;
    request.Mode = QFileDialog::Directory;
    const QStringList names = AskFileNames(parent, request);
    return names.isEmpty() ? QString() : names.first();
}

QString AskOpenFileName(QWidget* parent, const char* titleKey, const QStringList& filters)
{
    TFileDialogRequest request;
    request.TitleKey = titleKey;
    request.Filters = filters;
    const QStringList names = AskFileNames(parent, request);
    return names.isEmpty() ? QString() : names.first();
}

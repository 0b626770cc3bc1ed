/*
 * Connects the main window's two subtitle database actions to one opener that differs only by
 * direction. Without a stored user name and password it shows a message and opens nothing.
 * Otherwise it passes the tool helper any open instance of the dialog, a factory for a new one and
 * a setup step. That step lets the dialog hand text back to the window to open.
 */
#include "app/databaseactions.h"

#include "app/mainform.h"
#include "app/messages.h"
#include "app/toolactions.h"

#include "core/settings.h"
#include "tools/opensubtitlesdialog.h"

#include <QAction>

namespace {

void OpenDatabase(TfrmMain* window, TfrmOpenSubtitles::TDirection direction)
{
    // Both the user and the password must be set; either one empty stops here.
    if (OpenSubtitles.User.isEmpty() || OpenSubtitles.Pass.isEmpty()) {
        ShowMessage(window, MessageText("ConfigureAccount"));
        return;
    }
    OpenToolDialog(OpenInstance<TfrmOpenSubtitles>(), std::nullopt, -1, [window, direction] { return new TfrmOpenSubtitles(direction, window); },
                   [window](TfrmOpenSubtitles* dialog) {
                       // Text the dialog passes back is opened through the window's
                       // OpenSubtitleFromText.
                       dialog->OpenText = [window](const QString& text) { return window->OpenSubtitleFromText(text, 0, true); };
                   });
}

} // namespace

void ConnectDatabaseActions(TfrmMain* window)
{
    const std::pair<const char*, TfrmOpenSubtitles::TDirection> actions[] = {
        {"actSubtitleImportOS", TfrmOpenSubtitles::TDirection::Import},
        {"actSubtitleExportOS", TfrmOpenSubtitles::TDirection::Export}};
    // An action the window doesn't have is skipped, so the other one is still connected.
    for (const auto& [name, direction] : actions)
        if (QAction* action = window->Action(QLatin1String(name)))
            QObject::connect(action, &QAction::triggered, window, [window, d = direction] { OpenDatabase(window, d); });
}

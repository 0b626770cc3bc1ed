#pragma once
// The settings file as the main window sees it: its layout taken into the file's workspace record at
// close, and the record applied back at start (window place, panel sizes, columns, modes, colours).
#include "app/settingsfile.h"

#include <QRect>
#include <QList>

class TfrmMain;

TWorkspaceLayout CaptureLayout(const TfrmMain& form);

// Applies what the file held: the checks of the mode actions, the columns, the colours, the window's
// place and the panel sizes. The modes themselves are switched by the caller.
void ApplyLayout(TfrmMain& form, const TWorkspaceLayout& layout);

// Applies the records that take effect at once: the show-subtitle action, the dictionary's check in the
// menu and the automatic-backup timer.
void ApplyLoadedOptions(TfrmMain& form);

// The window rectangle moved (and shrunk when needed) onto the available screen that it overlaps most,
// or onto the nearest one when it overlaps none.
QRect PlaceOnScreens(const QRect& window, const QList<QRect>& screens);

// The message telling the user that secrets an older settings file held (their names in the secret
// store) could not move into a keyring; empty when there are none.
QString SecretsNotKeptText(const QStringList& names);

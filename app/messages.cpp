/*
 * Holds the table of message keys, each with its section and English text, and shows the main
 * window's message boxes. MessageText finds a key in the table and asks the language layer for its
 * text, with the English as the default; a key missing from the table comes back as itself. Each
 * Show and Ask function first checks the message hook, and builds a modal QMessageBox only when no
 * hook is set. The box's Yes, No, Cancel or custom buttons get mnemonics from WithMnemonic,
 * sharing one string of used letters. Warnings also reach a separate warning hook, which can
 * replace the box on its own.
 */
#include "app/messages.h"

#include "app/languages.h"
#include "app/menumnemonics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

namespace {

// Section, key and English text per entry. MessageText and MessageEnglish search by key alone with
// strcmp and take the first match, so a key must not repeat, even across sections. The three
// "General" entries supply Ask's button captions, and "OK" supplies Inform's button. Placeholders
// such as %1 are filled by QString::arg at the call site.
const TMessageKey Keys[] = {
    {"Messages", "SaveChanges", "File \"%1\" has changed.%2Do you want to save the changes?."},
    {"Messages", "Untitled", "Untitled"},
    {"Messages", "LeftoverSave", "A newer text of \"%1\", written %2, is beside it in \"%3\": a save of it stopped "
                                 "before it could replace the file.%4Do you want to open the newer text, keep the file as "
                                 "it is, or delete the leftover?"},
    {"Messages", "LeftoverOpen", "&Open the newer text"},
    {"Messages", "LeftoverKeep", "&Keep the file as it is"},
    {"Messages", "LeftoverDelete", "&Delete the leftover"},
    {"Messages", "UnableToDelete", "Unable to delete: %1"},
    {"Messages", "ChangedOnDisk", "\"%1\" has changed on disk since it was opened or last saved.%2Do you want to "
                                  "replace it with the text in the editor?"},
    {"Messages", "NoDictionary", "No spelling dictionary is available. Install a hunspell dictionary (for example the "
                                 "package hunspell-en-us) and try again."},
    {"Messages", "ConfigureAccount", "Please configure your user account in settings!"},
    {"Messages", "UpdatesNotConfigured", "Updates are not configured."},
    {"Messages", "UpdatesNotConfiguredHelp", "Enter the address of the update document in Settings, page \"Network\", "
                                             "field \"Update address\"."},
    {"Messages", "ExtractWaveform", "Allow Cuewright to extract the waveform?"},
    {"Messages", "FormattingNotKept", "Formatting from the %1 file could not be kept: it changed on disk or cannot be read"},
    {"Messages", "WrittenAnew", "%1 of the %2 subtitles of the %3 file were written anew"},
    {"Messages", "OriginalFileWord", "original"},
    {"Messages", "TranslationFileWord", "translation"},
    {"Messages", "HardLinksKept", "Other hard links of %1 keep the previous text"},
    {"Messages", "OK", "OK"},
    {"Messages", "Retry", "Retry"},
    {"Messages", "SettingsNotSaved", "Unable to save the settings to %1: %2"},
    {"Messages", "LinesSelected", "%1 lines selected"},
    {"Messages", "CharCount", "%1 chars (%2 lines) @%3"},
    {"Messages", "UnableToLoad", "Unable to load: %1"},
    {"Messages", "UnableToImport", "Unable to import subtitle!"},
    {"Messages", "TextNotSubtitle", "The text is not in a subtitle format the engine knows."},
    {"Messages", "UnableToRead", "Unable to read: %1"},
    {"Messages", "UnableToReadText", "Unable to read textfile: %1"},
    {"Messages", "FileHoldsNoText", "The file holds no text."},
    {"Messages", "NotAProject", "The file is not a translation project: it names no subtitle file."},
    {"Messages", "UnableToSave", "Unable to save: %1"},
    {"Messages", "SaveBusy", "\"%1\" was not saved: another save or a join is using the subtitle engine. Save again once it has ended."},
    {"Messages", "EncodingCannotHold", "The text holds characters that the encoding %1 cannot hold.\nDo you want to save it in UTF-8 instead?"},
    {"Messages", "ReplaceFile", "%1 already exists.\nDo you want to replace it?"},
    {"Messages", "VideoNotFound", "Video file not found: %1"},
    {"Messages", "CannotPlayVideo", "Could not play video \"%1\": %2"},
    {"Messages", "WaveformUnreadable", "The waveform file \"%1\" could not be read."},
    {"Messages", "ExtractedAudioUnreadable", "The extracted audio could not be read."},
    {"Messages", "ExtractionCancelled", "Audio extraction cancelled."},
    {"Messages", "ExtractionFailed", "Audio extraction failed: %1"},
    {"Messages", "ExtractingAudio", "Extracting the audio track..."},
    {"Messages", "AudioWaveform", "Audio waveform"},
    {"Messages", "ExtractParams", "The audio extraction parameters need two \"%s\": the video file, then the WAVE file."},
    {"Messages", "Volume", "Volume"},
    {"Messages", "FakeStart", "Fake start:"},
    {"Messages", "SyncPoints", "Point 1 Subtitle: %1\r\nPoint 1 Movie: %2\r\n\r\nPoint 2 Subtitle: %3\r\nPoint 2 Movie: %4\r\n\r\nSynchronize subtitles?"},
    {"Messages", "ProjectOffline", "The collaboration project went offline: %1\nThe document is kept as it is.\n\nReconnect now?"},
    {"Messages", "ProjectRowsDiffer", "The document no longer has the project's %1 rows: changes are neither sent nor received until the rows match again."},
    {"Messages", "ProjectRowsFixed", "Rows cannot be inserted or deleted while a collaboration project is online: its service keeps a fixed list of lines. Disconnect first."},
    {"Messages", "NoSuchFile", "The file does not exist."},
    {"Messages", "NameIsFolder", "The name is a folder, not a file."},
    {"Messages", "NoReadPermission", "You have no permission to read the file."},
    {"Messages", "FileTooLarge", "The file is larger than the %1 MB the engine reads."},
    {"Messages", "FileEmpty", "The file is empty."},
    {"Messages", "UnknownFormat", "The file is not in a subtitle format the engine knows."},
    {"Messages", "NoSubtitleRead", "The file is in the %1 format, but it holds no subtitle with text and times that could be read."},
    {"Messages", "NoSuchFolder", "The folder %1 does not exist."},
    {"Messages", "FileReadOnly", "The file is read-only."},
    {"Messages", "NoWritePermission", "You have no permission to write in the folder %1."},
    {"Messages", "DiskFull", "The disk holding the folder %1 is full."},
    {"Messages", "QuotaUsed", "Your disk quota on the folder %1 is used up."},
    {"Messages", "ReadOnlyFileSystem", "The folder %1 is on a read-only file system."},
    {"Messages", "WriteFailed", "The file could not be written: %1."},
    {"Messages", "FormatCannotWrite", "The engine could not write the file in this format and encoding."},
    {"Messages", "SecretsNotKept", "No keyring is running, so these secrets from the settings file could not be moved "
                                   "into one: %1. They are used for this session only and are no longer kept in the "
                                   "settings file; enter them again in Settings when you need them."},
    {"Messages", "SecretNetworkKey", "the collaboration key"},
    {"Messages", "SecretOpenSubtitlesPass", "the subtitle database password"},
    {"Messages", "SecretTranslatorAppId", "the translator's application key"},
    {"Messages", "OpenSubtitleTitle", "Open subtitle"},
    {"Messages", "ReadSubtitleTitle", "Read subtitle"},
    {"Messages", "SaveSubtitleTitle", "Save subtitle"},
    {"Messages", "OpenProjectTitle", "Open project"},
    {"Messages", "SaveProjectTitle", "Save project"},
    {"Messages", "OpenVideoTitle", "Open video"},
    {"Messages", "AllSupportedFiles", "All supported files"},
    {"Messages", "PlainTextFiles", "Plain text"},
    {"Messages", "MediaFiles", "Media files"},
    {"Messages", "AllFiles", "All files"},
    {"Messages", "FileDialogLookIn", "Look in:"},
    {"Messages", "FileDialogFileName", "File &name:"},
    {"Messages", "FileDialogFileType", "Files of type:"},
    {"Messages", "FileDialogOpen", "&Open"},
    {"Messages", "FileDialogSave", "&Save"},
    {"Messages", "Autobackup", "Autobackup: %1"},
    {"Messages", "EngineMissing", "Could not initialize CaptionCore. Please download the file from %1 and copy it to the \"%2\" directory."},
    {"Messages", "AddFilesTitle", "Add files"},
    {"Messages", "ChooseFolderTitle", "Choose a folder"},
    {"Messages", "OutputFileTitle", "Output file"},
    {"Messages", "OpenSceneChangesTitle", "Open scene changes"},
    {"Messages", "SaveSceneChangesTitle", "Save scene changes"},
    {"Messages", "ChooseProgramTitle", "Choose a program"},
    {"Messages", "Programs", "Programs"},
    {"Messages", "LoadingFile", "Loading \"%1\"..."},
    {"Messages", "CancellingLoad", "Cancelling..."},
    {"Messages", "SavedShortened", "%1 subtitles did not fit the %2 format and were saved shortened or with \"?\" for characters it cannot hold:\n%3\nThe text in the window is unchanged."},
    {"Messages", "SaveTranslationChanges", "The translation \"%1\" has changed.%2Do you want to save the changes?"},
    {"Messages", "SecretsSessionOnly", "No keyring is running, so %1 can be kept for this session only.\nDo you want to keep "
                                       "it in the settings file instead? It is encoded there, not encrypted, and only you can "
                                       "read the file."},
    {"Messages", "NotRegularFile", "The name is not a regular file: it is a pipe, a device or a socket."},
    {"Messages", "MemoClipped", "%1 characters: too long to edit here; the first %2 are shown"},
    {"General", "Yes", "Yes"},
    {"General", "No", "No"},
    {"General", "Cancel", "Cancel"},
};

// A question in the interface language: its buttons read the language's Yes, No and Cancel, each
// with a mnemonic.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton escape)
{
    // The title is always "Cuewright". Only the standard buttons in `buttons` exist on the box.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Cuewright"), text, buttons, parent);
    // The escape answer is also the default, so Enter and Esc both pick the cautious answer the
    // caller names (Cancel or No).
    box.setDefaultButton(escape);
    box.setEscapeButton(escape);
    // Maps each standard button to its key in Keys.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "Yes"}, {QMessageBox::No, "No"}, {QMessageBox::Cancel, "Cancel"}};
    // One string of used letters for all buttons, so no two get the same mnemonic. For example,
    // Yes takes y, then No takes n, then Cancel takes c.
    QString used;
    // button() gives null for a standard button the box lacks, so a Yes/No box skips the Cancel
    // caption.
    for (const auto& [button, key] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(WithMnemonic(MessageText(key), used));
    box.exec();
    // Closing the box with Esc reports the escape button as the one clicked.
    return box.standardButton(box.clickedButton());
}

// A message with the language's OK button; reason, when given, is the box's informative text.
void Inform(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& reason)
{
    // The reason becomes the informative text; ShowMessage passes an empty one.
    QMessageBox box(icon, QStringLiteral("Cuewright"), text, QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    // The OK caption comes from the language, with no mnemonic added.
    box.button(QMessageBox::Ok)->setText(MessageText("OK"));
    box.exec();
}

// A function-local static, built on first use and shared by every Show and Ask function.
TMessageHook& Hook()
{
    static TMessageHook hook;
    return hook;
}

// Held separately from the message hook, so either can be set alone.
TWarningHook& WarningHook()
{
    static TWarningHook hook;
    return hook;
}

}  // namespace

// An empty function clears the hook, and the box returns unless the message hook is set.
void SetWarningHook(TWarningHook hook)
{
    WarningHook() = std::move(hook);
}

// If both hooks are set, the warning hook gets text and reason, and the message hook gets the text
// as Information. If only the warning hook is set, it replaces the box. If neither is set, a
// warning box shows.
void ShowWarning(QWidget* parent, const QString& text, const QString& reason)
{
    // Called first, and it does not stop the message hook from also running.
    if (WarningHook())
        WarningHook()(text, reason);
    // The message hook sees the text without the reason, and no box appears.
    if (Hook()) {
        Hook()(TMessageKind::Information, text);
        return;
    }
    // A warning hook on its own also suppresses the box.
    if (WarningHook())
        return;
    Inform(parent, QMessageBox::Warning, text, reason);
}

void SetMessageHook(TMessageHook hook)
{
    Hook() = std::move(hook);
}

// With a hook set, the hook replaces the box entirely; its answer is ignored.
void ShowMessage(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(TMessageKind::Information, text);
        return;
    }
    Inform(parent, QMessageBox::Information, text, QString());
}

TMessageAnswer AskYesNoCancel(QWidget* parent, const QString& text)
{
    // The hook's answer is returned as given, which may also be Ok.
    if (Hook())
        return Hook()(TMessageKind::YesNoCancel, text);
    // Cancel is both the default and the escape button.
    switch (Ask(parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TMessageAnswer::Yes;
    case QMessageBox::No:
        return TMessageAnswer::No;
    // Covers Cancel and any other result, such as a box closed without a standard button.
    default:
        return TMessageAnswer::Cancel;
    }
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    // Any answer except Yes counts as false, including Cancel and Ok.
    if (Hook())
        return Hook()(TMessageKind::YesNo, text) == TMessageAnswer::Yes;
    // No is the default and escape button, so Enter or Esc declines.
    return Ask(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// The hook answer maps to a button index. For example, with buttons {"Open","Keep","Delete"} and
// escape 1, Yes gives 0, No gives 1 and Cancel gives 2. With only two buttons, Cancel gives the
// escape index. Yes gives 0 even when `buttons` is empty.
int AskChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escape)
{
    if (Hook()) {
        switch (Hook()(TMessageKind::Choice, text)) {
        case TMessageAnswer::Yes: return 0;
        case TMessageAnswer::No: return buttons.size() > 1 ? 1 : escape;
        case TMessageAnswer::Cancel: return buttons.size() > 2 ? 2 : escape;
        default: return escape;
        }
    }
    // Created without standard buttons; the caller's captions are added as action buttons in
    // order, so their index in `pressed` is their index in `buttons`.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Cuewright"), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> pressed;
    // Shared letters, so each caption gets a distinct mnemonic where one is free.
    QString used;
    for (const QString& caption : buttons)
        pressed << box.addButton(WithMnemonic(caption, used), QMessageBox::ActionRole);
    // An escape index outside the buttons sets neither a default nor an escape button.
    if (escape >= 0 && escape < pressed.size()) {
        // addButton with a text creates a QPushButton, so the cast is what setDefaultButton needs.
        box.setDefaultButton(qobject_cast<QPushButton*>(pressed[escape]));
        box.setEscapeButton(pressed[escape]);
    }
    box.exec();
    const qsizetype index = pressed.indexOf(box.clickedButton());
    // No button found among `pressed` (the box was closed another way) gives `escape`.
    return index >= 0 ? int(index) : escape;
}

// A view over the static table, valid for the whole run.
std::span<const TMessageKey> MessageKeys()
{
    return Keys;
}

// Unlike MessageText, it ignores the interface language; an unknown key comes back as its own
// Latin-1 text.
QString MessageEnglish(const char* key)
{
    for (const TMessageKey& k : Keys)
        if (std::strcmp(k.Key, key) == 0)
            return QString::fromUtf8(k.English);
    return QString::fromLatin1(key);
}

// The key is kept in the property so a language reload can find the control and set its tooltip
// again.
void SetMessageTip(QWidget* control, const char* key)
{
    control->setProperty("messageTip", QByteArray(key));
    control->setToolTip(MessageText(key));
}

// The same for a label's text, under the property "messageText".
void SetMessageLabel(QLabel* label, const char* key)
{
    label->setProperty("messageText", QByteArray(key));
    label->setText(MessageText(key));
}

// LanguageText gets the English text as the value to use when the language has none for
// Section/Key.
QString MessageText(const char* key)
{
    for (const TMessageKey& k : Keys)
        if (std::strcmp(k.Key, key) == 0)
            return LanguageText(k.Section, k.Key, QString::fromUtf8(k.English));
    return QString::fromLatin1(key);
}

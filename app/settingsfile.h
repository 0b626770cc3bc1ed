#pragma once
// The settings file CUDR.xml: the settings records and the main window's layout, read once at start
// and written once at close. Written by a small serialiser of our own so its bytes are fixed (UTF-8
// with BOM, LF, two-space indent, five top-level elements); read with pugixml.
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// A layout's position and size as the file stores it.
struct TLayoutRect
{
    float X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const TLayoutRect&) const = default;
};

// The window-layout part of the file ("CUDR.Workspace"), kept apart from the window so the file can be
// read and written without one. Has... tells which children the file held: only those are applied.
struct TWorkspaceLayout
{
    std::array<uint32_t, 6> Colors{};
    bool HasColors = false;
    int32_t MainX = 0, MainY = 0, MainW = 0, MainH = 0;
    bool Simple = true;
    bool HasMain = false;
    TLayoutRect Editor;
    bool Translator = false;
    bool HasEditor = false;
    TLayoutRect Subtitles;
    // number, pause, show, hide, duration, style, actor
    std::array<bool, 7> Columns{true, true, true, true, true, false, false};
    bool HasSubtitles = false;
    TLayoutRect Visual;
    bool HasVisual = false;
    TLayoutRect Video;
    bool VideoVisible = false, AutoScroll = false;
    bool HasVideo = false;
    TLayoutRect Waveform;
    bool WaveformVisible = false;
    bool HasWaveform = false;
    bool HasWorkspace = false;
};

enum class TSettingsLoad { NoFile, Loaded, Malformed };

struct TSettingsLoadResult
{
    TSettingsLoad Status = TSettingsLoad::NoFile;
    // What was ignored or could not be read, one line each (also logged).
    QStringList Ignored;
    // Secrets an older file held that no keyring took (their names in the secret store): they last
    // for this session only, and the next save leaves them out of the file.
    QStringList SecretsNotKept;
};

// The bytes of the settings file for the records as they stand and the given layout.
QByteArray SettingsFileBytes(const TWorkspaceLayout& layout);
// The same with the named secrets written into the file (Base64), as where no keyring keeps them and
// the user chose the file.
QByteArray SettingsFileBytes(const TWorkspaceLayout& layout, const QStringList& secretsInFile);

// Writes the file atomically with mode 0600 and puts the secrets in the secret store; the file holds
// none of them, but the logins' secrets no store took when Options.SecretsInFile is set. False with *error
// set when the file could not be written; the previous file then stays as it was.
bool SaveSettings(const QString& fileName, const TWorkspaceLayout& layout, QString* error = nullptr);

// Reads the file over the records. A file that is not well-formed (or too large to be one) is logged,
// copied aside to fileName + ".bad" and changes nothing. A value that cannot be read keeps its field.
TSettingsLoadResult LoadSettings(const QString& fileName, TWorkspaceLayout& layout);

// The values of the keys under "CUDR.Settings" as the records hold them, in the file's text form.
QMap<QString, QString> SettingsValues();
// Before the file is written again: every key whose record still holds its value of `loaded` (taken
// after reading the file) takes the value the file holds now, so a value written into the file while
// the program ran survives unless the program changed that setting itself.
void KeepHandEdits(const QString& fileName, const QMap<QString, QString>& loaded);

// The keys under "CUDR.Settings", in file order.
QStringList SettingsKeys();

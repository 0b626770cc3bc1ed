#pragma once
// Where the program finds its data and writes its files.
// Read-only data folders are looked up beside the executable, then in the installed data folders (the
// engine in <prefix>/lib/cuewright, the rest in <prefix>/share/cuewright, found from the program in
// <prefix>/bin, then the desktop's data folders); everything
// the program writes lives in the per-user data folder, created when missing. Folders end with "/".

#include <QDateTime>
#include <QString>

QString UserDataFolder();

QString CCORFolder();
QString CustomFormatFolder();
QString OCRFolder();
QString DictionariesFolder();
QString LanguageFolder();
// The fallback icons for desktops without an icon theme.
QString IconFolder();
// Created (with its parents) on every call.
QString WaveformFolder();

QString StylesFileName();
QString ActorsFileName();
QString ShortcutFileName();
QString SettingsFileName();
QString MRUFileName();
QString DebugFileName();
QString LanguageFileName(const QString& language);

// "ddMMyyyy_HHmmss_" and the document's file-name part ("untitled" without one) inside AutoBackup, which is
// created when missing. The caller sets the extension.
QString AutoBackupFileName(const QString& textFileName, const QDateTime& now = QDateTime::currentDateTime());
// The WAVE file audio extraction writes for a media file, in the Waveforms folder: its name, "-", the first
// eight hex digits of the SHA-1 of its full path, and ".wav".
QString WaveformFileName(const QString& mediaFileName);
// The file itself when it exists, else the same name in the Waveforms folder when that exists, else "".
QString FindWaveformFile(const QString& fileName);

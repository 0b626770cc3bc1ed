/*
 * Resolves the program's read-only data folders and its per-user files to paths ending with "/".
 * DataFolder tries the folder beside the executable, then the install-relative folder, then the
 * desktop's application data folders, and falls back to the path beside the executable. UserFolder
 * and UserDataFolder create their folder under the writable per-user location before returning it.
 * The file-name helpers append fixed names, a timestamp or a path hash to these folders, so each
 * call may touch the file system.
 */
#include "util/folders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString WithSlash(const QString& folder)
{
    // Adds the slash only when it is missing, so callers can append a file name directly and a
    // path that already ends in a slash does not get two.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// installedBase: where `cmake --install` puts the folder, relative to the program's own folder.
QString DataFolder(const QString& name, const char* installedBase = CW_INSTALL_DATA_FROM_BIN)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = WithSlash(programFolder) + name;
    // The folder beside the executable wins, so a copy run from its own folder uses its own data
    // over an installed one.
    if (QFileInfo(beside).isDir())
        return WithSlash(beside);
    // cleanPath folds the relative base: with the program in /usr/bin and a base of
    // "../share/cuewright", "OCR" resolves to "/usr/share/cuewright/OCR".
    const QString installed = QDir::cleanPath(programFolder + u'/' + QLatin1String(installedBase) + u'/' + name);
    if (QFileInfo(installed).isDir())
        return WithSlash(installed);
    // locate searches the standard AppData locations in order and returns the first existing
    // directory, or an empty string.
    const QString located = QStandardPaths::locate(QStandardPaths::AppDataLocation, name, QStandardPaths::LocateDirectory);
    if (!located.isEmpty())
        return WithSlash(located);
    // Nothing found: the folder beside the executable, so callers simply find no files there.
    return WithSlash(beside);
}

QString UserFolder(const QString& name)
{
    const QString folder = UserDataFolder() + name;
    // mkpath also creates missing parents and succeeds when the folder already exists.
    QDir().mkpath(folder);
    return WithSlash(folder);
}

} // namespace

QString UserDataFolder()
{
    // For AppDataLocation, writableLocation depends on the application and organization names set
    // on QCoreApplication.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return WithSlash(folder);
}

// The engine folder uses the library-relative install base instead of the data one.
QString CCORFolder() { return DataFolder(QStringLiteral("CaptionCore"), CW_INSTALL_LIB_FROM_BIN); }
QString CustomFormatFolder() { return DataFolder(QStringLiteral("CustomFormats")); }
QString OCRFolder() { return DataFolder(QStringLiteral("OCR")); }
QString DictionariesFolder() { return DataFolder(QStringLiteral("Dictionaries")); }
QString LanguageFolder() { return DataFolder(QStringLiteral("Languages")); }
QString IconFolder() { return DataFolder(QStringLiteral("Icons")); }
QString WaveformFolder() { return UserFolder(QStringLiteral("Waveforms")); }

QString StylesFileName() { return UserDataFolder() + QStringLiteral("CUDR.kns"); }
QString ActorsFileName() { return UserDataFolder() + QStringLiteral("CUDR.act"); }
QString ShortcutFileName() { return UserDataFolder() + QStringLiteral("CUDR.key"); }
QString SettingsFileName() { return UserDataFolder() + QStringLiteral("CUDR.xml"); }
QString MRUFileName() { return UserDataFolder() + QStringLiteral("CUDR.mru"); }
QString DebugFileName() { return UserDataFolder() + QStringLiteral("CUDR.log"); }

QString LanguageFileName(const QString& language)
{
    return LanguageFolder() + language + QStringLiteral(".xml");
}

QString AutoBackupFileName(const QString& textFileName, const QDateTime& now)
{
    const QString name = textFileName.isEmpty() ? QStringLiteral("untitled") : QFileInfo(textFileName).fileName();
    // Only the file-name part of the document is kept, so the backup lands in AutoBackup whatever
    // folder the document is in.
    return UserFolder(QStringLiteral("AutoBackup")) + now.toString(QStringLiteral("ddMMyyyy_HHmmss_")) + name;
}

QString WaveformFileName(const QString& mediaFileName)
{
    // A short hash of the full path keeps two videos of the same name in different folders apart.
    const QByteArray path = QFileInfo(mediaFileName).absoluteFilePath().toUtf8();
    // Eight hex digits are the digest's first four bytes. Hashing the absolute path makes a
    // relative and an absolute name of one file agree.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(8));
    // completeBaseName drops only the last extension, so "clip.part1.mkv" keeps "clip.part1"
    // before the dash.
    return WaveformFolder() + QFileInfo(mediaFileName).completeBaseName() + QLatin1Char('-') + hash + QStringLiteral(".wav");
}

QString FindWaveformFile(const QString& fileName)
{
    // This is computed first, so the Waveforms folder is created even when the file is found
    // elsewhere.
    const QString folder = WaveformFolder();
    if (QFileInfo(fileName).isFile())
        return fileName;
    // Only the file-name part is looked up, so a stored path whose folder no longer holds the file
    // can still match a copy in Waveforms.
    const QString inFolder = folder + QFileInfo(fileName).fileName();
    return QFileInfo(inFolder).isFile() ? inFolder : QString();
}

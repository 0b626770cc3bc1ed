#include "app/mediafiles.h"

#include <QFileInfo>

bool isVideoFile(const QString& extension)
{
    static const char* const Extensions[] = {".asf", ".avi", ".avs", ".divx", ".flv", ".m1v", ".mov", ".mp3", ".mp4",
                                             ".mpeg", ".mpg", ".mkv", ".ogg", ".ogm", ".qt", ".vob", ".wav", ".wmv"};
    for (const char* e : Extensions)
        if (extension == QLatin1String(e))
            return true;
    return false;
}

QString MediaExists(const QString& subtitleFileName)
{
    static const char* const Candidates[] = {".avi", ".mp4", ".mpg", ".mpeg", ".mkv"};
    QString name = subtitleFileName;
    for (qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0; dot = name.lastIndexOf(QLatin1Char('.'))) {
        name.truncate(dot);
        for (const char* ext : Candidates) {
            const QString candidate = name + QLatin1String(ext);
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return QString();
}

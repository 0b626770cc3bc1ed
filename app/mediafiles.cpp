#include "app/mediafiles.h"

#include <QFileInfo>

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

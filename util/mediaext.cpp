/*
 * Reports whether the extension equals one entry of a fixed list of audio and video extensions,
 * compared exactly.
 */
#include "util/mediaext.h"

bool isVideoFile(const QString& extension)
{
    static const char* const Extensions[] = {".asf", ".avi", ".avs", ".divx", ".flv", ".m1v", ".mov", ".mp3", ".mp4",
                                             ".mpeg", ".mpg", ".mkv", ".ogg", ".ogm", ".qt", ".vob", ".wav", ".wmv"};
    for (const char* e : Extensions)
        if (extension == QLatin1String(e))
            return true;
    return false;
}

#pragma once
// Recognising media files and finding the video that belongs to a subtitle file.
#include "util/mediaext.h" // isVideoFile

#include <QString>

// A media file beside the subtitle file: its name cut at each dot from the right, tried with .avi,
// .mp4, .mpg, .mpeg and .mkv in turn. Empty when none exists.
QString MediaExists(const QString& subtitleFileName);

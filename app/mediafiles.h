#pragma once
// Recognising media files and finding the video that belongs to a subtitle file.
#include <QString>

// True for one of the media extensions (with its dot, compared exactly: callers lower-case it).
bool isVideoFile(const QString& extension);

// A media file beside the subtitle file: its name cut at each dot from the right, tried with .avi,
// .mp4, .mpg, .mpeg and .mkv in turn. Empty when none exists.
QString MediaExists(const QString& subtitleFileName);

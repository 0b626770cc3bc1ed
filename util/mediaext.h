#pragma once
// The media-file extensions: the one list the video area, the open roads and the batch lists share.
#include <QString>

// True for one of the media extensions (with its dot, compared exactly: callers lower-case it).
bool isVideoFile(const QString& extension);

#pragma once
// The text a save left beside a file when it was stopped after writing the whole text but before
// the text took the file's place: found for a file being opened, put in the file's place, or removed.
#include <QDateTime>
#include <QString>
#include <optional>

struct TLeftoverSave {
    QString FileName; // the file it belongs to, symbolic links resolved
    QString Leftover; // the finished text beside it
    QDateTime Saved;  // when that text was written
};

// The newest finished text of the file that is newer than the file itself and was written by this
// user; nothing when there is none.
std::optional<TLeftoverSave> FindLeftoverSave(const QString& fileName);
// Puts the finished text in the file's place, as the save would have done; false (errno set) when it
// cannot.
bool FinishLeftoverSave(const TLeftoverSave& leftover);
bool RemoveLeftoverSave(const TLeftoverSave& leftover);

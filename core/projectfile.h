#pragma once

#include <QString>
#include <cstdint>

// A translation project (".stp"): the text and translation files, the video with its position and
// the focused row, in a small INI file (UTF-8 with a byte-order mark, LF line ends).
class TQVProjectFile {
public:
    explicit TQVProjectFile(const QString& fileName) : FFileName(fileName) {}

    QString FileName() const { return FFileName; }
    QString Original() const { return FOriginal; }
    void SetOriginal(const QString& value) { FOriginal = value; }
    QString Translation() const { return FTranslation; }
    void SetTranslation(const QString& value) { FTranslation = value; }
    QString Movie() const { return FMovieFile; }
    void SetMovie(const QString& value) { FMovieFile = value; }
    int32_t MoviePos() const { return FMoviePos; }
    void SetMoviePos(int32_t value) { FMoviePos = value; }
    int32_t FocusedNode() const { return FFocusedNode; }
    void SetFocusedNode(int32_t value) { FFocusedNode = value; }

    // A missing file or an empty name changes nothing and is no failure; false only when an
    // existing file cannot be read.
    bool ReadProject(QString* error = nullptr);
    // Keeps the file's other sections and keys; written atomically. Refuses a path that holds a line
    // break (it would split the file's lines). An empty name writes nothing and is no failure.
    bool SaveProject(QString* error = nullptr);

private:
    QString FFileName;
    QString FOriginal;
    QString FTranslation;
    QString FMovieFile;
    int32_t FMoviePos = 0;
    int32_t FFocusedNode = -1;
};

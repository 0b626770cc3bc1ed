#pragma once
// The file the document's text column came from, as it stood when it was read, and the save that
// writes back into that file's format keeping everything the user did not change: the engine loads
// the file again and is brought to the document through its edit entry points, so its writer
// writes the untouched cues, the header and whatever lies between the cues as they were.

#include "core/engineio.h"
#include "util/filestamp.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

struct TSourceFile {
    QString FileName;
    int32_t Format = 0;
    int32_t CodePage = -1; // the code page the engine read it with
    TFileStamp Stamp;
    std::array<uint64_t, 2> Digest{}; // the engine's digest of its bytes
    // The rows came from the first RowCues cues; the cues after them (a translation longer than the
    // text) were never rows and a save keeps them as they are. -1: every cue.
    int32_t RowCues = -1;
    bool IsEmpty() const { return FileName.isEmpty(); }
};

// The file of the text column (0) and of the translation column (1), as the rows came from it;
// empty while the column came from nowhere (new, imported, texts read into the text column from a
// second file, closed).
extern TSourceFile LoadedSource[2];

// The file as it is now, its bytes read; an empty record when it cannot be read.
TSourceFile RecordSourceFile(const QString& fileName, int32_t format, int32_t codePage);
// The file the engine's last save wrote (under `fileName`), from the bytes as it wrote them: nothing
// is read again. An empty record when that save failed.
TSourceFile RecordSavedFile(const QString& fileName, int32_t format, int32_t codePage);
// Whether the file on disk is still the one recorded. The file system's record decides when it can;
// only a file touched, re-linked or rewritten at the same size has its bytes read.
bool SourceFileUnchanged(const TSourceFile& source);

enum class TKeptSave {
    Saved,       // written keeping the loaded file
    Failed,      // the write failed
    NotPossible, // the loaded file is gone, changed or no longer reads: save the plain way
};

struct TKeptSaveResult {
    TKeptSave Outcome = TKeptSave::NotPossible;
    QString FileName;
    int32_t Cues = 0;      // cues of the loaded file
    int32_t WrittenAnew = 0; // of them, those not written back as the file had them
    int32_t BeyondRows = 0;  // of them, those after the rows' cues, written as they were
};

// Saves the list's texts (column 0) or translations (column 1) into `fileName` in the source's
// format, starting from the source file:
// cues of rows whose origin is gone are deleted, rows are brought into the list's order, new rows
// inserted, and every row's times, text and position set; the cues beyond the source's RowCues stay
// after the rows. beforeWrite as in SaveEngineSubtitles.
TKeptSaveResult SaveKeepingSource(const TQVSubtitles& list, int column, const TSourceFile& source, const QString& fileName,
    float fps, int32_t encoding, const std::function<bool(const QString& finalName)>& beforeWrite = {});

// The engine document of a file just opened (column 0 or 1), left open by the open road: the first
// save into that file starts from it. `engineChanges`: the engine's count right after the load; any
// use of the engine since makes it no longer the file's, and it is closed.
void KeepLoadedDocument(const TSourceFile& source, int column, float fps, quint64 engineChanges);

// What the first save into a file just read needs of it, made on the thread that read it while the
// engine still holds the file: which rows (column 0 or 1; row i from cue i for the first `rows`, all
// when negative) stand as their cues do. The next KeepLoadedDocument of that engine document takes it.
void PrepareLoadedRows(const TQVSubtitles& list, int column, int rows = -1);

// A column's texts just read from the file now in the engine (as KeepLoadedDocument): row i from cue i
// for the first `rows` rows (all when negative), the file's later cues no row's. Records the file as
// the column's source, so a save into its format keeps what the user leaves alone, and leaves its
// engine document open for that save.
void RecordLoadedColumn(TQVSubtitles& list, int column, int rows, const QString& fileName, int32_t format,
    int32_t codePage, float fps, quint64 engineChanges);

#pragma once

#include "core/subtitles.h"

// The engine's records only: its global entry points would clash with the document's own names.
#define CAPTIONCORE_TYPES_ONLY
#include "captioncore.h"
#undef CAPTIONCORE_TYPES_ONLY

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

// The file-level header records the engine takes for formats 4 (XASInfo), 17 (EBUInfo) and 9
// (Info890). The texts are kept here; THeaderRecord lays them out for one save.
struct TXASInfoData {
    QByteArray Language;
    QByteArray FontName;
    uint8_t FontSize = 0;
    uint32_t FontColor = 0;
    uint8_t X = 0;
    uint8_t Y = 0;
    uint8_t W = 0;
    uint8_t H = 0;
    uint8_t Alignment = 0;
};

struct TEBUInfoData {
    uint8_t DiskFormatCode = 0;
    QByteArray CodePageNumber;
    uint8_t DisplayStandardCode = 0;
    QByteArray CharCodeTableNumber;
    QByteArray LanguageCode;
    QByteArray CountryOrigin;
    QByteArray MaxNumberDisplayableChars;
    QByteArray MaxNumberDisplayableRows;
};

extern TXASInfoData XASInfo;
extern TEBUInfoData EBUInfo;
// What EBUInfo holds at start-up: the values a user who never changed them has.
TEBUInfoData DefaultEBUInfo();
extern T890_Info Info890;

// The header record of a format as the engine reads it (texts as NUL-terminated pointers, null when
// empty), copied from the globals so it stays valid for the whole save; null for other formats.
class THeaderRecord {
public:
    explicit THeaderRecord(int32_t formatIndex);
    THeaderRecord(const THeaderRecord&) = delete;
    THeaderRecord& operator=(const THeaderRecord&) = delete;
    const void* Data() const { return FData; }

private:
    TXASInfoData FXASTexts;
    TEBUInfoData FEBUTexts;
    TXAS_Info FXAS{};
    TEBU_Info FEBU{};
    T890_Info F890{};
    const void* FData = nullptr;
};

// Per-item position records built for one save (formats 17, 27 and 33), owned until it ends.
class TPositionRecords {
public:
    // The item's record for the format, or null when the format carries none.
    const void* Add(int32_t formatIndex, const TSubtitleItem& item);
    int Count() const { return static_cast<int>(FKind2.size() + FKind3.size() + FKind5.size()); }

private:
    std::deque<TExtraInfoKind2> FKind2;
    std::deque<TExtraInfoKind3> FKind3;
    std::deque<TExtraInfoKind5> FKind5;
};

// Applies an engine position record of the given kind (2, 3 or 5; only the low 8 bits count) to the
// item's alignment and position; other kinds and a null record change nothing.
void ReadExtraInfo(int32_t kind, const void* record, TSubtitleItem& item);

// An engine text as the document keeps it: CR LF, CR and LF each become "|".
QString FromEngineText(QString text);

// Appends the engine document's subtitles to the list: times, text with its line breaks as "|",
// position from the record, marked when the text is all capitals. Returns the number appended. goOn,
// when given, hears every so many rows how many of how many are read and stops the reading by
// answering false: -1 is returned then, with the rows read so far appended.
int ReadEngineSubtitles(TQVSubtitles& list, const std::function<bool(int done, int count)>& goOn = {});

struct TEngineSaveResult {
    QString FileName; // the name written (or attempted)
    bool Saved = false;
};

// Fills a new engine document from the list's text (column 0) or translation (column 1) and saves
// it under the name, as given, with the format's header; the engine document is closed and the
// position records freed before it returns. beforeWrite, when given, sees the name before the
// write and may refuse it (the save then counts as failed). textsFormat: the format the texts were
// read from, 0 for none; a save into it keeps their markup as it stands. Logs its engine steps.
TEngineSaveResult SaveEngineSubtitles(const TQVSubtitles& list, const QString& fileName, int column,
    int32_t formatIndex, float fps, int32_t encoding,
    const std::function<bool(const QString& finalName)>& beforeWrite = {}, int32_t textsFormat = 0);

/* libCaptionCore: the subtitle-format engine. The one public header, shared by the engine and the
 * program's bridge, which loads the library at run time and looks every entry point up by name.
 *
 * Conventions at the boundary:
 * - integers are 32-bit signed; times in milliseconds; subtitle indexes 0-based; format indexes
 *   1-based (1..GetSupportedFormatsCount()); format index 0 on load means "detect".
 * - encodings are code page numbers; -1 asks for the engine's default.
 * - strings passed in are NUL-terminated UTF-16; a null pointer is read as an empty string.
 * - results of type int32_t that report an outcome are nonzero on success.
 * - returned texts use CR LF between lines and follow the two-call protocol: the caller passes a
 *   buffer and a pointer to its length in code units; the engine copies at most that many code
 *   units (no terminator) and stores the full length it needs. A first call with length 0 asks
 *   for the size only.
 * - record pointers returned by the engine stay valid until the engine document is closed.
 */
#ifndef CAPTIONCORE_H
#define CAPTIONCORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define CC_EXTERN_C extern "C"
#else
#define CC_EXTERN_C
#include <uchar.h>
#endif

#if defined(_WIN32)
#define CC_API CC_EXTERN_C __declspec(dllexport)
#else
#define CC_API CC_EXTERN_C __attribute__((visibility("default")))
#endif

/* The largest file the engine reads, in bytes: a larger one is refused rather than read into memory. */
#define CC_MAX_FILE_SIZE ((size_t)512 << 20)

/* A save writes the new text beside the file and renames it over the file. Once the whole text is on
 * disk it is named "." + the file's name + CC_FINISHED_SAVE_TAG + six letters or digits; a save
 * stopped before the rename (killed, or the machine down) leaves it there, newer than the file. */
#define CC_FINISHED_SAVE_TAG ".cw-saved-"
#define CC_FINISHED_SAVE_RANDOM_CHARS 6

/* ---- File-level header records, passed as the last argument of SaveSubtitleFile. ----
 * Text fields are pointers to NUL-terminated 8-bit text, or null when empty. */

/* Format 4 (iTunes Timed Text). */
typedef struct TXAS_Info {
    const char* Language;
    const char* FontName;
    uint8_t FontSize;
    uint32_t FontColor;
    uint8_t X;
    uint8_t Y;
    uint8_t W;
    uint8_t H;
    uint8_t Alignment;
} TXAS_Info;

/* Format 17 (EBU STL): the general subtitle information block. */
typedef struct TEBU_Info {
    uint8_t DiskFormatCode; /* 0 STL25.01, 1 STL30.01 */
    const char* CodePageNumber;
    uint8_t DisplayStandardCode;
    const char* CharCodeTableNumber;
    const char* LanguageCode;
    const char* CountryOrigin;
    const char* MaxNumberDisplayableChars;
    const char* MaxNumberDisplayableRows;
} TEBU_Info;

/* Format 9 (Cavena 890): fixed-width 8-bit fields, NUL-padded, unterminated when full. */
typedef struct T890_Info {
    char Reserved0[2];
    char TapeNumber[38];
    char TranslatedTitle[28];
    char Translator[37];
    char TranslatedEpisode[33];
    char Reserved138[10];
    char Comments[39];
    char PrimaryFont[7];
    char Reserved194[1];
    char Reserved195[23];
    char OriginalTitle[28];
    char SecondaryFont[7];
    char Reserved253[1];
    char Reserved254[2];
    char StartTimecode[11];
    char Reserved267[26];
    char Producer[38];
    char EpisodeTitle[57];
} T890_Info;

/* ---- Per-subtitle position records (extra info). ----
 * GetSubtitleExtraInfoType reports the kind a loaded file carries; AddSubtitle takes the record of
 * the kind of the format that will be saved (17: kind 2, 27: kind 3, 33: kind 5). */

/* Kind 2 (EBU STL): vertical position and justification. */
typedef struct TExtraInfoKind2 {
    uint8_t Reserved0;
    uint8_t VerticalPosition;
    uint8_t Alignment;
    uint8_t Reserved3;
} TExtraInfoKind2;

/* Kind 3 (Advanced SubStation Alpha): the \pos(x,y) of an event. */
typedef struct TExtraInfoKind3 {
    int32_t X;
    int32_t Y;
} TExtraInfoKind3;

/* Kind 5 (TTML/DFXP): the region rectangle; right is stored before top. */
typedef struct TExtraInfoKind5 {
    int32_t Left;
    int32_t Right;
    int32_t Top;
    int32_t Bottom;
} TExtraInfoKind5;

/* ---- File records. ----
 * What identifies one version of a file on disk: its device and inode, its size, its modification and
 * status-change times, and a digest of its bytes, keyed once per load of the engine. Records with the
 * same size and digest stand for the same bytes. */
typedef struct TFileRecord {
    uint64_t Device;
    uint64_t Inode;
    int64_t Size;
    int64_t ModifiedSeconds;
    int64_t ModifiedNanoseconds;
    int64_t ChangedSeconds;
    int64_t ChangedNanoseconds;
    uint64_t Digest[2];
} TFileRecord;

enum {
    CC_EXTRAINFO_NONE = 0,
    CC_EXTRAINFO_EBU = 2,
    CC_EXTRAINFO_XY = 3,
    CC_EXTRAINFO_RECT = 5
};

#ifdef __cplusplus
static_assert(sizeof(void*) != 8 || (sizeof(TXAS_Info) == 32 && offsetof(TXAS_Info, FontName) == 8 &&
    offsetof(TXAS_Info, FontSize) == 16 && offsetof(TXAS_Info, FontColor) == 20 &&
    offsetof(TXAS_Info, X) == 24 && offsetof(TXAS_Info, Alignment) == 28), "TXAS_Info layout");
static_assert(sizeof(void*) != 8 || (sizeof(TEBU_Info) == 64 && offsetof(TEBU_Info, CodePageNumber) == 8 &&
    offsetof(TEBU_Info, DisplayStandardCode) == 16 && offsetof(TEBU_Info, CharCodeTableNumber) == 24 &&
    offsetof(TEBU_Info, LanguageCode) == 32 && offsetof(TEBU_Info, CountryOrigin) == 40 &&
    offsetof(TEBU_Info, MaxNumberDisplayableChars) == 48 &&
    offsetof(TEBU_Info, MaxNumberDisplayableRows) == 56), "TEBU_Info layout");
static_assert(sizeof(T890_Info) == 388 && offsetof(T890_Info, TapeNumber) == 2 &&
    offsetof(T890_Info, TranslatedTitle) == 40 && offsetof(T890_Info, Translator) == 68 &&
    offsetof(T890_Info, TranslatedEpisode) == 105 && offsetof(T890_Info, Reserved138) == 138 &&
    offsetof(T890_Info, Comments) == 148 && offsetof(T890_Info, PrimaryFont) == 187 &&
    offsetof(T890_Info, Reserved194) == 194 && offsetof(T890_Info, Reserved195) == 195 &&
    offsetof(T890_Info, OriginalTitle) == 218 && offsetof(T890_Info, SecondaryFont) == 246 &&
    offsetof(T890_Info, Reserved253) == 253 && offsetof(T890_Info, Reserved254) == 254 &&
    offsetof(T890_Info, StartTimecode) == 256 && offsetof(T890_Info, Reserved267) == 267 &&
    offsetof(T890_Info, Producer) == 293 && offsetof(T890_Info, EpisodeTitle) == 331, "T890_Info layout");
static_assert(sizeof(TExtraInfoKind2) == 4 && offsetof(TExtraInfoKind2, VerticalPosition) == 1 &&
    offsetof(TExtraInfoKind2, Alignment) == 2, "kind 2 layout");
static_assert(sizeof(TExtraInfoKind3) == 8 && offsetof(TExtraInfoKind3, Y) == 4, "kind 3 layout");
static_assert(sizeof(TExtraInfoKind5) == 16 && offsetof(TExtraInfoKind5, Right) == 4 &&
    offsetof(TExtraInfoKind5, Top) == 8 && offsetof(TExtraInfoKind5, Bottom) == 12, "kind 5 layout");
static_assert(sizeof(TFileRecord) == 72 && offsetof(TFileRecord, Digest) == 56, "file record layout");
#endif

/* Pointer types for a run-time lookup with dlsym. */
typedef int32_t (*TCC_GetModuleVersion)(void);
typedef int32_t (*TCC_GetModuleDescription)(char16_t*, int32_t*);
typedef int32_t (*TCC_GetSupportedFormatsCount)(void);
typedef int32_t (*TCC_LoadSubtitleFromText)(const char16_t*, float, int32_t);
typedef int32_t (*TCC_LoadSubtitleFile)(const char16_t*, float, int32_t, int32_t, int32_t);
typedef void (*TCC_CreateNewSubtitle)(void);
typedef int32_t (*TCC_GetFileFormat)(const char16_t*);
typedef int32_t (*TCC_SaveSubtitleFile)(const char16_t*, int32_t, float, int32_t, int32_t, int32_t, const void*);
typedef int32_t (*TCC_CloseSubtitleFile)(void);
typedef int32_t (*TCC_AddSubtitle)(int32_t, int32_t, const char16_t*, const void*);
typedef int32_t (*TCC_InsertSubtitle)(int32_t, int32_t, int32_t, const char16_t*);
typedef int32_t (*TCC_MoveSubtitle)(int32_t, int32_t);
typedef int32_t (*TCC_DeleteSubtitle)(int32_t);
typedef int32_t (*TCC_ClearSubtitles)(void);
typedef int32_t (*TCC_GetSubtitleText)(int32_t, char16_t*, int32_t*);
typedef int32_t (*TCC_GetSubtitle)(int32_t, int32_t*, int32_t*, char16_t*, int32_t*);
typedef int32_t (*TCC_GetSubtitleExtraInfoType)(void);
typedef int32_t (*TCC_GetSubtitleExtraInfo)(int32_t, void**);
typedef int32_t (*TCC_SetSubtitle)(int32_t, int32_t, int32_t, const char16_t*);
typedef int32_t (*TCC_GetSubtitleCount)(void);
typedef int32_t (*TCC_GetCurrentFormat)(char16_t*, int32_t*, int32_t*);
typedef int32_t (*TCC_GetCurrentCodePage)(void);
typedef void (*TCC_SetAbsoluteDelay)(int32_t, int32_t, int32_t);
typedef int32_t (*TCC_GetSubtitleWorkWithTags)(void);
typedef void (*TCC_SetSubtitleWorkWithTags)(int32_t);
typedef int32_t (*TCC_GetFormatInformation)(int32_t, char16_t*, char16_t*, int32_t*, int32_t*);
typedef int32_t (*TCC_IsFrameBased)(int32_t);
typedef int32_t (*TCC_GetFormatName)(int32_t, char16_t*, int32_t*);
typedef int32_t (*TCC_GetFormatIndex)(const char16_t*);
typedef int32_t (*TCC_GetSavedAnewCount)(void);
typedef int32_t (*TCC_GetSavedLossCount)(void);
typedef int32_t (*TCC_GetSavedFileRecord)(TFileRecord*);
typedef int32_t (*TCC_GetFileRecord)(const char16_t*, TFileRecord*);
/* A load's progress, called on the loading thread with the share done in thousandths (0..1000, never
 * going back); returning 0 stops the load. */
typedef int32_t (*TCC_LoadMonitor)(void* context, int32_t permille);
typedef void (*TCC_SetLoadMonitor)(TCC_LoadMonitor, void*);
typedef void (*TCC_SetSubtitleTextsFormat)(int32_t);

#endif /* CAPTIONCORE_H */

/* A consumer that needs only the records and pointer types (a loader with names of its own)
 * defines CAPTIONCORE_TYPES_ONLY before including this header; the entry points then stay
 * undeclared in that inclusion. */
#if !defined(CAPTIONCORE_TYPES_ONLY) && !defined(CAPTIONCORE_ENTRY_POINTS)
#define CAPTIONCORE_ENTRY_POINTS

/* ---- Entry points (35). ---- */

/* Version as hex with the point before the last two digits: 0x100 is 1.00. */
CC_API int32_t GetModuleVersion(void);
CC_API int32_t GetModuleDescription(char16_t* buffer, int32_t* length);
CC_API int32_t GetSupportedFormatsCount(void);

/* Loads a UTF-16 text into a new engine document; format 0 detects. */
CC_API int32_t LoadSubtitleFromText(const char16_t* text, float fps, int32_t formatIndex);
/* Loads a file; append nonzero adds its subtitles after those of the open document. */
CC_API int32_t LoadSubtitleFile(const char16_t* fileName, float fps, int32_t formatIndex, int32_t encoding,
    int32_t append);
CC_API void CreateNewSubtitle(void);
/* Detected format index of a file, 0 when none; decided from the file's head (its first MiB). */
CC_API int32_t GetFileFormat(const char16_t* fileName);
/* Saves subtitles fromIndex..toIndex (-1, -1: all) with the format's header record or null. */
CC_API int32_t SaveSubtitleFile(const char16_t* fileName, int32_t formatIndex, float fps, int32_t encoding,
    int32_t fromIndex, int32_t toIndex, const void* header);
CC_API int32_t CloseSubtitleFile(void);

/* Returns the new index or -1. The record is read when the document is saved in the format of its
 * kind, so it must stay valid until then. */
CC_API int32_t AddSubtitle(int32_t initialTime, int32_t finalTime, const char16_t* text, const void* extraInfo);
CC_API int32_t InsertSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const char16_t* text);
CC_API int32_t MoveSubtitle(int32_t oldIndex, int32_t newIndex);
CC_API int32_t DeleteSubtitle(int32_t index);
CC_API int32_t ClearSubtitles(void);
/* Text of the subtitle shown at a time (initial <= time < final). */
CC_API int32_t GetSubtitleText(int32_t time, char16_t* buffer, int32_t* length);
CC_API int32_t GetSubtitle(int32_t index, int32_t* initialTime, int32_t* finalTime, char16_t* buffer,
    int32_t* length);
CC_API int32_t GetSubtitleExtraInfoType(void);
CC_API int32_t GetSubtitleExtraInfo(int32_t index, void** extraInfo);
CC_API int32_t SetSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const char16_t* text);
CC_API int32_t GetSubtitleCount(void);
CC_API int32_t GetCurrentFormat(char16_t* buffer, int32_t* formatIndex, int32_t* length);
CC_API int32_t GetCurrentCodePage(void);
/* Shifts subtitles fromIndex..toIndex (-1: to the end / from the start) by time ms, not below 0. */
CC_API void SetAbsoluteDelay(int32_t time, int32_t fromIndex, int32_t toIndex);
CC_API int32_t GetSubtitleWorkWithTags(void);
/* Only the low byte of value counts. */
CC_API void SetSubtitleWorkWithTags(int32_t value);
CC_API int32_t GetFormatInformation(int32_t formatIndex, char16_t* description, char16_t* extensions,
    int32_t* descriptionLength, int32_t* extensionsLength);
CC_API int32_t IsFrameBased(int32_t formatIndex);
CC_API int32_t GetFormatName(int32_t formatIndex, char16_t* buffer, int32_t* length);
/* Index of a format by its name or description (case-insensitive), -1 when unknown. */
CC_API int32_t GetFormatIndex(const char16_t* name);
/* Cues of the loaded file that the last save wrote anew (every cue for a save that did not keep the
 * file), -1 before any save or after a failed one. */
CC_API int32_t GetSavedAnewCount(void);
/* Subtitles the last save wrote shortened (a line or size limit of the format) or with characters its
 * character table cannot hold written as '?'; 0 when none, -1 before any save or after a failed one. */
CC_API int32_t GetSavedLossCount(void);
/* The record of the file the last save wrote: its inode and times as renamed into place, its digest
 * taken from the bytes as they were written. 0 before any save or after a failed one. */
CC_API int32_t GetSavedFileRecord(TFileRecord* record);
/* The record of a file as it is on disk, its bytes read; 0 when it is no regular file or cannot be read. */
CC_API int32_t GetFileRecord(const char16_t* fileName, TFileRecord* record);
/* Watches the loads that follow (LoadSubtitleFile, LoadSubtitleFromText) until replaced; null watches
 * none. A load the monitor stops fails and leaves the engine document as it was before it. GetFileFormat
 * and SaveSubtitleFile hear the same monitor: stopped, the one detects nothing and the other fails
 * leaving the file as it was. */
CC_API void SetLoadMonitor(TCC_LoadMonitor monitor, void* context);
/* The format the open document's texts were read from (a document made anew has none): a save into
 * that format writes each text as it stands, markup only other formats read included. */
CC_API void SetSubtitleTextsFormat(int32_t formatIndex);

#endif /* CAPTIONCORE_ENTRY_POINTS */

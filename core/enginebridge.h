#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct TFileRecord;

// One entry of a file-dialog filter with the engine format it stands for (0: all formats, detect).
struct TDialogFilterEntry {
    QString Caption;  // "Description (*.ext;*.ext2)"
    QString Patterns; // "*.ext;*.ext2"
    int32_t FormatIndex = 0;
};

// The bridge to the format engine loaded at run time. Every operation answers its default when no
// library is loaded or the library lacks the entry point, so no caller handles a missing engine.
class TCaptionCore {
public:
    explicit TCaptionCore(const QString& libraryPath = QString());
    ~TCaptionCore();
    TCaptionCore(const TCaptionCore&) = delete;
    TCaptionCore& operator=(const TCaptionCore&) = delete;

    // False, doing nothing, when the path is empty or names no existing file.
    bool Initialize(const QString& libraryPath);
    // Closes the engine document and unloads the library; true when the loader reports success.
    bool UnInitialize();
    bool Initialized() const { return FHandle != nullptr; }

    int32_t ModuleVersion();
    QString Description();
    int32_t FormatsCount();
    bool LoadSubtitleFromString(const QString& text, float fps, int32_t formatIndex, bool append = false,
        bool reCalcTimeValues = false);
    // False without reaching the library when the file does not exist.
    bool LoadSubtitle(const QString& fileName, float fps, int32_t formatIndex, int32_t encoding, bool append = false,
        bool reCalcTimeValues = false);
    // LoadSubtitle watched: goOn hears the share done in thousandths, on the calling thread, and stops the
    // load by answering false; a stopped load leaves the engine document as it was. Without the
    // engine's watch entry point it is a plain load.
    bool LoadSubtitleWatched(const QString& fileName, float fps, int32_t formatIndex, int32_t encoding,
        const std::function<bool(int32_t permille)>& goOn);
    // Watches the loads, format detections and saves that follow until set again, as LoadSubtitleWatched
    // watches its one load: goOn answering false stops the call running, which then fails (a stopped
    // save leaves the file as it was, a stopped detection finds no format). Empty: none watched.
    void SetWatch(std::function<bool(int32_t permille)> goOn);
    void CreateNewSubtitle();
    int32_t GetFileFormat(const QString& fileName);
    bool SaveSubtitle(const QString& fileName, int32_t formatIndex, float fps, int32_t encoding, int32_t fromIndex,
        int32_t toIndex, const void* header);
    // Counts every call that makes, changes or closes the engine document: a caller that leaves a
    // document open knows it is still its own while the count stays where it left it.
    quint64 DocumentChanges() const { return FDocumentChanges; }
    // Why the last SaveSubtitle failed, as the file system said it (an errno value; 0: not the file system).
    int LastSaveError() const { return FLastSaveError; }
    bool CloseSubtitle();
    int32_t AddSubtitle(int32_t initialTime, int32_t finalTime, const QString& text, const void* extraInfo);
    bool InsertSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const QString& text);
    bool MoveSubtitle(int32_t oldIndex, int32_t newIndex);
    bool DeleteSubtitle(int32_t index);
    bool ClearSubtitles();
    QString GetSubtitleText(int32_t time);
    // On failure the times keep the caller's values and the text is empty.
    bool GetSubtitle(int32_t index, int32_t& initialTime, int32_t& finalTime, QString& text);
    // The same result as GetSubtitle, for reading a whole document: the first call already offers a
    // buffer the bridge keeps, so a text that fits costs one call; a longer one takes the second. The
    // text stays in that buffer, valid until the next call.
    bool ReadSubtitle(int32_t index, int32_t& initialTime, int32_t& finalTime, std::u16string_view& text);
    int32_t GetInitialTime(int32_t index);
    int32_t GetFinalTime(int32_t index);
    QString GetText(int32_t index);
    int32_t ExtraInfoType();
    // The engine's record, valid until the engine document is closed; null for none.
    const void* GetExtraInfo(int32_t index);
    bool SetSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const QString& text);
    int32_t SubtitleCount();
    QString CurrentFormatName();
    int32_t CurrentFormatIndex();
    int32_t CodePage();
    void SetAbsoluteDelay(int32_t time, int32_t fromIndex, int32_t toIndex);
    bool WorkWithTags();
    void SetWorkWithTags(bool value);
    bool GetFormatInfo(int32_t index, QString& description, QString& extensions);
    bool IsFrameBased(int32_t formatIndex);
    QString GetFormatName(int32_t index);
    int32_t GetFormatIndex(const QString& name);
    // Cues of the loaded file the last save wrote anew; -1 when unknown.
    int32_t SavedAnewCount();
    // The format the open document's texts were read from: a save into it keeps all their markup.
    void SetTextsFormat(int32_t formatIndex);
    // The file the last save wrote, as it went to disk; false before a save or after a failed one.
    bool SavedFileRecord(TFileRecord& record);
    // Subtitles the last save wrote shortened or with characters the format cannot hold as '?'; 0 when
    // none or unknown (an engine without the entry point).
    int32_t SavedLossCount();
    // A file as it is on disk, its bytes read (comparable with SavedFileRecord's); false when unreadable.
    bool FileRecord(const QString& fileName, TFileRecord& record);

    // "Description (patterns)|patterns|" per format, after an all-formats entry when a caption is given.
    QString FillDialogFilter(const QString& allFormatsCaption);
    // The same entries, each holding its format index, so a format the engine cannot describe is
    // skipped without shifting a later choice onto the wrong format.
    QList<TDialogFilterEntry> DialogFilterEntries(const QString& allFormatsCaption);

    // The engine's entry points in the order of the bridge's lookup table.
    enum TEntryPoint : int {
        epGetModuleVersion,
        epGetModuleDescription,
        epGetSupportedFormatsCount,
        epLoadSubtitleFromText,
        epLoadSubtitleFile,
        epCreateNewSubtitle,
        epGetFileFormat,
        epSaveSubtitleFile,
        epCloseSubtitleFile,
        epAddSubtitle,
        epInsertSubtitle,
        epMoveSubtitle,
        epDeleteSubtitle,
        epClearSubtitles,
        epGetSubtitleText,
        epGetSubtitle,
        epGetSubtitleExtraInfoType,
        epGetSubtitleExtraInfo,
        epSetSubtitle,
        epGetSubtitleCount,
        epGetCurrentFormat,
        epGetCurrentCodePage,
        epSetAbsoluteDelay,
        epGetSubtitleWorkWithTags,
        epSetSubtitleWorkWithTags,
        epGetFormatInformation,
        epIsFrameBased,
        epGetFormatName,
        epGetFormatIndex,
        epGetSavedAnewCount,
        epGetSavedFileRecord,
        epGetFileRecord,
        epSetLoadMonitor,
        epGetSavedLossCount,
        epSetSubtitleTextsFormat,
        epCount
    };

private:
    template <typename F>
    F Entry(TEntryPoint entry) const
    {
        return reinterpret_cast<F>(FEntries[entry]);
    }

    void* FHandle = nullptr;
    int FLastSaveError = 0;
    std::function<bool(int32_t)> FWatch;
    // Shared by every bridge made in the run, so no count repeats when the engine is loaded anew.
    inline static quint64 FDocumentChanges = 0;
    std::vector<char16_t> FScratch = std::vector<char16_t>(1024);
    // Looked up once per load, so a call costs no name lookup; all null while no library is loaded.
    void* FEntries[epCount] = {};
};

// The engine library's file name on this platform.
QString EngineLibraryFileName();

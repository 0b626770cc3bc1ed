/*
 * Loads the format engine's shared library with dlopen and resolves each exported entry point by
 * name into a table, once per load. Each method wraps one entry and returns a default when its
 * pointer is null. Strings go to the engine as NUL-terminated UTF-16. Text results come back in
 * two calls: the first passes an empty buffer to learn the length, and the second passes a QString
 * sized to that length, which is then trimmed to what the engine reports. Every call that loads,
 * creates, changes or closes the engine document raises the shared change count, and so do
 * Initialize and UnInitialize.
 */
#include "core/enginebridge.h"

// Only the pointer types: the bridge's own names must not meet the engine's global declarations.
#define CAPTIONCORE_TYPES_ONLY
#include "captioncore.h"
#undef CAPTIONCORE_TYPES_ONLY

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <iterator>

namespace {

// Exported names, in the order of TCaptionCore::TEntryPoint.
const char* const EntryNames[TCaptionCore::epCount] = {"GetModuleVersion", "GetModuleDescription",
    "GetSupportedFormatsCount", "LoadSubtitleFromText", "LoadSubtitleFile", "CreateNewSubtitle", "GetFileFormat",
    "SaveSubtitleFile", "CloseSubtitleFile", "AddSubtitle", "InsertSubtitle", "MoveSubtitle", "DeleteSubtitle",
    "ClearSubtitles", "GetSubtitleText", "GetSubtitle", "GetSubtitleExtraInfoType", "GetSubtitleExtraInfo",
    "SetSubtitle", "GetSubtitleCount", "GetCurrentFormat", "GetCurrentCodePage", "SetAbsoluteDelay",
    "GetSubtitleWorkWithTags", "SetSubtitleWorkWithTags", "GetFormatInformation", "IsFrameBased", "GetFormatName",
    "GetFormatIndex", "GetSavedAnewCount", "GetSavedFileRecord", "GetFileRecord", "SetLoadMonitor",
    "GetSavedLossCount", "SetSubtitleTextsFormat"};

// A single shared NUL unit. It is passed as the buffer in length-probing calls and for empty
// strings, so the engine never receives a null pointer.
const char16_t EmptyText[1] = {0};

// Strings cross as NUL-terminated UTF-16; an empty one as a pointer to a single NUL, never null.
const char16_t* Utf16(const QString& s)
{
    // QString::utf16 is NUL-terminated, so a non-empty string passes without a copy. The pointer
    // stays valid only while s is unchanged.
    return s.isEmpty() ? EmptyText : reinterpret_cast<const char16_t*>(s.utf16());
}

char16_t* Buffer(QString& s)
{
    // For a non-empty string, data() gives a writable buffer of s.size() units, which is where the
    // engine writes the text.
    return s.isEmpty() ? const_cast<char16_t*>(EmptyText) : reinterpret_cast<char16_t*>(s.data());
}

// Makes the text as long as the engine asked; a negative length counts as none.
void SizeTo(QString& s, int32_t length)
{
    // For example, a length of 5 gives five NUL units, while 0 or -3 gives an empty string, which
    // Buffer then maps to EmptyText.
    s = length > 0 ? QString(length, QChar(u'\0')) : QString();
}

// The engine may report less on the second call; never keep code units it did not fill.
void TrimTo(QString& s, int32_t length)
{
    // For example, a text sized to 10 whose second call reports 7 is cut to 7. A report of 12 or
    // of -1 leaves it at 10.
    if (length >= 0 && length < s.size())
        s.truncate(length);
}

} // namespace

// This is only a file name. Initialize needs a path to an existing file, so the caller decides the
// directory.
QString EngineLibraryFileName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("libCaptionCore.dylib");
#else
    return QStringLiteral("libCaptionCore.so");
#endif
}

TCaptionCore::TCaptionCore(const QString& libraryPath)
{
    Initialize(libraryPath);
}

TCaptionCore::~TCaptionCore()
{
    UnInitialize();
}

bool TCaptionCore::Initialize(const QString& libraryPath)
{
    // The count rises before any check, so even a refused path moves it, and a caller holding the
    // old count no longer matches.
    ++FDocumentChanges;
    if (libraryPath.isEmpty() || !QFileInfo(libraryPath).isFile())
        return false;
    // A library already loaded is unloaded only once the new path names a file. When the path
    // check fails, the old library stays loaded.
    UnInitialize();
    // RTLD_NOW resolves all the library's symbols at load time, so an unresolved dependency fails
    // here rather than at a later call. RTLD_LOCAL keeps its symbols out of lookups made for other
    // libraries.
    FHandle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        return false;
    for (int i = 0; i < epCount; ++i)
        FEntries[i] = dlsym(FHandle, EntryNames[i]);
    return true;
}

bool TCaptionCore::UnInitialize()
{
    ++FDocumentChanges;
    if (!FHandle)
        return false;
    // The document is closed while the entry points are still valid. The table is cleared before
    // dlclose so no pointer into the unloaded library remains. FHandle is reset even when dlclose
    // reports failure.
    CloseSubtitle();
    std::fill(std::begin(FEntries), std::end(FEntries), nullptr);
    const bool closed = dlclose(FHandle) == 0;
    FHandle = nullptr;
    return closed;
}

int32_t TCaptionCore::ModuleVersion()
{
    auto f = Entry<TCC_GetModuleVersion>(epGetModuleVersion);
    return f ? f() : 0;
}

QString TCaptionCore::Description()
{
    QString result;
    auto f = Entry<TCC_GetModuleDescription>(epGetModuleDescription);
    if (!f)
        return result;
    int32_t length = 0;
    // This first call passes the empty buffer only to learn the length. The second call then
    // passes a buffer of that size. GetSubtitleText, CurrentFormatName and GetFormatName follow
    // the same pattern.
    f(const_cast<char16_t*>(EmptyText), &length);
    if (length > 0) {
        SizeTo(result, length);
        f(Buffer(result), &length);
        TrimTo(result, length);
    }
    return result;
}

int32_t TCaptionCore::FormatsCount()
{
    auto f = Entry<TCC_GetSupportedFormatsCount>(epGetSupportedFormatsCount);
    return f ? f() : 0;
}

bool TCaptionCore::LoadSubtitleFromString(const QString& text, float fps, int32_t formatIndex, bool, bool)
{
    ++FDocumentChanges;
    auto f = Entry<TCC_LoadSubtitleFromText>(epLoadSubtitleFromText);
    // The engine answers nonzero for success. The two trailing flags are accepted but not passed
    // on.
    return f && f(Utf16(text), fps, formatIndex) != 0;
}

bool TCaptionCore::LoadSubtitle(const QString& fileName, float fps, int32_t formatIndex, int32_t encoding, bool append,
    bool)
{
    ++FDocumentChanges;
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    auto f = Entry<TCC_LoadSubtitleFile>(epLoadSubtitleFile);
    // append goes to the engine as -1 for true and 0 for false. The format index and encoding pass
    // through unchanged.
    return f && f(Utf16(fileName), fps, formatIndex, encoding, append ? -1 : 0) != 0;
}

bool TCaptionCore::LoadSubtitleWatched(const QString& fileName, float fps, int32_t formatIndex, int32_t encoding,
    const std::function<bool(int32_t permille)>& goOn)
{
    auto watch = Entry<TCC_SetLoadMonitor>(epSetLoadMonitor);
    if (!watch || !goOn)
        return LoadSubtitle(fileName, fps, formatIndex, encoding);
    // A lambda without captures converts to a plain function pointer the engine can call. The
    // std::function comes back through the context pointer, and the lambda answers 1 to go on and
    // 0 to stop.
    const TCC_LoadMonitor monitor = [](void* context, int32_t permille) -> int32_t {
        return (*static_cast<const std::function<bool(int32_t)>*>(context))(permille) ? 1 : 0;
    };
    // The engine holds a pointer to goOn, so goOn must live through the load; it does, as the
    // caller's argument. The cast only fits the void* context, and the lambda reads it as const.
    watch(monitor, const_cast<std::function<bool(int32_t)>*>(&goOn));
    const bool loaded = LoadSubtitle(fileName, fps, formatIndex, encoding);
    // The monitor is cleared after the load, so the engine keeps no pointer to goOn once this
    // method returns.
    watch(nullptr, nullptr);
    return loaded;
}

void TCaptionCore::SetWatch(std::function<bool(int32_t permille)> goOn)
{
    auto watch = Entry<TCC_SetLoadMonitor>(epSetLoadMonitor);
    // Without the entry point, FWatch keeps its old value and nothing is installed.
    if (!watch)
        return;
    if (!goOn) {
        watch(nullptr, nullptr);
        FWatch = nullptr;
        return;
    }
    // The callback is kept in the member so the context pointer &FWatch stays valid after this
    // returns. It is replaced only by the next SetWatch.
    FWatch = std::move(goOn);
    watch([](void* context, int32_t permille) -> int32_t {
        return (*static_cast<const std::function<bool(int32_t)>*>(context))(permille) ? 1 : 0;
    }, &FWatch);
}

void TCaptionCore::CreateNewSubtitle()
{
    ++FDocumentChanges;
    if (auto f = Entry<TCC_CreateNewSubtitle>(epCreateNewSubtitle))
        f();
}

int32_t TCaptionCore::GetFileFormat(const QString& fileName)
{
    auto f = Entry<TCC_GetFileFormat>(epGetFileFormat);
    // Returns 0 without the entry point; otherwise it returns the engine's own answer.
    return f ? f(Utf16(fileName)) : 0;
}

bool TCaptionCore::SaveSubtitle(const QString& fileName, int32_t formatIndex, float fps, int32_t encoding,
    int32_t fromIndex, int32_t toIndex, const void* header)
{
    auto f = Entry<TCC_SaveSubtitleFile>(epSaveSubtitleFile);
    // errno is cleared first, so a failure that did not come from the file system records 0 rather
    // than a stale value. A success always resets the recorded error to 0.
    errno = 0;
    const bool saved = f && f(Utf16(fileName), formatIndex, fps, encoding, fromIndex, toIndex, header) != 0;
    FLastSaveError = saved ? 0 : errno;
    return saved;
}

bool TCaptionCore::CloseSubtitle()
{
    ++FDocumentChanges;
    auto f = Entry<TCC_CloseSubtitleFile>(epCloseSubtitleFile);
    if (!f)
        return false;
    f();
    return true;
}

int32_t TCaptionCore::AddSubtitle(int32_t initialTime, int32_t finalTime, const QString& text, const void* extraInfo)
{
    ++FDocumentChanges;
    auto f = Entry<TCC_AddSubtitle>(epAddSubtitle);
    // Returns -1 without the entry point; otherwise it returns whatever the engine returns.
    return f ? f(initialTime, finalTime, Utf16(text), extraInfo) : -1;
}

bool TCaptionCore::InsertSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const QString& text)
{
    ++FDocumentChanges;
    auto f = Entry<TCC_InsertSubtitle>(epInsertSubtitle);
    return f && f(index, initialTime, finalTime, Utf16(text)) != 0;
}

bool TCaptionCore::MoveSubtitle(int32_t oldIndex, int32_t newIndex)
{
    ++FDocumentChanges;
    auto f = Entry<TCC_MoveSubtitle>(epMoveSubtitle);
    return f && f(oldIndex, newIndex) != 0;
}

bool TCaptionCore::DeleteSubtitle(int32_t index)
{
    ++FDocumentChanges;
    auto f = Entry<TCC_DeleteSubtitle>(epDeleteSubtitle);
    return f && f(index) != 0;
}

bool TCaptionCore::ClearSubtitles()
{
    ++FDocumentChanges;
    auto f = Entry<TCC_ClearSubtitles>(epClearSubtitles);
    if (!f)
        return false;
    f();
    return true;
}

QString TCaptionCore::GetSubtitleText(int32_t time)
{
    QString result;
    auto f = Entry<TCC_GetSubtitleText>(epGetSubtitleText);
    if (!f)
        return result;
    int32_t length = 0;
    f(time, const_cast<char16_t*>(EmptyText), &length);
    if (length > 0) {
        SizeTo(result, length);
        f(time, Buffer(result), &length);
        TrimTo(result, length);
    }
    return result;
}

bool TCaptionCore::GetSubtitle(int32_t index, int32_t& initialTime, int32_t& finalTime, QString& text)
{
    text.clear();
    auto f = Entry<TCC_GetSubtitle>(epGetSubtitle);
    if (!f)
        return false;
    int32_t length = 0;
    // These are working copies. A failed first call returns with the caller's times untouched.
    // After the second call the times and text are written even when that call reports failure.
    int32_t initial = initialTime;
    int32_t final = finalTime;
    if (f(index, &initial, &final, const_cast<char16_t*>(EmptyText), &length) == 0)
        return false;
    QString buffer;
    // A zero length gives an empty buffer, which is passed as EmptyText.
    SizeTo(buffer, length);
    const bool ok = f(index, &initial, &final, Buffer(buffer), &length) != 0;
    TrimTo(buffer, length);
    initialTime = initial;
    finalTime = final;
    text = std::move(buffer);
    return ok;
}

bool TCaptionCore::ReadSubtitle(int32_t index, int32_t& initialTime, int32_t& finalTime, std::u16string_view& text)
{
    text = {};
    auto f = Entry<TCC_GetSubtitle>(epGetSubtitle);
    if (!f)
        return false;
    int32_t initial = initialTime;
    int32_t final = finalTime;
    // The whole scratch buffer is offered at once, and the engine sets length to the text's
    // length. For example, with 1024 units free, a 40-unit text comes back in one call.
    int32_t length = static_cast<int32_t>(FScratch.size());
    if (f(index, &initial, &final, FScratch.data(), &length) == 0)
        return false;
    bool ok = true;
    // Only a longer text, for example 3000 units, grows the scratch buffer, which never shrinks,
    // and repeats the call.
    if (length > static_cast<int32_t>(FScratch.size())) {
        FScratch.resize(static_cast<size_t>(length));
        ok = f(index, &initial, &final, FScratch.data(), &length) != 0;
    }
    if (length > 0)
        text = std::u16string_view(FScratch.data(), std::min(static_cast<size_t>(length), FScratch.size()));
    initialTime = initial;
    finalTime = final;
    return ok;
}

int32_t TCaptionCore::GetInitialTime(int32_t index)
{
    // Each of these three fetches the whole subtitle, text included. When the index fails, the
    // result is the 0 or empty value set here.
    int32_t initial = 0, final = 0;
    QString text;
    GetSubtitle(index, initial, final, text);
    return initial;
}

int32_t TCaptionCore::GetFinalTime(int32_t index)
{
    int32_t initial = 0, final = 0;
    QString text;
    GetSubtitle(index, initial, final, text);
    return final;
}

QString TCaptionCore::GetText(int32_t index)
{
    int32_t initial = 0, final = 0;
    QString text;
    GetSubtitle(index, initial, final, text);
    return text;
}

int32_t TCaptionCore::ExtraInfoType()
{
    auto f = Entry<TCC_GetSubtitleExtraInfoType>(epGetSubtitleExtraInfoType);
    return f ? f() : 0;
}

const void* TCaptionCore::GetExtraInfo(int32_t index)
{
    auto f = Entry<TCC_GetSubtitleExtraInfo>(epGetSubtitleExtraInfo);
    // The result stays null without the entry point or when the engine leaves it unset.
    void* record = nullptr;
    if (f)
        f(index, &record);
    return record;
}

bool TCaptionCore::SetSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const QString& text)
{
    ++FDocumentChanges;
    auto f = Entry<TCC_SetSubtitle>(epSetSubtitle);
    return f && f(index, initialTime, finalTime, Utf16(text)) != 0;
}

int32_t TCaptionCore::SubtitleCount()
{
    auto f = Entry<TCC_GetSubtitleCount>(epGetSubtitleCount);
    return f ? f() : 0;
}

QString TCaptionCore::CurrentFormatName()
{
    QString result;
    auto f = Entry<TCC_GetCurrentFormat>(epGetCurrentFormat);
    if (!f)
        return result;
    // One engine call reports both the name and the index. Here only the name is kept.
    int32_t index = -1;
    int32_t length = 0;
    f(const_cast<char16_t*>(EmptyText), &index, &length);
    if (length > 0) {
        SizeTo(result, length);
        f(Buffer(result), &index, &length);
        TrimTo(result, length);
    }
    return result;
}

int32_t TCaptionCore::CurrentFormatIndex()
{
    auto f = Entry<TCC_GetCurrentFormat>(epGetCurrentFormat);
    if (!f)
        return -1;
    int32_t index = -1;
    int32_t length = 0;
    f(const_cast<char16_t*>(EmptyText), &index, &length);
    // The name is fetched and dropped. The index returned is the one the last call wrote, and -1
    // when the engine left it unset.
    if (length > 0) {
        QString name;
        SizeTo(name, length);
        f(Buffer(name), &index, &length);
    }
    return index;
}

int32_t TCaptionCore::CodePage()
{
    auto f = Entry<TCC_GetCurrentCodePage>(epGetCurrentCodePage);
    return f ? f() : 0;
}

void TCaptionCore::SetAbsoluteDelay(int32_t time, int32_t fromIndex, int32_t toIndex)
{
    ++FDocumentChanges;
    if (auto f = Entry<TCC_SetAbsoluteDelay>(epSetAbsoluteDelay))
        f(time, fromIndex, toIndex);
}

bool TCaptionCore::WorkWithTags()
{
    auto f = Entry<TCC_GetSubtitleWorkWithTags>(epGetSubtitleWorkWithTags);
    return f && f() != 0;
}

void TCaptionCore::SetWorkWithTags(bool value)
{
    ++FDocumentChanges;
    if (auto f = Entry<TCC_SetSubtitleWorkWithTags>(epSetSubtitleWorkWithTags))
        f(value ? 1 : 0);
}

bool TCaptionCore::GetFormatInfo(int32_t index, QString& description, QString& extensions)
{
    description.clear();
    extensions.clear();
    auto f = Entry<TCC_GetFormatInformation>(epGetFormatInformation);
    if (!f)
        return false;
    int32_t descriptionLength = 0;
    int32_t extensionsLength = 0;
    if (f(index, const_cast<char16_t*>(EmptyText), const_cast<char16_t*>(EmptyText), &descriptionLength,
            &extensionsLength)
        == 0)
        return false;
    QString d, e;
    SizeTo(d, descriptionLength);
    SizeTo(e, extensionsLength);
    const bool ok = f(index, Buffer(d), Buffer(e), &descriptionLength, &extensionsLength) != 0;
    TrimTo(d, descriptionLength);
    TrimTo(e, extensionsLength);
    description = std::move(d);
    extensions = std::move(e);
    return ok;
}

bool TCaptionCore::IsFrameBased(int32_t formatIndex)
{
    auto f = Entry<TCC_IsFrameBased>(epIsFrameBased);
    return f && f(formatIndex) != 0;
}

QString TCaptionCore::GetFormatName(int32_t index)
{
    QString result;
    auto f = Entry<TCC_GetFormatName>(epGetFormatName);
    if (!f)
        return result;
    int32_t length = 0;
    f(index, const_cast<char16_t*>(EmptyText), &length);
    if (length > 0) {
        SizeTo(result, length);
        f(index, Buffer(result), &length);
        TrimTo(result, length);
    }
    return result;
}

int32_t TCaptionCore::GetFormatIndex(const QString& name)
{
    auto f = Entry<TCC_GetFormatIndex>(epGetFormatIndex);
    return f ? f(Utf16(name)) : -1;
}

void TCaptionCore::SetTextsFormat(int32_t formatIndex)
{
    if (auto f = Entry<TCC_SetSubtitleTextsFormat>(epSetSubtitleTextsFormat))
        f(formatIndex);
}

int32_t TCaptionCore::SavedAnewCount()
{
    auto f = Entry<TCC_GetSavedAnewCount>(epGetSavedAnewCount);
    // Returns -1 without the entry point, which keeps an unknown count apart from a count of zero.
    return f ? f() : -1;
}

int32_t TCaptionCore::SavedLossCount()
{
    auto f = Entry<TCC_GetSavedLossCount>(epGetSavedLossCount);
    // A negative answer from the engine becomes 0.
    return f ? std::max(f(), 0) : 0;
}

bool TCaptionCore::SavedFileRecord(TFileRecord& record)
{
    auto f = Entry<TCC_GetSavedFileRecord>(epGetSavedFileRecord);
    return f && f(&record) != 0;
}

bool TCaptionCore::FileRecord(const QString& fileName, TFileRecord& record)
{
    auto f = Entry<TCC_GetFileRecord>(epGetFileRecord);
    // An empty name is refused before the engine is reached.
    return f && !fileName.isEmpty() && f(Utf16(fileName), &record) != 0;
}

QList<TDialogFilterEntry> TCaptionCore::DialogFilterEntries(const QString& allFormatsCaption)
{
    QList<TDialogFilterEntry> entries;
    if (!Initialized())
        return entries;
    const int32_t count = FormatsCount();
    if (count <= 0)
        return entries;
    QString all;
    // Format indices start at 1, because 0 is the all-formats entry. A format that GetFormatInfo
    // cannot describe is skipped, and the others keep their own index.
    for (int32_t i = 1; i <= count; ++i) {
        QString description, extensions;
        if (!GetFormatInfo(i, description, extensions))
            continue;
        entries.append({description + QStringLiteral(" (") + extensions + QLatin1Char(')'), extensions, i});
        // The substring check adds each extension list once. For example, two formats both giving
        // "*.txt" appear once in the all-formats patterns, each followed by ';'.
        if (!all.contains(extensions))
            all += extensions + QLatin1Char(';');
    }
    // The all-formats entry goes first with index 0, and only when a caption is given.
    if (!allFormatsCaption.isEmpty())
        entries.prepend({allFormatsCaption + QStringLiteral(" (") + all + QLatin1Char(')'), all, 0});
    return entries;
}

QString TCaptionCore::FillDialogFilter(const QString& allFormatsCaption)
{
    QString result;
    for (const TDialogFilterEntry& e : DialogFilterEntries(allFormatsCaption))
        result += e.Caption + QLatin1Char('|') + e.Patterns + QLatin1Char('|');
    return result;
}
